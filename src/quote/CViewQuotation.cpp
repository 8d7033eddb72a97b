/*
 * Hosts the quotation list and joins it to the board model. OnMessage drains queued packs or
 * passes refresh, open-row, selection and key events to the model, which calls back through the
 * host methods for the clock, the delivery of the quote map and the painting of the list. The
 * constructor's order matters: the initial update runs a refresh at once, so the model must
 * already hold its list.
 */
#include "quote/CViewQuotation.h"

#include "app/Global.h"
#include "gridkit/GridHelpers.h"
#include "platform/TickCount.h"
#include "quote/QuotListCtrl.h"
#include "quote/QuoteViewMessages.h"

#include <QPalette>

#include <ctime>

namespace quote {

CViewQuotation::CViewQuotation(QWidget* parent) : QWidget(parent), IPkRgWnd(&m_hWnd), m_model(*this, this)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    m_list = new QuotListCtrl(this);
    // SetupSheet takes the column count and the headings from this table; with none set it would
    // make a grid of no columns.
    m_list->SetColumnTable(&m_model.ColumnTable());
    m_list->CreateGrid(QRect(), this, kQuoteListId);
    m_list->setGeometry(rect());
    m_model.SetList(&m_list->List());
    OnInitialUpdate();
}

CViewQuotation::~CViewQuotation() { DestroyMessageWindow(); }

void CViewQuotation::OnInitialUpdate()
{
    gridkit::GridSetNotifyWnd(*m_list, GetSafeHwnd());
    OnMessage(UM_QUOTE_REFRESH, 0, 0); // sent, not posted
}

void CViewQuotation::OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    switch (msg) {
    case UM_PACK_ARRIVED:
        Drain([this](INTER_PACK& message) { m_model.Handle(message); });
        break;
    case UM_QUOTE_REFRESH:
        m_model.OnQuoteRefresh(wParam);
        break;
    case UM_QUOTE_OPEN_ROW:
        m_model.OnOpenRow(static_cast<int>(lParam));
        break;
    case UM_QUOTE_ROW_SELECTED:
        m_model.OnRowSelected(static_cast<int>(lParam));
        break;
    case WM_KEYDOWN:
        m_model.OnKeyDown(static_cast<int>(wParam));
        break;
    default:
        break;
    }
}

void CViewQuotation::OnTimer(unsigned id) { m_model.OnTimer(id); }

void CViewQuotation::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_list->setGeometry(rect());
}

int64_t CViewQuotation::Now()
{
    return m_clock ? m_clock() : static_cast<int64_t>(std::time(nullptr));
}

uint32_t CViewQuotation::TickMs() { return platform::TickCount32(); }

void CViewQuotation::SetQuoteMap(const QuoteMap& map)
{
    // A sink takes the map in place of the controller; with neither present the map is dropped.
    if (m_mapSink) {
        m_mapSink(map);
    } else if (Global* global = Global::Instance()) {
        global->SetQuoteMap(map);
    }
}

void CViewQuotation::BeginListUpdate() { m_list->SetPaintMode(false); }

// Calls don't nest: the first EndListUpdate turns painting on again, whatever the number of
// BeginListUpdate calls before it.
void CViewQuotation::EndListUpdate()
{
    m_list->SetPaintMode(true);
    m_list->RedrawAll();
}

void CViewQuotation::FocusList() { m_list->SetGridFocus(); }

} // namespace quote
