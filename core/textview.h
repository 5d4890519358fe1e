// The text view's block flag bits and a helper over the text view state that
// the EditingWindow holds (TextViewState in core/editwindow.h).
#pragma once

#include <cstdint>

#include "core/datafile.h"
#include "core/editwindow.h"

// BlockFlags bits.
constexpr int32_t kBlockStream = 1;       // characters from one corner to the other
constexpr int32_t kBlockColumn = 2;       // a rectangle of columns
constexpr int32_t kBlockLines = 4;        // whole lines
constexpr int32_t kBlockMarked = 8;       // target of cut, copy, delete and typing
constexpr int32_t kBlockExtending = 0x10; // the caret keys move the end corner
constexpr int32_t kBlockDragging = 0x20;  // being drawn with the mouse

// Forgets both cached line cells (after lines change, a scroll or a switch).
inline void ForgetTextLineCells(EditingWindow* w) { w->Text.CaretLineCell = w->Text.TopLineCell = nullptr; }
