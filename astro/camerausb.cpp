// Finding a device by its vendor and product ids among a class's interfaces.
#include "astro/camerausb.h"

#include <cctype>
#include <cstring>

#include "core/textscan.h"

namespace {
// The hexadecimal number after the first `key` (any case) in the path; 0
// when absent.
uint32_t HexAfter(const char* path, const char* key) {
    size_t keyLength = std::strlen(key);
    for (const char* p = path; *p; p++) {
        size_t i = 0;
        while (i < keyLength && p[i] && std::tolower(uint8_t(p[i])) == std::tolower(uint8_t(key[i]))) i++;
        if (i == keyLength) {
            const char* cursor = p + keyLength;
            return ReadHex(cursor);
        }
    }
    return 0;
}
}

uint32_t UsbPathIds(const char* path) {
    if (!path) return 0;
    return (HexAfter(path, "Vid_") & 0xFFFF) << 16 | (HexAfter(path, "Pid_") & 0xFFFF);
}

uint32_t FindUsbDevice(int interfaceClass, uint32_t vendor, uint32_t product, int n, char* path) {
    if (path) path[0] = 0;
    char found[kUsbPathSize];
    int matches = 0;
    for (int i = 0; i < kUsbInterfaceLimit; i++) {
        if (!EnumerateUsbInterface(interfaceClass, i, found, sizeof found)) break;
        uint32_t ids = UsbPathIds(found);
        if ((vendor && ids >> 16 != vendor) || (product && (ids & 0xFFFF) != product)) continue;
        if (matches++ == n) {
            if (path) CopyCameraText(path, kUsbPathSize, found);
            return ids;
        }
    }
    return 0;
}
