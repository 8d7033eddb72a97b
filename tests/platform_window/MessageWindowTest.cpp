/*
 * Checks window messages that are posted from any thread and handled on the UI thread, together
 * with timers. A post names a window by its handle, waits in the event queue and reaches OnMessage
 * when the test runs the loop through WaitFor or processEvents. Once the window is gone its handle
 * is refused, and messages still queued go to the disposer set for their number, if there is one.
 * The vectors of TestWindow need no lock because the UI thread alone touches them.
 */
#include "platform/MessageWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <thread>
#include <tuple>
#include <vector>

using namespace platform;

namespace {

struct Received {
    unsigned msg;
    WPARAM wParam;
    LPARAM lParam;
    bool onUiThread;
};

// Records what arrives, and makes the timer calls public so that tests can use them.
class TestWindow : public QWidget, public MessageWindow {
public:
    std::vector<Received> messages;
    std::vector<unsigned> timers;
    using MessageWindow::KillTimer;
    using MessageWindow::SetTimer;

protected:
    void OnMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back({msg, wParam, lParam, QThread::currentThread() == qApp->thread()});
    }
    void OnTimer(unsigned id) override { timers.push_back(id); }
};

// Runs the event loop until the condition holds or the time is up. It must be called on the UI
// thread, or posted messages would not be handled. The condition is evaluated once more at the
// end, so the result is right after a timeout too.
bool WaitFor(const std::function<bool()>& done, int ms = 2000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

TEST(MessageWindow, PostsFromOtherThreadsArriveOnUiThreadInOrderWithParams)
{
    TestWindow w;
    ASSERT_NE(w.m_hWnd.load(), 0u);
    const std::atomic<HWND>* target = &w.m_hWnd; // what a receiver keeps
    std::thread poster([target] {
        EXPECT_TRUE(PostWindowMessage(target, WM_USER + 3, 0x1234, -5));
        // Values that need more than 32 bits: all bits set, and bit 40 alone. Both must arrive
        // uncut.
        EXPECT_TRUE(PostWindowMessage(target->load(), 0x432, ~WPARAM{0}, LPARAM{1} << 40));
    });
    // Joining before the third post fixes the expected order: two messages from the thread, then
    // one from here.
    poster.join();
    EXPECT_TRUE(w.PostMessage(0x4CD, 7, 8));
    EXPECT_TRUE(w.messages.empty()) << "handled only by the event loop";
    ASSERT_TRUE(WaitFor([&] { return w.messages.size() == 3; }));
    const std::vector<std::tuple<unsigned, WPARAM, LPARAM>> expected = {
        {WM_USER + 3, 0x1234, -5}, {0x432, ~WPARAM{0}, LPARAM{1} << 40}, {0x4CD, 7, 8}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(w.messages[i].msg, std::get<0>(expected[i]));
        EXPECT_EQ(w.messages[i].wParam, std::get<1>(expected[i]));
        EXPECT_EQ(w.messages[i].lParam, std::get<2>(expected[i]));
        EXPECT_TRUE(w.messages[i].onUiThread);
    }
}

TEST(MessageWindow, DestroyedWindowRefusesPostsAndDropsPendingOnes)
{
    HWND handle = 0;
    {
        auto w = std::make_unique<TestWindow>();
        handle = w->m_hWnd.load();
        // Accepting a post does not promise delivery: it returns true, but no event loop runs
        // before the window dies.
        EXPECT_TRUE(w->PostMessage(WM_USER + 3, 1, 2)); // still queued when the window dies
    }
    EXPECT_FALSE(PostWindowMessage(handle, WM_USER + 3, 0, 0));
    EXPECT_FALSE(IsWindow(handle));
    QCoreApplication::processEvents(); // the dropped event must not reach freed memory
    EXPECT_FALSE(PostWindowMessage(static_cast<const std::atomic<HWND>*>(nullptr), WM_USER + 3, 0, 0));

    std::atomic<HWND> notCreatedYet{0};
    // A handle of 0 is refused like a null pointer, so a receiver may hold the address of a window
    // that is yet to be created.
    EXPECT_FALSE(PostWindowMessage(&notCreatedYet, WM_USER + 3, 0, 0));
}

TEST(MessageWindow, AnUnhandledMessageHandsWhatItOwnsToItsDisposerOnce)
{
    constexpr unsigned kOwning = WM_USER + 77;
    // Static so that the lambda below can reach it without a capture, and cleared because it keeps
    // its content if the test is repeated in one process.
    static std::vector<WPARAM> disposed;
    disposed.clear();
    SetUndeliveredHandler(kOwning, [](WPARAM w, LPARAM) { disposed.push_back(w); });
    {
        TestWindow handled;
        EXPECT_TRUE(handled.PostMessage(kOwning, 1, 0));
        ASSERT_TRUE(WaitFor([&] { return handled.messages.size() == 1; }));
        auto dropped = std::make_unique<TestWindow>();
        EXPECT_TRUE(dropped->PostMessage(kOwning, 2, 0));
        EXPECT_TRUE(dropped->PostMessage(WM_USER + 3, 3, 0)); // no disposer: nothing to free
        dropped.reset(); // both still queued
    }
    QCoreApplication::processEvents();
    // Message 1 reached its window, and message 3 has a number without a disposer. That leaves 2,
    // disposed of a single time.
    EXPECT_EQ(disposed, (std::vector<WPARAM>{2})); // the handled one is the window's, not the disposer's
    SetUndeliveredHandler(kOwning, nullptr);
}

TEST(MessageWindow, ManyThreadsPostWhileTheWindowDies)
{
    auto w = std::make_unique<TestWindow>();
    // The threads get a copy of the handle's value. Reading it through the window would touch
    // freed memory once the window is destroyed.
    const HWND handle = w->m_hWnd.load();
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0};
    std::vector<std::thread> posters;
    for (int i = 0; i < 4; ++i)
        posters.emplace_back([&] {
            while (!stop.load())
                if (!PostWindowMessage(handle, WM_USER + 3, 0, 0))
                    refused.fetch_add(1);
        });
    // Makes sure that posts are really flowing when the window is destroyed, so its destruction
    // overlaps with them.
    WaitFor([&] { return w->messages.size() > 50; });
    w.reset();
    // The threads keep posting until refusals show up; stopping them straight after the reset
    // could end the test before any post met the dead handle.
    WaitFor([&] { return refused.load() > 50; });
    stop = true;
    for (auto& t : posters)
        t.join();
    QCoreApplication::processEvents();
    EXPECT_GT(refused.load(), 0);
}

TEST(MessageWindow, TimersFireByTheirOwnIdsUntilKilled)
{
    TestWindow w;
    ASSERT_TRUE(w.SetTimer(1001, 5));
    ASSERT_TRUE(w.SetTimer(3, 5));
    ASSERT_TRUE(WaitFor([&] {
        return std::count(w.timers.begin(), w.timers.end(), 1001u) >= 2 &&
               std::count(w.timers.begin(), w.timers.end(), 3u) >= 2;
    }));
    // OnTimer gets the numbers the window chose, not identifiers that Qt assigned to its own
    // timers.
    for (unsigned id : w.timers)
        EXPECT_TRUE(id == 1001u || id == 3u) << id;
    EXPECT_TRUE(w.KillTimer(1001));
    // A timer can be killed once; a second attempt and an unknown id both give false.
    EXPECT_FALSE(w.KillTimer(1001));
    EXPECT_FALSE(w.KillTimer(42));
    QCoreApplication::processEvents();
    // Ticks from before the kill are thrown away. Two more ticks of timer 3 then give timer 1001,
    // set to the same 5 ms, time to show itself if it were still alive.
    w.timers.clear();
    ASSERT_TRUE(WaitFor([&] { return std::count(w.timers.begin(), w.timers.end(), 3u) >= 2; }));
    EXPECT_EQ(std::count(w.timers.begin(), w.timers.end(), 1001u), 0);
}
