#pragma once
// Gives a dialog or form view the font of its template at a fixed pixel
// density, then sizes the window and places every control of the template
// with dialog base units measured from that font: the layout does not depend
// on the screen's DPI or the desktop's font. Apply once the controls exist;
// Restore gives the previous font back. The destructor restores nothing: a
// scaler usually lives in the window it scales and goes with it, when the
// window is half destroyed and must not be touched.
#include "controls/DialogTemplate.h"

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>

namespace controls {

struct DialogBaseUnits {
    int x; // horizontal: a quarter of it is one dialog unit
    int y; // vertical: an eighth of it is one dialog unit
};

// ((width of a..zA..Z) / 26 + 1) / 2 and the font's height.
DialogBaseUnits MeasureDialogBaseUnits(const QFont& font);
// A rectangle in dialog units to pixels, each value rounded as the layout does.
QRect DialogUnitsToPixels(int x, int y, int cx, int cy, DialogBaseUnits units);
// The font a template asks for at `pixelsPerInch`.
QFont DialogTemplateQFont(const DialogTemplate& t, double pixelsPerInch);

class DialogFontScaler {
public:
    DialogFontScaler() = default;
    ~DialogFontScaler() = default;
    DialogFontScaler(const DialogFontScaler&) = delete;
    DialogFontScaler& operator=(const DialogFontScaler&) = delete;

    // False when the template is not in `module` (nothing applied then).
    bool Apply(const DialogTemplateTable* module, QWidget* window, int templateId, double pixelsPerInch);
    // False when nothing is applied.
    bool Restore();

    bool IsApplied() const { return m_window != nullptr; }
    const std::optional<QFont>& CreatedFont() const { return m_createdFont; }
    DialogBaseUnits BaseUnits() const { return m_units; }
    // Items placed by the last Apply (placement stops at a missing control).
    int PlacedCount() const { return m_placed; }

private:
    template <typename Fn>
    int ForEachItemChild(const DialogTemplate& t, Fn&& fn) const;

    int m_templateId = 0;
    const DialogTemplateTable* m_module = nullptr;
    QPointer<QWidget> m_window;
    std::optional<QFont> m_createdFont;
    QFont m_previousFont;
    DialogBaseUnits m_units{0, 0};
    int m_placed = 0;
};

} // namespace controls
