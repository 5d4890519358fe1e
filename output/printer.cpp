#include "output/printer.h"

#include <cstring>

std::string DeviceNameOf(const void* deviceMode, size_t size) {
    if (!deviceMode || size < kDeviceNameLength) return "";
    const char* name = static_cast<const char*>(deviceMode);
    return std::string(name, strnlen(name, kDeviceNameLength));
}
