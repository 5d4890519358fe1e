// The local time: now, and of a system file time. Windows answers with the
// system's calls; natively a file time is converted with the C library and
// the time now is the one tests set (platform/posix/clock_fake.h).
#pragma once

#include <cstdint>

// The local time as the system gives it (the fields of a Windows SYSTEMTIME).
struct LocalTime {
    int year, month, dayOfWeek, day;   // month 1-12, dayOfWeek 0 (Sunday) to 6
    int hour, minute, second, milliseconds;
};

// The local time now.
void ReadLocalTime(LocalTime* now);
// A system file time (100 ns since 1601, UTC) in local time; 0 when it
// cannot be converted.
int FileTimeToLocalTime(uint64_t fileTime, LocalTime* time);

// Milliseconds of a steady clock (the system's tick count), to measure how
// long something has taken. Tests move it forward with ShiftMillisecondClock
// instead of waiting.
int64_t MillisecondClock();
// Adds the amount to every later answer of MillisecondClock.
void ShiftMillisecondClock(int64_t milliseconds);
