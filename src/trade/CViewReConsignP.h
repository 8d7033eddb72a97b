/*
 * Joins three roles in one widget: a message window that is told of arriving packs, a pack
 * receiver that lets the model decide what it accepts, and the host through which the model
 * reaches account data, sending, boxes and signing. The model is a member bound to this object, so
 * the calls between them run both ways and neither outlives the other.
 */
#pragma once
// The cancel view (view id 13): the cancellable orders with a check box
// each; 撤单 cancels the checked one with the user's signature. The bulk
// cancels (全撤, 撤买, 撤卖) and 全选 are hidden commands (OnCommand).
#include "common/PkRgTransView.h"
#include "controls/DialogFontScaler.h"
#include "platform/MessageWindow.h"
#include "trade/ReConsignModel.h"

#include <QWidget>

#include <functional>

class BankSignClient;
class CxStatic;
class QFrame;
class QGroupBox;
class QPushButton;

namespace trade {
class CConsignPWithdrawGrid;
}

class CViewReConsignP : public QWidget, public platform::MessageWindow, public IPkRgTransView, public trade::ConsignHost {
public:
    using Signer = std::function<bool(const OrderSignFields&, std::string*)>;
    // Control ids in the dialog template. The constructor connects each button by its id and
    // OnCommand switches on the same value, so an id changed here must change in the template too.
    static constexpr int kRefresh = 6077;
    static constexpr int kCancel = 6024;
    static constexpr int kCancelAll = 6025;
    static constexpr int kCancelBuys = 6026;
    static constexpr int kCancelSells = 6027;
    static constexpr int kCheckAll = 1042;
    static constexpr int kExport = 1049;

    explicit CViewReConsignP(QWidget* parent = nullptr, BankSignClient* signer = nullptr);
    ~CViewReConsignP() override;

    // Replaces the signer set up by the constructor; an empty function makes Sign fail.
    void SetSigner(Signer signer) { m_signer = std::move(signer); }
    bool AcceptPack(const INTER_PACK* message) override { return m_model.Accepts(message); }
    void OnCommand(int id);

    trade::ReConsignModel& Model() { return m_model; }
    trade::CConsignPWithdrawGrid* Grid() const { return m_grid; }
    // The order number of the first checked row, empty when none.
    std::string CheckedOrderNo() const;

    // ConsignHost.
    TradeAccount Account() const override;
    // The qualified call reaches the base class; unqualified it would call this override again
    // without end.
    const NET_PACK_PARSE& LoginData() const override { return IPkRgTransView::LoginData(); }
    bool Post(const INTER_PACK& message) override { return PostPack(&message); }
    int Box(const std::string& textUtf8, const char* captionUtf8, unsigned type) override;
    bool Sign(const OrderSignFields& fields, std::string* signature) override;
    // The time limit and focus requests of ConsignHost have no effect in this view.
    void StartTimeLimit(unsigned) override {}
    void StopTimeLimit() override {}
    bool Visible() const override { return isVisible(); }
    void Focus(int) override {}
    void Changed() override;

protected:
    void OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void OnInitialUpdate();
    void Layout();

    trade::ReConsignModel m_model;
    Signer m_signer;
    // Version of the orders in the grid; -1 makes Changed fill the grid for any first version from
    // 0 up.
    int m_shownOrders = -1;
    controls::DialogFontScaler m_scaler;
    CxStatic* m_title = nullptr;
    QFrame* m_line = nullptr;
    QGroupBox* m_frame = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_cancel = nullptr;
    trade::CConsignPWithdrawGrid* m_grid = nullptr;
};
