// The large board of the benchmarks: 200,000 tracks, 50,000 pads, 2,000
// fills of 200 vertices and 20,000 texts on two copper layers and a silk
// layer, shown in a 1920 x 1080 window of a fake screen and fitted to it.
// One board is built for the whole benchmark run, on first use.
#pragma once

#include <chrono>
#include <cmath>
#include <ctime>
#include <random>

#include <sys/resource.h>

#include "core/datafile.h"
#include "core/items.h"
#include "core/tables.h"
#include "format/nativefile.h"
#include "graphic/view.h"
#include "render/backbuffer.h"
#include "render/posix/screendevice_fake.h"
#include "render/repaint.h"
#include "render/strokefont.h"
#include "core/editwindow.h"

namespace largeboard {


constexpr double kBoardWidth = 20.0, kBoardHeight = 12.0;   // inches
constexpr uint8_t kInchSub = 3;

inline Cell* AddFill(Cell* head, uint16_t layer, double cx, double cy, double r, int vertices) {
    Cell* item = NewLineItem(head, layer, 1, kInchSub, 0.005, cx - r, cy - r, cx + r, cy + r, nullptr);
    if (!item) return nullptr;
    Cell* tail = item;
    while (tail->link) tail = tail->link;
    for (int i = 0; i < vertices; i++) {
        double a = 2 * M_PI * i / vertices;
        double rr = r * (0.8 + 0.2 * std::sin(5 * a));
        tail = ChainAppendValue(tail, kLineVertexX, kCoordinateSubType, WordOf(cx + rr * std::cos(a)), WordOfInt(0));
        tail = ChainAppendValue(tail, kLineVertexY, kCoordinateSubType, WordOf(cy + rr * std::sin(a)), WordOfInt(0));
    }
    return item;
}

struct Board {
    EditingWindow* window;
    WindowHandle handle;
    double fittedZoom = 0;
    double firstRenderSeconds = 0;      // the first repaint, which also fits the view
    double firstRenderCpuSeconds = 0;   // its processor time on all threads
    long firstRenderFaults = 0;         // the page faults it took
    Board() {
        StartRepaintHelpers();   // as the program does when it starts
        RebuildBackBuffer({0, 0, 1920, 1080});
        SetFakeScreen({0, 0, 1920, 1080}, 0);
        handle = AddFakeWindow(1, {0, 0, 1920, 1080}, 0);
        BuildLegacyStrokeFont();
        BuildDefaultStrokeFont();
        window = NewEditingWindowRecord(2, 0);
        window->View = handle;
        window->WindowRect = {0, 0, 1920, 1080};
        Cell* head = CreateDataFile(window, "C:\\bench\\board.pcb", KindAndCode(2u, kFileTypeNative6));
        window->ActiveDataFile = head;
        // Print colours are stored complemented: the copper prints in its
        // screen colours, the pads in grey and the silk in black, so that
        // the output benchmarks draw a page that is not white on white.
        GetLayerByName(head, kLayerSilk, 0x808080, 0x808080 ^ 0xFFFFFF, "Pads");
        GetLayerByName(head, kLayerCopper, 0xFF0000, 0xFF0000 ^ 0xFFFFFF, "Top");
        GetLayerByName(head, kLayerCopper, 0x0000FF, 0x0000FF ^ 0xFFFFFF, "Bottom");
        GetLayerByName(head, kLayerSilk, 0xFFFFFF, 0xFFFFFF, "Silk");
        SetCurrentLayer(window, 1);
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> x(0, kBoardWidth), y(0, kBoardHeight), step(-0.3, 0.3);
        for (int i = 0; i < 2000; i++) AddFill(head, uint16_t(1 + i % 2), x(rng), y(rng), 0.15, 200);
        for (int i = 0; i < 200000; i++) {
            double x1 = x(rng), y1 = y(rng);
            NewLineItem(head, uint16_t(1 + i % 2), 0, kInchSub, 0.01, x1, y1, x1 + step(rng), y1 + step(rng), nullptr);
        }
        for (int i = 0; i < 50000; i++)
            NewPadItem(head, i % 4 ? 0 : 1, i % 4 ? 1 : 6, kInchSub, 0.06, 0.06, i % 4 ? 0.03 : 0, x(rng), y(rng), 0,
                       0, nullptr, nullptr);
        for (int i = 0; i < 20000; i++)
            NewTextItem(head, 3, 0, kInchSub, 0.2, 0.05, 0, x(rng), y(rng), 0, "R123");
        window->Zoom = 0;
        window->Extents[0] = 0, window->Extents[1] = 0;
        window->Extents[2] = kBoardWidth, window->Extents[3] = kBoardHeight;
        auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        const long faultsStart = PageFaults();
        Render();   // fits the view
        firstRenderSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        firstRenderCpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        firstRenderFaults = PageFaults() - faultsStart;
        fittedZoom = window->Zoom;
    }
    ~Board() {
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
        for (int font = 0; font < kFontTableSlots; font++) ReleaseFont(font);
        FreeBackBuffer();
        ResetScreenDeviceFake();
    }
    static long PageFaults() {
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        return use.ru_minflt + use.ru_majflt;
    }
    void Render() {
        if (BeginScreenOutput(handle)) RenderWindowContents(window, 0, 0);
        FinishScreenOutput(1);
    }
};

inline Board& TheBoard() {
    static Board board;
    return board;
}

}  // namespace largeboard
