#include "app/QuoteRecord.h"
#include "platform/QtColor.h"

#include <gtest/gtest.h>

// The list draws a field's colour through the one COLORREF helper: the red
// of a rise must come out red, not blue.
TEST(QuoteRecordColour, DrawnColoursOfARiseAndAFall)
{
    QuoteRecord r;
    r.lastClose = 10;
    r.cur = 11;
    r.maxFall = 9;
    std::string text;
    r.FormatField(61, text);
    platform::COLORREF c = 0;
    ASSERT_EQ(r.FieldColor(61, c), 1);
    EXPECT_EQ(platform::ToQColor(c), QColor(Qt::red));
    ASSERT_EQ(r.FieldColor(11, c), 1);
    EXPECT_EQ(platform::ToQColor(c), QColor(Qt::green));
    ASSERT_EQ(r.FieldColor(4, c), 1);
    EXPECT_EQ(platform::ToQColor(c), QColor(0x43, 0xEA, 0xCC));
}
