/*
 * Describes the trading forms as dialog templates and registers them in the program's template
 * table. Form supplies the common header with its font, Item builds one control, and ListTemplate
 * puts the shared list frame ahead of a view's own controls. TradeTemplates runs the builders once
 * and returns the table. Item order matters, because the views create their widgets in that order.
 */
#include "trade/TradeTemplates.h"

#include "controls/DialogTemplate.h"

#include <mutex>
#include <vector>

namespace trade {

namespace {

using controls::DialogItemTemplate;
using controls::DialogTemplate;

constexpr unsigned kChild = kWsChild | kWsVisible;
constexpr unsigned kGroup = kChild | kBsGroupBox;
// A push button adds no type bit, as kBsPushButton is 0; the result is 0x50010000, and clearing
// kWsVisible leaves 0x40010000, a button that starts hidden.
constexpr unsigned kPush = kChild | kBsPushButton | kWsTabStop;
constexpr unsigned kEdit = kChild | kWsTabStop | kEsAutoHScroll;
// Unlike kEdit this has no tab stop, as the user cannot type into the field.
constexpr unsigned kReadOnly = kChild | kEsReadOnly | kEsAutoHScroll;
constexpr unsigned kStatic = kChild;
constexpr unsigned kSunkenLine = kChild | kSsSunken;
// For labels and lines that need no id of their own; several items in one template may carry it,
// so it cannot be used to find a control.
constexpr uint32_t kNoId = static_cast<uint32_t>(-1);

DialogItemTemplate Item(uint32_t id, const char* cls, unsigned style, int16_t x, int16_t y, int16_t cx, int16_t cy,
                        const char* title = "")
{
    // The title moves from third place to last so that it can default to empty; the coordinates
    // keep their order.
    return controls::DialogItem(id, cls, title, x, y, cx, cy, style);
}

DialogTemplate Form(int id, int16_t cx, int16_t cy)
{
    DialogTemplate t;
    t.id = id;
    // DS_SETFONT says that the template carries a font, which the point size and face below
    // supply.
    t.style = controls::DS_SETFONT | kWsChild;
    t.cx = cx;
    t.cy = cy;
    t.pointSize = 9;
    t.face = QStringLiteral("宋体");
    return t;
}

DialogTemplate ConsignTemplate()
{
    // Two group boxes share the 515 by 216 form: the entry fields span x 6 to 163 and the grid
    // side spans x 169 to 512.
    DialogTemplate t = Form(kConsignTemplateId, 515, 216);
    // Items are not listed from top to bottom. On screen the fields run code (y 44), name (63),
    // order number (83), price (104), largest quantity (123) and quantity (142), with the order
    // button at 163. Labels sit about two units below their fields, so that 9-unit text is centred
    // beside a 14-unit box: price has 106 against 104.
    t.items = {
        Item(1031, "Button", kGroup, 6, 18, 157, 179),
        Item(1019, "Static", kStatic, 13, 46, 50, 9, "代码"),
        Item(1023, "Static", kStatic, 13, 106, 50, 9, "买入价格"),
        Item(6072, "Edit", kEdit, 67, 104, 67, 14),
        Item(1024, "Static", kStatic, 13, 144, 50, 9, "买入数量"),
        Item(6074, "Edit", kEdit, 67, 142, 67, 14),
        Item(6066, "Button", kPush, 58, 163, 51, 20, "下单"),
        Item(1020, "Static", kStatic, 13, 66, 50, 9, "名称"),
        Item(6082, "Button", kGroup, 169, 18, 343, 195),
        Item(6077, "Button", kPush, 299, 23, 40, 14, "刷新"),
        Item(1014, "Static", kStatic, 179, 52, 285, 152, "Grid Hold Placer"),
        Item(1036, "Static", kStatic | kSsCenterImage, 5, 0, 346, 16, "Static"),
        Item(1025, "Static", kChild | kSsEtchedHorz, 0, 17, 444, 1),
        Item(6016, "Static", kStatic, 13, 125, 50, 9, "最大可买(份)"),
        Item(6073, "Edit", kReadOnly, 67, 123, 67, 14),
        Item(1026, "Static", kStatic, 11, 26, 148, 10, "申报"),
        Item(kNoId, "Static", kSunkenLine, 12, 37, 150, 1),
        Item(1028, "Static", kStatic, 174, 25, 53, 10, "我的账户"),
        Item(1029, "Static", kSunkenLine, 176, 38, 229, 1),
        Item(1018, "Edit", kReadOnly, 67, 63, 67, 14),
        Item(1030, "Edit", kEdit, 67, 44, 67, 14),
        Item(1048, "Static", kStatic | kSsCenterImage, 353, 5, 144, 8, "上次登录时间:"),
        Item(1049, "Button", (kPush & ~kWsVisible), 250, 23, 40, 14, "导出"),
        Item(1021, "Static", kStatic, 13, 85, 50, 9, "申报单号"),
        Item(1032, "Edit", kEdit, 67, 83, 67, 14),
        Item(1071, "Button", kPush, 135, 44, 25, 14, "查询"),
    };
    return t;
}

DialogTemplate ReConsignTemplate()
{
    DialogTemplate t = Form(kReConsignTemplateId, 350, 200);
    // Buttons with this style are part of the template, with id and place, but stay invisible
    // until something shows them.
    constexpr unsigned kHiddenPush = kPush & ~kWsVisible;
    t.items = {
        Item(6082, "Button", kGroup, 4, 14, 343, 183),
        Item(6077, "Button", kPush, 7, 20, 42, 16, "刷新"),
        Item(6024, "Button", kPush, 53, 20, 42, 16, "撤单"),
        Item(1014, "Static", kStatic, 14, 50, 245, 138, "Grid Place Holder"),
        Item(6025, "Button", kHiddenPush, 151, 20, 42, 16, "全撤"),
        Item(6026, "Button", kHiddenPush, 199, 20, 42, 16, "撤买"),
        Item(6027, "Button", kHiddenPush, 247, 20, 42, 16, "撤卖"),
        Item(1036, "Static", kStatic | kSsCenterImage, 0, 0, 334, 16, "Static"),
        Item(1025, "Static", kChild | kSsEtchedHorz, 3, 16, 334, 1),
        Item(1042, "Button", kHiddenPush, 101, 20, 42, 16, "全选"),
        Item(1049, "Button", kHiddenPush, 305, 20, 42, 16, "导出"),
    };
    return t;
}

// The frame every list view shares: group box, grid place, title strip and
// its line first, so that the view's own controls lie above the group box.
std::vector<DialogItemTemplate> ListFrame()
{
    return {
        Item(6082, "Button", kGroup, 7, 14, 286, 168),
        Item(1014, "Static", kStatic, 8, 36, 284, 142, "Grid Place Holder"),
        Item(1036, "Static", kStatic | kSsCenterImage, 0, 0, 300, 16, "Static"),
        Item(1025, "Static", kChild | kSsEtchedHorz, 0, 16, 300, 1),
    };
}

DialogTemplate ListTemplate(int id, int16_t cx, std::vector<DialogItemTemplate> own)
{
    DialogTemplate t = Form(id, cx, 185);
    // The frame has fixed sizes made for a 300-unit form; cx changes the form's width alone.
    // Appending the view's controls after it keeps them above the group box.
    t.items = ListFrame();
    t.items.insert(t.items.end(), own.begin(), own.end());
    return t;
}

DialogTemplate CaptionListTemplate(int id, const char* caption)
{
    // Ids are unique within one form, not across forms: 1032 is the caption here but an edit box
    // in the consign form. Button 6063 reads 刷新 here and 确定 in the date range forms.
    return ListTemplate(id, 300,
                        {
                            Item(1032, "Static", kStatic | kSsCenterImage, 13, 19, 80, 16, caption),
                            Item(6063, "Button", kPush, 100, 19, 42, 16, "刷新"),
                            Item(1049, "Button", kPush, 146, 19, 42, 16, "导出"),
                        });
}

DialogTemplate DateRangeTemplate(int id, uint32_t labelId, const char* label, uint32_t toId)
{
    // The two forms that use this differ in the ids of the label and of the 至 text, while both
    // pickers keep 1003 and 1004. The row runs without overlap: the first picker covers x 50 to
    // 114, 至 117 to 127, the second picker 129 to 193, and the buttons end at 287.
    return ListTemplate(id, 300,
                        {
                            Item(labelId, "Static", kStatic, 10, 22, 38, 10, label),
                            Item(1003, "SysDateTimePick32", kEdit, 50, 20, 64, 14),
                            Item(toId, "Static", kStatic, 117, 22, 10, 10, "至"),
                            Item(1004, "SysDateTimePick32", kEdit, 129, 20, 64, 14),
                            Item(6063, "Button", kPush, 199, 19, 42, 16, "确定"),
                            Item(1049, "Button", kPush, 245, 19, 42, 16, "导出"),
                        });
}

DialogTemplate OrderTemplate()
{
    // Each amount starts as "-" and begins where its label ends, for example 8 + 40 = 48 and 284 +
    // 34 = 318. The last button ends at 426 + 42 = 468, which is why this form is 470 wide. A
    // wider label must shift everything to its right.
    return ListTemplate(kOrderTemplateId, 470,
                        {
                            Item(1033, "Static", kStatic, 8, 22, 40, 10, "可用资金："),
                            Item(1034, "Static", kStatic, 48, 22, 50, 10, "-"),
                            Item(1035, "Static", kStatic, 100, 22, 40, 10, "冻结资金："),
                            Item(1037, "Static", kStatic, 140, 22, 50, 10, "-"),
                            Item(1038, "Static", kStatic, 192, 22, 40, 10, "参考市值："),
                            Item(1039, "Static", kStatic, 232, 22, 50, 10, "-"),
                            Item(1040, "Static", kStatic, 284, 22, 34, 10, "总资产："),
                            Item(1041, "Static", kStatic, 318, 22, 56, 10, "-"),
                            Item(6063, "Button", kPush, 380, 19, 42, 16, "刷新"),
                            Item(1049, "Button", kPush, 426, 19, 42, 16, "导出"),
                        });
}

DialogTemplate PasswordTemplate()
{
    DialogTemplate t = Form(kPasswordTemplateId, 300, 185);
    constexpr unsigned kPassword = kEdit | kEsPassword;
    // There is no grid, so the title strip and its line are listed here instead of coming from
    // ListFrame. The group box still precedes the fields, which keeps them above it. Field rows
    // are 22 units apart: 28, 50 and 72.
    t.items = {
        Item(1036, "Static", kStatic | kSsCenterImage, 0, 0, 300, 16, "Static"),
        Item(1025, "Static", kChild | kSsEtchedHorz, 0, 16, 300, 1),
        Item(1015, "Button", kGroup, 7, 14, 286, 168),
        Item(kNoId, "Static", kStatic, 40, 30, 50, 10, "原始密码:"),
        Item(1019, "Edit", kPassword, 92, 28, 100, 14),
        Item(kNoId, "Static", kStatic, 40, 52, 50, 10, "新密码:"),
        Item(6058, "Edit", kPassword, 92, 50, 100, 14),
        Item(kNoId, "Static", kStatic, 40, 74, 50, 10, "确认密码:"),
        Item(6059, "Edit", kPassword, 92, 72, 100, 14),
        Item(6081, "Button", kPush, 110, 96, 50, 16, "修改"),
    };
    return t;
}

DialogTemplate LockScreenTemplate()
{
    DialogTemplate t = Form(kLockScreenTemplateId, 200, 120);
    // Both controls are centred in the 200-unit width: (200 - 100) / 2 = 50 and (200 - 50) / 2 =
    // 75.
    t.items = {
        Item(1019, "Edit", kEdit | kEsPassword, 50, 48, 100, 14),
        Item(1022, "Button", kPush, 75, 70, 50, 14, "解锁"),
    };
    return t;
}

} // namespace

const controls::DialogTemplateTable* TradeTemplates()
{
    static std::once_flag once;
    // Threads that call at the same time wait until the table is filled, and later calls skip the
    // lambda, so no template is added twice. If a builder throws, the flag stays unset and the
    // next call starts over.
    std::call_once(once, [] {
        controls::DialogTemplateTable& table = controls::DialogTemplateTable::Program();
        table.Add(ConsignTemplate());
        table.Add(ReConsignTemplate());
        table.Add(CaptionListTemplate(kConsignInQueryTemplateId, "当日申报列表"));
        table.Add(CaptionListTemplate(kBargainTemplateId, "当日成交列表"));
        table.Add(DateRangeTemplate(kBargainHistoryTemplateId, 6051, "查询日期", 6052));
        table.Add(DateRangeTemplate(kPurchaseOrderTemplateId, 6054, "查询日期:", 6055));
        table.Add(OrderTemplate());
        table.Add(PasswordTemplate());
        table.Add(LockScreenTemplate());
    });
    return &controls::DialogTemplateTable::Program();
}

} // namespace trade
