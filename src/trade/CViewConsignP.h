#pragma once
// The order-entry view: one widget for the four modes (view ids 14 to 17;
// the frame calls SetMode with 0 to 3), the order panel on the left and the
// account's positions on the right. The rules live in ConsignModel; this
// widget shows the model's form and hands it the user's edits and commands.
#include "common/PkRgTransView.h"
#include "controls/DialogFontScaler.h"
#include "platform/MessageWindow.h"
#include "trade/ConsignModel.h"

#include <QWidget>

#include <functional>

class BankSignClient;
class CColorStatic;
class CNumEdit;
class CxStatic;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace trade {
class COrderPGrid;
}

class CViewConsignP : public QWidget, public platform::MessageWindow, public IPkRgTransView, public trade::ConsignHost {
public:
    using Signer = std::function<bool(const OrderSignFields&, std::string*)>;

    // signer: the controller's bank signing client (null: nothing can be signed).
    explicit CViewConsignP(QWidget* parent = nullptr, BankSignClient* signer = nullptr);
    ~CViewConsignP() override;

    void SetSigner(Signer signer) { m_signer = std::move(signer); }
    void SetMode(int mode) { m_model.SetMode(mode); }
    // The form's commands: 6066 order, 6077 refresh, 1071 lookup, 1049
    // export of the positions (hidden).
    void OnCommand(int id);
    bool AcceptPack(const INTER_PACK* message) override { return m_model.Accepts(message); }

    trade::ConsignModel& Model() { return m_model; }
    // A control of the form by its id (null when the form has none).
    QWidget* Control(int id) const;
    trade::COrderPGrid* PositionsGrid() const { return m_grid; }

    // ConsignHost.
    TradeAccount Account() const override;
    const NET_PACK_PARSE& LoginData() const override { return IPkRgTransView::LoginData(); }
    bool Post(const INTER_PACK& message) override { return PostPack(&message); }
    int Box(const std::string& textUtf8, const char* captionUtf8, unsigned type) override;
    bool Sign(const OrderSignFields& fields, std::string* signature) override;
    void StartTimeLimit(unsigned ms) override;
    void StopTimeLimit() override;
    bool Visible() const override { return isVisible(); }
    void Focus(int controlId) override;
    void Changed() override;

protected:
    void OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnTimer(unsigned id) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void CreateControls();
    void OnInitialUpdate();
    QWidget* ChildById(int id) const;
    void Sync();
    void LayoutRows();
    void Layout();

    trade::ConsignModel m_model;
    Signer m_signer;
    bool m_initialised = false;
    int m_shownPositions = -1;
    controls::DialogFontScaler m_scaler;

    CxStatic* m_title = nullptr;
    QFrame* m_line = nullptr;
    CxStatic* m_lastLogin = nullptr;
    QGroupBox* m_orderFrame = nullptr;
    CxStatic* m_panelTitle = nullptr;
    CColorStatic* m_codeLabel = nullptr;
    CColorStatic* m_nameLabel = nullptr;
    CColorStatic* m_priceLabel = nullptr;
    CColorStatic* m_maxLabel = nullptr;
    CColorStatic* m_quantityLabel = nullptr;
    CColorStatic* m_orderNoLabel = nullptr;
    CNumEdit* m_code = nullptr;
    QLineEdit* m_name = nullptr;
    CNumEdit* m_price = nullptr;
    QLineEdit* m_max = nullptr;
    CNumEdit* m_quantity = nullptr;
    QLineEdit* m_orderNo = nullptr;
    QPushButton* m_lookup = nullptr;
    QPushButton* m_order = nullptr;
    QGroupBox* m_positionsFrame = nullptr;
    CxStatic* m_positionsTitle = nullptr;
    QFrame* m_positionsLine = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_export = nullptr;
    trade::COrderPGrid* m_grid = nullptr;
};
