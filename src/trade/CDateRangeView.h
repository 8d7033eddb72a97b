#pragma once
// A list view that queries a date range chosen with two pickers (the deal
// history and the delivery statements): "确定" checks the range first; the
// first display and every later login set both pickers to today and empty
// the grid; showing the view again changes nothing.
#include "protocol/TradeRequest.h"
#include "trade/CTradeListView.h"

class CColorStatic;
class QDateEdit;

namespace trade {

class CDateRangeView : public CTradeListView {
    Q_OBJECT
public:
    QDateEdit* StartPicker() const { return start_; }
    QDateEdit* EndPicker() const { return end_; }
    // False, after telling the user, when the start is after the end.
    bool CheckDateRange();
    // Both pickers to today and the grid emptied.
    void Reset(bool reset);

protected:
    // labelId, toId: the template's "查询日期" and "至" labels.
    CDateRangeView(TradeGridKind grid, int templateId, const char* title, int labelId, int toId, int exportKind,
                   QWidget* parent);

    virtual bool SendRangeQuery(const TradeDate& start, const TradeDate& end) = 0;
    void OnQuery() override;
    void OnFirstDisplay() override;
    void OnLogin() override;

private:
    CColorStatic* label_;
    CColorStatic* to_;
    QDateEdit* start_;
    QDateEdit* end_;
    bool loginReset_ = false;
};

} // namespace trade
