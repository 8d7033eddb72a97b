#pragma once
// The quotation board (view id 5 of the main frame): its list fills the
// whole view. A receiver of the controller's broadcasts that drains its
// queue on the UI thread; the rules are QuotationBoardModel's.
//
// The frame makes it in one line, `new quote::CViewQuotation(parent)`, and
// registers it with the controller (Global::RegisterReceiver), which gives
// it its post callback. Construction runs the initial update.
#include "common/PkRgWnd.h"
#include "platform/MessageWindow.h"
#include "quote/QuotationBoardModel.h"

#include <QWidget>

#include <functional>

namespace quote {

class QuotListCtrl;

class CViewQuotation : public QWidget, public platform::MessageWindow, public IPkRgWnd, private IQuotationBoardHost {
    Q_OBJECT
public:
    explicit CViewQuotation(QWidget* parent = nullptr);
    ~CViewQuotation() override;

    bool Accept(const INTER_PACK* message) override { return m_model.Accept(message); }
    // The commodity of the first selected row (row 0 when none); false when
    // the list is empty or the row has no codes.
    bool GetSelectedCommodity(std::string* market, std::string* commodity) const
    {
        return m_model.GetSelectedCommodity(market, commodity);
    }

    QuotListCtrl* List() const { return m_list; }
    QuotationBoardModel& Model() { return m_model; }
    // Where the board's map goes on each refresh; default: the controller.
    void SetQuoteMapSink(std::function<void(const QuoteMap&)> sink) { m_mapSink = std::move(sink); }
    // The local clock in seconds; default: time().
    void SetClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }

protected:
    void OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnTimer(unsigned id) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnInitialUpdate();

    // IQuotationBoardHost
    void SetTimer(unsigned id, unsigned elapseMs) override { MessageWindow::SetTimer(id, elapseMs); }
    void KillTimer(unsigned id) override { MessageWindow::KillTimer(id); }
    int64_t Now() override;
    uint32_t TickMs() override;
    bool Send(const INTER_PACK& message) override { return PostPack(&message); }
    void PostSelf(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) override
    {
        PostMessage(msg, wParam, lParam);
    }
    void SetQuoteMap(const QuoteMap& map) override;
    void BeginListUpdate() override;
    void EndListUpdate() override;
    void FocusList() override;

    QuotationBoardModel m_model;
    QuotListCtrl* m_list = nullptr;
    std::function<void(const QuoteMap&)> m_mapSink;
    std::function<int64_t()> m_clock;
};

} // namespace quote
