// What the status bar tests share: an editing window with a recording status
// bar and, when named, a document of the window's kind, with grid values and
// layers added to the document's records.
#pragma once

#include <cstdint>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textbuild.h"

struct StatusWindow {
    EditingWindow* window;
    Cell* file = nullptr;

    // A window of the kind whose status bar is the recording fake's; with a
    // path, it shows a new document of its kind named by it.
    StatusWindow(int kind, const char* path) {
        window = NewEditingWindowRecord(kind, 0);
        window->StatusBar = reinterpret_cast<WindowHandle>(uintptr_t(0x900));
        if (path) {
            file = CreateDataFile(window, path, uint32_t(kind) << 16);
            window->ActiveDataFile = file;
        }
    }
    ~StatusWindow() {
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
    StatusWindow(const StatusWindow&) = delete;
    StatusWindow& operator=(const StatusWindow&) = delete;

    // Appends a value at the end of the Gridsnaps record's chain: tag 4 a
    // length a, tag 8 a ratio a/b.
    void AddGrid(uint8_t tag, double a, double b, int decimals, int unit) {
        Cell* last = GetHeaderRecord(file, kHeaderKeyGridsnaps);
        while (last->link) last = last->link;
        CellWord first = tag == 8 ? WordOfFloat(float(a)) : WordOf(a);
        ChainAppendValue(last, tag, ValueSubType(decimals, unit), first, WordOfFloat(float(b)));
    }
    Cell* AddLayer(const char* name, uint32_t colour) { return GetLayerByName(file, kLayerCopper, colour, 0, name); }
};
