#include "platform/Fonts.h"

#include <QFont>

#include <cstdlib>

namespace platform {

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
}

QFont MakeFont(const QString& face, int pixelHeight, int weight, bool italic)
{
    QFont font(face);
    const int h = std::abs(pixelHeight);
    if (h > 0)
        font.setPixelSize(h);
    if (weight > 0)
        font.setWeight(static_cast<QFont::Weight>(weight < 100 ? 100 : (weight > 900 ? 900 : weight)));
    font.setItalic(italic);
    return font;
}

} // namespace platform
