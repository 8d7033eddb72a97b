/*
 * Checks message boxes in two ways: with a hook that answers in place of a box, and with a real
 * box clicked by a timer. The hook is shared state, so its scope must end before the second test,
 * which needs the box to appear. Both tests compare the returned button codes.
 */
#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;

TEST(MessageBox, HookSeesEveryRequestAndAnswersIt)
{
    std::vector<MessageBoxRequest> seen;
    {
        ScopedMessageBoxHook hook([&](const MessageBoxRequest& r) {
            seen.push_back(r);
            // The answer depends on the request, so the checks below show that the hook's own
            // result reaches the caller.
            return r.type & MB_YESNO ? IDNO : IDOK;
        });
        EXPECT_EQ(MessageBox(nullptr, QStringLiteral("委托已提交"), QStringLiteral("提示")), IDOK);
        EXPECT_EQ(MessageBox(nullptr, QStringLiteral("确定撤单?"), QStringLiteral("提示"), MB_YESNO | MB_ICONQUESTION), IDNO);
        EXPECT_EQ(MessageBoxGbk(nullptr, "\xB4\xED\xCE\xF3", QStringLiteral("错误"), MB_ICONERROR), IDOK);
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(seen[1].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(seen[2].text, QStringLiteral("错误")); // GBK bytes of the same word
    // SetMessageBoxHook returns the hook it replaces, and an empty one tests as false.
    EXPECT_FALSE(SetMessageBoxHook(nullptr)) << "the scope put the empty hook back";
}

TEST(MessageBox, RealBoxShowsServerTextAsPlainTextAndMapsButtons)
{
    const QString serverText = QStringLiteral("<b>资金不足</b><img src=x>");
    QString shownText;
    // Starts as the opposite of the expected value, so PlainText can come from the box alone.
    Qt::TextFormat format = Qt::RichText;
    // MessageBox blocks until it is answered, so the click is queued beforehand and runs in the
    // event loop of the open box.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        format = box->textFormat();
        EXPECT_EQ(box->button(QMessageBox::No)->text(), QStringLiteral("否"));
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(MessageBox(nullptr, serverText, QStringLiteral("错误"), MB_YESNO), IDYES);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shownText, serverText);
}
