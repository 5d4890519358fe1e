// Headless rendering of documents for the rendering tests.
#include "tests/render/renderdoc.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "format/nativefile.h"
#include "render/backbuffer.h"
#include "render/posix/screendevice_fake.h"
#include "render/raster.h"
#include "render/repaint.h"
#include "render/strokefont.h"
#include "tests/render/image_compare.h"
#include "tests/testpaths.h"

// Makes or loads a document window, draws it once into an off-screen back buffer on a fake
// desktop, and hands the pixels back or writes them as a PNG. NewDocumentWindow makes the empty
// window that LoadNativeDocument fills from disk, and RenderDocument draws either. The back
// buffer, fake device and fonts are shared global state that RenderDocument sets up and clears
// around its drawing, so renders in one process must not overlap.
EditingWindow* NewDocumentWindow(int editorKind) {
    EditingWindow* window = NewEditingWindowRecord(editorKind, 0);
    if (!window) return nullptr;
    Cell* head = CreateDataFile(window, "C:\\test\\render.pcb", (uint32_t(editorKind) << 16) | kFileTypeNative6);
    if (!head) {
        FreeEditingWindowRecord(window);
        return nullptr;
    }
    window->ActiveDataFile = head;
    return window;
}

EditingWindow* LoadNativeDocument(const std::string& path) {
    EditingWindow* window = NewDocumentWindow(2);
    if (!window) return nullptr;
    BufferedFile* file = NewBufferedFile();
    uint32_t answer = 0;
    // Files are opened unshared, and ctest runs tests side by side in their
    // own processes: another test may hold this fixture for a moment.
    int opened = 0;
    // Gives up after 100 tries 20 ms apart, about two seconds; a file that does not exist costs
    // that whole wait too.
    for (int attempt = 0; file && !opened && attempt < 100; attempt++) {
        opened = OpenReadFile(file, path.c_str());
        if (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (opened) {
        ReadFileBlock(file);
        answer = ReadNativeDataFile(window, window->ActiveDataFile, file, path.c_str(), 0);
        CloseFile(file);
    }
    FreeBufferedFile(file);
    // Still 0 when the open failed as well as when the reader refused the file, so both end here.
    if (!answer) {
        FreeDocumentWindow(window);
        return nullptr;
    }
    // The reader decides the kind; the window shows what it read.
    window->Header.subType = uint8_t((window->Header.subType & 0xF0) | ((answer >> 16) & 0x0F));
    return window;
}

void FreeDocumentWindow(EditingWindow* window) {
    if (!window) return;
    // The ring is reached through the record, so it has to go first.
    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
}

std::string NativeDataPath(const char* name) { return TestData("/native/") + name; }

int RenderDocument(EditingWindow* window, const RenderView& view, RenderedImage* image) {
    ResetScreenDeviceFake();
    if (!RebuildBackBuffer({0, 0, view.width, view.height})) return -1;
    SetFakeScreen({0, 0, view.width, view.height}, 0);
    WindowHandle handle = AddFakeWindow(1, {0, 0, view.width, view.height}, 0);
    window->View = handle;
    window->WindowRect = {0, 0, view.width, view.height};
    window->Zoom = view.zoom;
    window->ViewOrigin = {view.originX, view.originY};
    std::fill_n(BackBufferPixels, size_t(view.width) * size_t(view.height), 0u);
    BuildLegacyStrokeFont();
    BuildDefaultStrokeFont();
    // Stays -1 if the output cannot begin; the image is then still filled, from the zeroed buffer.
    int answer = -1;
    if (BeginScreenOutput(handle)) answer = RenderWindowContents(window, view.noBackground, view.currentLayerOnly);
    FinishScreenOutput(0);
    image->width = view.width;
    image->height = view.height;
    image->pixels.assign(BackBufferPixels, BackBufferPixels + size_t(view.width) * size_t(view.height));
    // The handle belongs to the fake desktop reset below. Zoom and ViewOrigin are left as drawn,
    // so a caller can read back a fitted view.
    window->View = nullptr;
    for (int font = 0; font < kFontTableSlots; font++) ReleaseFont(font);
    FreeBackBuffer();
    ResetScreenDeviceFake();
    return answer;
}

bool WriteRenderedPng(const std::string& path, const RenderedImage& image) {
    return WriteRasterPng(path, image.pixels.data(), image.width, image.height, image.width);
}
