// The repaint of a graphic window: background and grid dots, pixel arrays,
// the items of every visible layer in layer order with the current layer
// last, the pads of the pad master layer and the through-hole pads, the
// highlighted items, and finally the XOR overlays (cross-hair, locator
// frame). Runs inside an open screen output and draws only into the
// window's visible rectangles. A long repaint gives way to a pending key or
// click: it stops drawing items and only restores the overlays. Drawing one
// item on its own is in itemdraw.h.
#pragma once

#include <cstdint>
#include <vector>

#include "core/editwindow.h"
#include "render/backbuffer.h"

constexpr uint32_t kDefaultDrawModes = 0x30303;          // without a DrawModes value
constexpr uint32_t kDrawModeAscendingLayers = 1u << 30;  // Layer records first to last
constexpr uint32_t kDrawModeInsertionMarks = 1u << 19;   // an X on every component's insertion point

// Draws the whole content of the window into the back buffer. The
// no-background flag leaves out background, grid dots and pixel arrays;
// the current-layer-only flag limits the layer passes to the current layer
// (and layer 0 after a copper current layer). Writes into the window the
// fitted view when the zoom was 0, the display settings of the Display
// record and, from the text pass, the measured lengths of texts. 1; 0 when
// it was interrupted by pending input (the overlays are restored then too).
int RenderWindowContents(EditingWindow* window, int noBackground, int currentLayerOnly);

// On the view's thread: carries out the jobs a worker posted (PostViewJobs,
// render/screendevice.h). kViewJobFit takes the active document's extents
// into the window with zoom 0, so the next repaint fits it; either job
// asks for a repaint of the whole view.
void RunViewJobs(EditingWindow* window, uint32_t jobs);

// Starts the calling thread's repaint helpers, which its repaints keep:
// the program starts those of its window thread as it starts, so that the
// first repaint of a document finds them running.
void StartRepaintHelpers();

// A view about to be drawn at a new client size (pixels) that still shows
// the fit of the window's Extents into the size it was last drawn at (no
// zoom or scroll since) gets a zoom of 0: the next repaint fits the document
// to the new size, as after a window manager maximises a new frame for its
// first document and restores it later. 1 then; 0 for a view of the same
// size or one that shows anything else, which keeps its zoom.
int RefitResizedView(EditingWindow* window, int width, int height);

// The grid dots over the ClipRect (cut to the inclusive screen rectangle
// when one is given). 0 when the pitch is below 8 pixels (nothing drawn),
// else 1.
int DrawGridDots(EditingWindow* window, const PixelRect* rect);

// The locator frame (the rectangle an owner window shows of this one) in
// XOR: drawing it twice removes it. 1 when drawn; 0 without an owner
// window record, when this window is its owner's log window, for an empty
// rectangle or a zoom of 0.
int DrawLocatorFrame(EditingWindow* window);

// ---- Window fields of the repaint: the locator rectangle, the current pixel
// array in the index that SelectPixelArray keeps.
LocatorRect GetLocatorRect(const EditingWindow* window);
void SetLocatorRect(EditingWindow* window, const LocatorRect& rect);
// The current pixel array: 1-based ordinal among the top-level PixelArray
// items, 0 when none is chosen, negative when none counts.
int32_t CurrentPixelArrayNumber(const EditingWindow* window);
void SetCurrentPixelArrayNumber(EditingWindow* window, int32_t number);

// ---- The order of the layer passes, as a plain list, for the repaint and
// its tests. A pass step is a layer number, or kThroughHolePass.
struct LayerEntry {
    uint16_t number;
    int type;      // layer type, low 3 bits of the colour cell's sub-type
    bool hidden;   // no colour cell, or the hidden bit
};
constexpr int32_t kThroughHolePass = -1;
// The passes before any layer is found empty: with currentOnly the current
// layer alone; else every layer in the order of DrawModes bit 30 except the
// current layer, layer 0 under a copper current layer and hidden layers,
// then the current layer; then layer 0 when the current layer is copper;
// then the through-hole pass. The current layer is the layers' entry of
// that number, or the first entry taken as type 0.
std::vector<int32_t> LayerPassOrder(const std::vector<LayerEntry>& layers, uint16_t current, uint32_t drawModes,
                                    bool currentOnly);

// ---- Threads. A document may be drawn in bands of rows, one thread a band,
// all into the back buffer under the one output; RepaintThreadCount of them
// (1: no helpers; 0, the default: one a core for a document of some
// thousands of items, none for a smaller one; at most kMostRepaintThreads).
// The pixels are the same for any count.
constexpr int32_t kMostRepaintThreads = 8;
extern int32_t RepaintThreadCount;

// ---- Interruption. The repaint looks for pending input every
// RepaintPollInterval milliseconds of drawing.
extern int32_t RepaintPollInterval;
// 1 when a key "I" or "O" is pressed, a mouse button went down or the wheel
// turned and the message waits in the thread's queue (peeked, not removed).
int RepaintInputPending();
