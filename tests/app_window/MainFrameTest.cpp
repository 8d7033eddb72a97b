// The main frame offscreen over its placeholder views, with fakes of the
// login service, the data manager and the bank step behind the controller.
#include "app/CMainFrame.h"
#include "app/CSplitterSwitchWnd.h"
#include "app/CTransStatusBar.h"
#include "app/FrameViews.h"
#include "ConnectFakes.h"
#include "common/CommandMessages.h"
#include "platform/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace connecttest;
using namespace mainframe;
namespace fs = std::filesystem;

namespace {

bool Until(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        global = Global::Create();
        ASSERT_NE(global, nullptr);
        auto fake = std::make_unique<FakeLogin>(journal);
        login = fake.get();
        global->SetLogin(std::move(fake));
        global->SetDataMgr(MakeDataMgrHandle(std::make_unique<FakeDataMgr>(journal)));
        global->SetConnectHooks(std::make_unique<FakeHooks>(journal));
        global->SetServerType(18);
        char pattern[] = "/tmp/velmora-frame-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = std::string(pattern) + "/";
    }

    void TearDown() override
    {
        frame.reset();
        Global::Destroy();
        fs::remove_all(dir);
    }

    // A frame after a start-up login of the given mode.
    void Make(int mode)
    {
        global->SetLoginMode(mode);
        frame = std::make_unique<CMainFrame>(*global, dir);
        frame->SetViewFactory(&CreatePlaceholderView);
        frame->SetCloseHandler([this] { ++closes; });
        ASSERT_TRUE(frame->Create());
        Settle();
    }

    bool Shown(int viewId) const { return frame->View(viewId)->isVisible(); }
    CPlaceholderView* Placeholder(int viewId) const { return dynamic_cast<CPlaceholderView*>(frame->View(viewId)); }

    Journal journal;
    Global* global = nullptr;
    FakeLogin* login = nullptr;
    std::string dir;
    std::unique_ptr<CMainFrame> frame;
    int closes = 0;
    std::vector<platform::MessageBoxRequest> boxes;
    platform::ScopedMessageBoxHook hook{[this](const platform::MessageBoxRequest& r) {
        boxes.push_back(r);
        return platform::IDOK;
    }};
};

} // namespace

TEST_F(MainFrameTest, WindowToolbarTreeAndPanes)
{
    Make(3);
    EXPECT_EQ(frame->menuWidget(), nullptr);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(frame->minimumSize(), QSize(640, 480));
    frame->resize(300, 200);
    EXPECT_GE(frame->width(), 640);
    EXPECT_GE(frame->height(), 480);

    // Whatever caption is set, the settings' title stays.
    const QString title = frame->windowTitle();
    frame->setWindowTitle(QStringLiteral("other"));
    EXPECT_EQ(frame->windowTitle(), title);

    QToolBar* bar = frame->ToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(bar->iconSize(), QSize(22, 22));
    EXPECT_EQ(frame->ToolButton(0)->text(), QStringLiteral("行情列表"));
    EXPECT_EQ(frame->ToolButton(1)->text(), QStringLiteral("申报"));
    EXPECT_TRUE(frame->ToolButton(2)->isSeparator());
    EXPECT_EQ(frame->ToolButton(3)->text(), QStringLiteral("交易退出"));
    EXPECT_EQ(frame->ToolButton(4)->text(), QStringLiteral("网站"));
    EXPECT_TRUE(frame->ToolButton(5)->isSeparator());
    EXPECT_TRUE(frame->ToolButton(0)->isChecked());
    // Hot images: the icon has its own picture under the mouse.
    const QIcon icon = frame->ToolButton(0)->icon();
    EXPECT_NE(icon.pixmap(22, 22, QIcon::Normal).toImage(), icon.pixmap(22, 22, QIcon::Active).toImage());

    // The exclusive pair: pressing 申报 shows the transfer board and releases 行情列表.
    frame->ToolButton(1)->trigger();
    Settle();
    EXPECT_TRUE(frame->ToolButton(1)->isChecked());
    EXPECT_FALSE(frame->ToolButton(0)->isChecked());
    EXPECT_TRUE(Shown(kViewTransfer));
    EXPECT_FALSE(Shown(kViewQuotation));
    frame->ToolButton(0)->trigger();
    Settle();
    EXPECT_TRUE(Shown(kViewQuotation));
    EXPECT_EQ(Placeholder(kViewQuotation)->Figures(), 1);

    // The tree: three roots, the first two with five children, and the
    // trade splitter with the tree beside order entry, 130 px wide.
    auto* tree = dynamic_cast<QTreeWidget*>(frame->View(kViewFuncTree));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("交易"));
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 5);
    EXPECT_EQ(tree->topLevelItem(1)->child(3)->text(0), QStringLiteral("交割单"));
    EXPECT_EQ(tree->topLevelItem(1)->child(3)->data(0, Qt::UserRole).toInt(), 19);
    EXPECT_EQ(tree->topLevelItem(2)->childCount(), 0);
    CSplitterSwitchWnd* trade = frame->TradeSplitter();
    EXPECT_EQ(trade->PaneViewId(0, 0), kViewFuncTree);
    EXPECT_EQ(trade->PaneViewId(0, 1), kViewConsignIntentBuy);
    EXPECT_EQ(trade->sizes().front(), 130);
    for (int id = 14; id <= 17; ++id)
        EXPECT_EQ(trade->GetView(id), frame->View(kViewConsignIntentBuy));
    EXPECT_EQ(trade->GetView(kViewLockScreen), nullptr);

    // Both parts stacked: after the maximise the trade row is 340 high.
    CSplitterSwitchWnd* stack = frame->StackSplitter();
    ASSERT_TRUE(stack->isVisible());
    EXPECT_TRUE(Until([&] { return std::abs(stack->sizes().value(1) - 340) <= stack->handleWidth(); }))
        << stack->sizes().value(1);
    EXPECT_GT(stack->sizes().value(0), 0);
    // The status bar starts with both links of the start-up login.
    EXPECT_TRUE(frame->TransStatusBar()->Model().QuoteOnline());
    EXPECT_TRUE(frame->TransStatusBar()->Model().TradeOnline());
}

TEST_F(MainFrameTest, LayoutOfEveryModeKindAndLock)
{
    Make(3);
    for (int mode : {1, 2, 3, 4, 6})
        for (int kind : {1, 5})
            for (int locked : {0, 1}) {
                SCOPED_TRACE(::testing::Message() << "mode " << mode << " kind " << kind << " locked " << locked);
                const LayoutPlan plan = PlanLayout(mode, FrameLayout{0, kind, locked});
                const int activations = Placeholder(kViewLockScreen)->Activations();
                frame->SetQuoteViewKind(kind);
                frame->SetLocked(locked);
                frame->ShowViews(mode);
                Settle();
                EXPECT_EQ(Shown(kViewQuotation), plan.quoteView == kViewQuotation);
                EXPECT_EQ(Shown(kViewTransfer), plan.quoteView == kViewTransfer);
                EXPECT_EQ(Shown(kViewLockScreen), plan.tradePart && plan.lockView);
                EXPECT_EQ(frame->TradeSplitter()->isVisible(), plan.tradePart && !plan.lockView);
                EXPECT_EQ(frame->StackSplitter()->isVisible(), plan.stacked);
                EXPECT_EQ(Placeholder(kViewLockScreen)->Activations(), activations + (plan.activateLockView ? 1 : 0));
                if (plan.checkedButton >= 0) {
                    EXPECT_TRUE(frame->ToolButton(plan.checkedButton)->isChecked());
                }
                for (int i = 0; i < kHotKeyCount; ++i)
                    EXPECT_EQ(frame->HotKey(i)->isEnabled(), plan.hotKeys);
                // Whatever is shown fills the client area.
                QWidget* shown = plan.stacked ? frame->StackSplitter()
                                 : plan.quotePart ? frame->View(plan.quoteView)
                                 : plan.lockView  ? frame->View(kViewLockScreen)
                                                  : frame->TradeSplitter();
                EXPECT_EQ(shown->size(), frame->ClientArea()->size());
            }
    // Unlocking brings the trade splitter back with the view it showed.
    frame->SwitchTradeView(kViewBargain);
    frame->SetLocked(1);
    frame->ShowViews(3);
    frame->SetLocked(0);
    frame->ShowViews(3);
    Settle();
    EXPECT_TRUE(frame->TradeSplitter()->isVisible());
    EXPECT_TRUE(Shown(kViewBargain));
}

TEST_F(MainFrameTest, TradeViewsSwitchByIdAndOrderEntryTakesItsMode)
{
    Make(3);
    CPlaceholderView* entry = Placeholder(kViewConsignIntentBuy);
    // Through the controller, as the tree sends it.
    IPCS_SWITCH_TRANS_VIEW view;
    view.viewId = kViewConsignDealSell;
    global->Post(&view);
    ASSERT_TRUE(Until([&] { return entry->Mode() == 3; }));
    EXPECT_EQ(frame->TradeSplitter()->PaneViewId(0, 1), kViewConsignDealSell);
    EXPECT_TRUE(Shown(kViewConsignIntentBuy));
    EXPECT_TRUE(Until([&] { return entry->Activations() >= 1; }));

    frame->SwitchTradeView(kViewOrder);
    Settle();
    EXPECT_TRUE(Shown(kViewOrder));
    EXPECT_FALSE(entry->isVisible());
    frame->SwitchTradeView(99);
    frame->SwitchTradeView(kViewLockScreen);
    Settle();
    EXPECT_EQ(frame->TradeSplitter()->PaneViewId(0, 1), kViewOrder);

    // F5 selects 成交卖出 through the tree, which switches the pane.
    auto* tree = dynamic_cast<QTreeWidget*>(frame->View(kViewFuncTree));
    emit frame->HotKey(3)->activated();
    ASSERT_TRUE(Until([&] { return frame->TradeSplitter()->PaneViewId(0, 1) == kViewConsignDealSell; }));
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("成交卖出"));
}

TEST_F(MainFrameTest, TradeLogoutAndLoginInModeThree)
{
    Make(3);
    EXPECT_EQ(frame->ToolButton(3)->text(), QStringLiteral("交易退出"));
    frame->ToolButton(3)->trigger(); // the toggle logs out
    Settle();
    EXPECT_EQ(global->LoginMode(), 1);
    EXPECT_EQ(frame->ToolButton(3)->text(), QStringLiteral("登录"));
    EXPECT_TRUE(Shown(kViewQuotation));
    EXPECT_FALSE(frame->TradeSplitter()->isVisible());
    EXPECT_FALSE(frame->StackSplitter()->isVisible());
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(Until([&] { return !frame->TransStatusBar()->Model().TradeOnline(); }));
    // The trading views were offered the emptied login data.
    EXPECT_TRUE(Until([&] { return Placeholder(kViewOrder)->LoginData().Count() == 0; }));

    login->dialogs = {{1, 2}};
    frame->ToolButton(3)->trigger(); // and logs in again
    Settle();
    EXPECT_EQ(global->LoginMode(), 3);
    EXPECT_EQ(frame->ToolButton(3)->text(), QStringLiteral("交易退出"));
    EXPECT_TRUE(frame->StackSplitter()->isVisible());
    EXPECT_TRUE(Until([&] { return Placeholder(kViewOrder)->LoginData().Count() == 2; }));

    // Locking while a trading view's box is open ends the box, and the lock
    // view takes the trade row.
    bool boxEnded = false;
    QTimer::singleShot(0, frame.get(), [&] {
        QDialog box(frame->View(kViewOrder));
        QTimer::singleShot(5000, &box, [&box] { box.done(2); });
        QTimer::singleShot(0, frame.get(), [&] {
            IPCS_PASS_LOCK lock;
            lock.lock = 1;
            global->Post(&lock);
        });
        EXPECT_EQ(box.exec(), QDialog::Rejected);
        boxEnded = true;
    });
    ASSERT_TRUE(Until([&] { return boxEnded; }));
    Settle();
    EXPECT_TRUE(Shown(kViewLockScreen));
    EXPECT_FALSE(frame->HotKey(0)->isEnabled());
    EXPECT_GE(Placeholder(kViewLockScreen)->Activations(), 1);
}

// While a login dialog runs, the offline switch arrives: the mode the login
// leaves is built on the switched one, not on the mode before the dialog.
TEST_F(MainFrameTest, ModeAfterALoginDialogKeepsWhatChangedMeanwhile)
{
    Make(1);
    login->dialogs = {{1, 2}};
    login->onDialog = [&] { frame->OnCommand(mainframe::ID_OFFLINE); };
    frame->OnCommand(ID_TRADE_LOGIN);
    EXPECT_EQ(global->LoginMode(), 6);
    Settle();
    EXPECT_TRUE(frame->StackSplitter()->isVisible());

    // And a quote relogin during which the trade side was logged out.
    login->dialogs = {{1, 1}};
    login->onDialog = [&] { frame->OnCommand(mainframe::ID_TRADE_LOGOUT); };
    frame->OnCommand(mainframe::ID_QUOTE_LOGIN);
    EXPECT_EQ(global->LoginMode(), 1);
    Settle();
    EXPECT_FALSE(frame->TradeSplitter()->isVisible());
}

TEST_F(MainFrameTest, QuoteOnlyStartSaysLogin)
{
    Make(1);
    EXPECT_EQ(frame->ToolButton(3)->text(), QStringLiteral("登录"));
    EXPECT_FALSE(frame->HotKey(0)->isEnabled());
    // A quote login while one runs does nothing.
    int dialogs = 0;
    login->onDialog = [&] {
        ++dialogs;
        frame->OnCommand(mainframe::ID_QUOTE_LOGIN);
    };
    login->dialogs = {{1, 1}};
    frame->OnCommand(mainframe::ID_QUOTE_LOGIN);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(global->LoginMode(), 1);
}

TEST_F(MainFrameTest, TradeLogoutInModeTwoClosesOnceEvenInsideAModalBox)
{
    Make(2);
    // A modal box is open when the lost trade link's logout arrives.
    bool boxEnded = false;
    QTimer::singleShot(0, frame.get(), [&] {
        QDialog box(frame.get());
        QTimer::singleShot(5000, &box, [&box] { box.done(2); });
        QTimer::singleShot(0, frame.get(), [&] {
            platform::PostWindowMessage(frame->GetSafeHwnd(), WM_COMMAND, mainframe::ID_TRADE_LOGOUT, 0);
        });
        box.exec();
        // The close waited for the box's loop to end.
        EXPECT_FALSE(frame->IsClosed());
        boxEnded = true;
    });
    ASSERT_TRUE(Until([&] { return frame->IsClosed(); }));
    EXPECT_TRUE(boxEnded);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(global->HasBackgroundThread());
    EXPECT_EQ(MainFrameWindow(), 0u);
    frame->OnClose();
    frame->close();
    EXPECT_EQ(closes, 1);
    // A pack delivered after the close is freed, not handled.
    IPCS_SWITCH_TRANS_VIEW late;
    EXPECT_EQ(global->Post(&late), 0);
}

TEST_F(MainFrameTest, HelpUpdateAndWebSiteOnlyWhatIsThere)
{
    Make(3);
    std::vector<QString> opened, started;
    frame->SetUrlOpener([&](const QString& u) {
        opened.push_back(u);
        return true;
    });
    frame->SetProgramStarter([&](const QString& p) {
        started.push_back(p);
        return true;
    });
    frame->SetWebAddress("file:///etc/passwd");
    frame->OnCommand(ID_NOTICE);
    frame->OnCommand(ID_OPEN_HELP);
    frame->OnCommand(ID_RUN_UPDATE);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(boxes.size(), 4u); // no address, no help file, the question, no update program
    EXPECT_EQ(boxes[2].text, QStringLiteral("更新需要会关闭软件，确认要关闭吗？"));
    EXPECT_EQ(closes, 0);

    frame->SetWebAddress("https://example.org/");
    frame->OnCommand(ID_NOTICE);
    std::ofstream(dir + "help.chm") << "x";
    frame->OnCommand(ID_OPEN_HELP);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QStringLiteral("https://example.org/"));
    EXPECT_TRUE(opened[1].startsWith(QStringLiteral("file:///")));
    std::ofstream(dir + "Update.exe") << "#!/bin/sh\n";
    fs::permissions(dir + "Update.exe", fs::perms::owner_all);
    frame->OnCommand(ID_RUN_UPDATE);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], QString::fromStdString(fs::canonical(dir + "Update.exe").string()));
    EXPECT_EQ(closes, 1);
}
