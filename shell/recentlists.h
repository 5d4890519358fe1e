// The two most-recent lists kept in the settings: "Re-Open List" (paths,
// newest first, at most 10) and "Re-Call List" (a time stamp of 18
// characters and the path, newest first, at most 96), and the purge of
// files that no longer exist.
#pragma once

#include "platform/clock.h"

#include <string>

constexpr int kRecallPathOffset = 18;   // where the path starts in a Re-Call value
constexpr int kPurgeReOpenList = 0x1;
constexpr int kPurgeReCallList = 0x2;

// The Re-Call stamp: "mm/dd/yy hh:mm am " (18 characters).
std::string RecallStampText(const LocalTime& time);

// Pushes the path, stamped with the time of the latest program tick (the
// clock's before the first tick), onto
// "Re-Call List"; an older value of the same path goes. 0 for a null or
// empty path, else as PushRecentEntry.
int AddRecentFile(const char* path);

// Deletes the values of the chosen lists whose file does not exist (and,
// in "Re-Call List", values too short to hold a path). Answers 1.
int PurgeRecentLists(int flags);
