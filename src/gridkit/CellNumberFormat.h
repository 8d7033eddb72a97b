#pragma once
// Shown text of number cells. Display only: the wire and files format their
// numbers with platform/NumberText, never through this.
#include <string>

namespace gridkit {

// The parts of the user's number format that grouped cells use. The widget
// fills it from the user's locale; tests set a fixed one.
struct NumberLocale {
    std::string decimalPoint = ".";
    std::string groupSeparator = ",";
    std::string negativeSign = "-";
    int groupSize = 3;
};

// `decimals` < 0 gives the shortest plain (fixed, round-trip) form. Values
// that round to zero never show a minus sign. Without grouping the text is
// the plain "C" form whatever the locale.
std::string FormatCellNumber(double value, int decimals, bool grouped, const NumberLocale& locale);

} // namespace gridkit
