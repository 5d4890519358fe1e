// How many threads format the records of a large document as it is saved
// (bytes written are the same on any count).
#pragma once

#include <cstdint>

// 0: one a core (at most 8); 1: the saving thread alone.
extern int32_t SaveThreadCount;
