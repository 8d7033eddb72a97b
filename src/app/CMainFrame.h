#pragma once
// The main window: a toolbar on top, the status bar at the bottom, and a
// client area with the quote part (quotation or transfer board), the trade
// part (function tree beside the current trading view, or the lock view),
// or both stacked. It creates every view once, registers each with the
// controller, moves views in and out of panes as the login mode, the quote
// view kind and the lock flag demand, and turns the controller's commands
// and connection events into logins, logouts and mode changes.
//
// UI thread only. Other threads reach it through posted window messages.
#include "app/Global.h"
#include "app/MainFrameModel.h"
#include "platform/MessageWindow.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class BankSignClient;
class CDlgInfo;
class CSplitterSwitchWnd;
class CTransStatusBar;
class QAction;
class QShortcut;
class QToolBar;
class QVBoxLayout;
struct FrameView;

class CMainFrame : public QMainWindow, public platform::MessageWindow, public GlobalFrame {
public:
    static constexpr int kStackSplitterId = 1;
    static constexpr int kTradeSplitterId = 4;
    static constexpr int kToolButtonCount = 6;

    CMainFrame(Global& global, std::string programDirectory);
    ~CMainFrame() override;

    // Builds the views, the toolbar and the status bar, registers them,
    // starts the controller's side and shows the window maximised. False
    // when a view or splitter cannot be made.
    bool Create();

    // GlobalFrame.
    CMainFrame* Frame() override { return this; }
    void CreateInfoDialog() override;
    void SwitchTradeView(int viewId) override;
    // Locking also ends the open boxes of the trade part.
    void SetLocked(int locked) override;
    platform::HWND LockScreenView() override;
    void SetQuoteViewKind(int kind) override { m_layout.quoteKind = kind; }
    void ShowViews(int loginMode) override;
    IPkRgWnd* QuotationBoard() override;
    IPkRgWnd* TransferBoard() override;

    void LayoutPanes(int loginMode, bool sizeRows);
    // A command as the toolbar or a posted WM_COMMAND issues it.
    void OnCommand(int id);
    // Ends the main window: the release step, then the close handler (by
    // default the application quits). A second call does nothing.
    void OnClose();
    // A close asked for from a command: run at once at the top level, queued
    // while a nested event loop (a modal box or dialog) runs.
    void RequestClose();

    // Before Create: the views' maker (default: the program's views) and the
    // bank signing client that order entry and cancel sign with.
    void SetViewFactory(std::function<FrameView(int, QWidget*)> factory) { m_viewFactory = std::move(factory); }
    void SetBankSignClient(BankSignClient* signer) { m_signer = signer; }
    // Who ends the program once the frame has closed (default: quit).
    void SetCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }
    // The web address ID_NOTICE opens; the help and update actions run
    // through these so tests can see them.
    void SetWebAddress(std::string address) { m_webAddress = std::move(address); }
    void SetUrlOpener(std::function<bool(const QString&)> opener) { m_openUrl = std::move(opener); }
    void SetProgramStarter(std::function<bool(const QString&)> starter) { m_startProgram = std::move(starter); }

    // For tests and the controller's view.
    const mainframe::FrameLayout& Layout() const { return m_layout; }
    mainframe::LayoutPlan CurrentPlan() const { return m_plan; }
    QWidget* View(int viewId) const;
    QToolBar* ToolBar() const { return m_toolBar; }
    QAction* ToolButton(int index) const;
    CTransStatusBar* TransStatusBar() const { return m_statusBar; }
    CSplitterSwitchWnd* StackSplitter() const { return m_stack; }
    CSplitterSwitchWnd* TradeSplitter() const { return m_trade; }
    QWidget* ClientArea() const { return m_client; }
    bool HotKeysEnabled() const;
    bool IsClosed() const { return m_closed; }
    bool ClosePending() const { return m_closePending; }
    // The F2..F9 shortcut of index 0..7.
    QShortcut* HotKey(int index) const;

protected:
    void OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CreateViews();
    bool AddView(int viewId);
    void CreateToolBar();
    void BuildFunctionTree();
    void RegisterHotKeys();
    void ApplyHotKeys();
    void OnHotKey(int index);
    void SetTradeButtonText(bool loggedIn);
    void TryPendingClose();
    void CloseTradeBoxes();
    void SizeRows();
    bool IsTradePart(const QWidget* widget) const;
    void ShowPlanned(const mainframe::LayoutPlan& plan);
    void DetachAll();

    void OnQuoteLogin();
    void OnOffline();
    void OnTradeLogin();
    void OnTradeLogout();
    void AnnounceTradeLogin(int loggedIn);
    void OnQuoteList();
    void OnSubscribe();
    // Hands the board its commodity and shows the quote part as that kind.
    void ShowQuoteView(IPkRgWnd* board, int quoteKind, const std::string& market, const std::string& commodity);
    void OnNotice();
    void OnOpenHelp();
    void OnRunUpdate();

    Global& m_global;
    std::string m_programDirectory;
    mainframe::FrameLayout m_layout;
    mainframe::LayoutPlan m_plan;
    bool m_toolBarCreated = false;
    bool m_initialised = false;
    bool m_treeSized = false;
    bool m_rowsPending = false;
    bool m_closing = false;
    bool m_closed = false;
    bool m_closePending = false;
    int m_dispatchDepth = 0;

    QWidget* m_client = nullptr;
    QVBoxLayout* m_clientLayout = nullptr;
    CSplitterSwitchWnd* m_stack = nullptr;
    CSplitterSwitchWnd* m_rows3 = nullptr;
    CSplitterSwitchWnd* m_rows4 = nullptr;
    CSplitterSwitchWnd* m_trade = nullptr;
    std::map<int, FrameView> m_views;
    std::vector<IPackRegist*> m_registered; // in registration order

    QToolBar* m_toolBar = nullptr;
    QAction* m_buttons[kToolButtonCount] = {};
    CTransStatusBar* m_statusBar = nullptr;
    std::vector<QShortcut*> m_hotKeys;
    std::unique_ptr<CDlgInfo> m_info;

    std::function<FrameView(int, QWidget*)> m_viewFactory;
    BankSignClient* m_signer = nullptr;
    std::function<void()> m_closeHandler;
    std::string m_webAddress;
    std::function<bool(const QString&)> m_openUrl;
    std::function<bool(const QString&)> m_startProgram;
};
