// The USB layer under the cameras that the system drives byte by byte:
// listing the present device interfaces of a class, opening a device file,
// and synchronous writes and reads. Windows goes through the setup and HID
// interfaces of the system; the native build talks to simulated cameras
// (camerasim.h), which record every block written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "astro/camerastate.h"

// Device-interface classes the probes look in.
constexpr int kUsbClassDevice = 0;    // every USB device
constexpr int kUsbClassHid = 1;       // HID devices
constexpr int kUsbClassMx7cData = 2;  // the image-data interface of the MX7C

constexpr int kUsbPathSize = 256;
constexpr int kUsbInterfaceLimit = 32;   // interfaces looked at per class

// The device path of the index-th present interface of the class (from 0),
// cut to `size`; 0 and an empty path when there is no such interface.
int EnumerateUsbInterface(int interfaceClass, int index, char* path, size_t size);
// Opens the device file for reading and writing; 0 on failure.
CameraDevice OpenUsbDevice(const char* path);
void CloseUsbDevice(CameraDevice device);
// Synchronous transfers: the bytes moved, or -1 on failure.
int WriteUsbDevice(CameraDevice device, const void* bytes, int count);
int ReadUsbDevice(CameraDevice device, void* bytes, int count);

// The vendor and product ids in a device path ("Vid_" and "Pid_" followed by
// hexadecimal digits, in any case); 0 where absent.
uint32_t UsbPathIds(const char* path);

// (vendor << 16) | product of the n-th (from 0) interface of the class that
// matches (0 matches any vendor or product), its path copied into `path`
// (kUsbPathSize bytes) when given; 0 and an empty path when none of the first
// kUsbInterfaceLimit interfaces matches.
uint32_t FindUsbDevice(int interfaceClass, uint32_t vendor, uint32_t product, int n, char* path);
