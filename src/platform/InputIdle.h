#pragma once
// The tick (TickCount32) of the last key or mouse input the application saw:
// what the screen lock and idle checks ask the system for on Windows. An
// application-wide event filter keeps it; any thread may read it.
#include <cstdint>

class QCoreApplication;

namespace platform {

// Installs the filter once on the application (UI thread); the tick starts at
// the time of installation. Later calls do nothing.
void InstallInputIdleTracker(QCoreApplication* app);
uint32_t LastInputTick();

} // namespace platform
