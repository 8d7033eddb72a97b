/*
 * Runs the main window: it creates the views once, arranges them, and turns window messages, tool
 * buttons and hot keys into calls on the controller. Create builds the parts in a fixed order.
 * Later, a login or logout handler asks the controller to connect, sets the new login mode and
 * calls ShowViews, which plans a layout from that mode and m_layout, takes the widgets out and
 * puts back those the plan names. m_plan keeps the last plan for the hot keys and the tool bar.
 * Closing goes through RequestClose, which waits for nested event loops before OnClose cuts the
 * ties with the controller.
 */
#include "app/CMainFrame.h"

#include "app/CDlgInfo.h"
#include "app/CSplitterSwitchWnd.h"
#include "app/CTransStatusBar.h"
#include "app/FrameViews.h"
#include "common/FrameMessages.h"
#include "common/Messages.h"
#include "common/SyncMessages.h"
#include "common/ViewInitData.h"
#include "platform/MessageBox.h"
#include "platform/QtText.h"
#include "platform/TextCodec.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

using namespace mainframe;

namespace {

constexpr int kIconSize = 22;
// The pause between two tries to close while a dialog or message handler is still unwinding.
constexpr int kClosePollMs = 20;

QString Caption(const char* utf8) { return QString::fromUtf8(utf8); }

// The toolbar's 22 x 22 pictures, drawn here: 0 list, 1 form, 2 key, 3 globe.
QPixmap ToolImage(int which, bool hot)
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = hot ? QColor(0xC0, 0x20, 0x20) : QColor(0x20, 0x40, 0x80);
    const QColor paper = hot ? QColor(0xFF, 0xF4, 0xD0) : QColor(0xF8, 0xF8, 0xF8);
    p.setPen(QPen(ink, 1.5));
    switch (which) {
    case 0:
        p.setBrush(paper);
        p.drawRect(3, 3, 16, 16);
        for (int y = 7; y <= 15; y += 4)
            p.drawLine(6, y, 16, y);
        break;
    case 1:
        p.setBrush(paper);
        p.drawRect(4, 2, 13, 18);
        p.drawLine(7, 7, 14, 7);
        p.drawLine(7, 11, 14, 11);
        p.drawLine(12, 17, 19, 10);
        break;
    case 2:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(3, 3, 9, 9);
        p.drawLine(11, 11, 19, 19);
        p.drawLine(16, 16, 19, 13);
        break;
    default:
        p.setBrush(paper);
        p.drawEllipse(2, 2, 18, 18);
        p.drawLine(2, 11, 20, 11);
        p.drawEllipse(7, 2, 8, 18);
        break;
    }
    return pixmap;
}

// Qt picks the Active picture while the pointer is over an enabled button, so the second drawing
// serves as the hover look.
QIcon ToolIcon(int which)
{
    QIcon icon;
    icon.addPixmap(ToolImage(which, false), QIcon::Normal);
    icon.addPixmap(ToolImage(which, true), QIcon::Active);
    return icon;
}

} // namespace

CMainFrame::CMainFrame(Global& global, std::string programDirectory)
    : m_global(global), m_programDirectory(std::move(programDirectory))
{
    // No menu bar; the caption is always the settings' title.
    setMenuBar(nullptr);
    setWindowTitle(platform::FromGbk(m_global.Settings().windowTitle));
    setMinimumSize(kMinWidth, kMinHeight);
    // The outside effects are held as callables, so the command handlers do not depend on how an
    // address is opened, a program started or the application ended.
    m_openUrl = [](const QString& url) { return QDesktopServices::openUrl(QUrl(url)); };
    m_startProgram = [](const QString& path) { return QProcess::startDetached(path, {}); };
    m_closeHandler = [] { QCoreApplication::quit(); };
}

// Incoming messages are stopped first, then the receivers are unregistered while they still exist:
// Qt deletes the child widgets only after this body. After OnClose the list is already empty and
// the loop does nothing.
CMainFrame::~CMainFrame()
{
    DestroyMessageWindow();
    for (IPackRegist* receiver : m_registered)
        m_global.UnregisterReceiver(receiver);
    // Cleared only if it still names this window, so another frame's registration is left alone.
    if (MainFrameWindow() == GetSafeHwnd())
        SetMainFrameWindow(0);
    m_global.SetFrame(nullptr);
}

// Returns false when a view cannot be made, with the frame only partly built. A failure of
// OnMainFrameCreate further down is only reported, and the start goes on.
bool CMainFrame::Create()
{
    m_global.SetFrame(this);
    m_client = new QWidget(this);
    m_clientLayout = new QVBoxLayout(m_client);
    m_clientLayout->setContentsMargins(0, 0, 0, 0);
    m_clientLayout->setSpacing(0);
    setCentralWidget(m_client);
    if (!CreateViews())
        return false;
    m_layout = FrameLayout{};
    // The first layout runs before m_initialised is set and before the tool bar exists:
    // LayoutPanes returns at once, and the checked button is caught up in CreateToolBar.
    ShowViews(m_global.LoginMode());
    BuildFunctionTree();
    m_initialised = true;

    CreateToolBar();
    m_statusBar = new CTransStatusBar(this);
    setStatusBar(m_statusBar);
    SetMainFrameWindow(GetSafeHwnd());
    // The start-up login's broadcasts came before the bar existed.
    m_statusBar->SetLinkState(1, (m_global.LoginMode() & kModeQuote) ? 1 : 0);
    m_statusBar->SetLinkState(0, (m_global.LoginMode() & kModeTrade) ? 1 : 0);
    m_global.RegisterReceiver(m_statusBar);
    m_registered.push_back(m_statusBar);
    {
        IPCS_VIEW_INIT_DATA data;
        data.loginData.CopyFrom(m_global.LoginData());
        // The bar was registered just now, so it is handed the current login data directly before
        // OnLogin is called.
        m_statusBar->Push(&data);
    }
    m_statusBar->OnLogin();

    if (!m_global.OnMainFrameCreate())
        platform::MessageBox(this, Caption("启动错误！"), Caption("错误"), platform::MB_ICONERROR);
    // A link that dropped during the start-up had no window to tell.
    m_global.ReportLinksLostBeforeFrame();
    const int mode = m_global.LoginMode();
    // A login made before the window existed is announced now; other modes post nothing here.
    if (mode == 2 || mode == 3) {
        IPCS_LOGIN login;
        login.loggedIn = 1;
        m_global.Post(&login);
    }
    SetTradeButtonText((mode & kModeTrade) != 0);
    RegisterHotKeys();
    showMaximized();
    return true;
}

// Creates one view hidden under m_client and files it by id. A view with a receiver is also
// registered with the controller, given the current login data and noted in m_registered, which is
// what OnClose and the destructor unregister. Without a widget it returns false and stores
// nothing.
bool CMainFrame::AddView(int viewId)
{
    FrameView view = m_viewFactory ? m_viewFactory(viewId, m_client) : CreateFrameView(viewId, m_client, m_signer);
    if (!view.widget)
        return false;
    view.widget->setGeometry(0, 0, 100, 100);
    view.widget->hide();
    m_views[viewId] = view;
    if (view.receiver) {
        IPCS_VIEW_INIT_DATA data;
        data.loginData.CopyFrom(m_global.LoginData());
        m_global.RegisterReceiver(view.receiver);
        view.receiver->Push(&data);
        m_registered.push_back(view.receiver);
    }
    return true;
}

bool CMainFrame::CreateViews()
{
    // The arguments are rows and columns: m_stack puts the quote part above the trade part, and
    // m_trade puts the function tree left of the trading view. SwitchView takes its pane in the
    // same order, row then column.
    m_stack = new CSplitterSwitchWnd(2, 1, m_client);
    m_rows3 = new CSplitterSwitchWnd(3, 1, m_client);
    m_rows4 = new CSplitterSwitchWnd(4, 1, m_client);
    m_trade = new CSplitterSwitchWnd(1, 2, m_client);
    for (QWidget* s : {static_cast<QWidget*>(m_stack), static_cast<QWidget*>(m_rows3),
                       static_cast<QWidget*>(m_rows4), static_cast<QWidget*>(m_trade)})
        s->hide();
    m_stack->setChildrenCollapsible(false);
    // Height changes go to the quote row; the trade row keeps its size.
    m_stack->setStretchFactor(0, 1);
    m_stack->setStretchFactor(1, 0);
    m_stack->installEventFilter(this);

    bool ok = AddView(kViewQuotation) && AddView(kViewTransfer);
    if (!ok)
        return false;
    // The trading views exist only for this server type.
    if (m_global.ServerType() != 18)
        return false;
    // Once one view fails, ok stays false and the remaining ones are not created.
    for (int id : {kViewFuncTree, kViewBargain, kViewBargainHistory, kViewConsignInQuery, kViewOrder, kViewPassword,
                   kViewReConsign, kViewConsignIntentBuy, kViewLockScreen, kViewPurchaseOrder})
        ok = ok && AddView(id);
    if (!ok)
        return false;

    // One order entry widget is entered under every id of this range, which must therefore be
    // consecutive. SwitchTradeView sets the mode that tells them apart.
    QWidget* orderEntry = m_views[kViewConsignIntentBuy].widget;
    for (int id = kViewConsignIntentBuy; id <= kViewConsignDealSell; ++id)
        m_trade->AddView(orderEntry, id);
    // The lock screen view is left out: it stands in for the whole of m_trade rather than for one
    // of its panes.
    for (int id : {kViewPurchaseOrder, kViewBargain, kViewBargainHistory, kViewConsignInQuery, kViewOrder,
                   kViewPassword, kViewReConsign, kViewFuncTree})
        m_trade->AddView(m_views[id].widget, id);
    m_trade->SwitchView(kViewFuncTree, 0, 0);
    m_trade->SwitchView(kViewConsignIntentBuy, 0, 1);
    m_views[kViewFuncTree].widget->setMinimumWidth(0);
    // The tree keeps its 130 pixels however the window is sized: the width
    // is set once the splitter first has a size, and later resizes go to
    // the trading view.
    m_trade->setStretchFactor(0, 0);
    m_trade->setStretchFactor(1, 1);
    m_trade->installEventFilter(this);
    return true;
}

// Watches the two splitters for the moment they get a real size. The event is passed on in every
// case, so the splitters still handle it themselves.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_stack && event->type() == QEvent::Resize && m_rowsPending) {
        // The rows asked for before the splitter had its final height.
        m_rowsPending = false;
        SizeRows();
    }
    if (watched == m_trade && event->type() == QEvent::Resize && !m_treeSized) {
        // A splitter 1005 wide with a 5 pixel handle leaves 1000, split into 130 and 870. While
        // the width is not above the tree's own, m_treeSized stays false and the next resize tries
        // again.
        const int width = m_trade->width() - m_trade->handleWidth();
        if (width > kTreeColumnWidth) {
            m_treeSized = true;
            m_trade->setSizes({kTreeColumnWidth, width - kTreeColumnWidth});
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Fills the tree in two passes, roots first and then the children of each root by the root's
// position.
void CMainFrame::BuildFunctionTree()
{
    if (m_global.ServerType() != 18)
        return;
    QWidget* tree = View(kViewFuncTree);
    const int roots = FunctionTreeRootCount();
    std::vector<const char*> texts;
    std::vector<int> data;
    // One table of every item's image, roots first, then the children of
    // each root in order: the tree finds a child's image in it by position.
    std::vector<int> images;
    for (int i = 0; i < roots; ++i) {
        texts.push_back(FunctionTreeRoot(i).root.text);
        data.push_back(FunctionTreeRoot(i).root.viewId);
        images.push_back(FunctionTreeRoot(i).root.image);
    }
    // With two roots of three and two children the table holds the roots at 0 and 1, the first
    // root's children at 2 to 4 and the second's at 5 and 6. Leaving out a child here would shift
    // the images of all that follow.
    for (int i = 0; i < roots; ++i)
        for (int j = 0; j < FunctionTreeRoot(i).childCount; ++j)
            images.push_back(FunctionTreeRoot(i).children[j].image);
    // If the roots cannot be filled in there is nothing to hang children on.
    if (!FrameFillTree(tree, roots, texts.data(), data.data(), images.data()))
        return;
    for (int i = 0; i < roots; ++i) {
        const TreeRoot& root = FunctionTreeRoot(i);
        if (root.childCount == 0)
            continue;
        std::vector<const char*> childTexts;
        std::vector<int> childData;
        for (int j = 0; j < root.childCount; ++j) {
            childTexts.push_back(root.children[j].text);
            childData.push_back(root.children[j].viewId);
        }
        FrameAddTreeChildren(tree, i, root.childCount, childTexts.data(), childData.data(), images.data());
    }
}

void CMainFrame::CreateToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(kIconSize, kIconSize));
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    // The group holds just the first two buttons, so checking one unchecks the other; the rest are
    // plain commands.
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    auto command = [this](QAction* action, int id) {
        // The triggered signal comes from a user's click and not from setChecked, so ShowPlanned
        // can move the check mark without running the command again.
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    };
    m_buttons[0] = m_toolBar->addAction(ToolIcon(0), Caption("行情列表"));
    m_buttons[0]->setCheckable(true);
    m_buttons[0]->setChecked(true);
    group->addAction(m_buttons[0]);
    command(m_buttons[0], ID_VIEW_QUOTE_LIST);
    m_buttons[1] = m_toolBar->addAction(ToolIcon(1), Caption("申报"));
    m_buttons[1]->setCheckable(true);
    group->addAction(m_buttons[1]);
    command(m_buttons[1], ID_SUBSCRIBE);
    // Separators take an index too, so m_buttons follows the order on the bar and the trade button
    // stays at 3.
    m_buttons[2] = m_toolBar->addSeparator();
    m_buttons[3] = m_toolBar->addAction(ToolIcon(2), Caption("交易退出"));
    command(m_buttons[3], ID_TOGGLE_TRADE);
    m_buttons[4] = m_toolBar->addAction(ToolIcon(3), Caption("网站"));
    command(m_buttons[4], ID_NOTICE);
    m_buttons[5] = m_toolBar->addSeparator();
    for (int i : {0, 1, 3, 4})
        if (QWidget* button = m_toolBar->widgetForAction(m_buttons[i])) {
            button->setMinimumWidth(40);
            button->setMaximumWidth(80);
        }
    // From here on ShowPlanned may touch the buttons. The layout planned before the bar existed is
    // caught up below.
    m_toolBarCreated = true;
    if (m_plan.checkedButton == 0 || m_plan.checkedButton == 1)
        m_buttons[m_plan.checkedButton]->setChecked(true);
}

QAction* CMainFrame::ToolButton(int index) const
{
    return index >= 0 && index < kToolButtonCount ? m_buttons[index] : nullptr;
}

// Looks in m_views alone. The order entry widget is stored there under its first id; its other ids
// are known to m_trade.
QWidget* CMainFrame::View(int viewId) const
{
    const auto it = m_views.find(viewId);
    return it == m_views.end() ? nullptr : it->second.widget;
}

// Does nothing when the dialog already exists. It has no parent widget, so m_info owns it and
// OnClose frees it.
void CMainFrame::CreateInfoDialog()
{
    if (!m_info)
        m_info = std::make_unique<CDlgInfo>(m_programDirectory);
}

platform::HWND CMainFrame::LockScreenView()
{
    const auto it = m_views.find(kViewLockScreen);
    return it == m_views.end() ? 0 : it->second.window;
}

// Null when the view is absent, has no receiver, or has one of another type; ShowQuoteView allows
// for that.
IPkRgWnd* CMainFrame::QuotationBoard()
{
    const auto it = m_views.find(kViewQuotation);
    return it == m_views.end() ? nullptr : dynamic_cast<IPkRgWnd*>(it->second.receiver);
}

IPkRgWnd* CMainFrame::TransferBoard()
{
    const auto it = m_views.find(kViewTransfer);
    return it == m_views.end() ? nullptr : dynamic_cast<IPkRgWnd*>(it->second.receiver);
}

// ---- layout ----

void CMainFrame::DetachAll()
{
    // These three are emptied with Reset because each layout fills them anew. m_trade below is
    // only taken out and hidden, since its panes and view ids were set up once in CreateViews.
    for (CSplitterSwitchWnd* s : {m_stack, m_rows3, m_rows4}) {
        m_clientLayout->removeWidget(s);
        s->hide();
        s->Reset();
    }
    for (int id : {kViewQuotation, kViewLockScreen, kViewTransfer})
        if (QWidget* view = View(id)) {
            m_clientLayout->removeWidget(view);
            view->hide();
        }
    m_clientLayout->removeWidget(m_trade);
    m_trade->hide();
}

// Every change of mode, lock state or quote kind ends here. The plan is stored even before the
// client area exists, and everything is detached first so that a new layout does not depend on the
// previous one.
void CMainFrame::ShowViews(int loginMode)
{
    const LayoutPlan plan = PlanLayout(loginMode, m_layout);
    m_plan = plan;
    if (!m_client)
        return;
    DetachAll();
    ShowPlanned(plan);
    ApplyHotKeys();
}

void CMainFrame::ShowPlanned(const LayoutPlan& plan)
{
    // Null when the plan has no quote part or the view does not exist; the code below must cope
    // with either part missing.
    QWidget* quote = plan.quotePart ? View(plan.quoteView) : nullptr;
    if (plan.quotePart && m_toolBarCreated && plan.checkedButton >= 0)
        m_buttons[plan.checkedButton]->setChecked(true);
    QWidget* tradeWindow = nullptr;
    int tradeId = 0;
    if (plan.tradePart) {
        // The lock screen takes the place of the whole trade splitter, so no trading view is
        // visible while the plan asks for it.
        tradeWindow = plan.lockView ? View(kViewLockScreen) : static_cast<QWidget*>(m_trade);
        tradeId = plan.lockView ? kViewLockScreen : kTradeSplitterId;
    }
    if (plan.stacked) {
        if (quote) {
            m_stack->AddView(quote, plan.quoteView);
            m_stack->SwitchView(plan.quoteView, 0, 0);
        }
        if (tradeWindow) {
            m_stack->AddView(tradeWindow, tradeId);
            m_stack->SwitchView(tradeId, 1, 0);
        }
        m_clientLayout->addWidget(m_stack);
        m_stack->show();
    } else {
        // Outside the stacked layout a single widget fills the client area, the quote view first
        // if there is one.
        QWidget* only = quote ? quote : tradeWindow;
        if (only) {
            // Out of the stack's pane, if a stacked layout had taken it.
            if (only->parentWidget() != m_client)
                only->setParent(m_client);
            m_clientLayout->addWidget(only);
            only->show();
        }
    }
    // Posted rather than called, so the view gets it after this layout pass has returned.
    if (plan.activateLockView)
        platform::PostWindowMessage(LockScreenView(), UM_VIEW_ACTIVATE, 0, 0);
    // False leaves the row heights alone; callers that want them set call LayoutPanes themselves
    // with true.
    if (plan.stacked)
        LayoutPanes(m_global.LoginMode(), false);
    m_clientLayout->activate();
}

// Does nothing before Create has built the views, during closing, for a layout that is not
// stacked, or while the client area has no height.
void CMainFrame::LayoutPanes(int loginMode, bool sizeRows)
{
    if (!m_initialised || m_closing)
        return;
    if (!PlanLayout(loginMode, m_layout).stacked || m_stack->Rows() < 2)
        return;
    const int h = m_client->height();
    if (h <= 0)
        return;
    if (sizeRows) {
        // Sized now for the height known so far, and once more from eventFilter at the splitter's
        // next resize, for which m_rowsPending is set.
        SizeRows();
        // A maximise or a new part may still be on its way to the splitter.
        m_rowsPending = true;
    }
    m_clientLayout->activate();
}

void CMainFrame::SizeRows()
{
    const int h = m_client->height();
    if (h <= 0)
        return;
    const RowSizes rows = StackRows(h);
    m_stack->setSizes({rows.quote, rows.trade});
}

// Puts a view into the right pane of m_trade; an id it does not know changes nothing.
void CMainFrame::SwitchTradeView(int viewId)
{
    QWidget* view = m_trade->GetView(viewId);
    if (!view)
        return;
    // The window is found by widget and not by id, because several order entry ids share one
    // widget and m_views holds only the first of them.
    for (const auto& [id, frameView] : m_views)
        if (frameView.widget == view && frameView.window)
            platform::PostWindowMessage(frameView.window, UM_VIEW_ACTIVATE, 0, 0);
    // A negative mode means the id is not an order entry, and the view is left as it is.
    const int mode = OrderEntryMode(viewId);
    if (mode >= 0)
        FrameSetOrderEntryMode(view, mode);
    m_trade->SwitchView(viewId, 0, 1);
}

// Only records the state and closes open trade dialogs. The caller must follow with ShowViews to
// bring the lock screen up, as the lock command does.
void CMainFrame::SetLocked(int locked)
{
    m_layout.locked = locked;
    if (locked)
        CloseTradeBoxes();
}

// The two quote boards and the lock screen do not count, so dialogs opened from them survive
// locking.
bool CMainFrame::IsTradePart(const QWidget* widget) const
{
    if (widget == m_trade)
        return true;
    for (const auto& [id, view] : m_views)
        if (view.widget == widget)
            return id != kViewQuotation && id != kViewTransfer && id != kViewLockScreen;
    return false;
}

void CMainFrame::CloseTradeBoxes()
{
    // Whatever a trading view asked is no longer for the person in front of
    // a locked screen.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QDialog*>(top);
        if (!box || !box->isVisible())
            continue;
        // Climbs from the dialog's parent to the top, so a box opened by a control deep inside a
        // trading view is found as well.
        for (QWidget* w = box->parentWidget(); w; w = w->parentWidget())
            if (IsTradePart(w)) {
                box->reject();
                break;
            }
    }
}

// ---- hot keys ----

void CMainFrame::RegisterHotKeys()
{
    // Window-scoped: a system-wide grab would take F2 to F9 from every other
    // program.
    for (int i = 0; i < kHotKeyCount; ++i) {
        // Qt numbers the function keys consecutively: i = 0 is F2, i = 3 is F5. The same i later
        // goes to HotKeyView.
        auto* key = new QShortcut(QKeySequence(Qt::Key_F2 + i), this);
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, this, [this, i] { OnHotKey(i); });
        m_hotKeys.push_back(key);
    }
    ApplyHotKeys();
}

// The first layout runs before the keys exist and finds this list empty, which is why
// RegisterHotKeys calls it again at its end.
void CMainFrame::ApplyHotKeys()
{
    for (QShortcut* key : m_hotKeys)
        key->setEnabled(m_plan.hotKeys);
}

bool CMainFrame::HotKeysEnabled() const { return m_plan.hotKeys; }

QShortcut* CMainFrame::HotKey(int index) const
{
    return index >= 0 && index < static_cast<int>(m_hotKeys.size()) ? m_hotKeys[index] : nullptr;
}

void CMainFrame::OnHotKey(int index)
{
    if (!m_plan.hotKeys)
        return;
    // The view is not switched here: its id goes to the controller as a tree node message.
    IPCS_TRANS_TREE_NODE node;
    node.node = HotKeyView(index);
    m_global.Post(&node);
}

// ---- messages and commands ----

void CMainFrame::OnMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM)
{
    // Counts the handlers on the stack: a box opened by one runs its own event loop, and a message
    // delivered there raises the depth to 2. Every case must reach the decrement below, since an
    // early return would leave the count up and keep a pending close waiting for ever.
    ++m_dispatchDepth;
    switch (msg) {
    case UM_DELIVER_PACK: {
        // The message's ownership travels in wParam and ends here, so it is freed even when the
        // window has closed and it is not processed.
        std::unique_ptr<INTER_PACK> message(reinterpret_cast<INTER_PACK*>(wParam));
        if (!m_closed)
            m_global.ProcessPack(message.get());
        break;
    }
    case UM_TRADE_BUTTON_TEXT:
        SetTradeButtonText(wParam != 0);
        break;
    case WM_COMMAND:
        // The id is in the low 16 bits: 0x00010064 runs command 100.
        OnCommand(static_cast<int>(wParam & 0xFFFF));
        break;
    default:
        break;
    }
    --m_dispatchDepth;
}

void CMainFrame::SetTradeButtonText(bool loggedIn)
{
    if (m_buttons[3])
        m_buttons[3]->setText(QString::fromStdString(TradeButtonText(loggedIn)));
}

void CMainFrame::OnCommand(int id)
{
    // Commands still queued when the window closes are dropped, as the controller has already let
    // go of the frame.
    if (m_closed || m_closing)
        return;
    switch (id) {
    case ID_VIEW_QUOTE_LIST: OnQuoteList(); break;
    case ID_SUBSCRIBE: OnSubscribe(); break;
    // Turned into the login or logout command by the current mode, then run through this same
    // switch.
    case ID_TOGGLE_TRADE: OnCommand(ToggleTradeCommand(m_global.LoginMode())); break;
    case ID_NOTICE: OnNotice(); break;
    case mainframe::ID_QUOTE_LOGIN: OnQuoteLogin(); break;
    case mainframe::ID_OFFLINE: OnOffline(); break;
    case mainframe::ID_TRADE_LOGOUT: OnTradeLogout(); break;
    case ID_TRADE_LOGIN: OnTradeLogin(); break;
    case ID_LOCK_SCREEN:
        SetLocked(1);
        ShowViews(m_global.LoginMode());
        break;
    case ID_OPEN_HELP: OnOpenHelp(); break;
    case ID_RUN_UPDATE: OnRunUpdate(); break;
    case ID_REARRANGE_VIEWS:
        m_layout.rearrange = 1;
        ShowViews(m_global.LoginMode());
        break;
    default: break; // the rest are accepted and ignored
    }
}

void CMainFrame::OnQuoteLogin()
{
    // The login dialog keeps events running, so this command can arrive again while one is open;
    // the second is ignored.
    if (m_global.LoggingIn())
        return;
    // The window may also have been closed while Connect was running, hence the second test.
    if (!m_global.Connect(kModeQuote, false) || m_closed)
        return;
    // The mode as it is now: while the dialog ran, the offline switch or a
    // trade logout may have changed it.
    m_global.SetLoginMode(ModeAfterQuoteLogin(m_global.LoginMode(), m_global.LastLoginBits()));
    if (QWidget* transfer = View(kViewTransfer))
        transfer->hide();
    m_layout.quoteKind = kQuoteKindList;
    ShowViews(m_global.LoginMode());
    // The first argument is the state, the second the link: 1 for quotes, 0 for trading. The
    // status bar's SetLinkState takes them the other way round.
    m_global.PostLinkStatus(1, 1);
}

void CMainFrame::OnOffline()
{
    const int old = m_global.LoginMode();
    if (!m_global.Connect(kModeOffline, false))
        return;
    m_global.SetLoginMode(ModeAfterOffline(old));
    ShowViews(m_global.LoginMode());
    m_global.PostLinkStatus(0, 1);
}

void CMainFrame::OnTradeLogin()
{
    // A failed login leaves the mode and the layout as they were.
    if (!m_global.Connect(kModeTrade, false)) {
        // The trading views hold no login data once the login was given up.
        m_global.BroadcastViewInitData();
        return;
    }
    if (m_closed)
        return;
    // The mode as it is now: the quote part may have gone offline meanwhile.
    m_global.SetLoginMode(ModeAfterTradeLogin(m_global.LoginMode(), m_global.LastLoginBits()));
    m_global.BroadcastViewInitData();
    // Must precede ShowViews, which would otherwise plan from the old lock state.
    m_layout.locked = 0;
    ShowViews(m_global.LoginMode());
    // ShowViews does not set the row heights, so the newly added trade part gets its share here.
    LayoutPanes(m_global.LoginMode(), true);
    AnnounceTradeLogin(1);
}

void CMainFrame::OnTradeLogout()
{
    const int old = m_global.LoginMode();
    // For some modes a trade logout means leaving the program, and then no logout is sent from
    // here.
    if (TradeLogoutCloses(old)) {
        RequestClose();
        return;
    }
    // Without this test a second logout would send the command and announce the change again.
    if (!(old & kModeTrade))
        return; // already logged out (a lost link after a logout)
    if (!m_global.Connect(kCommandTradeLogout, false))
        return;
    m_global.SetLoginMode(ModeAfterTradeLogout(old));
    m_global.BroadcastViewInitData();
    ShowViews(m_global.LoginMode());
    AnnounceTradeLogin(0);
}

// The views learn the trade login and its link, the tool bar its button text.
void CMainFrame::AnnounceTradeLogin(int loggedIn)
{
    IPCS_LOGIN login;
    login.loggedIn = loggedIn;
    m_global.Post(&login);
    m_global.PostLinkStatus(loggedIn, 0);
    // Goes through the window's own message queue, so the text changes in OnMessage and not inside
    // this handler.
    PostMessage(UM_TRADE_BUTTON_TEXT, loggedIn, 0);
}

void CMainFrame::OnQuoteList()
{
    std::string market, commodity;
    m_global.FirstCommodityOfKeptMark(&market, &commodity);
    ShowQuoteView(QuotationBoard(), kQuoteKindList, market, commodity);
}

void CMainFrame::OnSubscribe()
{
    std::string market, commodity;
    // The commodity selected on the quotation board comes first; without one it falls back to the
    // same choice as the quote list.
    if (!FrameSelectedCommodity(View(kViewQuotation), &market, &commodity))
        m_global.FirstCommodityOfKeptMark(&market, &commodity);
    ShowQuoteView(TransferBoard(), kQuoteKindTransfer, market, commodity);
}

// Empty codes leave the message's fields as constructed. A missing board does not stop the layout
// from changing.
void CMainFrame::ShowQuoteView(IPkRgWnd* board, int quoteKind, const std::string& market,
                               const std::string& commodity)
{
    // The board is told its commodity first, then the quote part shows it.
    IPCS_QUOTA_FIGURE_INIT figure;
    figure.viewId = 0;
    if (!market.empty())
        INTER_PACK::SetString(figure.marketCode, market.c_str());
    if (!commodity.empty())
        INTER_PACK::SetString(figure.commodityCode, commodity.c_str());
    if (board)
        board->Push(&figure);
    m_layout.quoteKind = quoteKind;
    ShowViews(m_global.LoginMode());
}

void CMainFrame::OnNotice()
{
    if (!IsWebAddress(m_webAddress)) {
        platform::MessageBox(this, Caption("没有设置交易所网站地址。"), Caption("提示"), platform::MB_ICONINFORMATION);
        return;
    }
    m_openUrl(QString::fromStdString(m_webAddress));
}

void CMainFrame::OnOpenHelp()
{
    const QString path = QString::fromStdString(m_programDirectory) + QStringLiteral("help.chm");
    if (!QFileInfo(path).isFile()) {
        platform::MessageBox(this, Caption("找不到帮助文件 help.chm。"), Caption("提示"), platform::MB_ICONINFORMATION);
        return;
    }
    m_openUrl(QUrl::fromLocalFile(path).toString());
}

// Asks first, then checks that the program is there, starts it, and closes this window last. Each
// failure returns early, so the client keeps running unless the updater was really started.
void CMainFrame::OnRunUpdate()
{
    if (platform::MessageBox(this, Caption("更新需要会关闭软件，确认要关闭吗？"), Caption("提示"),
                             platform::MB_OKCANCEL | platform::MB_ICONINFORMATION) != platform::IDOK)
        return;
    // By absolute path in the program directory and without a shell.
    const QString path = QString::fromStdString(m_programDirectory) + QStringLiteral("Update.exe");
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable()) {
        platform::MessageBox(this, Caption("找不到更新程序 Update.exe。"), Caption("提示"), platform::MB_ICONINFORMATION);
        return;
    }
    if (!m_startProgram(info.absoluteFilePath())) {
        platform::MessageBox(this, Caption("无法启动更新程序。"), Caption("错误"), platform::MB_ICONERROR);
        return;
    }
    RequestClose();
}

// ---- closing ----

void CMainFrame::RequestClose()
{
    if (m_closed)
        return;
    // Inside a nested loop the box or dialog that runs it is still on the
    // stack: closing now would pull the windows from under it.
    const bool nested = m_dispatchDepth > 1 || QApplication::activeModalWidget() != nullptr;
    // With nothing nested the window is closed by the time this returns, which closeEvent relies
    // on.
    if (!nested) {
        OnClose();
        return;
    }
    // One timer chain is enough; further requests while it runs are ignored.
    if (m_closePending)
        return;
    m_closePending = true;
    // Ends the open boxes and dialogs so their loops return.
    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        modal->reject();
    // Runs once control is back in an event loop, so the rejected dialog's loop gets the chance to
    // return.
    QTimer::singleShot(0, this, [this] { TryPendingClose(); });
}

void CMainFrame::TryPendingClose()
{
    if (m_closed)
        return;
    // Any depth counts here, unlike in RequestClose, because this runs from a timer and not from a
    // message handler. Each round rejects the innermost modal dialog, so stacked dialogs go one
    // after another, 20 ms apart.
    if (m_dispatchDepth > 0 || QApplication::activeModalWidget() != nullptr) {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            modal->reject();
        QTimer::singleShot(kClosePollMs, this, [this] { TryPendingClose(); });
        return;
    }
    OnClose();
}

void CMainFrame::OnClose()
{
    if (m_closed)
        return;
    // Set before anything else, since the error box below runs an event loop in which a second
    // close could come in and must find the work taken.
    m_closed = true;
    m_closing = true;
    m_closePending = false;
    // A failed release is reported but does not keep the window open.
    if (m_global.ReleaseBeforeExitMainFrame() == 0)
        platform::MessageBox(this, Caption("退出错误！"), Caption("错误"), platform::MB_ICONERROR);
    for (QShortcut* key : m_hotKeys)
        key->setEnabled(false);
    // No receiver of this window stays with the controller once it closes.
    for (IPackRegist* receiver : m_registered)
        m_global.UnregisterReceiver(receiver);
    // Emptied so that the destructor does not unregister the same receivers again.
    m_registered.clear();
    m_global.SetFrame(nullptr);
    SetMainFrameWindow(0);
    m_info.reset();
    hide();
    // Comes last because by default it ends the application's event loop.
    if (m_closeHandler)
        m_closeHandler();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        RequestClose();
        // Still open means the close was put off until nested loops end. Qt's event is refused for
        // now, and the pending close finishes the job through OnClose.
        if (!m_closed) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange) {
        // Whatever text is set, the caption shows the settings' title.
        const QString title = platform::FromGbk(m_global.Settings().windowTitle);
        // Setting the title raises this same event again; the comparison ends that after one
        // round.
        if (windowTitle() != title)
            setWindowTitle(title);
        return;
    }
    // Size messages are not wanted during closing, when OnClose hides the window.
    if (event->type() != QEvent::WindowStateChange || m_closing)
        return;
    if (isMaximized()) {
        IPCS_MAIN_MAX_SIZE max;
        m_global.Post(&max);
        // The rows follow once the maximised size is laid out.
        QTimer::singleShot(0, this, [this] { LayoutPanes(m_global.LoginMode(), true); });
    } else if (!isMinimized()) {
        IPCS_MAIN_RESTORE_SIZE restore;
        m_global.Post(&restore);
    }
}
