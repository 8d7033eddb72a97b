/*
 * Drives the lock screen and the password view as real widgets, with login data and server answers
 * pushed in as messages. What the views send is caught by Posted, and message boxes are answered
 * by a hook, so no test waits for a person. Since part of the work runs from the event loop, the
 * tests pump events before they look at results. One test joins both views: the password published
 * after a change is fed to a lock screen, which must then accept it and refuse the old one.
 */
#include "OrderEntryTestSupport.h"
#include "TemplatePlace.h"
#include "common/CommandMessages.h"
#include "common/FrameMessages.h"
#include "controls/CPromptEdit.h"
#include "platform/MessageBox.h"
#include "trade/CViewLockScreen.h"
#include "trade/CViewPasswordP.h"
#include "trade/TemplateControls.h"
#include "trade/TradeModalBoxes.h"
#include "trade/TradeViewMessages.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace oetest;

namespace {

// Runs several rounds because handling one event can post another.
void Pump()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Answers each box with OK and records its text. The hook captures this object's address, so it
// must stay in place while the hook is installed. The two lists grow together, so the same index
// means the same box.
struct Boxes {
    std::vector<QString> texts;
    // What had been posted when each box came up.
    std::vector<size_t> postedAtBox;
    // Optional: while it is null, postedAtBox records 0 for each box.
    const Posted* posted = nullptr;
    platform::ScopedMessageBoxHook hook{[this](const platform::MessageBoxRequest& r) {
        texts.push_back(r.text);
        postedAtBox.push_back(posted ? posted->messages.size() : 0);
        return platform::IDOK;
    }};
};

// Counts the lock messages whose lock field is 0, which ask for an unlock; a message with 1 asks
// for a lock and is left out.
int UnlocksPosted(const Posted& posted)
{
    int n = 0;
    for (const auto* lock : posted.OfCode<IPCS_PASS_LOCK>(IPC_PASS_LOCK))
        n += lock->lock == 0 ? 1 : 0;
    return n;
}

// Replaces the whole text and calls the handler directly, so neither focus nor a mouse click is
// involved.
void TypeAndUnlock(CViewLockScreen& view, const QString& text)
{
    view.PasswordEdit()->setText(text);
    view.OnUnlock();
    Pump();
}

// Makes three tries on the same view: empty, wrong case, right. Both the refused and the accepted
// password must be gone from the edit afterwards.
TEST(LockScreenView, WrongKeepsLockedRightUnlocksTextNeverLeft)
{
    Boxes boxes;
    CViewLockScreen view;
    Posted posted;
    posted.Attach(view);
    auto login = LoginData("F1", "Secret1");
    view.Push(login.get());
    view.resize(200, 200);
    view.show();

    TypeAndUnlock(view, QString());
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("请输入密码!"));

    TypeAndUnlock(view, QStringLiteral("secret1"));
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[1], QStringLiteral("解锁失败,密码错误!"));
    EXPECT_TRUE(view.PasswordEdit()->text().isEmpty());
    EXPECT_EQ(UnlocksPosted(posted), 0);

    TypeAndUnlock(view, QStringLiteral("Secret1"));
    EXPECT_EQ(UnlocksPosted(posted), 1);
    EXPECT_TRUE(view.PasswordEdit()->text().isEmpty());
    // Narrower than 300: placed as for 300.
    EXPECT_EQ(view.PasswordEdit()->geometry().left(), 75);
}

TEST(LockScreenView, TheEditIsCentredAndTheButtonKeepsItsTemplateSizeBelowIt)
{
    CViewLockScreen view;
    view.resize(600, 400);
    view.show();
    Pump();
    // Centred both ways: (600 - 150) / 2 = 225 and (400 - 20) / 2 = 190. The edit ends at 210, and
    // the button starts 20 below that.
    EXPECT_EQ(view.PasswordEdit()->geometry(), QRect(225, 190, 150, 20));
    const QSize button = TemplatePlace(trade::kLockScreenTemplateId, 1022).size();
    EXPECT_EQ(view.UnlockButton()->geometry(), QRect(300 - button.width() / 2, 230, button.width(), button.height()));
}

TEST(PasswordView, TheFormKeepsItsTemplatePlacesAndTheFrameFollowsTheSize)
{
    CViewPasswordP view;
    // The second size lies under the minimum of 450 by 300, so control 1015 must be 430 by 268
    // there; at 700 by 420 it is 680 by 388.
    for (QSize size : {QSize(700, 420), QSize(300, 200)}) {
        view.resize(size);
        view.show();
        Pump();
        const int w = std::max(size.width(), 450);
        const int h = std::max(size.height(), 300);
        EXPECT_EQ(trade::FindControl(&view, 1015)->geometry(), QRect(10, 22, w - 20, h - 32));
        EXPECT_EQ(trade::FindControl(&view, 1036)->geometry(), QRect(0, 0, w, 25));
        EXPECT_EQ(view.OldEdit()->geometry(), TemplatePlace(trade::kPasswordTemplateId, 1019));
        EXPECT_EQ(view.ConfirmEdit()->geometry(), TemplatePlace(trade::kPasswordTemplateId, 6059));
        EXPECT_EQ(view.ChangeButton()->geometry(), TemplatePlace(trade::kPasswordTemplateId, 6081));
    }
}

TEST(LockScreenView, EnterWalksToTheButtonThenUnlocks)
{
    Boxes boxes;
    CViewLockScreen view;
    Posted posted;
    posted.Attach(view);
    auto login = LoginData("F1", "Secret1");
    view.Push(login.get());
    view.show();
    // A widget has keyboard focus only in the active window; without this the hasFocus check would
    // fail.
    QApplication::setActiveWindow(&view);
    view.PasswordEdit()->setFocus();
    view.PasswordEdit()->setText(QStringLiteral("Secret1"));
    // The first Enter just moves the focus to the button and the second one unlocks, so exactly
    // one unlock may be posted.
    QTest::keyClick(view.PasswordEdit(), Qt::Key_Return);
    EXPECT_TRUE(view.UnlockButton()->hasFocus());
    QTest::keyClick(view.UnlockButton(), Qt::Key_Return);
    Pump();
    EXPECT_EQ(UnlocksPosted(posted), 1);
}

// Both boxes are modal and visible at the start. They differ in their parent: one belongs to a
// widget marked as trade part, the other does not.
TEST(LockScreenView, LockClosesModalBoxesOfTheTradePartOnly)
{
    CViewLockScreen lock;
    QWidget tradeView;
    trade::MarkTradePart(&tradeView);
    QWidget quoteView;
    // The dialogs are declared after their parents and so are destroyed first; a parent destroyed
    // earlier would try to delete a dialog that lives on the stack.
    QDialog tradeBox(&tradeView);
    QDialog quoteBox(&quoteView);
    tradeBox.setModal(true);
    quoteBox.setModal(true);
    tradeBox.show();
    quoteBox.show();

    // The controller activates the lock view when it locks.
    lock.PostMessage(trade::UM_VIEW_ACTIVATE);
    // The message was posted, not sent, so it takes effect when the events are run.
    Pump();
    EXPECT_FALSE(tradeBox.isVisible());
    EXPECT_TRUE(quoteBox.isVisible());
    // Code waiting for the box sees the same result as after a cancel.
    EXPECT_EQ(tradeBox.result(), QDialog::Rejected);

    // A lock message pushed to the view does the same.
    tradeBox.show();
    IPCS_PASS_LOCK message;
    message.lock = 1;
    lock.Push(&message);
    Pump();
    EXPECT_FALSE(tradeBox.isVisible());
}

std::unique_ptr<IPCS_RECV_LIST> PasswordAnswer(const Pairs& pairs)
{
    return MakeList({Record{kPasswordChangeCommand, pairs}});
}

// Follows a password change from the form to the lock screen, including the order in which the
// view publishes the change and shows the success box.
TEST(PasswordView, SuccessPublishesBeforeTheBoxAndTheLockTakesTheNewPassword)
{
    Boxes boxes;
    CViewPasswordP view;
    Posted posted;
    boxes.posted = &posted;
    posted.Attach(view);
    auto login = LoginData("F1", "old123");
    view.Push(login.get());
    IPCS_SVR_TYPE type;
    type.serverType = 18;
    view.Push(&type);
    Pump();

    view.OldEdit()->setText(QStringLiteral("old123"));
    view.NewEdit()->setText(QStringLiteral("new456"));
    view.ConfirmEdit()->setText(QStringLiteral("new456"));
    view.OnChangePassword();
    ASSERT_EQ(posted.Requests(kPasswordChangeCommand).size(), 1u);
    view.OnChangePassword(); // still waiting: refused
    EXPECT_EQ(posted.Requests(kPasswordChangeCommand).size(), 1u);
    // The refused second press may have shown a box of its own. Both lists are emptied so that
    // index 0 belongs to the answer.
    boxes.texts.clear();
    boxes.postedAtBox.clear();

    view.Push(PasswordAnswer({{"error_no", "0"}}).get());
    Pump();
    // The pointers lead into the clones kept by posted, so they stay valid for the rest of the
    // test.
    const auto changes = posted.OfCode<IPCS_PASS_CHANGE>(IPC_PASS_CHANGE);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_STREQ(changes[0]->password.Get(), "new456");
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("密码修改成功!"));
    // The count taken when the box came up equals the final count, so nothing was posted after it
    // and the change had already gone out.
    EXPECT_EQ(boxes.postedAtBox[0], posted.messages.size()); // the change went out first
    EXPECT_TRUE(view.NewEdit()->text().isEmpty());

    // The controller hands the new login data on; the lock follows it.
    CViewLockScreen lock;
    Posted lockPosted;
    lockPosted.Attach(lock);
    // Uses the published password instead of the literal, so a wrongly published one would fail
    // the unlock below.
    auto newLogin = LoginData("F1", changes[0]->password.Get());
    lock.Push(newLogin.get());
    lock.show();
    TypeAndUnlock(lock, QStringLiteral("old123"));
    EXPECT_EQ(UnlocksPosted(lockPosted), 0);
    TypeAndUnlock(lock, QStringLiteral("new456"));
    EXPECT_EQ(UnlocksPosted(lockPosted), 1);
}

// Both cases run on one view. A second request is refused while the first waits, so an error
// answer must also end the waiting.
TEST(PasswordView, ErrorsAreShownAndNothingPublished)
{
    Boxes boxes;
    CViewPasswordP view;
    Posted posted;
    posted.Attach(view);
    IPCS_SVR_TYPE type;
    type.serverType = 18;
    view.Push(&type);
    Pump();
    // With error_no present the server's text is shown. Without it a fixed text replaces the "x".
    // A full stop is added in both cases.
    const std::pair<Pairs, QString> cases[] = {
        {{{"error_no", "-1"}, {"error_info", "bad"}}, QStringLiteral("bad.")},
        {{{"error_info", "x"}}, QStringLiteral("异常错误，请重新登录！.")},
    };
    for (const auto& [pairs, text] : cases) {
        boxes.texts.clear();
        view.OldEdit()->setText(QStringLiteral("old123"));
        view.NewEdit()->setText(QStringLiteral("new456"));
        view.ConfirmEdit()->setText(QStringLiteral("new456"));
        view.OnChangePassword();
        view.Push(PasswordAnswer(pairs).get());
        Pump();
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], text);
        EXPECT_FALSE(view.NewEdit()->text().isEmpty()); // the inputs stay
    }
    EXPECT_TRUE(posted.OfCode<IPCS_PASS_CHANGE>(IPC_PASS_CHANGE).empty());
}

} // namespace
