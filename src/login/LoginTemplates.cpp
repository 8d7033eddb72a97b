/*
 * Builds the two dialog layouts of the login and registers them in the program-wide template
 * table. Each builder returns a plain description (id, size, items), and LoginTemplates adds both
 * on its first call, so a lookup in the table made before that call does not find them through
 * this code.
 */
#include "login/LoginTemplates.h"

#include "controls/DialogTemplate.h"

#include <mutex>

namespace {

using controls::DialogItem;
using controls::DialogTemplate;

DialogTemplate LoginTemplate()
{
    DialogTemplate t;
    t.id = kLoginTemplateId;
    t.cx = 230;
    t.cy = 150;
    // Buttons 1000 and 1010 share one rectangle, and so do 1021 and 2. Showing both of a pair puts
    // one over the other, and moving one means moving its partner too.
    t.items = {
        DialogItem(1044, "Static", "账    号", 40, 52, 34, 10),
        DialogItem(1003, "Edit", "", 78, 50, 100, 13),
        DialogItem(1013, "Button", "", 182, 52, 10, 10),
        DialogItem(1047, "Static", "记住账号", 193, 52, 34, 10),
        DialogItem(1045, "Static", "交易密码", 40, 70, 34, 10),
        DialogItem(1004, "Edit", "", 78, 68, 100, 13),
        DialogItem(1046, "Static", "验 证 码", 40, 88, 34, 10),
        DialogItem(1050, "Edit", "", 78, 86, 50, 13),
        DialogItem(1051, "Static", "", 132, 84, 46, 17),
        DialogItem(1000, "Button", "行情", 78, 110, 46, 15),
        DialogItem(1021, "Button", "脱机", 132, 110, 46, 15),
        DialogItem(0xFFFF, "Static", "Ver 1.1.0", 4, 140, 50, 8),
        DialogItem(1012, "Static", "", 40, 130, 186, 9),
        DialogItem(1010, "Button", "登录", 78, 110, 46, 15),
        DialogItem(2, "Button", "退出", 132, 110, 46, 15),
    };
    return t;
}

DialogTemplate SignTemplate()
{
    DialogTemplate t;
    t.id = kSignTemplateId;
    t.title = QStringLiteral("注册协议");
    t.cx = 300;
    t.cy = 200;
    t.items = {
        DialogItem(1067, "Edit", "", 7, 7, 286, 160),
        DialogItem(1066, "Button", "接受用户协议", 7, 176, 90, 12),
        DialogItem(1068, "Button", "同意", 180, 174, 50, 16),
        DialogItem(2, "Button", "拒绝", 240, 174, 50, 16),
    };
    return t;
}

} // namespace

const controls::DialogTemplateTable* LoginTemplates()
{
    static std::once_flag once;
    // Threads that race for the first call wait here until both templates are in, so none of them
    // gets the table half filled.
    std::call_once(once, [] {
        controls::DialogTemplateTable& table = controls::DialogTemplateTable::Program();
        table.Add(LoginTemplate());
        table.Add(SignTemplate());
    });
    return &controls::DialogTemplateTable::Program();
}
