/*
 * Shows the state held in m_model through one label per pane. Queued messages and the clock timer
 * change the model first, and the labels are then rewritten from it by Refresh or UpdateClock.
 * UM_PACK_ARRIVED leads through OnPackArrived and Drain to Handle, which sorts messages by code.
 * OnLogin and SetLinkState are also the direct way in for a caller that has no message to send.
 */
#include "app/CTransStatusBar.h"

#include "common/FrameMessages.h"
#include "common/StatusMessages.h"
#include "controls/ResourceBitmaps.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>

namespace {

constexpr int kIconWidth = 16;
constexpr int kAccountMinWidth = 120;

} // namespace

CTransStatusBar::CTransStatusBar(QWidget* parent, StatusClock clock)
    : QStatusBar(parent), IPkRgTransView(&m_hWnd), m_model(std::move(clock)),
      m_online(controls::LoadResourceBitmap(kOnlineBitmap)), m_offline(controls::LoadResourceBitmap(kOfflineBitmap))
{
    setSizeGripEnabled(false);
    for (int i = 0; i < TransStatusModel::kPaneCount; ++i) {
        auto* pane = new QLabel(this);
        // Account texts come from the server: never read as rich text.
        pane->setTextFormat(Qt::PlainText);
        m_panes[i] = pane;
    }
    const QFontMetrics metrics(font());
    // Minimum widths come from sample text, so the panes need not resize as their content changes.
    // The clock uses the model's sample, the link texts their wording at construction; text 50
    // pixels wide gives a minimum of 56.
    for (int i : {TransStatusModel::kQuoteTextPane, TransStatusModel::kTradeTextPane, TransStatusModel::kClockPane}) {
        const QString widest = i == TransStatusModel::kClockPane ? QString::fromUtf8(TransStatusModel::ClockPaneSample())
                                                                  : QString::fromUtf8(m_model.PaneText(i));
        m_panes[i]->setMinimumWidth(metrics.horizontalAdvance(widest) + 6);
    }
    for (int i : {TransStatusModel::kQuoteIconPane, TransStatusModel::kTradeIconPane}) {
        m_panes[i]->setFixedWidth(kIconWidth);
        m_panes[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    m_panes[TransStatusModel::kAccountPane]->setMinimumWidth(kAccountMinWidth);
    addWidget(m_panes[TransStatusModel::kAccountPane], 1);
    // The account pane is already added with the stretch, so it takes the spare width. Starting at
    // 1 relies on its index being 0; the others follow on the right in index order.
    for (int i = 1; i < TransStatusModel::kPaneCount; ++i)
        addPermanentWidget(m_panes[i]);
    Refresh();
    SetTimer(kClockTimer, kClockPeriodMs);
}

CTransStatusBar::~CTransStatusBar()
{
    // No message or timer may reach the bar while its parts go.
    DestroyMessageWindow();
}

bool CTransStatusBar::AcceptPack(const INTER_PACK* message)
{
    return message != nullptr && (message->Code() == IPC_NET_CON_STATUS || message->Code() == IPC_TIME_CORRE);
}

void CTransStatusBar::OnMessage(unsigned msg, platform::WPARAM, platform::LPARAM)
{
    if (msg == UM_PACK_ARRIVED)
        OnPackArrived();
}

void CTransStatusBar::OnTimer(unsigned id)
{
    if (id == kClockTimer)
        UpdateClock();
}

void CTransStatusBar::OnPackArrived()
{
    Drain([this](INTER_PACK& message) { Handle(message); });
}

void CTransStatusBar::Handle(const INTER_PACK& message)
{
    switch (message.Code()) {
    case IPC_LOGIN:
        // Whatever the login's value: a logout leaves the last account shown.
        OnLogin();
        break;
    case IPC_NET_CON_STATUS:
        // The cast checks the type behind the code: a message that carries this code but is
        // another class is dropped without touching the model.
        if (const auto* status = dynamic_cast<const IPCS_NET_CON_STATUS*>(&message))
            SetLinkState(status->link, status->connected);
        break;
    case IPC_TIME_CORRE:
        // Only the model takes the correction. The label keeps its old time until the next
        // UpdateClock or Refresh, normally the next one-second tick.
        if (const auto* time = dynamic_cast<const IPCS_TIME_CORRE*>(&message))
            m_model.OnTimeCorrection(time->serverDate, time->serverTime, time->tick);
        break;
    default:
        break;
    }
}

void CTransStatusBar::OnLogin()
{
    m_model.OnLogin(AccountContent());
    Refresh();
}

void CTransStatusBar::SetLinkState(int link, int connected)
{
    // A false from the model ends the call here, with neither a refresh nor a repaint.
    if (!m_model.OnConnectionStatus(link, connected))
        return;
    Refresh();
    repaint(); // the icons follow at once
}

void CTransStatusBar::UpdateClock()
{
    // The model must advance before its text is read, or the label would lag one tick behind.
    m_model.UpdateClock();
    m_panes[TransStatusModel::kClockPane]->setText(QString::fromUtf8(m_model.PaneText(TransStatusModel::kClockPane)));
}

// Rewrites the labels from the model without advancing the clock, so the clock pane gets the text
// of the last update.
void CTransStatusBar::Refresh()
{
    for (int i : {TransStatusModel::kAccountPane, TransStatusModel::kQuoteTextPane, TransStatusModel::kTradeTextPane,
                  TransStatusModel::kClockPane})
        m_panes[i]->setText(QString::fromUtf8(m_model.PaneText(i)));
    m_panes[TransStatusModel::kQuoteIconPane]->setPixmap(QPixmap::fromImage(PaneImage(TransStatusModel::kQuoteIconPane)));
    m_panes[TransStatusModel::kTradeIconPane]->setPixmap(QPixmap::fromImage(PaneImage(TransStatusModel::kTradeIconPane)));
}

// Reads the label rather than the model, so it gives what is on screen. An index outside the panes
// gives an empty string.
QString CTransStatusBar::PaneText(int pane) const
{
    return pane >= 0 && pane < TransStatusModel::kPaneCount ? m_panes[pane]->text() : QString();
}

// Chooses from the model's link state, not from the label's pixmap. Refresh draws with it, and a
// pane that is not an icon pane gives a null image.
QImage CTransStatusBar::PaneImage(int pane) const
{
    if (pane == TransStatusModel::kQuoteIconPane)
        return m_model.QuoteOnline() ? m_online : m_offline;
    if (pane == TransStatusModel::kTradeIconPane)
        return m_model.TradeOnline() ? m_online : m_offline;
    return {};
}
