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
// A font as a LOGFONT describes it: face, cell height in pixels (the sign of
// a LOGFONT height is ignored), weight 100..900.
QFont MakeFont(const QString& face, int pixelHeight, int weight, bool italic = false);

} // namespace platform
