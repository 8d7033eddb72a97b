#include "trade/CDateRangeView.h"

#include "controls/CColorStatic.h"
#include "platform/MessageBox.h"
#include "trade/DealListModel.h"

#include <QDate>
#include <QDateEdit>
#include <QPushButton>

namespace trade {

namespace {

CColorStatic* Label(const char* text, QWidget* parent)
{
    auto* label = new CColorStatic(parent);
    label->SetTextColor(0xA0503C);
    label->SetBackColor(0xF0F0F0);
    label->SetWindowText(QString::fromUtf8(text));
    return label;
}

TradeDate DateOf(const QDateEdit& picker)
{
    const QDate d = picker.date();
    return TradeDate{d.year(), d.month(), d.day()};
}

} // namespace

CDateRangeView::CDateRangeView(TradeGridKind grid, const char* title, const char* label, int exportKind,
                               QWidget* parent)
    : CTradeListView(grid, title, exportKind, parent)
{
    QueryButton()->setText(QStringLiteral("确定"));
    label_ = Label(label, this);
    to_ = Label("至", this);
    start_ = new QDateEdit(this);
    end_ = new QDateEdit(this);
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

void CDateRangeView::PlaceControls(const QRect&)
{
    label_->setGeometry(20, 32, 64, 20);
    start_->setGeometry(86, 30, 104, 22);
    to_->setGeometry(196, 32, 16, 20);
    end_->setGeometry(214, 30, 104, 22);
}

} // namespace trade
