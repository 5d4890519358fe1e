// How many threads format the records of a large document as it is saved
// (the bytes written are the same on any count). One a core by default: on
// an idle machine the 25 MB benchmark board saves in about half the time;
// on a busy one the helpers gain little.
#pragma once

#include <cstdint>

// 0: one a core (at most 8); 1: the saving thread alone.
extern int32_t SaveThreadCount;
