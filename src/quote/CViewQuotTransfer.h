#pragma once
// The agreement-transfer board (view id 6 of the main frame): the
// commodity's intent-buy and intent-sell lists with their pages, the deal
// details and the price limits, laid out from dialog template 169. The
// rules are TransferBoardModel's; this window adds the controls.
//
// The frame makes it in one line, `new quote::CViewQuotTransfer(parent)`,
// and registers it with the controller (Global::RegisterReceiver). The
// controller's switch pushes IPCS_QUOTA_FIGURE_INIT into it, which selects
// the commodity; its timers run only while it is visible.
#include "common/PkRgWnd.h"
#include "controls/DialogFontScaler.h"
#include "platform/MessageWindow.h"
#include "quote/TransferBoardModel.h"

#include <QWidget>

#include <functional>
#include <map>

class CBMPButton;
class CxStatic;

namespace quote {

class CTransferDetailGrid;
class CTransferGrid;

constexpr int kTransferTemplateId = 169;

class CViewQuotTransfer : public QWidget, public platform::MessageWindow, public IPkRgWnd, private ITransferBoardHost {
    Q_OBJECT
public:
    explicit CViewQuotTransfer(QWidget* parent = nullptr);
    ~CViewQuotTransfer() override;

    bool Accept(const INTER_PACK* message) override { return m_model.Accept(message); }

    TransferBoardModel& Model() { return m_model; }
    CTransferGrid* BuyGrid() const { return m_buy; }
    CTransferGrid* SellGrid() const { return m_sell; }
    CTransferDetailGrid* DealGrid() const { return m_deals; }
    CxStatic* Label(int id) const;
    CBMPButton* PageButton(int id) const;
    // Where the price limits come from; default: the controller's records.
    void SetQuoteLookup(std::function<int(std::string_view, std::string_view, QuoteRecord*)> lookup)
    {
        m_lookup = std::move(lookup);
    }

protected:
    void OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnTimer(unsigned id) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void OnInitialUpdate();
    void Layout();
    void PlacePageLabel(CxStatic* label, const QWidget* button);

    // ITransferBoardHost
    void SetTimer(unsigned id, unsigned elapseMs) override { MessageWindow::SetTimer(id, elapseMs); }
    void KillTimer(unsigned id) override { MessageWindow::KillTimer(id); }
    bool Send(const INTER_PACK& message) override { return PostPack(&message); }
    void PostSelf(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) override
    {
        PostMessage(msg, wParam, lParam);
    }
    bool IsBoardVisible() const override { return isVisible(); }
    int FindQuoteRecord(std::string_view market, std::string_view code, QuoteRecord* out) override;
    void SetLabel(int id, const std::string& text) override;
    gridkit::GridModel& Grid(int index) override;
    int ButtonType(int index) const override;

    TransferBoardModel m_model;
    controls::DialogFontScaler m_scaler;
    CTransferGrid* m_buy = nullptr;
    CTransferGrid* m_sell = nullptr;
    CTransferDetailGrid* m_deals = nullptr;
    std::map<int, CxStatic*> m_labels;
    std::map<int, CBMPButton*> m_buttons;
    bool m_initialised = false;
    std::function<int(std::string_view, std::string_view, QuoteRecord*)> m_lookup;
};

} // namespace quote
