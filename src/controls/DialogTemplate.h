#pragma once
// Dialog templates: a window's size, font and controls in dialog units, as
// the program's own tables hold them (filled by the dialogs and form views
// that use them), and the control ids through which a template's items find
// their widgets.
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

class QWidget;

namespace controls {

constexpr uint32_t DS_SETFONT = 0x40;

struct DialogItemTemplate {
    uint32_t id = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    QString className; // "Button", "Edit", "Static", ... or the program's own class
    QString title;
};

// One control item as the program's tables write it: id, class, title and
// place in dialog units.
DialogItemTemplate DialogItem(uint32_t id, const char* cls, const char* title, int16_t x, int16_t y, int16_t cx,
                              int16_t cy, uint32_t style = 0);

struct DialogTemplate {
    int id = 0;
    uint32_t style = DS_SETFONT;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    QString menu; // empty: no menu
    QString className;
    QString title;
    // Used when the style has DS_SETFONT.
    int pointSize = 9;
    int weight = 400;
    bool italic = false;
    uint8_t charset = 1;
    QString face = QStringLiteral("宋体");
    std::vector<DialogItemTemplate> items;
};

struct DialogTemplateFont {
    int pointSize;
    int weight;
    bool italic;
    QString face;
    bool hasMenu;
};

size_t DialogTemplateItemCount(const DialogTemplate& t);
// The first control item, or null for a template without items.
const DialogItemTemplate* DialogTemplateFirstItem(const DialogTemplate& t);
// The template's font; without DS_SETFONT 8-point "Tahoma" of weight 400.
DialogTemplateFont ReadDialogTemplateFont(const DialogTemplate& t);

// A set of templates by id: what a module's dialog resources are.
class DialogTemplateTable {
public:
    void Add(DialogTemplate t);
    const DialogTemplate* Find(int id) const;
    // The program's own templates.
    static DialogTemplateTable& Program();

private:
    std::map<int, DialogTemplate> m_templates;
};

// The control id of a widget (0 when it has none).
void SetDlgCtrlID(QWidget* widget, int id);
int GetDlgCtrlID(const QWidget* widget);

} // namespace controls
