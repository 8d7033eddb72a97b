#pragma once
// Window messages of the trading views (WM_USER-based, as the frame posts them).
#include "platform/WindowRegistry.h"

namespace trade {

constexpr unsigned UM_VIEW_ACTIVATE = platform::WM_USER + 2; // 0x402
constexpr unsigned UM_PASSWORD_RESULT = 0x4CC;
constexpr unsigned UM_UNLOCK_FAILED = 0x4E5;

// The views' background (COLORREF 0xF0F0F0).
constexpr unsigned kViewBackground = 0xF0F0F0;

} // namespace trade
