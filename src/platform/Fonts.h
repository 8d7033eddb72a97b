#pragma once
// Font names the program asks for, mapped onto installed faces.
#include <QFont>
#include <QString>

namespace platform {

// The Song-style face that stands in for "宋体".
QString SongFaceName();
// Maps "宋体" (and its Latin name) onto the installed Song face. Call once at
// start-up, after the application object exists; later calls do nothing.
void InstallFontSubstitutions();
// A font as a LOGFONT describes it: face, height, weight 100..900. A
// positive height is the character cell (ascent plus descent) in pixels, so
// a font of height 25 fits 25 rows; a negative height is the em size, what
// Qt calls the pixel size; 0 keeps the face's default size.
QFont MakeFont(const QString& face, int height, int weight, bool italic = false);

} // namespace platform
