#pragma once
// Window messages of the lock and password views (beside those of every
// trading view in TradeMessages.h).
#include "trade/TradeMessages.h"

namespace trade {

constexpr unsigned UM_PASSWORD_RESULT = 0x4CC;
constexpr unsigned UM_UNLOCK_FAILED = 0x4E5;

// The views' background (COLORREF 0xF0F0F0).
constexpr unsigned kViewBackground = 0xF0F0F0;

} // namespace trade
