// The tick count and the sleeps of threads that time a device (camera
// exposures, their polling loops). Windows ticks and sleeps for real; the
// native build runs a simulated clock that only moves when a thread sleeps
// or a test moves it (posix/deviceclock_fake.h), so timing tables of an
// exposure come out the same on a loaded machine.
#pragma once

#include <cstdint>

// Milliseconds since some fixed moment; wraps only after years.
int64_t DeviceTicks();
// Waits about that many milliseconds; 0 gives the processor to another
// thread and returns.
void DeviceSleep(int milliseconds);
