// How a large native file's item lines are read on several threads (the
// document read is the same on any count and part size): the counts a
// program or a test may set before a read.
#pragma once

#include <atomic>
#include <cstdint>

// 0: one a core (at most 8); 1: the reading thread alone.
extern int32_t LoadThreadCount;
// 0: parts of 256 KB, from files of 4 MB on. Else parts of at most this
// many bytes (and at most 256 KB) from files of any size: for tests, which
// cut small files many times.
extern int32_t LoadPartBytes;
// The parts the last read joined to its document (0 when it read every
// line on the reading thread): for tests, which see that the threads read.
extern std::atomic<int32_t> LoadPartsJoined;
