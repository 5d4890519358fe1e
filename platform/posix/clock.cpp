// File times in local time on POSIX systems. The time now is the one the
// tests set (clock_fake.h).
#include "platform/clock.h"

#include <chrono>
#include <ctime>

#include "platform/posix/clock_fake.h"

// Converts file times through the C library and holds two process-wide values for tests.
// ReadLocalTime copies fakeTime, which stands still until set. MillisecondClock follows the
// running steady clock, offset by clockShift.
int FileTimeToLocalTime(uint64_t fileTime, LocalTime* time) {
    constexpr uint64_t kSecondsFrom1601To1970 = 11644473600ull;
    // Refusing times before 1970 keeps the unsigned subtraction below from wrapping.
    if (!time || fileTime / 10000000ull < kSecondsFrom1601To1970) return 0;
    // Drops the fraction, which fileTime supplies again below: 15,000,000 units past 1970 give 1
    // second and 500 ms.
    time_t seconds = time_t(fileTime / 10000000ull - kSecondsFrom1601To1970);
    struct tm local;
    if (!localtime_r(&seconds, &local)) return 0;
    *time = LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_wday, local.tm_mday,
                      local.tm_hour, local.tm_min, local.tm_sec, int(fileTime / 10000 % 1000)};
    return 1;
}

namespace {
int64_t clockShift = 0;
LocalTime fakeTime = {};
}

LocalTime& FakeLocalTime() { return fakeTime; }
void ResetFakeLocalTime() { fakeTime = {}; }
void ReadLocalTime(LocalTime* now) { *now = fakeTime; }

int64_t MillisecondClock() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + clockShift;
}

void ShiftMillisecondClock(int64_t milliseconds) { clockShift += milliseconds; }
