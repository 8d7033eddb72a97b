/*
 * Decides whether typed text opens the screen lock, checking for empty input before comparing.
 */
#include "trade/LockScreenModel.h"

bool ConstantTimeEquals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // volatile keeps the compiler from dropping the later rounds once a difference is found.
    volatile unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff = static_cast<unsigned char>(diff | (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i])));
    return diff == 0;
}

UnlockResult CheckUnlock(std::string_view typed, const char* kept)
{
    // Without a login the password counts as empty, so empty input unlocks and other text does
    // not.
    const std::string_view password = kept ? std::string_view(kept) : std::string_view();
    if (!password.empty() && typed.empty())
        return UnlockResult::EmptyInput;
    return ConstantTimeEquals(typed, password) ? UnlockResult::Unlocked : UnlockResult::WrongPassword;
}
