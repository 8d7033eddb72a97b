/*
 * Shows the order entry panel beside the account's positions and leaves the decisions to m_model.
 * Typing, buttons, packs and the timer are passed to the model, which calls back through Account,
 * Box, Sign, Focus, the time limit pair and Changed. Changed leads to Sync, which writes the
 * model's mode, form and positions into the controls. The controls must exist before the first
 * Sync, so construction creates them, sets them up, connects them and only then synchronises.
 */
#include "trade/CViewConsignP.h"

#include "controls/CColorStatic.h"
#include "controls/CNumEdit.h"
#include "controls/CxStatic.h"
#include "controls/StaticStyle.h"
#include "gridkit/GridHelpers.h"
#include "login/BankSignClient.h"
#include "platform/MessageBox.h"
#include "platform/QtColor.h"
#include "platform/QtText.h"
#include "trade/CTradeListGrid.h"
#include "trade/ExportGrid.h"
#include "trade/TradeMessages.h"
#include "trade/TradeModalBoxes.h"
#include "trade/TemplateControls.h"
#include "trade/TradeTemplates.h"
#include "controls/DialogTemplate.h"

#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

using namespace trade;

namespace {

constexpr unsigned kTimeLimitTimer = 1;
constexpr platform::COLORREF kBackground = 0xF0F0F0;

// The comparison matters twice. Setting a line edit's text moves the cursor to the end, which
// would disturb typing, and it emits textChanged, which for price and quantity leads back into the
// model. Equal text ends that circle.
void SetTextIfChanged(QLineEdit* edit, const std::string& gbk)
{
    const QString text = platform::FromGbk(gbk);
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

// The model receives this view before any control exists, so it must not call back from its
// constructor: Changed and Focus use controls that CreateControls makes later.
CViewConsignP::CViewConsignP(QWidget* parent, BankSignClient* signer)
    : QWidget(parent), IPkRgTransView(&m_hWnd), m_model(*this)
{
    MarkTradePart(this);
    // The raw pointer is captured, so the signer has to outlive this view. Without one, m_signer
    // stays empty and Sign returns false.
    if (signer)
        m_signer = [signer](const OrderSignFields& f, std::string* s) { return signer->SignOrder(f, s); };

    CreateControls();
    OnInitialUpdate();

    // Connected after the set-up, so clearing the fields there does not reach the model. Code and
    // order number use textEdited, which reports the user's typing only; price and quantity use
    // textChanged, which also reports text set by the program.
    connect(m_code, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.SetCodeText(platform::ToGbk(t)); });
    connect(m_price, &QLineEdit::textChanged, this, [this](const QString& t) { m_model.SetPriceText(platform::ToGbk(t)); });
    connect(m_quantity, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_model.SetQuantityText(platform::ToGbk(t)); });
    connect(m_orderNo, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_model.SetOrderNoText(platform::ToGbk(t)); });
    connect(m_order, &QPushButton::clicked, this, [this] { OnCommand(kOrderButton); });
    connect(m_lookup, &QPushButton::clicked, this, [this] { OnCommand(1071); });
    connect(m_refresh, &QPushButton::clicked, this, [this] { OnCommand(6077); });
    // The filter gives Enter its way through the fields and tells the model when the price loses
    // the focus.
    for (QWidget* w : {static_cast<QWidget*>(m_code), static_cast<QWidget*>(m_price),
                       static_cast<QWidget*>(m_quantity), static_cast<QWidget*>(m_order),
                       static_cast<QWidget*>(m_orderNo)})
        w->installEventFilter(this);

    Sync();
    Layout();
}

void CViewConsignP::CreateControls()
{
    // The number fields and three of the labels need their own classes; null leaves an item to the
    // ordinary template controls.
    CreateTemplateControls(this, kConsignTemplateId, [](const controls::DialogItemTemplate& item, QWidget* parent) -> QWidget* {
        const int id = static_cast<int>(item.id);
        if (id == kCodeField || id == kPriceField || id == kQuantityField)
            return new CNumEdit(parent);
        if (id == 1026 || id == 1028 || id == 1048)
            return new CxStatic(item.title, parent, (item.style & kSsCenterImage) ? controls::SS_CENTERIMAGE : 0u);
        return nullptr;
    });
    // The casts below are unchecked: the class made for each template item has to match the
    // pointer it is stored in. A changed template or maker must be matched here.
    auto find = [this](int id) { return ChildById(id); };
    m_orderFrame = static_cast<QGroupBox*>(find(1031));
    m_codeLabel = static_cast<CColorStatic*>(find(1019));
    m_priceLabel = static_cast<CColorStatic*>(find(1023));
    m_price = static_cast<CNumEdit*>(find(kPriceField));
    m_quantityLabel = static_cast<CColorStatic*>(find(1024));
    m_quantity = static_cast<CNumEdit*>(find(kQuantityField));
    m_order = static_cast<QPushButton*>(find(kOrderButton));
    m_nameLabel = static_cast<CColorStatic*>(find(1020));
    m_positionsFrame = static_cast<QGroupBox*>(find(6082));
    m_refresh = static_cast<QPushButton*>(find(6077));
    m_title = static_cast<CxStatic*>(find(1036));
    m_line = static_cast<QFrame*>(find(1025));
    m_maxLabel = static_cast<CColorStatic*>(find(6016));
    m_max = static_cast<QLineEdit*>(find(kMaxField));
    m_panelTitle = static_cast<CxStatic*>(find(1026));
    m_positionsTitle = static_cast<CxStatic*>(find(1028));
    m_positionsLine = static_cast<QFrame*>(find(1029));
    m_name = static_cast<QLineEdit*>(find(kNameField));
    m_code = static_cast<CNumEdit*>(find(kCodeField));
    m_lastLogin = static_cast<CxStatic*>(find(1048));
    m_export = static_cast<QPushButton*>(find(1049));
    m_orderNoLabel = static_cast<CColorStatic*>(find(1021));
    m_orderNo = static_cast<QLineEdit*>(find(kOrderNoField));
    m_lookup = static_cast<QPushButton*>(find(1071));
}

// Needs the pointers set by CreateControls. It gives the controls their fixed properties; what
// depends on the order mode is set again by Sync.
void CViewConsignP::OnInitialUpdate()
{
    m_scaler.Apply(TradeTemplates(), this, kConsignTemplateId, 96.0);
    m_grid = new COrderPGrid(this);
    m_grid->AttachGrid(this, 1014);
    // From here on the grid's double clicks and refresh requests arrive in OnMessage.
    GridSetNotifyWnd(*m_grid, GetSafeHwnd());
    GridShowEmptyRow(m_grid->Model());

    m_code->Configure(0, 0, false);
    m_code->SetReformatOnKillFocus(false);
    m_price->Configure(0, 2, false);
    m_quantity->Configure(0, 0, false);
    // A line edit also cuts text set by the program at its limit, so a longer text from the model
    // would be shown shortened.
    m_code->setMaxLength(8);
    m_price->setMaxLength(9);
    m_quantity->setMaxLength(9);
    m_orderNo->setMaxLength(64);
    for (QLineEdit* e : {static_cast<QLineEdit*>(m_code), static_cast<QLineEdit*>(m_price),
                         static_cast<QLineEdit*>(m_quantity)})
        e->clear();

    // A starting look only: Sync replaces the title's text and colour, and the panel title's
    // colour, with those of the current mode.
    m_title->SetBitmapFromResource(142, true, 0xFF000000);
    m_title->SetTextColor(255);
    m_title->SetFont(QStringLiteral("宋体"), 12, 700);
    m_title->SetText(QStringLiteral(" 买 入 "));
    m_panelTitle->SetTextColor(255);
    m_panelTitle->SetBkColor(kBackground);
    m_panelTitle->SetFont(QStringLiteral("宋体"), 12, 700);
    m_panelTitle->SetText(QStringLiteral(" 申报 "));
    m_positionsTitle->SetFont(QStringLiteral("宋体"), 12, 700);
    m_positionsTitle->SetTextColor(0);
    m_positionsTitle->SetBkColor(kBackground);
    m_positionsTitle->SetText(QStringLiteral(" 我的账户 "));
    m_lastLogin->SetFont(QStringLiteral("宋体"), 12, 400);
    m_lastLogin->SetTextColor(0);
    m_lastLogin->SetBkColor(kBackground);
    m_lastLogin->SetTransparent(true);
}

QWidget* CViewConsignP::ChildById(int id) const
{
    return FindControl(this, id);
}

CViewConsignP::~CViewConsignP()
{
    // Closed before the members go, so no message can reach a model that is already destroyed.
    DestroyMessageWindow();
}

// Ids without a case are searched for among the children and may give null. Focus allows for that;
// Sync does not, so the ids it enables must exist.
QWidget* CViewConsignP::Control(int id) const
{
    switch (id) {
    case kCodeField: return m_code;
    case kNameField: return m_name;
    case kPriceField: return m_price;
    case kQuantityField: return m_quantity;
    case kMaxField: return m_max;
    case kOrderNoField: return m_orderNo;
    case kOrderButton: return m_order;
    default: return ChildById(id);
    }
}

void CViewConsignP::OnCommand(int id)
{
    switch (id) {
    case kOrderButton: m_model.PlaceOrder(); break;
    case 6077: m_model.RefreshPositions(); break;
    case 1071: m_model.LookupCommand(); break;
    case 1049: ExportGridAsCsv(this, m_grid->Model(), 4); break;
    default: break;
    }
}

TradeAccount CViewConsignP::Account() const
{
    // Built anew on each call, so the model works with the present account data and not with a
    // copy from construction.
    return TradeAccount{FundAccount(), Password(), AccountContent()};
}

int CViewConsignP::Box(const std::string& textUtf8, const char* captionUtf8, unsigned type)
{
    // The model can pass the numbers of trade::box straight through, since they equal the
    // platform's. The user's answer goes back to it unchanged.
    return platform::MessageBox(this, QString::fromUtf8(textUtf8.c_str()), QString::fromUtf8(captionUtf8), type);
}

bool CViewConsignP::Sign(const OrderSignFields& fields, std::string* signature)
{
    // Without a signer the result is false and the signature is left untouched.
    return m_signer && m_signer(fields, signature);
}

void CViewConsignP::StartTimeLimit(unsigned ms) { SetTimer(kTimeLimitTimer, ms); }

void CViewConsignP::StopTimeLimit() { KillTimer(kTimeLimitTimer); }

void CViewConsignP::OnTimer(unsigned id)
{
    if (id == kTimeLimitTimer) {
        // Stopped first, so the limit is reported once. Stopping it after the call would also kill
        // a new limit that the model started during it.
        KillTimer(kTimeLimitTimer);
        m_model.OnTimeLimit();
    }
}

void CViewConsignP::Focus(int controlId)
{
    if (QWidget* w = Control(controlId))
        w->setFocus();
}

void CViewConsignP::Changed()
{
    Sync();
}

// Brings every control into line with the model and can be repeated at will. The order matters at
// the end: the rows are placed after the mode has decided which of them are visible.
void CViewConsignP::Sync()
{
    const int mode = m_model.Mode();
    const ConsignModeLook& look = ModeLookOf(mode);
    m_title->SetTextColor(look.color);
    m_title->SetText(QString::fromUtf8(look.title));
    m_panelTitle->SetTextColor(look.color);
    m_priceLabel->SetWindowText(QString::fromUtf8(look.priceLabel));
    m_quantityLabel->SetWindowText(QString::fromUtf8(look.quantityLabel));
    // A mode without a maximum has a null label text; the label and its field are then hidden
    // below.
    if (look.maxLabel)
        m_maxLabel->SetWindowText(QString::fromUtf8(look.maxLabel));
    for (CColorStatic* label : {m_codeLabel, m_nameLabel, m_priceLabel, m_maxLabel, m_quantityLabel, m_orderNoLabel}) {
        label->SetTextColor(look.color);
        label->update();
    }
    m_maxLabel->setVisible(look.maxLabel != nullptr);
    m_max->setVisible(look.maxLabel != nullptr);
    m_orderNoLabel->setVisible(look.dealOrder);
    m_orderNo->setVisible(look.dealOrder);
    m_lookup->setVisible(look.dealOrder);

    // This is a reference into the model, not a copy. Writing price or quantity can call the
    // model's setters in between, so the later lines read whatever the form holds by then.
    const ConsignForm& form = m_model.Form();
    SetTextIfChanged(m_code, form.code);
    SetTextIfChanged(m_name, form.name);
    SetTextIfChanged(m_price, form.price);
    SetTextIfChanged(m_max, form.maxAmount);
    SetTextIfChanged(m_quantity, form.quantity);
    SetTextIfChanged(m_orderNo, form.orderNo);
    for (int id : {kCodeField, kNameField, kPriceField, kQuantityField, kOrderNoField, kOrderButton})
        Control(id)->setEnabled(m_model.FieldEnabled(id));
    // The lookup button has no rule of its own; it follows the order number field.
    m_lookup->setEnabled(m_model.FieldEnabled(kOrderNoField));

    const std::string lastLogin = m_model.LastLoginText();
    m_lastLogin->SetText(QString::fromUtf8(lastLogin.c_str()));
    // The grid is refilled only when the version differs from the one last shown, so a change to
    // the form alone does not rebuild the positions.
    if (m_shownPositions != m_model.PositionsVersion()) {
        m_shownPositions = m_model.PositionsVersion();
        FillTradeList(m_grid->Model(), m_grid->Sort(), m_model.PositionRows());
        m_grid->RedrawAll();
    }
    LayoutRows();
}

// Five rows under the panel title, 30 pixels apart, at the code label's and
// the code field's left edges and sizes; a deal order puts its order number
// first and has no maximum amount.
void CViewConsignP::LayoutRows()
{
    if (!m_grid)
        return;
    const bool deal = ModeLookOf(m_model.Mode()).dealOrder;
    // bottom() is the last pixel row inside the title, so adding 1 gives the first one below it.
    const int t = m_panelTitle->geometry().bottom() + 1;
    // The code label and field serve as the pattern and are moved themselves below. Only their top
    // changes, so repeated calls give the same columns and sizes.
    const QRect label = m_codeLabel->geometry();
    const QRect field = m_code->geometry();
    CColorStatic* const intentLabels[5] = {m_codeLabel, m_nameLabel, m_priceLabel, m_maxLabel, m_quantityLabel};
    QWidget* const intentFields[5] = {m_code, m_name, m_price, m_max, m_quantity};
    CColorStatic* const dealLabels[5] = {m_orderNoLabel, m_codeLabel, m_nameLabel, m_priceLabel, m_quantityLabel};
    QWidget* const dealFields[5] = {m_orderNo, m_code, m_name, m_price, m_quantity};
    // Fields sit 3 pixels above their labels. The third row, k = 2, has its label at t + 75 and
    // its field at t + 72; the last label is at t + 135, and the order button follows at t + 175.
    for (int k = 0; k < 5; ++k) {
        (deal ? dealLabels : intentLabels)[k]->setGeometry(label.left(), t + 15 + 30 * k, label.width(), label.height());
        (deal ? dealFields : intentFields)[k]->setGeometry(field.left(), t + 12 + 30 * k, field.width(), field.height());
    }
    m_order->setGeometry(label.left() + 60, t + 15 + 160, 80, 30);
}

// The title bar across the top, the positions panel taking what the order
// panel leaves; never smaller than 600 by 300.
void CViewConsignP::Layout()
{
    // A resize can arrive while the view is still being built. The five entry rows are not placed
    // here, because they depend on the panel title and the mode, not on the window's size.
    if (!m_grid || !m_orderFrame || !m_positionsFrame)
        return;
    const QRect c = rect();
    const int l = c.left();
    const int t = c.top();
    const int w = std::max(c.width(), 600);
    const int h = std::max(c.height(), 300);
    const int r = l + w;
    const int b = t + h;
    m_title->setGeometry(l, 0, w, 25);
    m_line->setGeometry(l, 22, w, 1);
    m_lastLogin->setGeometry(r - m_lastLogin->width(), 0, m_lastLogin->width(), 25);
    // At 1000 by 600 the positions frame spans 250 to 990 across and 27 to 590 down, and the grid
    // 260 to 980 and 59 to 580. The order frame below ends at 590 too.
    m_positionsFrame->setGeometry(l + 250, t + 27, w - 260, b - t - 37);
    m_positionsLine->setGeometry(l + 253, t + 56, r - 13 - (l + 253), 1);
    const QRect refresh = m_refresh->geometry();
    // At a width of 1000 the refresh button covers 920 to 980 and the export button 855 to 915.
    // Both take their top and height from the refresh button's current place.
    m_refresh->setGeometry(r - 80, refresh.top(), 60, refresh.height());
    m_export->setGeometry(r - 145, refresh.top(), 60, refresh.height());
    m_grid->setGeometry(l + 260, t + 59, w - 280, b - t - 79);
    const QRect frame = m_orderFrame->geometry();
    m_orderFrame->setGeometry(frame.left(), frame.top(), frame.width(), b - 10 - frame.top());
}

void CViewConsignP::OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    switch (msg) {
    case UM_PACK_ARRIVED:
        Drain([this](INTER_PACK& message) { m_model.Handle(message); });
        break;
    case UM_VIEW_ACTIVATE:
        // Puts the cursor in the first entry row, which for a deal order is the order number.
        Focus(ModeLookOf(m_model.Mode()).dealOrder ? kOrderNoField : kCodeField);
        break;
    case UM_GRID_REFRESH: m_model.RefreshPositions(); break;
    case UM_GRID_DBLCLK: {
        const int row = static_cast<int>(lParam);
        // The message was posted, so the row may have been deleted since the click, and a negative
        // row is no data row. Both are ignored.
        if (row >= 0 && row < m_grid->Model().GetNumberRows())
            m_model.PositionDoubleClicked(platform::ToGbk(QString::fromStdString(m_grid->Model().QuickGetText(0, row))));
        break;
    }
    default: (void)wParam; break;
    }
}

void CViewConsignP::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only the first display resets the model; showing the view again keeps what was entered.
    if (m_initialised)
        return;
    m_initialised = true;
    m_model.Reset();
    Sync();
}

bool CViewConsignP::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == m_price) {
        // Not consumed: the event goes on to the field, which still has to handle losing the focus
        // itself.
        m_model.PriceFocusLost();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_order) {
                m_model.PlaceOrder(); // refuses while a placement runs
                // Consumed, so the button does not act on the same key press as well.
                return true;
            }
            // Enter leads from code to price to quantity to the order button. Leaving the price
            // this way also causes the FocusOut handled above. For other watched controls next
            // stays null and the key takes its normal course.
            QWidget* next = watched == m_code ? static_cast<QWidget*>(m_price)
                            : watched == m_price ? static_cast<QWidget*>(m_quantity)
                            : watched == m_quantity ? static_cast<QWidget*>(m_order)
                                                    : nullptr;
            if (next) {
                next->setFocus();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CViewConsignP::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Layout();
}

void CViewConsignP::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), platform::ToQColor(kBackground));
}
