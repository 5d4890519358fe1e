/*
 * Gets a printer's name out of a device-mode block and completes it from the list of local
 * printers.
 */
#include "output/printer.h"

#include <cstring>

#include "core/casefold.h"

std::string DeviceNameOf(const void* deviceMode, size_t size) {
    if (!deviceMode || size < kDeviceNameLength) return "";
    const char* name = static_cast<const char*>(deviceMode);
    return std::string(name, strnlen(name, kDeviceNameLength));
}

std::string MatchPrinterName(const std::vector<std::string>& localPrinters, const std::string& deviceName) {
    // An empty name is a prefix of any name and would pick the first printer.
    if (deviceName.empty()) return deviceName;
    for (const std::string& name : localPrinters)
        if (StartsWithNoCase(name, deviceName)) return name;
    return deviceName;
}
