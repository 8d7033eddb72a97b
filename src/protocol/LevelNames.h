#pragma once
// Keys with a running number ("buy_price1", "title3", "comm12"): built once
// and kept for the life of the process, so records can take them by pointer.
namespace protocol {

// stem followed by i in decimal; i from 1. The text stays valid forever.
const char* LevelName(const char* stem, int i);

} // namespace protocol
