/*
 * Turns the items of a dialog template into child widgets of a view and finds them again by
 * control id. CreateTemplateControls offers each item to the caller's maker first and falls back
 * to UsualControl, then sets visibility and the id that FindControl later looks for.
 */
#include "trade/TemplateControls.h"

#include "controls/CColorStatic.h"
#include "controls/CxStatic.h"
#include "controls/DialogTemplate.h"
#include "controls/StaticStyle.h"
#include "trade/TradeTemplates.h"

#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace trade {

namespace {

constexpr unsigned kBackground = 0xF0F0F0;

QWidget* UsualControl(const controls::DialogItemTemplate& item, QWidget* parent)
{
    if (item.className == QLatin1String("Button")) {
        // The low four bits hold the button kind as one number, so they are compared as a whole
        // and not tested as flags.
        if ((item.style & 0xF) == kBsGroupBox)
            return new QGroupBox(parent);
        return new QPushButton(item.title, parent);
    }
    if (item.className == QLatin1String("Edit")) {
        auto* edit = new QLineEdit(parent);
        edit->setReadOnly((item.style & kEsReadOnly) != 0);
        return edit;
    }
    // Lines are recognised by style before the ids are looked at, so a sunken or etched item
    // becomes a line whatever its id.
    if (item.style & (kSsSunken | kSsEtchedHorz)) {
        auto* line = new QFrame(parent);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        return line;
    }
    if (item.id == 1014)
        return new QWidget(parent); // stands where the grid goes
    if (item.id == 1036)
        return new CxStatic(item.title, parent, (item.style & kSsCenterImage) ? controls::SS_CENTERIMAGE : 0u);
    auto* label = new CColorStatic(parent);
    label->SetWindowText(item.title);
    label->SetBackColor(kBackground);
    return label;
}

} // namespace

bool CreateTemplateControls(QWidget* view, int templateId, const ControlMaker& special)
{
    const controls::DialogTemplate* t = TradeTemplates()->Find(templateId);
    // Nothing has been created at this point, so a failed call leaves the view as it was.
    if (!t)
        return false;
    for (const controls::DialogItemTemplate& item : t->items) {
        QWidget* w = special ? special(item, view) : nullptr;
        if (!w)
            w = UsualControl(item, view);
        // Applied to the caller's widgets as well, so a special maker need not set visibility or
        // id.
        w->setVisible((item.style & kWsVisible) != 0);
        controls::SetDlgCtrlID(w, static_cast<int>(item.id));
    }
    return true;
}

QWidget* FindControl(const QWidget* view, int id)
{
    // Only direct children are searched, and the first match wins when several share an id.
    for (QObject* o : view->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && controls::GetDlgCtrlID(w) == id)
            return w;
    return nullptr;
}

} // namespace trade
