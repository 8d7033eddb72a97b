/*
 * Supplies the surroundings for tests that work on real history files. ScratchDir gives a test a
 * directory that goes away with it, and SetToday fixes the date the code under test sees.
 * ReadBytes loads a whole file, and Deciphered then lifts one structure out of that image by way
 * of Cipher, so tests can check the disk layout without going through the class that wrote it. Bar
 * and SameBars make and compare sample bars.
 */
#pragma once
// Shared pieces of the history file and store tests: a scratch directory,
// the day-file clock set to a chosen local moment, and raw views of a file.
#include "datamgr/DayFileClock.h"
#include "datamgr/HistoryFormat.h"
#include "datamgr/HistoryKey.h"
#include "common/QuoteData.h"
#include "net/AesContext.h"
#include "platform/TickCount.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace historytest {

class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-history-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real name only after it
        // succeeds.
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~ScratchDir()
    {
        std::error_code ec;
        // Gives the owner full rights back first, since a directory left read-only could not be
        // emptied. The error_code forms keep the destructor from throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the directory while the other object still uses it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The day-file clock shows this local date (at noon) from now on.
inline void SetToday(int date)
{
    std::tm tm{};
    // tm counts years from 1900 and months from 0: 20240614 becomes 124, 5 and 14.
    tm.tm_year = date / 10000 - 1900;
    tm.tm_mon = date / 100 % 100 - 1;
    tm.tm_mday = date % 100;
    tm.tm_hour = 12;
    // Lets mktime work out whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    SetDayFileClockBase(static_cast<int32_t>(std::mktime(&tm)), platform::TickCount32());
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Deciphers (or enciphers) n bytes of a file image in place.
inline void Cipher(std::vector<uint8_t>& image, size_t offset, size_t n, bool encipher)
{
    // Set up anew on each call with the key in force at that moment. The function returns void
    // because the ASSERT macros need that.
    AesContext ctx;
    const HistoryKey key = CurrentHistoryKey();
    ctx.SetKey(encipher ? AesContext::Encrypt : AesContext::Decrypt, key.data());
    ASSERT_LE(offset + n, image.size());
    ASSERT_TRUE(ctx.Crypt(image.data() + offset, image.data() + offset, n));
}

template <class T>
T Deciphered(const std::vector<uint8_t>& image, size_t offset)
{
    // Works on a copy, so the image can be read again at other offsets. The image must reach at
    // least sizeof(T) bytes past the offset.
    std::vector<uint8_t> copy(image.begin() + static_cast<std::ptrdiff_t>(offset),
                              image.begin() + static_cast<std::ptrdiff_t>(offset + sizeof(T)));
    Cipher(copy, 0, copy.size(), false);
    T value;
    std::memcpy(&value, copy.data(), sizeof value);
    return value;
}

inline QuoteBar Bar(int date, float close)
{
    // Zeroes the fields not set below, which SameBars needs because it compares raw bytes.
    QuoteBar bar{};
    bar.date = date;
    bar.open = close - 1;
    bar.high = close + 1;
    bar.low = close - 2;
    bar.close = close;
    bar.volume = 100;
    return bar;
}

inline bool SameBars(const std::vector<QuoteBar>& a, const std::vector<QuoteBar>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(QuoteBar)) == 0);
}

} // namespace historytest
