/*
 * Stamps one atomic tick whenever a key, mouse, wheel, touch-begin or tablet-press event passes
 * through the application's event filter. Installation seeds the tick and then attaches the
 * filter; readers load the value without a lock.
 */
#include "platform/InputIdle.h"

#include "platform/TickCount.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <atomic>

namespace platform {
namespace {

// Relaxed order is enough: the tick stands alone, and no other data is published through it.
std::atomic<uint32_t> g_lastInput{0};

class InputIdleFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            g_lastInput.store(TickCount32(), std::memory_order_relaxed);
            break;
        default:
            break;
        }
        // The base class returns false, so the event still reaches its receiver; returning true
        // would swallow input for the whole application.
        return QObject::eventFilter(watched, e);
    }
};

} // namespace

void InstallInputIdleTracker(QCoreApplication* app)
{
    static InputIdleFilter* installed = nullptr;
    if (installed || !app)
        return;
    g_lastInput.store(TickCount32(), std::memory_order_relaxed);
    installed = new InputIdleFilter(app); // owned by the application
    app->installEventFilter(installed);
}

uint32_t LastInputTick() { return g_lastInput.load(std::memory_order_relaxed); }

} // namespace platform
