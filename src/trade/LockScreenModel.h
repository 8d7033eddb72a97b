#pragma once
// The rule of the screen lock: the typed text must be the kept trading
// password. The comparison takes the same time wherever the texts differ, so
// the time of a wrong try tells nothing about the password.
#include <string_view>

enum class UnlockResult {
    Unlocked,
    EmptyInput,    // a password is kept and nothing was typed
    WrongPassword, // stays locked
};

// Equal length first, then every byte looked at whatever the earlier ones were.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

// kept: the login's trading password, null when there is no trade login.
UnlockResult CheckUnlock(std::string_view typed, const char* kept);
