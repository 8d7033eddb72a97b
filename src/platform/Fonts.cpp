#include "platform/Fonts.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

namespace platform {

namespace {

int CellHeight(QFont font, int pixelSize)
{
    font.setPixelSize(pixelSize);
    const QFontMetrics m(font);
    return m.ascent() + m.descent();
}

// The largest em size whose cell is at most cellHeight pixels high. Faces
// differ in how much room they keep above and below the em, so the size is
// measured, not derived from a ratio.
int PixelSizeForCell(const QFont& font, int cellHeight)
{
    const int atCell = CellHeight(font, cellHeight);
    int size = atCell > 0 ? std::max(1, cellHeight * cellHeight / atCell) : cellHeight;
    while (size > 1 && CellHeight(font, size) > cellHeight)
        --size;
    // Bounded: a face without metrics (no fonts at all) measures 0 everywhere.
    while (size < 4 * cellHeight && CellHeight(font, size + 1) <= cellHeight)
        ++size;
    return size;
}

// Em sizes measured for positive heights. Measuring takes a few font
// look-ups; grids and the captcha ask for the same few fonts on every paint.
struct CellSizeCache {
    using Key = std::tuple<QString, int, int, bool>; // face, height, weight, italic
    std::mutex mutex;
    std::map<Key, int> sizes;
};

CellSizeCache& Cache()
{
    static CellSizeCache cache;
    return cache;
}

} // namespace

QString SongFaceName() { return QStringLiteral("AR PL UMing CN"); }

void InstallFontSubstitutions()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QFont::insertSubstitution(QStringLiteral("宋体"), SongFaceName());
    QFont::insertSubstitution(QStringLiteral("SimSun"), SongFaceName());
    QFont::insertSubstitution(QStringLiteral("新宋体"), SongFaceName());
    // Sizes measured before now were measured on other faces.
    CellSizeCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    cache.sizes.clear();
}

QFont MakeFont(const QString& face, int height, int weight, bool italic)
{
    QFont font(face);
    if (weight > 0)
        font.setWeight(static_cast<QFont::Weight>(weight < 100 ? 100 : (weight > 900 ? 900 : weight)));
    font.setItalic(italic);
    if (height < 0) {
        font.setPixelSize(-height);
    } else if (height > 0) {
        CellSizeCache& cache = Cache();
        const CellSizeCache::Key key{face, height, font.weight(), italic};
        std::lock_guard lock(cache.mutex);
        auto it = cache.sizes.find(key);
        if (it == cache.sizes.end())
            it = cache.sizes.emplace(key, PixelSizeForCell(font, height)).first;
        font.setPixelSize(it->second);
    }
    return font;
}

} // namespace platform
