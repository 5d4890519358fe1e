// The native build's time now: whatever the test set, all fields 0 until it
// sets one. Only native tests include this; the program itself sees
// platform/clock.h alone.
#pragma once

#include "platform/clock.h"

// The time ReadLocalTime answers; a test sets it or a field of it.
LocalTime& FakeLocalTime();
// Back to all fields 0.
void ResetFakeLocalTime();
