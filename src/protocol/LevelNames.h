#pragma once
// Keys of the book levels ("buy_price1" .. "sell_index10"): built once
// and kept for the life of the process, so records can take them by pointer.
namespace protocol {

// stem followed by i in decimal; i from 1. The text stays valid forever.
const char* LevelName(const char* stem, int i);

} // namespace protocol
