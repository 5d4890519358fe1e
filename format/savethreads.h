// How many threads format the records of a large document as it is saved
// (the bytes written are the same on any count). One by default: on a busy
// machine the helpers, sharing the program's turn on the processors, made
// the save slower rather than faster.
#pragma once

#include <cstdint>

// 0: one a core (at most 8); 1: the saving thread alone.
extern int32_t SaveThreadCount;
