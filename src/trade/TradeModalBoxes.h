#pragma once
// The trading views mark themselves as the trade part; when the screen locks,
// every modal box or dialog opened over one of them is closed (as No or
// Cancel), so nothing of the trade part stays usable over the lock.
class QWidget;

namespace trade {

void MarkTradePart(QWidget* view);
bool IsInTradePart(const QWidget* widget);
// Rejects every visible modal dialog whose parent lies in the trade part;
// returns how many were closed.
int CloseTradeModalBoxes();

} // namespace trade
