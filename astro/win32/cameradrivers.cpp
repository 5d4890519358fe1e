// The driver libraries on Windows. They are searched in the program's
// folder and the system folders only: the current folder is left out, since
// the lunar sequencer changes it and a file planted there must not load.
#include "astro/cameradrivers.h"

#include <windows.h>

#ifndef LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000
#endif

CameraLibrary LoadCameraLibrary(const char* fileName) {
    if (!fileName) return nullptr;
    return reinterpret_cast<CameraLibrary>(LoadLibraryExA(fileName, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
}

void* BindCameraEntry(CameraLibrary library, const char* name) {
    if (!library || !name) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void FreeCameraLibrary(CameraLibrary library) {
    if (library) FreeLibrary(static_cast<HMODULE>(library));
}
