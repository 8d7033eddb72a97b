/*
 * Lays out a window from a dialog template: the template's font gives the base units, and these
 * turn the dialog units of the window and its items into pixels. Apply and Restore share the
 * window, table and previous font kept between them, and both reach the controls through
 * ForEachItemChild. The table is not owned and must live until Restore.
 */
#include "controls/DialogFontScaler.h"

#include <QFontMetrics>

#include <cstdint>

namespace controls {

DialogBaseUnits MeasureDialogBaseUnits(const QFont& font)
{
    const QFontMetrics m(font);
    const int width = m.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // The string has 52 letters, so width / 26 is twice the average; adding 1 and halving rounds
    // it. A width of 338 gives 13, then 7.
    return {(width / 26 + 1) / 2, m.ascent() + m.descent()};
}

QRect DialogUnitsToPixels(int x, int y, int cx, int cy, DialogBaseUnits u)
{
    // With u.x = 6, 7 units are 10.5 pixels and become 11.
    auto h = [&](int v) { return static_cast<int>(v * u.x * 0.25 + 0.5); };
    auto v = [&](int w) { return static_cast<int>(w * u.y * 0.125 + 0.5); };
    return QRect(h(x), v(y), h(cx), v(cy));
}

QFont DialogTemplateQFont(const DialogTemplate& t, double pixelsPerInch)
{
    const DialogTemplateFont f = ReadDialogTemplateFont(t);
    int points = f.pointSize;
    // A negative size, or one read as unsigned 16-bit, is negated: -9 and 65527 both give 9. At 96
    // pixels per inch that is 12 pixels.
    if (points < 0 || points > 0x7FFF)
        points = static_cast<uint16_t>(-points);
    QFont font(f.face);
    font.setPixelSize(std::max(1, static_cast<int>(points * pixelsPerInch / 72 + 0.5)));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight == 0 ? 400 : f.weight, 100, 900)));
    font.setItalic(f.italic);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

// Walks the template's items and the window's children together: each item's
// control is searched among the children after the previous item's control,
// in creation order, and the walk ends at the first item without one.
template <typename Fn>
int DialogFontScaler::ForEachItemChild(const DialogTemplate& t, Fn&& fn) const
{
    QList<QWidget*> children;
    for (QObject* o : m_window->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            children.push_back(w);
    qsizetype next = 0;
    int done = 0;
    for (const DialogItemTemplate& item : t.items) {
        qsizetype k = next;
        while (k < children.size() && GetDlgCtrlID(children[k]) != static_cast<int>(item.id))
            ++k;
        if (k >= children.size())
            break;
        fn(item, children[k]);
        ++done;
        // Moving past the match lets items that share an id take successive children.
        next = k + 1;
    }
    return done;
}

bool DialogFontScaler::Apply(const DialogTemplateTable* module, QWidget* window, int templateId, double pixelsPerInch)
{
    // Without this, the font saved below would be the one an earlier Apply had set.
    if (m_window)
        Restore();
    const DialogTemplate* t = module && window ? module->Find(templateId) : nullptr;
    if (!t)
        return false;
    m_module = module;
    m_templateId = templateId;
    // Must be set before ForEachItemChild, which reads the children from it.
    m_window = window;

    m_createdFont = DialogTemplateQFont(*t, pixelsPerInch);
    m_previousFont = window->font();
    window->setFont(*m_createdFont);
    m_units = MeasureDialogBaseUnits(*m_createdFont);

    const QRect size = DialogUnitsToPixels(0, 0, t->cx, t->cy, m_units);
    window->resize(size.width(), size.height()); // the client area; the frame comes on top
    m_placed = ForEachItemChild(*t, [&](const DialogItemTemplate& item, QWidget* child) {
        child->setGeometry(DialogUnitsToPixels(item.x, item.y, item.cx, item.cy, m_units));
        child->setFont(*m_createdFont);
    });
    return true;
}

bool DialogFontScaler::Restore()
{
    // The QPointer turns null when the window is destroyed, and then only the created font is left
    // to drop.
    if (!m_window) {
        m_createdFont.reset();
        return false;
    }
    m_window->setFont(m_previousFont);
    // Only fonts go back; sizes and positions stay as Apply set them.
    if (const DialogTemplate* t = m_module ? m_module->Find(m_templateId) : nullptr)
        ForEachItemChild(*t, [&](const DialogItemTemplate&, QWidget* child) { child->setFont(m_previousFont); });
    m_createdFont.reset();
    m_window = nullptr;
    m_previousFont = QFont();
    return true;
}

} // namespace controls
