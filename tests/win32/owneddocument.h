// A frame that owns the component dialogs in their Wine tests: an editing
// window of a kind showing a new document, and previews that draw through
// the back buffer as in the program.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/settings.h"
#include "render/backbuffer.h"
#include "shell/initialise.h"
#include "tests/win32/window_helpers.h"

// The previews draw through the back buffer, as in the program.
inline void PreparePreviews() {
    RegisterViewClasses();
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    RebuildBackBuffer({left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)});
}

// An owner frame with an editing window of the kind showing a new document
// of that name, taken down when the test ends.
struct OwnedDocument {
    HWND owner;
    EditingWindow* window;
    Cell* head;
    OwnedDocument(int kind, const char* name, int x, int y, int width, int height) {
        RegisterTestClass("QvComponentOwner", DefWindowProcA);
        owner = CreateWindowExA(0, "QvComponentOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, width, height,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        window = NewEditingWindowRecord(kind, 0);
        window->Frame = reinterpret_cast<WindowHandle>(owner);
        SetWindowLongPtrA(owner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
        head = CreateDataFile(window, name, uint32_t(kind) << 16);
        window->ActiveDataFile = head;
    }
    OwnedDocument(const OwnedDocument&) = delete;
    OwnedDocument& operator=(const OwnedDocument&) = delete;
    ~OwnedDocument() {
        SetWindowLongPtrA(owner, GWLP_USERDATA, 0);
        DestroyWindow(owner);
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
};

// A library folder of the test's own in the temporary folder, set as the
// "Library Path" until the test ends.
struct LibraryFolder {
    std::string path;
    char old[1024] = {};
    explicit LibraryFolder(const char* name) : path(TempFilePath(name)) {
        CreateDirectoryA(path.c_str(), nullptr);
        GetSetting("Library Path", old, sizeof old);
        SetSetting("Library Path", path.c_str());
    }
    LibraryFolder(const LibraryFolder&) = delete;
    LibraryFolder& operator=(const LibraryFolder&) = delete;
    ~LibraryFolder() { SetSetting("Library Path", old); }
};
