// The single-sign-on with its progress box: the UI thread keeps running its
// events during the post, and the bank's answer comes back unchanged.
#include "BankSignFixture.h"

#include "login/SsoProgress.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>

namespace {

using SsoProgressTest = BankSignClientTest;

TEST_F(SsoProgressTest, PostRunsOffTheUiThreadWithAProgressBox)
{
    StartClient();
    struct Case {
        const char* idNo;
        bool accepted;
        int code;
        std::string message;
    };
    for (const Case& c : {Case{"110101199001011234", true, 0, ""}, Case{"999999", false, 1, "identity refused"}}) {
        SCOPED_TRACE(c.idNo);
        bool progressShown = false;
        // Fires only if the UI thread's events run while the post is under way.
        QTimer::singleShot(0, [&] {
            progressShown = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()) != nullptr;
        });
        int code = -99;
        std::string message;
        EXPECT_EQ(RunSsoLoginWithProgress(nullptr, client_, "0", c.idNo, "20261221093000", &code, &message),
                  c.accepted);
        EXPECT_EQ(code, c.code);
        if (!c.accepted) {
            EXPECT_EQ(message, c.message);
        }
        EXPECT_TRUE(progressShown);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_EQ(bank_.AcceptedCount(), 1);
    EXPECT_EQ(bank_.RefusedCount(), 1);
}

} // namespace
