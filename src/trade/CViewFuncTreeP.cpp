/*
 * Fills the function tree, turns a change of its current item into a request to show a trading
 * view, and lets other parts choose an item by message. Roots go in first and children are hung
 * under them by root index; each item keeps its view id in its UserRole data. ProcessPacks drains
 * the broadcast packs and posts a tree message to this window, and OnMessage then makes the
 * selection. The current-item signal leads to OnSelChanged, which posts IPCS_SWITCH_TRANS_VIEW, so
 * a click and a selection by code end on the same path.
 */
#include "trade/CViewFuncTreeP.h"

#include "common/CommandMessages.h"
#include "common/FrameMessages.h"
#include "controls/ResourceBitmaps.h"
#include "controls/TreeSelect.h"
#include "platform/QtColor.h"
#include "trade/TradeMessages.h"

#include <QBitmap>
#include <QPixmap>

namespace trade {

namespace {

constexpr int kTreeBitmap = 146;
constexpr int kImageSize = 16;
constexpr platform::COLORREF kTreeBackColor = 0xF6F3EC;

} // namespace

const std::vector<FunctionTreeEntry>& FunctionTreeRoots()
{
    static const std::vector<FunctionTreeEntry> roots = {{"交易", 0, 14}, {"查询", 1, 11}, {"更改密码", 2, 12}};
    return roots;
}

// Any index other than 0 and 1, including 2 for the password root, gives the empty list. The
// tables are static, so the returned reference and the text pointers stay valid after the call.
// View id 12 stands on a root alone, so a search among the children does not meet it.
const std::vector<FunctionTreeEntry>& FunctionTreeChildren(int root)
{
    static const std::vector<FunctionTreeEntry> trade = {
        {"意向买入", 3, 14}, {"意向卖出", 4, 15}, {"成交买入", 5, 16}, {"成交卖出", 6, 17}, {"撤销申报", 7, 13}};
    static const std::vector<FunctionTreeEntry> query = {
        {"资金持仓", 8, 11}, {"当日申报", 9, 10}, {"当日成交", 10, 8}, {"交割单", 11, 19}, {"历史成交", 12, 9}};
    static const std::vector<FunctionTreeEntry> none;
    return root == 0 ? trade : (root == 1 ? query : none);
}

CViewFuncTreeP::CViewFuncTreeP(QWidget* parent) : QTreeWidget(parent), IPkRgWnd(&m_hWnd)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setIconSize(QSize(kImageSize, kImageSize));
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    QPalette p = palette();
    p.setColor(QPalette::Base, platform::ToQColor(kTreeBackColor));
    setPalette(p);

    const QImage strip = controls::LoadResourceBitmap(kTreeBitmap);
    // Cuts whole 16-pixel squares from left to right and drops a narrower rest: a strip 208 wide
    // gives images 0 to 12. A strip that failed to load has width 0, which leaves images_ empty
    // and the items without icons.
    for (int x = 0; x + kImageSize <= strip.width(); x += kImageSize) {
        QPixmap image = QPixmap::fromImage(strip.copy(x, 0, kImageSize, kImageSize));
        // White pixels become transparent, so the tree's background colour shows through them.
        image.setMask(image.createMaskFromColor(Qt::white));
        images_.emplace_back(image);
    }
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { OnSelChanged(); });
}

CViewFuncTreeP::~CViewFuncTreeP()
{
    DestroyMessageWindow();
}

void CViewFuncTreeP::FillRoots(int count, const char* const* texts, const int* itemData, const int* images)
{
    // The blocker lives until the function returns, so the inserts below are silent too.
    const QSignalBlocker quiet(this); // emptying the tree is no choice of the user
    clear();
    for (int i = 0; i < count; ++i) {
        auto* item = new QTreeWidgetItem(this);
        item->setText(0, QString::fromUtf8(texts[i]));
        item->setData(0, Qt::UserRole, itemData[i]);
        if (images[i] >= 0 && images[i] < static_cast<int>(images_.size()))
            item->setIcon(0, images_[static_cast<size_t>(images[i])]);
    }
}

void CViewFuncTreeP::AddChildren(int rootIndex, int count, const char* const* texts, const int* itemData,
                                 const int* images)
{
    if (rootIndex != 0 && rootIndex != 1)
        return; // only the first two roots have children and their images
    // The offset makes child 0 of the chosen root read its own part of the table: child 2 of root
    // 1 reads images[10]. The table must therefore reach 3 + count or 8 + count entries.
    InsertChildren(rootIndex, count, texts, itemData, images + (rootIndex == 0 ? 3 : 8));
}

void CViewFuncTreeP::AddChildrenWithImages(int rootIndex, int count, const char* const* texts, const int* itemData,
                                           const int* childImages)
{
    InsertChildren(rootIndex, count, texts, itemData, childImages);
}

void CViewFuncTreeP::InsertChildren(int rootIndex, int count, const char* const* texts, const int* itemData,
                                    const int* images)
{
    // Null when the root does not exist, so the roots must be filled first. Children are appended,
    // and a second call for the same root adds them again.
    QTreeWidgetItem* root = topLevelItem(rootIndex);
    if (!root)
        return;
    for (int j = 0; j < count; ++j) {
        auto* item = new QTreeWidgetItem(root);
        item->setText(0, QString::fromUtf8(texts[j]));
        item->setData(0, Qt::UserRole, itemData[j]);
        const int image = images[j];
        if (image >= 0 && image < static_cast<int>(images_.size()))
            item->setIcon(0, images_[static_cast<size_t>(image)]);
    }
    root->setExpanded(true);
}

void CViewFuncTreeP::FillDefault()
{
    std::vector<const char*> texts;
    std::vector<int> data;
    std::vector<int> images;
    for (const auto& e : FunctionTreeRoots()) {
        texts.push_back(e.text);
        data.push_back(e.viewId);
        images.push_back(e.image);
    }
    FillRoots(static_cast<int>(texts.size()), texts.data(), data.data(), images.data());
    // Entry i holds i, so the offsets in AddChildren give images 3 to 7 and 8 to 12. The image
    // fields of the child tables are not read here; they agree because those tables run in the
    // same order.
    std::vector<int> table(13);
    for (int i = 0; i < 13; ++i)
        table[static_cast<size_t>(i)] = i;
    for (int root = 0; root < 2; ++root) {
        texts.clear();
        data.clear();
        for (const auto& e : FunctionTreeChildren(root)) {
            texts.push_back(e.text);
            data.push_back(e.viewId);
        }
        AddChildren(root, static_cast<int>(texts.size()), texts.data(), data.data(), table.data());
    }
}

void CViewFuncTreeP::SelectFirst(int flag)
{
    if (flag != 0)
        PostMessage(UM_TREE_SELECT_INDEX, 0, 0);
}

void CViewFuncTreeP::SelectByData(int value) { controls::SelectChildByData(*this, value); }

// A root cannot be chosen this way, since a child index is required. Setting the item that is
// already current emits no change signal, so no view switch is sent, yet the result is still true.
bool CViewFuncTreeP::SelectByIndex(int root, int child)
{
    QTreeWidgetItem* r = root >= 0 ? topLevelItem(root) : nullptr;
    QTreeWidgetItem* c = r && child >= 0 ? r->child(child) : nullptr;
    if (!c)
        return false;
    setCurrentItem(c);
    return true;
}

bool CViewFuncTreeP::AcceptPack(const INTER_PACK* message) const
{
    if (!message)
        return false;
    const int code = message->Code();
    return code == IPC_MAIN_MAX_SIZE || code == IPC_MAIN_RESTORE_SIZE || code == IPC_TRANS_TREE_NODE ||
           code == IPC_PACK_TREE_SELECTITEM;
}

void CViewFuncTreeP::ProcessPacks()
{
    Drain([this](INTER_PACK& message) {
        if (message.Category() != IPC_CATEGORY_TRANSMIT)
            return;
        // Posting instead of selecting here keeps the selection, and the switch pack it sends, out
        // of the running drain.
        if (const auto* select = dynamic_cast<const IPCS_PACK_TREE_SELECTITEM*>(&message))
            PostMessage(UM_TREE_SELECT_INDEX, static_cast<platform::WPARAM>(select->rootIndex),
                        static_cast<platform::LPARAM>(select->childIndex));
        else if (const auto* node = dynamic_cast<const IPCS_TRANS_TREE_NODE*>(&message))
            PostMessage(UM_TREE_SELECT_DATA, static_cast<platform::WPARAM>(node->node), 0);
    });
}

// Roots carry view ids as well: choosing the first root asks for view 14, the same as its first
// child. Without a current item nothing is sent.
void CViewFuncTreeP::OnSelChanged()
{
    const QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    IPCS_SWITCH_TRANS_VIEW switchView;
    switchView.viewId = item->data(0, Qt::UserRole).toInt();
    PostPack(&switchView);
}

void CViewFuncTreeP::OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    switch (msg) {
    case UM_PACK_ARRIVED: ProcessPacks(); break;
    // The cast back to int restores a negative index that travelled as a WPARAM, and SelectByIndex
    // then refuses it.
    case UM_TREE_SELECT_INDEX: SelectByIndex(static_cast<int>(wParam), static_cast<int>(lParam)); break;
    case UM_TREE_SELECT_DATA: SelectByData(static_cast<int>(wParam)); break;
    default: break;
    }
}

} // namespace trade
