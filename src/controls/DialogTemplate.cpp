/*
 * Builds and stores dialog templates by id and ties their items to widgets through a control id.
 * The id lives in a dynamic property of the widget, so any QWidget can carry one without a special
 * base class.
 */
#include "controls/DialogTemplate.h"

#include <QVariant>
#include <QWidget>

namespace controls {

namespace {
constexpr const char* kCtrlIdProperty = "velmoraDlgCtrlId";
}

DialogItemTemplate DialogItem(uint32_t id, const char* cls, const char* title, int16_t x, int16_t y, int16_t cx,
                              int16_t cy, uint32_t style)
{
    DialogItemTemplate item;
    item.id = id;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.style = style;
    item.className = QString::fromUtf8(cls);
    item.title = QString::fromUtf8(title);
    return item;
}

size_t DialogTemplateItemCount(const DialogTemplate& t) { return t.items.size(); }

const DialogItemTemplate* DialogTemplateFirstItem(const DialogTemplate& t) { return t.items.empty() ? nullptr : &t.items.front(); }

DialogTemplateFont ReadDialogTemplateFont(const DialogTemplate& t)
{
    const bool hasMenu = !t.menu.isEmpty();
    if (!(t.style & DS_SETFONT))
        return {8, 400, false, QStringLiteral("Tahoma"), hasMenu};
    return {t.pointSize, t.weight, t.italic, t.face, hasMenu};
}

void DialogTemplateTable::Add(DialogTemplate t)
{
    // Taken before t is moved from. A template with an id already present replaces the old one in
    // place, so pointers from Find then show the new content.
    const int id = t.id;
    m_templates.insert_or_assign(id, std::move(t));
}

const DialogTemplate* DialogTemplateTable::Find(int id) const
{
    const auto it = m_templates.find(id);
    return it == m_templates.end() ? nullptr : &it->second;
}

DialogTemplateTable& DialogTemplateTable::Program()
{
    // Built at the first call, so it is ready even for static initialisers elsewhere.
    static DialogTemplateTable table;
    return table;
}

void SetDlgCtrlID(QWidget* widget, int id)
{
    if (widget)
        widget->setProperty(kCtrlIdProperty, id);
}

int GetDlgCtrlID(const QWidget* widget)
{
    // An unset property is an invalid QVariant, which toInt() turns into 0.
    return widget ? widget->property(kCtrlIdProperty).toInt() : 0;
}

} // namespace controls
