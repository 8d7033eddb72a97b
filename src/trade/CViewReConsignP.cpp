/*
 * Shows the orders ReConsignModel holds and turns button clicks, grid messages and arriving packs
 * into calls on that model. The model calls back through the ConsignHost methods: Account and Sign
 * supply what a cancel needs, Box talks to the user, and Changed refills the grid when the order
 * list has a new version. Construction has a fixed order: template controls, then the lookups by
 * id, then OnInitialUpdate, which uses the pointers found and creates the grid.
 */
#include "trade/CViewReConsignP.h"

#include "controls/CxStatic.h"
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

#include <QFrame>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

using namespace trade;

CViewReConsignP::CViewReConsignP(QWidget* parent, BankSignClient* signer)
    : QWidget(parent), IPkRgTransView(&m_hWnd), m_model(*this)
{
    MarkTradePart(this);
    // The lambda keeps the bare pointer, so the signer must outlive the last signing through this
    // view. With no signer m_signer stays empty and Sign returns false.
    if (signer)
        m_signer = [signer](const OrderSignFields& f, std::string* s) { return signer->SignOrder(f, s); };
    CreateTemplateControls(this, kReConsignTemplateId);
    m_frame = FindControlAs<QGroupBox>(this, 6082);
    m_refresh = FindControlAs<QPushButton>(this, kRefresh);
    m_cancel = FindControlAs<QPushButton>(this, kCancel);
    m_title = FindControlAs<CxStatic>(this, 1036);
    m_line = FindControlAs<QFrame>(this, 1025);
    for (int id : {kRefresh, kCancel, kCancelAll, kCancelBuys, kCancelSells, kCheckAll, kExport})
        connect(FindControlAs<QPushButton>(this, id), &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    OnInitialUpdate();
}

void CViewReConsignP::OnInitialUpdate()
{
    m_scaler.Apply(TradeTemplates(), this, kReConsignTemplateId, 96.0);
    m_grid = new CConsignPWithdrawGrid(this);
    m_grid->AttachGrid(this, 1014);
    GridSetNotifyWnd(*m_grid, GetSafeHwnd());
    GridShowEmptyRow(m_grid->Model());
    m_title->SetBitmapFromResource(142, true, 0xFF000000);
    m_title->SetTextColor(255);
    m_title->SetFont(QStringLiteral("宋体"), 12, 700);
    m_title->SetText(QStringLiteral(" 撤 单 "));
    Layout();
}

// The message window goes first, while the model and the grid that OnMessage uses still exist.
CViewReConsignP::~CViewReConsignP() { DestroyMessageWindow(); }

TradeAccount CViewReConsignP::Account() const
{
    return TradeAccount{FundAccount(), Password(), AccountContent()};
}

int CViewReConsignP::Box(const std::string& textUtf8, const char* captionUtf8, unsigned type)
{
    return platform::MessageBox(this, QString::fromUtf8(textUtf8.c_str()), QString::fromUtf8(captionUtf8), type);
}

bool CViewReConsignP::Sign(const OrderSignFields& fields, std::string* signature)
{
    return m_signer && m_signer(fields, signature);
}

// Stops at the first checked row, so further checks have no effect on a single cancel. The number
// is read from column 1 of the grid and converted to GBK; with nothing checked the model gets an
// empty string.
std::string CViewReConsignP::CheckedOrderNo() const
{
    const gridkit::GridModel& grid = m_grid->Model();
    for (int row = 0; row < grid.GetNumberRows(); ++row)
        if (GridIsRowChecked(grid, row))
            return platform::ToGbk(QString::fromStdString(grid.QuickGetText(1, row)));
    return {};
}

void CViewReConsignP::OnCommand(int id)
{
    switch (id) {
    case kRefresh: m_model.SendQuery(); break;
    case kCancel: m_model.CancelOne(CheckedOrderNo()); break;
    case kCancelAll: m_model.CancelMany(ReConsignModel::Bulk::All); break;
    case kCancelBuys: m_model.CancelMany(ReConsignModel::Bulk::Buys); break;
    case kCancelSells: m_model.CancelMany(ReConsignModel::Bulk::Sells); break;
    case kExport: ExportGridAsCsv(this, m_grid->Model(), 5); break;
    case kCheckAll:
        GridSetAllChecks(m_grid->Model(), 0);
        m_grid->RedrawAll();
        break;
    default: break;
    }
}

// The model may call this for changes that leave the orders alone. Comparing versions skips the
// refill then, which would otherwise rebuild the rows and their check boxes for nothing.
void CViewReConsignP::Changed()
{
    if (m_shownOrders == m_model.OrdersVersion())
        return;
    m_shownOrders = m_model.OrdersVersion();
    GridClearSortArrow(*m_grid);
    FillTradeList(m_grid->Model(), m_grid->Sort(), m_model.OrderRows());
    m_grid->RedrawAll();
}

void CViewReConsignP::OnMessage(unsigned msg, platform::WPARAM, platform::LPARAM)
{
    switch (msg) {
    case UM_PACK_ARRIVED:
        Drain([this](INTER_PACK& message) { m_model.Handle(message); });
        break;
    case UM_VIEW_ACTIVATE:
        m_cancel->setFocus();
        m_model.Activate();
        break;
    case UM_GRID_REFRESH: m_model.SendQuery(); break;
    case UM_GRID_WITHDRAW: OnCommand(kCancel); break;
    default: break;
    }
}

void CViewReConsignP::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Layout();
}

// The title strip across the top and the grid filling the frame, never
// smaller than 400 by 300; the buttons keep their template places.
void CViewReConsignP::Layout()
{
    // The grid is created after the title, line and frame are looked up, so a non-null grid means
    // all four can be placed.
    if (!m_grid)
        return;
    const QRect c = rect();
    const int l = c.left();
    const int t = c.top();
    const int w = std::max(c.width(), 400);
    const int h = std::max(c.height(), 300);
    const int b = t + h;
    m_title->setGeometry(l, 0, w, 25);
    m_line->setGeometry(l, 22, w, 1);
    m_frame->setGeometry(l + 10, t + 22, w - 20, h - 32);
    // For a 500 by 400 view at the origin the frame is 480 by 368 at (10, 22) and the grid 476 by
    // 331 at (12, 57), ending 2 pixels above the frame's bottom edge.
    m_grid->setGeometry(l + 12, t + 57, w - 24, b - t - 69);
}

void CViewReConsignP::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), platform::ToQColor(0xF0F0F0));
}
