/*
 * Shows the transfer board: buy and sell intent lists, the deal list, their captions, page buttons
 * and limit labels. The constructor creates the controls from a dialog template, then the grids,
 * and lays everything out; later resizes repeat the layout. Messages, timers, page clicks and
 * Escape are passed to m_model, which works back on the view through the grid, label and quote
 * lookup methods. The label and button maps, keyed by control id, tie these steps together and
 * must be filled before the layout runs.
 */
#include "quote/CViewQuotTransfer.h"

#include "app/Global.h"
#include "controls/CBMPButton.h"
#include "controls/CxStatic.h"
#include "controls/DialogTemplate.h"
#include "gridkit/GridHelpers.h"
#include "quote/CTransferDetailGrid.h"
#include "quote/CTransferGrid.h"
#include "quote/QuoteViewMessages.h"

#include <QFontMetrics>
#include <QPalette>
#include <QShortcut>

#include <algorithm>
#include <mutex>

namespace quote {

namespace {

using controls::DialogItem;
using controls::DialogItemTemplate;
using controls::DialogTemplate;

// Control ids of the template items. They are also the keys of m_buttons and m_labels, so an id
// must be unique within the template.
enum : int {
    kBuyGridId = 1056,
    kSellGridId = 1057,
    kDealGridId = 1058,
    kBuyPrev = 1059,
    kBuyNext = 1060,
    kSellPrev = 1061,
    kSellNext = 1062,
    kCaptionBuy = 1075,
    kCaptionSell = 1076,
    kCaptionDeals = 1077,
};

const controls::DialogTemplateTable* TransferTemplates()
{
    // One table serves all boards. call_once fills it on first use, and since it is static the
    // returned pointer stays valid for later calls.
    static controls::DialogTemplateTable table;
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate t;
        t.id = kTransferTemplateId;
        t.cx = 488;
        t.cy = 189;
        t.items = {
            DialogItem(kBuyGridId, "Static", "", 3, 28, 155, 145),
            DialogItem(kSellGridId, "Static", "申购买单列表", 163, 28, 155, 145),
            DialogItem(kDealGridId, "Static", "成交明细列表", 325, 28, 160, 158),
            DialogItem(kBuyPrev, "Button", "上一页", 125, 175, 9, 9),
            DialogItem(kBuyNext, "Button", "下一页", 136, 175, 9, 9),
            DialogItem(kSellPrev, "Button", "上一页", 285, 175, 9, 9),
            DialogItem(kSellNext, "Button", "下一页", 296, 175, 9, 9),
            DialogItem(LabelCommodity, "Static", "名称[代码]", 5, 5, 150, 12),
            DialogItem(LabelPageBuy, "Static", "1/1", 100, 176, 20, 8),
            DialogItem(LabelPageSell, "Static", "1/1", 260, 176, 20, 8),
            DialogItem(LabelLimitUp, "Static", "--", 285, 5, 35, 12),
            DialogItem(LabelLimitDown, "Static", "--", 245, 5, 35, 12),
            DialogItem(kCaptionBuy, "Static", "意向买入", 3, 18, 155, 10),
            DialogItem(kCaptionSell, "Static", "意向卖出", 163, 18, 155, 10),
            DialogItem(kCaptionDeals, "Static", "成交明细", 325, 18, 160, 10),
        };
        table.Add(std::move(t));
    });
    return &table;
}

} // namespace

CViewQuotTransfer::CViewQuotTransfer(QWidget* parent) : QWidget(parent), IPkRgWnd(&m_hWnd), m_model(*this, this)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    CreateControls();
    // Must follow CreateControls: it indexes m_labels and m_buttons directly, and a missing id
    // would yield a null pointer that is then dereferenced.
    OnInitialUpdate();
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // With this context Escape also works while a grid or button inside the board has the focus.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { m_model.OnEscape(); });
}

// The destructor body runs before the members are destroyed, so m_model still exists while the
// message window goes away.
CViewQuotTransfer::~CViewQuotTransfer() { DestroyMessageWindow(); }

void CViewQuotTransfer::CreateControls()
{
    const DialogTemplate* t = TransferTemplates()->Find(kTransferTemplateId);
    for (const DialogItemTemplate& item : t->items) {
        const int id = static_cast<int>(item.id);
        QWidget* w = nullptr;
        if (item.className == QLatin1String("Button")) {
            auto* b = new CBMPButton(this);
            b->setText(item.title);
            m_buttons[id] = b;
            w = b;
        } else if (id == kBuyGridId || id == kSellGridId || id == kDealGridId) {
            w = new QWidget(this); // stands where its grid goes
        } else {
            auto* s = new CxStatic(item.title, this);
            m_labels[id] = s;
            w = s;
        }
        // Placeholders get their id as well; AttachGrid is later given the same ids to find each
        // grid's place.
        controls::SetDlgCtrlID(w, id);
    }
}

void CViewQuotTransfer::OnInitialUpdate()
{
    // The controls must exist by now, and the scaling comes before the grids are attached to their
    // places.
    m_scaler.Apply(TransferTemplates(), this, kTransferTemplateId, 96.0);
    m_buy = new CTransferGrid(0, this);
    m_sell = new CTransferGrid(1, this);
    m_deals = new CTransferDetailGrid(this);
    const std::pair<gridkit::CUGCtrl*, int> grids[] = {{m_buy, kBuyGridId}, {m_sell, kSellGridId}, {m_deals, kDealGridId}};
    for (const auto& [grid, id] : grids) {
        grid->UseSkinnedScrollBars(true);
        grid->AttachGrid(this, id);
        // Directs the grids' notifications to this view's window, from where OnMessage passes them
        // to the model.
        gridkit::GridSetNotifyWnd(*grid, GetSafeHwnd());
    }
    // The casts give the list a single element type; these ids come from another enum than the
    // ones above.
    for (int id : {static_cast<int>(LabelCommodity), static_cast<int>(LabelLimitUp), static_cast<int>(LabelLimitDown)}) {
        m_labels[id]->SetFont(QStringLiteral("宋体"), 18, 700);
        m_labels[id]->SetBkColor(0);
    }
    m_labels[LabelCommodity]->SetTextColor(0x7F7F);
    m_labels[LabelLimitUp]->SetTextColor(0x3CE1);
    m_labels[LabelLimitDown]->SetTextColor(0x8000);
    const std::pair<int, const char*> captions[] = {
        {kCaptionBuy, "意向买入"}, {kCaptionSell, "意向卖出"}, {kCaptionDeals, "成交明细"}};
    for (const auto& [id, text] : captions) {
        CxStatic* s = m_labels[id];
        s->SetFont(QStringLiteral("宋体"), 14, 400);
        s->SetBkColor(0);
        s->SetTextColor(0x00FFFF);
        s->SetText(QString::fromUtf8(text));
    }
    for (int id : {static_cast<int>(LabelPageBuy), static_cast<int>(LabelPageSell)}) {
        m_labels[id]->SetTextColor(0xFFFFFF);
        m_labels[id]->SetBkColor(0);
    }
    for (int id : {kBuyPrev, kSellPrev})
        m_buttons[id]->SetBitmap(172, 1);
    for (int id : {kBuyNext, kSellNext})
        m_buttons[id]->SetBitmap(173, 1);
    // Each button is bound to a fixed side and direction. The model does the paging and sends the
    // new page text back through SetLabel.
    connect(m_buttons[kBuyPrev], &QPushButton::clicked, this, [this] { m_model.PreviousPage(TransferBoardModel::SideBuy); });
    connect(m_buttons[kBuyNext], &QPushButton::clicked, this, [this] { m_model.NextPage(TransferBoardModel::SideBuy); });
    connect(m_buttons[kSellPrev], &QPushButton::clicked, this, [this] { m_model.PreviousPage(TransferBoardModel::SideSell); });
    connect(m_buttons[kSellNext], &QPushButton::clicked, this, [this] { m_model.NextPage(TransferBoardModel::SideSell); });
    // The flag has to be set before the call, as Layout returns at once without it. Resize events
    // that arrive earlier are ignored because the grids may not exist yet.
    m_initialised = true;
    Layout();
}

// Uses find rather than the index operator, so an unknown id gives null and leaves no empty entry
// in the map.
CxStatic* CViewQuotTransfer::Label(int id) const
{
    const auto it = m_labels.find(id);
    return it == m_labels.end() ? nullptr : it->second;
}

CBMPButton* CViewQuotTransfer::PageButton(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

void CViewQuotTransfer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

// Sizes the label to its present text and keeps its right edge 5 pixels left of the button, so
// longer text grows to the left. With the button at x 129 and a text 20 wide, w is 24 and the
// label runs from 100 to 124.
void CViewQuotTransfer::PlacePageLabel(CxStatic* label, const QWidget* button)
{
    const QFontMetrics fm(label->GetFont());
    const int w = fm.horizontalAdvance(label->GetText()) + 4;
    const int h = fm.height();
    label->setGeometry(button->x() - 5 - w, button->y() + 5, w, h);
    label->show();
}

void CViewQuotTransfer::Layout()
{
    if (!m_initialised)
        return;
    const int L = 0;
    const int T = 0;
    // Below 600 by 350 the layout stops shrinking and the controls keep their places for that
    // size.
    const int W = std::max(width(), 600);
    const int H = std::max(height(), 350);
    // c is the base column width. At W = 600 it is 190: the buy grid spans 5 to 190, the sell grid
    // 200 to 390 and the deals 400 to 595. The deals column takes what the division leaves over.
    const int c = (W - 30) / 3;
    m_labels[kCaptionBuy]->setGeometry(L + 5, T + 35, c - 5, 20);
    m_labels[kCaptionSell]->setGeometry(L + c + 10, T + 35, c, 20);
    m_labels[kCaptionDeals]->setGeometry(L + 2 * c + 20, T + 35, W - 2 * c - 25, 20);
    m_buy->setGeometry(L + 5, T + 55, c - 5, 290);
    m_sell->setGeometry(L + c + 10, T + 55, c, 290);
    m_deals->setGeometry(L + 2 * c + 20, T + 55, W - 2 * c - 25, H - 65);
    m_buttons[kBuyPrev]->setGeometry(L + c - 61, T + 346, 18, 18);
    m_buttons[kBuyNext]->setGeometry(L + c - 38, T + 346, 18, 18);
    m_buttons[kSellPrev]->setGeometry(L + 2 * c - 51, T + 346, 18, 18);
    m_buttons[kSellNext]->setGeometry(L + 2 * c - 28, T + 346, 18, 18);
    // The height is read before the labels are moved and kept as it is; the layout changes just
    // their position and width.
    const int labelHeight = m_labels[LabelCommodity]->height();
    m_labels[LabelCommodity]->setGeometry(0, T + 10, W / 2, labelHeight);
    m_labels[LabelLimitDown]->setGeometry(W / 2 + 5, T + 10, 70, labelHeight);
    m_labels[LabelLimitUp]->setGeometry(W / 2 + 80, T + 10, 70, labelHeight);
    // The page labels take their position from the buttons, so the buttons must have been moved
    // first.
    PlacePageLabel(m_labels[LabelPageBuy], m_buttons[kBuyPrev]);
    PlacePageLabel(m_labels[LabelPageSell], m_buttons[kSellPrev]);
    // Reads the widths set above, so it comes last. The 20 pixels are left out of the columns: a
    // grid 185 wide spreads 165 over them.
    m_buy->FitColumns(m_buy->width() - 20);
    m_sell->FitColumns(m_sell->width() - 20);
    m_deals->FitColumns(m_deals->width() - 20);
}

void CViewQuotTransfer::OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    // On this path the data comes from the queue that Drain empties into the model; wParam and
    // lParam are not used.
    if (msg == UM_PACK_ARRIVED) {
        Drain([this](INTER_PACK& message) { m_model.Handle(message); });
        return;
    }
    m_model.OnMessage(msg, wParam, lParam);
}

void CViewQuotTransfer::OnTimer(unsigned id) { m_model.OnTimer(id); }

int CViewQuotTransfer::FindQuoteRecord(std::string_view market, std::string_view code, QuoteRecord* out)
{
    // A lookup set on the view takes precedence over the global quote data. With neither available
    // the result is 0 and out is left untouched.
    if (m_lookup)
        return m_lookup(market, code, out);
    Global* global = Global::Instance();
    return global != nullptr ? global->FindQuoteRecord(market, code, out) : 0;
}

void CViewQuotTransfer::SetLabel(int id, const std::string& text)
{
    CxStatic* label = Label(id);
    if (label == nullptr)
        return;
    // The text is UTF-8 and is passed with its length. It must be set before the label is placed,
    // because PlacePageLabel measures the text the label holds.
    label->SetText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // A page text such as "10/10" is wider than "1/1", so the label is measured and placed again.
    // Before initialisation this is skipped, as Layout will do it.
    if (m_initialised && id == LabelPageBuy)
        PlacePageLabel(label, m_buttons[kBuyPrev]);
    else if (m_initialised && id == LabelPageSell)
        PlacePageLabel(label, m_buttons[kSellPrev]);
}

// Index 0 is the buy list and 1 the sell list; any other value gives the deals. The grids must
// already have been created by OnInitialUpdate.
gridkit::GridModel& CViewQuotTransfer::Grid(int index)
{
    if (index == 0)
        return m_buy->Model();
    if (index == 1)
        return m_sell->Model();
    return m_deals->Model();
}

// Any index but 1 gives the buy list's type, the deals index included, since that grid registers
// no button type.
int CViewQuotTransfer::ButtonType(int index) const { return (index == 1 ? m_sell : m_buy)->ButtonType(); }

} // namespace quote
