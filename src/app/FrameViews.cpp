/*
 * Builds the main frame's views by id, either as working views or as simple placeholders, and lets
 * the frame drive both kinds through the same calls. The Frame functions take a plain QWidget and
 * find out by dynamic_cast which kind they hold, so callers need not know. The placeholders take
 * part in the messaging as well: they drain their queue on UM_PACK_ARRIVED, the label view
 * recording what it receives and the tree turning messages into selections. A selection in the
 * tree posts the view id stored in the item.
 */
#include "app/FrameViews.h"

#include "app/MainFrameModel.h"
#include "common/CommandMessages.h"
#include "common/FrameMessages.h"
#include "common/Messages.h"
#include "common/SyncMessages.h"
#include "controls/TreeSelect.h"
#include "quote/CViewQuotTransfer.h"
#include "quote/CViewQuotation.h"
#include "trade/CViewFuncTreeP.h"
#include "trade/OrderEntryViews.h"
#include "trade/TradeViews.h"

using namespace mainframe;

namespace {

constexpr unsigned kViewActivate = platform::WM_USER + 2;

FrameView Placeholder(int viewId, const char* name, QWidget* parent)
{
    return FrameView::Of(new CPlaceholderView(viewId, QString::fromUtf8(name), parent));
}

// A null buffer becomes an empty string, because std::string must not be built from a null pointer
// with a length. Passing the length keeps any embedded zero bytes.
std::string Text(const PackString& s) { return s.Get() ? std::string(s.Get(), s.Length()) : std::string(); }

} // namespace

// Takes the same twelve ids as CreatePlaceholderView, so an id added to one switch belongs in the
// other too. Only the password, withdrawal, order and lock views are given the signer. An unknown
// id yields an empty FrameView, which the caller has to expect.
FrameView CreateFrameView(int viewId, QWidget* parent, BankSignClient* signer)
{
    const auto from = [](const trade::TradeView& v) { return FrameView{v.widget, v.receiver, v.window}; };
    switch (viewId) {
    case kViewQuotation: return FrameView::Of(new quote::CViewQuotation(parent));
    case kViewTransfer: return FrameView::Of(new quote::CViewQuotTransfer(parent));
    case kViewFuncTree:
    case kViewBargain:
    case kViewBargainHistory:
    case kViewConsignInQuery:
    case kViewOrder:
    case kViewPurchaseOrder: return from(trade::CreateTradeView(viewId, parent));
    case kViewPassword:
    case kViewReConsign:
    case kViewConsignIntentBuy:
    case kViewLockScreen: return from(trade::CreateOrderEntryView(viewId, parent, signer));
    default: return {};
    }
}

FrameView CreatePlaceholderView(int viewId, QWidget* parent)
{
    switch (viewId) {
    case kViewQuotation: return Placeholder(viewId, "行情列表", parent);
    case kViewTransfer: return Placeholder(viewId, "协议转让申报", parent);
    case kViewFuncTree: return FrameView::Of(new CPlaceholderTree(parent));
    case kViewBargain: return Placeholder(viewId, "当日成交", parent);
    case kViewBargainHistory: return Placeholder(viewId, "历史成交", parent);
    case kViewConsignInQuery: return Placeholder(viewId, "当日申报", parent);
    case kViewOrder: return Placeholder(viewId, "资金持仓", parent);
    case kViewPassword: return Placeholder(viewId, "更改密码", parent);
    case kViewReConsign: return Placeholder(viewId, "撤销申报", parent);
    case kViewConsignIntentBuy: return Placeholder(viewId, "委托下单", parent);
    case kViewLockScreen: return Placeholder(viewId, "锁定", parent);
    case kViewPurchaseOrder: return Placeholder(viewId, "交割单", parent);
    default: return {};
    }
}

// Returns whether the widget was a tree of either kind. A null pointer fails both casts and gives
// false, as does any other widget. FrameAddTreeChildren works the same way.
bool FrameFillTree(QWidget* tree, int rootCount, const char* const* texts, const int* itemData, const int* images)
{
    if (auto* real = dynamic_cast<trade::CViewFuncTreeP*>(tree)) {
        real->FillRoots(rootCount, texts, itemData, images);
        return true;
    }
    if (auto* stand = dynamic_cast<CPlaceholderTree*>(tree)) {
        stand->FillRoots(rootCount, texts, itemData, images);
        return true;
    }
    return false;
}

bool FrameAddTreeChildren(QWidget* tree, int rootIndex, int count, const char* const* texts, const int* itemData,
                          const int* images)
{
    if (auto* real = dynamic_cast<trade::CViewFuncTreeP*>(tree)) {
        real->AddChildren(rootIndex, count, texts, itemData, images);
        return true;
    }
    if (auto* stand = dynamic_cast<CPlaceholderTree*>(tree)) {
        stand->AddChildren(rootIndex, count, texts, itemData, images);
        return true;
    }
    return false;
}

// The trade views are asked first; the placeholder is tried only when they decline, and it merely
// stores the mode.
bool FrameSetOrderEntryMode(QWidget* view, int mode)
{
    if (trade::SetOrderEntryMode(view, mode))
        return true;
    if (auto* stand = dynamic_cast<CPlaceholderView*>(view)) {
        stand->SetMode(mode);
        return true;
    }
    return false;
}

// Only the real quotation board can answer. For any other widget, a placeholder included, the
// result is false and both output strings keep their old values.
bool FrameSelectedCommodity(QWidget* board, std::string* market, std::string* commodity)
{
    if (auto* real = dynamic_cast<quote::CViewQuotation*>(board))
        return real->GetSelectedCommodity(market, commodity);
    return false;
}

// ---- placeholder view ----

CPlaceholderView::CPlaceholderView(int viewId, const QString& name, QWidget* parent)
    : QLabel(parent), IPkRgTransView(&m_hWnd), m_viewId(viewId)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setText(name);
    // Without this the label would not paint the Window colour set below and its parent would show
    // through.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    setPalette(pal);
}

CPlaceholderView::~CPlaceholderView() { DestroyMessageWindow(); }

bool CPlaceholderView::AcceptPack(const INTER_PACK* message)
{
    return message != nullptr && message->Code() == IPC_QUOTA_FIGURE_INIT;
}

void CPlaceholderView::OnMessage(unsigned msg, platform::WPARAM, platform::LPARAM)
{
    if (msg == kViewActivate) {
        // Activation messages are only counted; they carry nothing to drain.
        ++m_activations;
        return;
    }
    if (msg != UM_PACK_ARRIVED)
        return;
    Drain([this](INTER_PACK& message) {
        if (message.Code() == IPC_QUOTA_FIGURE_INIT) {
            // The static cast rests on the code alone, so whatever posts this code must send this
            // class. Each message overwrites the last: after two figures the count is up by 2 and
            // the codes are those of the second.
            const auto& figure = static_cast<const IPCS_QUOTA_FIGURE_INIT&>(message);
            m_market = Text(figure.marketCode);
            m_commodity = Text(figure.commodityCode);
            ++m_figures;
        }
    });
}

// ---- placeholder tree ----

CPlaceholderTree::CPlaceholderTree(QWidget* parent) : QTreeWidget(parent), IPkRgWnd(&m_hWnd)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setExpandsOnDoubleClick(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(0xEC, 0xF3, 0xF6)); // 0xF6F3EC as COLORREF
    setPalette(pal);
    // The signal comes from selections made in code as well as from clicks, so a selection caused
    // by a message in OnMessage also posts a view switch.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
}

// The message window goes first, while the tree is still whole, so no message is drained into a
// half-destroyed widget.
CPlaceholderTree::~CPlaceholderTree() { DestroyMessageWindow(); }

bool CPlaceholderTree::Accept(const INTER_PACK* message)
{
    if (message == nullptr)
        return false;
    const int code = message->Code();
    return code == IPC_MAIN_MAX_SIZE || code == IPC_MAIN_RESTORE_SIZE || code == IPC_TRANS_TREE_NODE ||
           code == IPC_PACK_TREE_SELECTITEM;
}

// Replaces the whole tree, children included. Both arrays need at least count entries. The item
// data kept under UserRole is what OnSelectionChanged later sends as the view id; the images are
// ignored.
void CPlaceholderTree::FillRoots(int count, const char* const* texts, const int* itemData, const int*)
{
    clear();
    for (int i = 0; i < count; ++i) {
        auto* item = new QTreeWidgetItem(this, QStringList(QString::fromUtf8(texts[i])));
        item->setData(0, Qt::UserRole, itemData[i]);
    }
}

// Appends to the root without clearing it, so a second call for the same root adds to the children
// already there. A root index out of range does nothing, so FillRoots has to come first.
void CPlaceholderTree::AddChildren(int rootIndex, int count, const char* const* texts, const int* itemData,
                                   const int*)
{
    QTreeWidgetItem* root = topLevelItem(rootIndex);
    if (root == nullptr)
        return;
    for (int j = 0; j < count; ++j) {
        auto* item = new QTreeWidgetItem(root, QStringList(QString::fromUtf8(texts[j])));
        item->setData(0, Qt::UserRole, itemData[j]);
    }
    root->setExpanded(true);
}

void CPlaceholderTree::SelectByData(int value) { controls::SelectChildByData(*this, value); }

void CPlaceholderTree::OnSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // The signal also fires when the selection becomes empty, for example when clear() removes the
    // selected item; there is then no view to switch to.
    if (selected.isEmpty())
        return;
    IPCS_SWITCH_TRANS_VIEW view;
    view.viewId = selected.front()->data(0, Qt::UserRole).toInt();
    PostPack(&view);
}

void CPlaceholderTree::OnMessage(unsigned msg, platform::WPARAM, platform::LPARAM)
{
    if (msg != UM_PACK_ARRIVED)
        return;
    // Two ways to select: a tree node message names the item by its stored data, a select item
    // message by position. Root 0 with child 2 is the third child of the first root. Positions
    // outside the tree give null items and leave the selection as it was.
    Drain([this](INTER_PACK& message) {
        if (message.Code() == IPC_TRANS_TREE_NODE) {
            SelectByData(static_cast<const IPCS_TRANS_TREE_NODE&>(message).node);
        } else if (message.Code() == IPC_PACK_TREE_SELECTITEM) {
            const auto& select = static_cast<const IPCS_PACK_TREE_SELECTITEM&>(message);
            if (QTreeWidgetItem* root = topLevelItem(select.rootIndex))
                if (QTreeWidgetItem* child = root->child(select.childIndex))
                    setCurrentItem(child);
        }
    });
}
