// The USB layer on Windows: device interfaces listed through the setup
// interface, device files opened with CreateFileA, synchronous transfers.
#include "astro/camerausb.h"

#include <windows.h>
#include <setupapi.h>

#include <cstring>

namespace {

// These class ids reach the rest of the file through ClassGuid, which turns a portable class
// number into the id Windows lists device interfaces under.
const GUID kUsbDeviceClass = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
// The HID class as the HID library reports it (fixed by the system).
const GUID kHidClass = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
const GUID kMx7cDataClass = {0x606377C1, 0x2270, 0x11D4, {0xBF, 0xD8, 0x00, 0x20, 0x78, 0x12, 0xF5, 0xD5}};

const GUID* ClassGuid(int interfaceClass) {
    switch (interfaceClass) {
    case kUsbClassDevice: return &kUsbDeviceClass;
    case kUsbClassHid: return &kHidClass;
    case kUsbClassMx7cData: return &kMx7cDataClass;
    default: return nullptr;
    }
}

}  // namespace

// Returns 1 when an interface with this index exists, even if its path could not be read; the path
// is then empty. A caller stepping index up from 0 can so tell an unreadable entry from the end of
// the list, which gives 0.
int EnumerateUsbInterface(int interfaceClass, int index, char* path, size_t size) {
    if (path && size) path[0] = 0;
    const GUID* guid = ClassGuid(interfaceClass);
    if (!guid) return 0;
    HDEVINFO set = SetupDiGetClassDevsA(guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE || !set) return 0;
    SP_DEVICE_INTERFACE_DATA data{};
    // The setup interface tells the structure's version by this size and refuses the call when it
    // is not set.
    data.cbSize = sizeof data;
    int found = 0;
    if (SetupDiEnumDeviceInterfaces(set, nullptr, guid, DWORD(index), &data)) {
        // The detail block: its size field, then the path, bounded by the block.
        alignas(8) char block[8 + kUsbPathSize]{};
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(block);
        // This is the size of the fixed structure, not of the block: 8 in a 64-bit build, 5 in a
        // 32-bit one. The block's real size goes in as a separate argument below.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
        if (SetupDiGetDeviceInterfaceDetailA(set, &data, detail, sizeof block, nullptr, nullptr)) {
            block[sizeof block - 1] = 0;
            if (path && size) CopyCameraText(path, size, detail->DevicePath);
        }
        found = 1;
    }
    SetupDiDestroyDeviceInfoList(set);
    return found;
}

CameraDevice OpenUsbDevice(const char* path) {
    if (!path || !path[0]) return 0;
    HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    // A CameraDevice is the handle as an integer, with 0 for no device; the functions below take
    // values above 0 as open.
    return CameraDevice(reinterpret_cast<intptr_t>(h)) > 0 ? reinterpret_cast<intptr_t>(h) : 0;
}

void CloseUsbDevice(CameraDevice device) {
    if (device > 0) CloseHandle(reinterpret_cast<HANDLE>(device));
}

// Blocks until the transfer ends, as no overlapped structure is given. The result is the count
// really written, which may be less than asked for; -1 means failure.
int WriteUsbDevice(CameraDevice device, const void* bytes, int count) {
    DWORD done = 0;
    if (device <= 0 || count < 0 || !WriteFile(reinterpret_cast<HANDLE>(device), bytes, DWORD(count), &done, nullptr))
        return -1;
    return int(done);
}

int ReadUsbDevice(CameraDevice device, void* bytes, int count) {
    DWORD done = 0;
    // The sign is tested before the cast, since a count of -1 would become 4294967295 as a DWORD.
    if (device <= 0 || count < 0 || !ReadFile(reinterpret_cast<HANDLE>(device), bytes, DWORD(count), &done, nullptr))
        return -1;
    return int(done);
}
