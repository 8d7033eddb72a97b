/*
 * Runs a list page that asks for records between two dates. The base constructor creates the
 * controls, and this class then looks up its labels and pickers among them. OnQuery checks the
 * range and hands both dates to the derived class's SendRangeQuery. Reset puts the pickers back to
 * today and empties the grid, both at the first display and at a login.
 */
#include "trade/CDateRangeView.h"

#include "controls/CColorStatic.h"
#include "controls/DialogTemplate.h"
#include "platform/MessageBox.h"
#include "trade/DealListModel.h"

#include <QDate>
#include <QDateEdit>
#include <QPushButton>

namespace trade {

namespace {

// Passed to the base constructor, which creates the controls before this class's own constructor
// body runs. Null means the item is not one of this view's own kinds.
QWidget* MakePicker(const controls::DialogItemTemplate& item, QWidget* parent)
{
    return item.className == QLatin1String("SysDateTimePick32") ? new QDateEdit(parent) : nullptr;
}

TradeDate DateOf(const QDateEdit& picker)
{
    const QDate d = picker.date();
    return TradeDate{d.year(), d.month(), d.day()};
}

} // namespace

CDateRangeView::CDateRangeView(TradeGridKind grid, int templateId, const char* title, int labelId, int toId,
                               int exportKind, QWidget* parent)
    : CTradeListView(grid, templateId, title, exportKind, parent, {450, 300}, MakePicker)
{
    label_ = FindControlAs<CColorStatic>(this, labelId);
    to_ = FindControlAs<CColorStatic>(this, toId);
    start_ = FindControlAs<QDateEdit>(this, 1003);
    end_ = FindControlAs<QDateEdit>(this, 1004);
    for (CColorStatic* label : {label_, to_})
        label->SetTextColor(0xA0503C);
    for (QDateEdit* picker : {start_, end_}) {
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        picker->setCalendarPopup(true);
        picker->setDate(QDate::currentDate());
    }
}

bool CDateRangeView::CheckDateRange()
{
    if (DateRangeValid(DateOf(*start_), DateOf(*end_)))
        return true;
    platform::MessageBox(this, QStringLiteral("开始日期大于结束日期,请修改!"), QStringLiteral("提示"),
                         platform::MB_OK | platform::MB_ICONINFORMATION);
    return false;
}

void CDateRangeView::Reset(bool reset)
{
    if (!reset)
        return;
    start_->setDate(QDate::currentDate());
    end_->setDate(QDate::currentDate());
    ResetGrid();
}

void CDateRangeView::OnQuery()
{
    // A refused range sends nothing and leaves the rows and pickers as they are, so the user can
    // correct the dates.
    if (CheckDateRange())
        SendRangeQuery(DateOf(*start_), DateOf(*end_));
}

void CDateRangeView::OnFirstDisplay()
{
    if (!loginReset_)
        Reset(true);
}

void CDateRangeView::OnLogin()
{
    loginReset_ = true;
    Reset(true);
}

} // namespace trade
