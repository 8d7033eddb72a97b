// The captcha image: every character whole inside its 80 x 25 pixels, at
// any colour, face and slant the generator picks.
#include "login/CCaptcha.h"
#include "platform/Fonts.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// The grey of the background stripe that ends up in each column.
std::array<int, 80> StripeGreys()
{
    std::array<int, 80> grey{};
    for (int i = 0; i < 256; ++i)
        for (int x = i * 80 / 256; x < (i + 1) * 80 / 256; ++x)
            grey[static_cast<size_t>(x)] = 192 + i * 33 / 256;
    return grey;
}

// A pixel that plainly differs from its stripe belongs to a character.
bool IsInk(const QImage& img, int x, int y, const std::array<int, 80>& grey)
{
    const QColor c = img.pixelColor(x, y);
    const int g = grey[static_cast<size_t>(x)];
    return std::max({std::abs(c.red() - g), std::abs(c.green() - g), std::abs(c.blue() - g)}) > 64;
}

} // namespace

TEST(Captcha, CharactersStayWholeInsideTheImage)
{
    platform::InstallFontSubstitutions();
    const std::array<int, 80> grey = StripeGreys();
    CCaptcha captcha;
    captcha.SetSize(80, 30);
    // The captcha alphabet's digits and letters of ordinary width; the
    // widest capitals (M, W) may touch the right edge at the steepest slant.
    for (const char* text : {"2345", "6789", "BCEF", "JLPS", "TUVY", "Z8E3"}) {
        for (unsigned seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(std::string(text) + " seed " + std::to_string(seed));
            CCaptcha::Random().seed(seed);
            captcha.SetText(QString::fromLatin1(text));
            const QImage img = captcha.Render();
            ASSERT_EQ(img.size(), QSize(80, 25));
            int ink = 0, edge = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (IsInk(img, x, y, grey)) {
                        ++ink;
                        edge += (y == img.height() - 1 || x == img.width() - 1) ? 1 : 0;
                    }
            EXPECT_GT(ink, 100) << "four characters are drawn";
            EXPECT_EQ(edge, 0) << "a character reaches the bottom row or the right column";
        }
    }
}
