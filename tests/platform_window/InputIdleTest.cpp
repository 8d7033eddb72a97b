/*
 * Sends key and mouse input to a real line edit and checks that LastInputTick moves with it, but
 * not when the program changes the text itself. The 30 ms sleeps keep the steps apart, so a tick
 * that moved differs from the old one by at least that much.
 */
#include "platform/InputIdle.h"

#include "platform/TickCount.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace platform;

TEST(InputIdle, KeyAndMouseInputMoveTheLastInputTick)
{
    InstallInputIdleTracker(qApp);
    QLineEdit edit;
    edit.show();

    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const uint32_t before = LastInputTick();
    EXPECT_GE(TicksSince(before, TickCount32()), 30u) << "nothing touched the tick";
    QTest::keyClick(&edit, Qt::Key_A);
    const uint32_t afterKey = LastInputTick();
    EXPECT_GE(TicksSince(before, afterKey), 30u);
    // The new tick must also lie close to the present, not just after the old one.
    EXPECT_LT(TicksSince(afterKey, TickCount32()), 30u);
    EXPECT_EQ(edit.text(), QStringLiteral("a")) << "the filter passes input on";

    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    QTest::mouseClick(&edit, Qt::LeftButton);
    EXPECT_GE(TicksSince(afterKey, LastInputTick()), 30u);

    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const uint32_t idle = LastInputTick();
    edit.setText(QStringLiteral("program change"));
    EXPECT_EQ(LastInputTick(), idle) << "only input counts";
}
