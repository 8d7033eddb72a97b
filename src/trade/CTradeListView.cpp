/*
 * Builds and drives the common frame of the trading lists. Arriving packs wake OnMessage, which
 * drains them: a login goes to OnLogin, anything else to the derived view's TakeAnswer. The
 * derived view stores the records and posts UM_GRID_FILL, whereupon the grid is filled from
 * Rows(). The records therefore live in the derived view, and the grid can be rebuilt from them.
 */
#include "trade/CTradeListView.h"

#include "common/FrameMessages.h"
#include "controls/CxStatic.h"
#include "gridkit/GridHelpers.h"
#include "platform/QtColor.h"
#include "trade/ExportGrid.h"
#include "trade/TradeMessages.h"
#include "trade/TradeTemplates.h"

#include <QFrame>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>

namespace trade {

namespace {

constexpr platform::COLORREF kViewBackColor = 0xF0F0F0;
constexpr int kTitleBitmap = 142;

} // namespace

// The receiver base gets the address of the window handle, not its value, so it can follow a
// handle that is set later. The virtual parts must not be called from here, since the derived view
// does not exist yet.
CTradeListView::CTradeListView(TradeGridKind grid, int templateId, const char* title, int exportKind, QWidget* parent,
                               QSize minimum, const ControlMaker& special)
    : QWidget(parent), IPkRgTransView(&m_hWnd), exportKind_(exportKind), minimum_(minimum)
{
    CreateTemplateControls(this, templateId, special);
    title_ = FindControlAs<CxStatic>(this, 1036);
    line_ = FindControlAs<QFrame>(this, 1025);
    group_ = FindControlAs<QGroupBox>(this, 6082);
    query_ = FindControlAs<QPushButton>(this, 6063);
    export_ = FindControlAs<QPushButton>(this, 1049);
    scaler_.Apply(TradeTemplates(), this, templateId, 96.0);
    title_->SetBitmapFromResource(kTitleBitmap, false);
    title_->SetTextColor(0x0000FF);
    title_->SetFont(QStringLiteral("宋体"), 12, 700);
    title_->SetText(QString::fromUtf8(title));
    grid_ = new CTradeListGrid(grid, this);
    grid_->AttachGrid(this, 1014);
    gridkit::GridSetNotifyWnd(*grid_, GetSafeHwnd());
    GridShowEmptyRow(grid_->Model());
    connect(query_, &QPushButton::clicked, this, [this] { OnQuery(); });
    connect(export_, &QPushButton::clicked, this, [this] { Export(); });
}

CTradeListView::~CTradeListView()
{
    // Closed while the grid and the members still exist, so that no message is handled by a
    // half-destroyed view.
    DestroyMessageWindow();
}

bool CTradeListView::AcceptPack(const INTER_PACK* message)
{
    return AcceptAnswer(message);
}

int CTradeListView::Export()
{
    return ExportGridAsCsv(this, grid_->Model(), exportKind_, choose_);
}

void CTradeListView::ResetGrid()
{
    // The reset deletes every row, so the placeholder row has to be put back afterwards.
    grid_->OnReset();
    GridShowEmptyRow(grid_->Model());
    grid_->RedrawAll();
}

void CTradeListView::OnMessage(unsigned msg, platform::WPARAM, platform::LPARAM)
{
    switch (msg) {
    case UM_PACK_ARRIVED:
        Drain([this](INTER_PACK& message) {
            if (message.Code() == IPC_LOGIN) {
                // A login before the first display is taken from the queue and dropped;
                // OnFirstDisplay prepares the view later.
                if (shown_)
                    OnLogin();
            } else {
                TakeAnswer(message);
            }
        });
        break;
    case UM_GRID_FILL:
        grid_->SetPaintMode(false); // one repaint for the whole list
        FillTradeList(grid_->Model(), grid_->Sort(), Rows());
        grid_->SetPaintMode(true);
        grid_->RedrawAll();
        break;
    case UM_GRID_CLEAR:
        // Clears the rows only; the derived view's records stay, and another UM_GRID_FILL would
        // show them again.
        ClearTradeList(grid_->Model());
        grid_->RedrawAll();
        break;
    case UM_GRID_RECOLOR:
        RecolorTradeList(grid_->Model(), Rows());
        grid_->RedrawAll();
        break;
    case UM_VIEW_ACTIVATE: OnActivate(); break;
    default: break;
    }
}

void CTradeListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later shows keep the rows and the user's input.
    if (shown_)
        return;
    OnFirstDisplay();
    shown_ = true;
    Layout();
}

void CTradeListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

// The frame follows the size, never below the view's minimum (the grid is
// then partly outside); the view's other controls keep their template places.
void CTradeListView::Layout()
{
    // A resize can arrive while the constructor is still at work. The grid is made after the other
    // controls are found, so once it is set they are too.
    if (!grid_)
        return;
    // With a minimum of 450 by 300, a window of 400 by 200 is laid out as 450 by 300: the group
    // box spans 10 to 440 across and 22 to 290 down, and the grid lies 2 pixels inside it at the
    // sides and the bottom.
    const QRect r(0, 0, std::max(width(), minimum_.width()), std::max(height(), minimum_.height()));
    title_->setGeometry(r.left(), 0, r.width(), 25);
    line_->setGeometry(r.left(), 22, r.width(), 1);
    group_->setGeometry(r.left() + 10, r.top() + 22, r.width() - 20, r.height() - 32);
    grid_->setGeometry(r.left() + 12, r.top() + 57, r.width() - 24, r.height() - 69);
}

void CTradeListView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), platform::ToQColor(kViewBackColor));
}

} // namespace trade
