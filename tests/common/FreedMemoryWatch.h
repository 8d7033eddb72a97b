#pragma once
// For tests of wiping: this binary's operator new and delete clear each new
// block and, while watching, count the freed blocks that still hold a marker
// text. Link FreedMemoryWatch.cpp into a binary of its own.
#include <string_view>

namespace freedwatch {

// Starts counting freed blocks that hold `marker` (the text must outlive the watch).
void Watch(std::string_view marker);
// Stops and returns how many freed blocks held the marker since Watch.
int Stop();

} // namespace freedwatch
