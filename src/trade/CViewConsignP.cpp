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

CColorStatic* Label(QWidget* parent, const char* text)
{
    auto* label = new CColorStatic(parent);
    label->SetWindowText(QString::fromUtf8(text));
    label->SetBackColor(kBackground);
    return label;
}

CNumEdit* NumEdit(QWidget* parent, const char* name, int decimals, int limit)
{
    auto* edit = new CNumEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->Configure(0, decimals, false);
    edit->setMaxLength(limit);
    edit->clear();
    return edit;
}

QLineEdit* PlainEdit(QWidget* parent, const char* name, bool readOnly)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(readOnly);
    return edit;
}

void SetTextIfChanged(QLineEdit* edit, const std::string& gbk)
{
    const QString text = platform::FromGbk(gbk);
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

CViewConsignP::CViewConsignP(QWidget* parent, BankSignClient* signer)
    : QWidget(parent), IPkRgTransView(&m_hWnd), m_model(*this)
{
    MarkTradePart(this);
    if (signer)
        m_signer = [signer](const OrderSignFields& f, std::string* s) { return signer->SignOrder(f, s); };

    m_title = new CxStatic(this, controls::SS_LEFT | controls::SS_CENTERIMAGE);
    m_title->SetBitmapFromResource(142, true, 0xFF000000);
    m_title->SetFont(QStringLiteral("宋体"), 12, 700);
    m_line = new QFrame(this);
    m_line->setFrameShape(QFrame::HLine);
    m_line->setFrameShadow(QFrame::Sunken);
    m_lastLogin = new CxStatic(this, controls::SS_RIGHT | controls::SS_CENTERIMAGE);
    m_lastLogin->SetFont(QStringLiteral("宋体"), 12, 400);
    m_lastLogin->SetTextColor(0);
    m_lastLogin->SetTransparent(true);

    m_orderFrame = new QGroupBox(this);
    m_panelTitle = new CxStatic(m_orderFrame);
    m_panelTitle->SetFont(QStringLiteral("宋体"), 12, 700);
    m_panelTitle->SetBkColor(kBackground);
    m_panelTitle->SetText(QStringLiteral(" 申报 "));
    m_panelTitle->setGeometry(8, 12, 222, 16);
    m_codeLabel = Label(m_orderFrame, "代码");
    m_nameLabel = Label(m_orderFrame, "名称");
    m_priceLabel = Label(m_orderFrame, "买入价格");
    m_maxLabel = Label(m_orderFrame, "最大可买(份)");
    m_quantityLabel = Label(m_orderFrame, "买入数量");
    m_orderNoLabel = Label(m_orderFrame, "申报单号");
    m_code = NumEdit(m_orderFrame, "code", 0, 8);
    m_code->SetReformatOnKillFocus(false);
    m_name = PlainEdit(m_orderFrame, "name", true);
    m_price = NumEdit(m_orderFrame, "price", 2, 9);
    m_max = PlainEdit(m_orderFrame, "max", true);
    m_quantity = NumEdit(m_orderFrame, "quantity", 0, 9);
    m_orderNo = PlainEdit(m_orderFrame, "orderNo", false);
    m_orderNo->setMaxLength(64);
    m_lookup = new QPushButton(QStringLiteral("查询"), m_orderFrame);
    m_lookup->setObjectName(QStringLiteral("lookup"));
    m_order = new QPushButton(QStringLiteral("下单"), m_orderFrame);
    m_order->setObjectName(QStringLiteral("order"));

    m_positionsFrame = new QGroupBox(this);
    m_positionsTitle = new CxStatic(m_positionsFrame);
    m_positionsTitle->SetFont(QStringLiteral("宋体"), 12, 700);
    m_positionsTitle->SetTextColor(0);
    m_positionsTitle->SetBkColor(kBackground);
    m_positionsTitle->SetText(QStringLiteral(" 我的账户 "));
    m_positionsTitle->setGeometry(8, 12, 90, 16);
    m_positionsLine = new QFrame(this);
    m_positionsLine->setFrameShape(QFrame::HLine);
    m_positionsLine->setFrameShadow(QFrame::Sunken);
    m_refresh = new QPushButton(QStringLiteral("刷新"), this);
    m_grid = new COrderPGrid(this);
    m_grid->CreateGrid(QRect(260, 59, 320, 200), this, 1014);
    GridSetNotifyWnd(*m_grid, GetSafeHwnd());
    GridShowEmptyRow(m_grid->Model());

    connect(m_code, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.SetCodeText(platform::ToGbk(t)); });
    connect(m_price, &QLineEdit::textChanged, this, [this](const QString& t) { m_model.SetPriceText(platform::ToGbk(t)); });
    connect(m_quantity, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_model.SetQuantityText(platform::ToGbk(t)); });
    connect(m_orderNo, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_model.SetOrderNoText(platform::ToGbk(t)); });
    connect(m_order, &QPushButton::clicked, this, [this] { OnCommand(kOrderButton); });
    connect(m_lookup, &QPushButton::clicked, this, [this] { OnCommand(1071); });
    connect(m_refresh, &QPushButton::clicked, this, [this] { OnCommand(6077); });
    for (QWidget* w : {static_cast<QWidget*>(m_code), static_cast<QWidget*>(m_price),
                       static_cast<QWidget*>(m_quantity), static_cast<QWidget*>(m_order),
                       static_cast<QWidget*>(m_orderNo)})
        w->installEventFilter(this);

    resize(600, 300);
    Sync();
    Layout();
}

CViewConsignP::~CViewConsignP()
{
    DestroyMessageWindow();
}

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
    default: return nullptr;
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
    return TradeAccount{FundAccount(), Password(), AccountContent()};
}

int CViewConsignP::Box(const std::string& textUtf8, const char* captionUtf8, unsigned type)
{
    return platform::MessageBox(this, QString::fromUtf8(textUtf8.c_str()), QString::fromUtf8(captionUtf8), type);
}

bool CViewConsignP::Sign(const OrderSignFields& fields, std::string* signature)
{
    return m_signer && m_signer(fields, signature);
}

void CViewConsignP::StartTimeLimit(unsigned ms) { SetTimer(kTimeLimitTimer, ms); }

void CViewConsignP::StopTimeLimit() { KillTimer(kTimeLimitTimer); }

void CViewConsignP::OnTimer(unsigned id)
{
    if (id == kTimeLimitTimer) {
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

void CViewConsignP::Sync()
{
    const int mode = m_model.Mode();
    const ConsignModeLook& look = ModeLookOf(mode);
    m_title->SetTextColor(look.color);
    m_title->SetText(QString::fromUtf8(look.title));
    m_panelTitle->SetTextColor(look.color);
    m_priceLabel->SetWindowText(QString::fromUtf8(look.priceLabel));
    m_quantityLabel->SetWindowText(QString::fromUtf8(look.quantityLabel));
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

    const ConsignForm& form = m_model.Form();
    SetTextIfChanged(m_code, form.code);
    SetTextIfChanged(m_name, form.name);
    SetTextIfChanged(m_price, form.price);
    SetTextIfChanged(m_max, form.maxAmount);
    SetTextIfChanged(m_quantity, form.quantity);
    SetTextIfChanged(m_orderNo, form.orderNo);
    for (int id : {kCodeField, kNameField, kPriceField, kQuantityField, kOrderNoField, kOrderButton})
        Control(id)->setEnabled(m_model.FieldEnabled(id));
    m_lookup->setEnabled(m_model.FieldEnabled(kOrderNoField));

    const std::string lastLogin = m_model.LastLoginText();
    m_lastLogin->SetText(QString::fromUtf8(lastLogin.c_str()));
    if (m_shownPositions != m_model.PositionsVersion()) {
        m_shownPositions = m_model.PositionsVersion();
        FillTradeList(m_grid->Model(), m_grid->Sort(), m_model.PositionRows());
        m_grid->RedrawAll();
    }
    LayoutRows();
}

void CViewConsignP::LayoutRows()
{
    const bool deal = ModeLookOf(m_model.Mode()).dealOrder;
    // Rows under the panel title, 30 pixels apart.
    const int t = m_panelTitle->geometry().bottom() + 1;
    CColorStatic* labels[5];
    QWidget* fields[5];
    if (deal) {
        CColorStatic* l[5] = {m_orderNoLabel, m_codeLabel, m_nameLabel, m_priceLabel, m_quantityLabel};
        QWidget* f[5] = {m_orderNo, m_code, m_name, m_price, m_quantity};
        std::copy(l, l + 5, labels);
        std::copy(f, f + 5, fields);
    } else {
        CColorStatic* l[5] = {m_codeLabel, m_nameLabel, m_priceLabel, m_maxLabel, m_quantityLabel};
        QWidget* f[5] = {m_code, m_name, m_price, m_max, m_quantity};
        std::copy(l, l + 5, labels);
        std::copy(f, f + 5, fields);
    }
    for (int k = 0; k < 5; ++k) {
        labels[k]->setGeometry(10, t + 15 + 30 * k, 80, 15);
        fields[k]->setGeometry(95, t + 12 + 30 * k, 100, 22);
    }
    m_lookup->setGeometry(198, t + 12, 37, 22);
    m_order->setGeometry(70, t + 15 + 160, 80, 30);
}

void CViewConsignP::Layout()
{
    const int w = std::max(width(), 600);
    const int h = std::max(height(), 300);
    m_title->setGeometry(0, 0, w, 25);
    m_line->setGeometry(0, 22, w, 1);
    const int loginWidth = 340;
    m_lastLogin->setGeometry(w - loginWidth, 0, loginWidth, 25);
    m_orderFrame->setGeometry(9, 27, 235, std::max(260, h - 10 - 27));
    m_positionsFrame->setGeometry(250, 27, w - 260, h - 37);
    m_positionsLine->setGeometry(253, 56, w - 13 - 253, 1);
    m_refresh->setGeometry(w - 80, 33, 60, 22);
    m_grid->setGeometry(260, 59, w - 280, h - 79);
    LayoutRows();
}

void CViewConsignP::OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    switch (msg) {
    case UM_PACK_ARRIVED:
        Drain([this](INTER_PACK& message) { m_model.Handle(message); });
        break;
    case UM_VIEW_ACTIVATE:
        Focus(ModeLookOf(m_model.Mode()).dealOrder ? kOrderNoField : kCodeField);
        break;
    case UM_GRID_REFRESH: m_model.RefreshPositions(); break;
    case UM_GRID_DBLCLK: {
        const int row = static_cast<int>(lParam);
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
    if (m_initialised)
        return;
    m_initialised = true;
    m_model.Reset();
    Sync();
}

bool CViewConsignP::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == m_price) {
        m_model.PriceFocusLost();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_order) {
                m_model.PlaceOrder(); // refuses while a placement runs
                return true;
            }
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
