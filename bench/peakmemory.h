// Fields of /proc/self/status for the memory figures of the benchmarks, and
// a restart of the peak so that it measures one step.
#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace peakmemory {

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"); -1 when missing.
inline long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::strlen(field) + 1, nullptr, 10);
    return -1;
}

// The peak resident size starts again from the present one.
inline void RestartPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace peakmemory
