// The Zoom menu: zoom steps about the cursor or the mouse pointer, the zoom
// window and zoom centre (priority click steps that leave any other
// command's steps waiting), fits to the file, the board and the block, the
// 1:1 pixel view and the redraw modes. Nothing here changes the document.
#pragma once

#include <cstdint>

#include "core/editwindow.h"

// CommandCodes of the menu.
constexpr uint32_t kZoomInSecond = 23081;    // Z)
constexpr uint32_t kZoomOutSecond = 23087;   // Z/
constexpr uint32_t kZoomAbsolute = 23105;    // ZA
constexpr uint32_t kZoomBoard = 23106;       // ZB
constexpr uint32_t kZoomCenter = 23107;      // ZC
constexpr uint32_t kZoomIn = 23113;          // ZI
constexpr uint32_t kZoomBlock = 23115;       // ZK
constexpr uint32_t kZoomLayer = 23116;       // ZL
constexpr uint32_t kZoomOut = 23119;         // ZO
constexpr uint32_t kZoomRedraw = 23122;      // ZR
constexpr uint32_t kZoomScale = 23123;       // ZS
constexpr uint32_t kZoomWindow = 23127;      // ZW
constexpr uint32_t kZoomExtents = 23128;     // ZX
constexpr uint32_t kZoomOnly = 23129;        // ZY
constexpr uint32_t kZoomInThird = 23145;     // Zi
constexpr uint32_t kZoomOutThird = 23151;    // Zo

// RedrawRequest values the menu sets.
constexpr uint32_t kRepaintAll = 1;
constexpr uint32_t kRepaintOnly = 13;
constexpr uint32_t kRepaintNewLayer = 7;   // all, once without background and only the current layer

// Priority click steps of Zoom Window and Zoom Center, and their cancel step.
int ZoomWindowFirstCornerStep(EditingWindow* window);
int ZoomWindowSecondCornerStep(EditingWindow* window);
int ZoomCentreStep(EditingWindow* window);
int CancelZoomStep(EditingWindow* window);

// The zoom factor of a step n: 2^(1/n); 0 for n = 0.
double ZoomStepFactor(int n);
