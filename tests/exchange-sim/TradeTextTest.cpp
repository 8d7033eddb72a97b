/*
 * Runs the trade text parser over a shared table of split cases and over the answer writer's own
 * output.
 */
#include "TradeText.h"
#include "support/TradeTextCases.h"

#include <gtest/gtest.h>

using namespace exsim;

TEST(SimTradeText, ReadsBodiesExactlyAsTheClientDoes)
{
    for (const tradetext::Case& c : tradetext::SplittingCases()) {
        // The old pair must be gone afterwards, from refused bodies too.
        TextFields fields{{"stale", "pair"}};
        EXPECT_EQ(ParseTradeText(c.body, &fields), c.accepted) << c.what;
        tradetext::Pairs all;
        for (const auto& row : c.rows)
            all.insert(all.end(), row.begin(), row.end());
        EXPECT_EQ(fields, all) << c.what;
    }
}

TEST(SimTradeText, AnswersItWritesReadBack)
{
    TradeAnswerWriter w;
    w.Field("error_no", "0");
    w.Field("memo", "a\a\ab"); // a separator inside a value must not split it
    w.EndRow();
    TextFields fields;
    ASSERT_TRUE(ParseTradeText(w.Take(), &fields));
    // Each \a comes back as a space, and havelast is the writer's own addition.
    EXPECT_EQ(fields, (TextFields{{"error_no", "0"}, {"memo", "a  b"}, {"havelast", "1"}}));
    EXPECT_EQ(*FindField(fields, "memo"), "a  b");
    EXPECT_EQ(FindField(fields, "none"), nullptr);
}
