#pragma once
// Function trees keep each item's id in its user data; the real tree and the
// frame's stand-in select by that id the same way.
#include <QTreeWidget>

namespace controls {

// Makes the first item below a top-level item whose user data is `value`
// the current one; nothing when there is none.
inline void SelectChildByData(QTreeWidget& tree, int value)
{
    for (int r = 0; r < tree.topLevelItemCount(); ++r) {
        QTreeWidgetItem* root = tree.topLevelItem(r);
        for (int c = 0; c < root->childCount(); ++c) {
            if (root->child(c)->data(0, Qt::UserRole).toInt() == value) {
                tree.setCurrentItem(root->child(c));
                return;
            }
        }
    }
}

} // namespace controls
