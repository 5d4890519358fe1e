// Simulated device clock of the native build: a sleep advances the time by
// its length at once, so polling loops run through their whole schedule in
// microseconds and a test can read the schedule back.
#include "platform/deviceclock.h"
#include "platform/posix/deviceclock_fake.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace {
std::atomic<int64_t> now{0};
std::mutex guard;   // the sleep list and the action
std::vector<int> sleeps;
std::function<void(int64_t)> action;
}

int64_t DeviceTicks() { return now.load(); }

void DeviceSleep(int milliseconds) {
    // Giving the processor away (a sleep of 0) takes a simulated millisecond,
    // so that busy waits on the clock come to an end.
    int step = milliseconds > 0 ? milliseconds : 1;
    int64_t after = now.fetch_add(step) + step;
    std::function<void(int64_t)> run;
    {
        std::lock_guard<std::mutex> hold(guard);
        sleeps.push_back(milliseconds);
        run = action;
    }
    if (run) run(after);
    std::this_thread::yield();
}

void ResetDeviceClock() {
    std::lock_guard<std::mutex> hold(guard);
    now = 0;
    sleeps.clear();
    action = nullptr;
}

void AdvanceDeviceClock(int64_t milliseconds) { now += milliseconds; }

std::vector<int> DeviceSleeps() {
    std::lock_guard<std::mutex> hold(guard);
    return sleeps;
}

void SetDeviceSleepAction(std::function<void(int64_t)> a) {
    std::lock_guard<std::mutex> hold(guard);
    action = std::move(a);
}
