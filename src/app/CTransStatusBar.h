#pragma once
// The main window's status bar: the logged-in account, the quote and trade
// links as text and icon, and the server clock, updated once a second. It
// is a receiver: the controller's broadcasts of logins (26), connection
// states (19) and server times (38) arrive in its queue, and the posted
// UM_PACK_ARRIVED drains it on the UI thread.
//
// For the main frame:
// - construct it with the frame as parent and install it (setStatusBar);
// - register it with the controller as a receiver after the views (its
//   post callback is set there);
// - the start-up login's broadcasts come before the bar exists, so seed it
//   once with the account and both link states (OnLogin, SetLinkState);
// - unregister it from the controller before destroying it.
#include "app/TransStatusModel.h"
#include "common/PkRgTransView.h"
#include "platform/MessageWindow.h"

#include <QImage>
#include <QStatusBar>

class QLabel;

class CTransStatusBar : public QStatusBar, public platform::MessageWindow, public IPkRgTransView {
public:
    static constexpr unsigned kClockTimer = 1;
    static constexpr unsigned kClockPeriodMs = 1000;
    static constexpr int kOnlineBitmap = 145;
    static constexpr int kOfflineBitmap = 144;

    explicit CTransStatusBar(QWidget* parent = nullptr, StatusClock clock = StatusClock::System());
    ~CTransStatusBar() override;

    // Connection states (19) and server times (38), besides the login, the
    // market description and the login data every trading receiver takes.
    bool AcceptPack(const INTER_PACK* message) override;

    // Handles every queued message.
    void OnPackArrived();
    void UpdateClock();
    // The account pane from the login data the bar holds.
    void OnLogin();
    // A link state without a broadcast; link 1 quote, 0 trade.
    void SetLinkState(int link, int connected);

    const TransStatusModel& Model() const { return m_model; }
    // The text a pane shows (empty for the icon panes).
    QString PaneText(int pane) const;
    // The image an icon pane (2 or 4) shows.
    QImage PaneImage(int pane) const;

protected:
    void OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnTimer(unsigned id) override;

private:
    void Handle(const INTER_PACK& message);
    void Refresh();

    TransStatusModel m_model;
    QLabel* m_panes[TransStatusModel::kPaneCount] = {};
    QImage m_online;
    QImage m_offline;
};
