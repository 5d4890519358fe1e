// Window class names from the program-wide counter.
#include "shell/frameclass.h"

#include <cstdio>

uint32_t WindowClassCounter = 0;

std::string NextFrameClassName(int subWindow) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03X", unsigned(WindowClassCounter++ & 0xFFF));
    return std::string(subWindow ? "Quorvanta-6" : "Quorvanta") + digits;
}
