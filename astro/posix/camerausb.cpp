// The native USB layer: the simulated bus of camerasim.h. A handle is the
// device's index plus 1,000, so that 0 stays "not open".
#include "astro/camerasim.h"
#include "astro/camerausb.h"

#include <cstring>

namespace {
// Enumeration yields a device's path, opening turns the path into a handle, and the other calls
// turn the handle back into an index through DeviceOf. The open counts are kept in the bus beside
// its device list, under the same index.
constexpr CameraDevice kHandleBase = 1000;

int DeviceOf(CameraDevice handle) {
    SimUsbBus& bus = TheSimUsbBus();
    long i = long(handle - kHandleBase);
    // A handle counts only while its device is open: 1002 means device 2, and gives -1 again once
    // that device's count is back at 0.
    if (i < 0 || size_t(i) >= bus.devices.size() || bus.openCount[size_t(i)] <= 0) return -1;
    return int(i);
}
}

int EnumerateUsbInterface(int interfaceClass, int index, char* path, size_t size) {
    if (path && size) path[0] = 0;
    int seen = 0;
    for (const SimUsbDevice& d : TheSimUsbBus().devices) {
        if (d.interfaceClass != interfaceClass) continue;
        // The index counts matching devices only: with classes 3, 8, 3, index 1 of class 3 is the
        // third device.
        if (seen++ == index) {
            if (path && size) CopyCameraText(path, size, d.path.c_str());
            return 1;
        }
    }
    return 0;
}

CameraDevice OpenUsbDevice(const char* path) {
    SimUsbBus& bus = TheSimUsbBus();
    for (size_t i = 0; i < bus.devices.size(); i++)
        if (path && bus.devices[i].path == path) {
            // Opening a path twice gives the same handle, which works until it is closed twice.
            bus.openCount[i]++;
            return kHandleBase + CameraDevice(i);
        }
    return 0;
}

void CloseUsbDevice(CameraDevice device) {
    int i = DeviceOf(device);
    if (i >= 0) TheSimUsbBus().openCount[size_t(i)]--;
}

int WriteUsbDevice(CameraDevice device, const void* bytes, int count) {
    int i = DeviceOf(device);
    return i < 0 ? -1 : SimUsbWrite(i, static_cast<const uint8_t*>(bytes), count);
}

int ReadUsbDevice(CameraDevice device, void* bytes, int count) {
    int i = DeviceOf(device);
    return i < 0 ? -1 : SimUsbRead(i, static_cast<uint8_t*>(bytes), count);
}
