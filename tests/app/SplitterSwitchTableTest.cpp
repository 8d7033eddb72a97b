#include "app/SplitterSwitchTable.h"

#include <gtest/gtest.h>

namespace {

struct View {
    const char* name;
};

View quote{"quote"}, lock{"lock"}, tree{"tree"}, order{"order"}, deals{"deals"};

using Table = SplitterSwitchTable<const View*>;

const char* Name(const View* v) { return v != nullptr ? v->name : "none"; }

} // namespace

// One scripted session of a 2 x 2 table: every switch says what to hide and
// show, and what the pane remembers afterwards.
TEST(SplitterSwitchTable, SwitchScript)
{
    Table t(2, 2);
    t.AddView(&quote, 1);
    t.AddView(&lock, 18);
    t.AddView(&deals, 8);
    for (int id : {14, 15, 16, 17}) // order entry serves four ids
        t.AddView(&order, id);

    const struct Step {
        bool reset;
        int id, row, column;
        int result;
        const View* hide;
        const View* show;
        int paneId;
    } steps[] = {
        {false, 1, 0, 0, 0, nullptr, &quote, 1},  // first switch: nothing to hide
        {false, 18, 0, 0, 0, &quote, &lock, 18},
        {false, 18, 0, 0, 0, &lock, &lock, 18},   // the same id again: hidden, shown
        {false, 99, 0, 0, 2, nullptr, nullptr, 18}, // unknown id: pane unchanged
        {false, 1, 2, 0, 2, nullptr, nullptr, 18},  // outside the grid
        {false, 1, 0, -1, 2, nullptr, nullptr, 18},
        {false, 14, 1, 1, 0, nullptr, &order, 14},
        {false, 16, 1, 1, 0, &order, &order, 16}, // one view, the id used remembered
        {true, 8, 1, 1, 0, nullptr, &deals, 8},   // after a reset the old view is left alone
        {false, 17, 1, 1, 0, &deals, &order, 17},
        // order moves to (1, 0): it no longer serves (1, 1), so nothing is
        // hidden there by the next switch.
        {false, 15, 1, 0, 0, nullptr, &order, 15},
        {false, 8, 1, 1, 0, nullptr, &deals, 8},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        if (s.reset) {
            t.Reset();
            EXPECT_EQ(t.PaneViewId(1, 1), 0);
            EXPECT_FALSE(t.PaneOccupied(1, 1));
            EXPECT_FALSE(t.PaneOccupied(0, 0));
        }
        Table::Switch change{&tree, &tree};
        ASSERT_EQ(t.SwitchView(s.id, s.row, s.column, &change), s.result);
        if (s.result == 0) {
            EXPECT_STREQ(Name(change.hide), Name(s.hide));
            EXPECT_STREQ(Name(change.show), Name(s.show));
            EXPECT_TRUE(t.PaneOccupied(s.row, s.column));
            EXPECT_EQ(t.PaneView(s.row, s.column), s.show);
        } else {
            EXPECT_EQ(change.show, &tree) << "nothing reported";
        }
        const int row = s.result == 0 ? s.row : 0;
        const int column = s.result == 0 ? s.column : 0;
        EXPECT_EQ(t.PaneViewId(row, column), s.paneId);
    }
}

TEST(SplitterSwitchTable, RegistrationReplacesAndForgets)
{
    Table t(1, 2);
    EXPECT_EQ(t.GetView(7), nullptr);
    t.AddView(&tree, 7);
    t.AddView(&deals, 7);
    EXPECT_EQ(t.GetView(7), &deals);
    t.AddView(nullptr, 7);
    EXPECT_EQ(t.GetView(7), nullptr);
    EXPECT_EQ(t.SwitchView(7, 0, 0, nullptr), Table::kUnknownView);
    EXPECT_FALSE(t.PaneOccupied(0, 0));

    Table bad(0, -3); // at least one pane
    EXPECT_EQ(bad.Rows(), 1);
    EXPECT_EQ(bad.Columns(), 1);
}
