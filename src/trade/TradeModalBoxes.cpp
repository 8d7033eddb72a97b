/*
 * Finds and rejects the modal dialogs opened over trading views, which are recognised by a dynamic
 * property set on the view.
 */
#include "trade/TradeModalBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace trade {

namespace {
constexpr const char* kTradePartProperty = "velmoraTradePart";
}

void MarkTradePart(QWidget* view)
{
    if (view)
        view->setProperty(kTradePartProperty, true);
}

bool IsInTradePart(const QWidget* widget)
{
    // The walk goes through parent dialogs too, so a box opened over another box still counts; a
    // null widget gives false.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->property(kTradePartProperty).toBool())
            return true;
    return false;
}

int CloseTradeModalBoxes()
{
    // Closing one box may end a nested loop that opened another: collect first.
    QList<QPointer<QDialog>> boxes;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(top);
        if (dialog && dialog->isVisible() && dialog->isModal() && IsInTradePart(dialog->parentWidget()))
            boxes.push_back(dialog);
    }
    int closed = 0;
    for (const QPointer<QDialog>& box : boxes) {
        // Rejecting an earlier box may have deleted or hidden this one; QPointer turns null on
        // deletion.
        if (box && box->isVisible()) {
            box->reject();
            ++closed;
        }
    }
    return closed;
}

} // namespace trade
