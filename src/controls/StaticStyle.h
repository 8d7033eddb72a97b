#pragma once
// Static-control style bits and the font description the statics take.
#include <QFont>
#include <QString>

namespace controls {

constexpr unsigned SS_LEFT = 0x0;
constexpr unsigned SS_CENTER = 0x1;
constexpr unsigned SS_RIGHT = 0x2;
constexpr unsigned SS_SIMPLE = 0xB;
constexpr unsigned SS_LEFTNOWORDWRAP = 0xC;
constexpr unsigned SS_TYPEMASK = 0x1F;
constexpr unsigned SS_NOPREFIX = 0x80;
constexpr unsigned SS_CENTERIMAGE = 0x200;
constexpr unsigned SS_ENDELLIPSIS = 0x4000;
constexpr unsigned SS_PATHELLIPSIS = 0x8000;
constexpr unsigned SS_WORDELLIPSIS = 0xC000;
constexpr unsigned SS_ELLIPSISMASK = 0xC000;

// What a LOGFONT says that the statics use: face (at most 31 characters),
// cell height in pixels, weight 100..900.
struct LogFont {
    QString face;
    int height = 0;
    int weight = 400;
    bool italic = false;
};

QFont FontFromLogFont(const LogFont& lf);

} // namespace controls
