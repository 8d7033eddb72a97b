#pragma once
// The function tree of the trading area: its items name the trading views
// and carry their view ids. Choosing an item asks the controller to switch
// the trading pane to that view; order entry and the frame's hot keys select
// items through broadcasts (IPCS_PACK_TREE_SELECTITEM, IPCS_TRANS_TREE_NODE).
#include "common/PkRgWnd.h"
#include "platform/MessageWindow.h"

#include <QTreeWidget>

#include <vector>

namespace trade {

// The frame's tree table: three roots, and the children of the first two.
struct FunctionTreeEntry {
    const char* text; // UTF-8
    int image;
    int viewId;
};
const std::vector<FunctionTreeEntry>& FunctionTreeRoots();
const std::vector<FunctionTreeEntry>& FunctionTreeChildren(int root);

class CViewFuncTreeP : public QTreeWidget, public platform::MessageWindow, public IPkRgWnd {
    Q_OBJECT
public:
    explicit CViewFuncTreeP(QWidget* parent = nullptr);
    ~CViewFuncTreeP() override;

    // Deletes every item and inserts the roots in order.
    void FillRoots(int count, const char* const* texts, const int* itemData, const int* images);
    // Children under root `rootIndex`; child j gets images[first + j], where
    // first is 3 for root 0 and 8 for root 1 (images is the whole table).
    void AddChildren(int rootIndex, int count, const char* const* texts, const int* itemData, const int* images);
    // The same with one image per child (childImages[j] for child j), as the
    // main frame hands its table over root by root.
    void AddChildrenWithImages(int rootIndex, int count, const char* const* texts, const int* itemData,
                               const int* childImages);
    // The frame's whole table in one call.
    void FillDefault();

    virtual void SelectFirst(int flag);
    // The first child (roots are not compared) whose item data is value.
    void SelectByData(int value);
    // Root index, then child index; false when either is missing.
    bool SelectByIndex(int root, int child);

    bool Accept(const INTER_PACK* message) override { return AcceptPack(message); }
    bool AcceptPack(const INTER_PACK* message) const;

protected:
    void OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

private:
    void InsertChildren(int rootIndex, int count, const char* const* texts, const int* itemData, const int* images);
    void ProcessPacks();
    void OnSelChanged();

    std::vector<QIcon> images_;
};

} // namespace trade
