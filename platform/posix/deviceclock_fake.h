// The native build's device clock: simulated milliseconds that advance by
// every sleep (a sleep of 0 by one), with the sleeps recorded. Only native tests include this.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Brings the clock back to 0 and forgets the sleeps and the action.
void ResetDeviceClock();
// Moves the clock forward without a sleep.
void AdvanceDeviceClock(int64_t milliseconds);
// The sleeps asked for since the reset, in order (milliseconds).
std::vector<int> DeviceSleeps();
// Runs after every sleep with the clock's new reading (from the sleeping
// thread); a test ends a wait or changes a request word with it.
void SetDeviceSleepAction(std::function<void(int64_t now)> action);
