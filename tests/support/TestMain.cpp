// Test entry point: a fixed time zone (dates are local time; UTC+8 as the
// exchange's clients run) whatever the machine's, and Qt's offscreen
// platform unless the caller chose another.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#ifdef VELMORA_GUI_TEST
#include <QApplication>
#endif

int main(int argc, char** argv)
{
    setenv("TZ", "CST-8", 1);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
#ifdef VELMORA_GUI_TEST
    QApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
