// The window class names of frames and sub-windows.
#pragma once

#include <cstdint>
#include <string>

// Each frame and sub-window registers a class of its own, named by a
// program-wide counter: "Quorvanta" (frames) or "Quorvanta-6" (sub-windows)
// and the counter's low 12 bits as three upper-case hexadecimal digits.
// Each call takes the next number.
extern uint32_t WindowClassCounter;
std::string NextFrameClassName(int subWindow);
