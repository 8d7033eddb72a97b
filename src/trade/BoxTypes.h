#pragma once
// Button sets, icons and answers of the program's message box, for the
// views' models that have no Qt (the same numbers as platform/MessageBox.h).
namespace trade::box {

constexpr unsigned kYesNo = 0x4;
constexpr unsigned kError = 0x10;
constexpr unsigned kQuestion = 0x20;
constexpr unsigned kWarning = 0x30;
constexpr unsigned kInformation = 0x40;
constexpr int kYes = 6;

} // namespace trade::box
