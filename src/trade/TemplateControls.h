#pragma once
// Builds a form view's controls from its dialog template: one widget per
// item, in item order, with the item's id, text and visibility, so that a
// DialogFontScaler finds and places every one of them.
#include <functional>

class QWidget;

namespace controls {
struct DialogItemTemplate;
}

namespace trade {

// Makes the widget of an item, or returns null for the usual one: a group
// box or push button for "Button", a line edit for "Edit", a line for a
// sunken or etched "Static", a placeholder for the grid's 1014, a CxStatic
// for the title strip 1036 and a CColorStatic on the views' background for
// any other "Static".
using ControlMaker = std::function<QWidget*(const controls::DialogItemTemplate&, QWidget* parent)>;

// False when the program has no template `templateId`.
bool CreateTemplateControls(QWidget* view, int templateId, const ControlMaker& special = {});

// The child of `view` with the control id, null when none.
QWidget* FindControl(const QWidget* view, int id);

template <class T>
T* FindControlAs(const QWidget* view, int id)
{
    return static_cast<T*>(FindControl(view, id));
}

} // namespace trade
