// The text view's state inside an EditingWindow: the places of its caret,
// scroll, block and size fields in TextViewBlock and of its two cached line
// cells in TextViewLines, with accessors by name, and the block flag bits.
// The order of the first places is that of the ViewState record.
#pragma once

#include <cstdint>

#include "core/datafile.h"
#include "core/editwindow.h"

constexpr int kTextViewFirstLine = 0;     // TopLineIndex: the line shown at the top
constexpr int kTextViewFirstColumn = 1;   // ScrollPixelsX: horizontal scroll, pixels
constexpr int kTextViewCaretLine = 2;
constexpr int kTextViewCaretColumn = 3;   // display column
constexpr int kTextViewBlockFlags = 4;
constexpr int kTextViewBlockFirst = 5;    // line, column of the block's anchor corner
constexpr int kTextViewBlockSecond = 7;   // line, column of its moving corner
constexpr int kTextViewLineCount = 9;     // line limit of the view
constexpr int kTextViewWidest = 10;       // widest line width (a recount adds one)
constexpr int kTextViewCharWidth = 11;    // pixels
constexpr int kTextViewLineHeight = 12;   // pixels
constexpr int kTextViewHoverTicks = 13;
constexpr int kTextViewClientWidth = 14;  // the view's client area, pixels, kept by the window
constexpr int kTextViewClientHeight = 15;
constexpr int kTextViewRepaintCountdown = 16;   // timer ticks until the view is repainted

constexpr int kTextViewCaretCell = 0;     // TextViewLines: the caret line's cell, or null
constexpr int kTextViewTopCell = 1;       // the top line's cell, or null

// BlockFlags bits.
constexpr int32_t kBlockStream = 1;       // characters from one corner to the other
constexpr int32_t kBlockColumn = 2;       // a rectangle of columns
constexpr int32_t kBlockLines = 4;        // whole lines
constexpr int32_t kBlockMarked = 8;       // target of cut, copy, delete and typing
constexpr int32_t kBlockExtending = 0x10; // the caret keys move the end corner
constexpr int32_t kBlockDragging = 0x20;  // being drawn with the mouse

inline int32_t& TopLineIndex(EditingWindow* w) { return w->TextViewBlock[kTextViewFirstLine]; }
inline int32_t& ScrollPixelsX(EditingWindow* w) { return w->TextViewBlock[kTextViewFirstColumn]; }
inline int32_t& CaretLineIndex(EditingWindow* w) { return w->TextViewBlock[kTextViewCaretLine]; }
inline int32_t& CaretColumn(EditingWindow* w) { return w->TextViewBlock[kTextViewCaretColumn]; }
inline int32_t& BlockFlags(EditingWindow* w) { return w->TextViewBlock[kTextViewBlockFlags]; }
inline int32_t& BlockStartLine(EditingWindow* w) { return w->TextViewBlock[kTextViewBlockFirst]; }
inline int32_t& BlockStartColumn(EditingWindow* w) { return w->TextViewBlock[kTextViewBlockFirst + 1]; }
inline int32_t& BlockEndLine(EditingWindow* w) { return w->TextViewBlock[kTextViewBlockSecond]; }
inline int32_t& BlockEndColumn(EditingWindow* w) { return w->TextViewBlock[kTextViewBlockSecond + 1]; }
inline int32_t& TextLineCount(EditingWindow* w) { return w->TextViewBlock[kTextViewLineCount]; }
inline int32_t& WidestLineWidth(EditingWindow* w) { return w->TextViewBlock[kTextViewWidest]; }
inline int32_t& CharWidth(EditingWindow* w) { return w->TextViewBlock[kTextViewCharWidth]; }
inline int32_t& LineHeight(EditingWindow* w) { return w->TextViewBlock[kTextViewLineHeight]; }
inline int32_t& HoverTicks(EditingWindow* w) { return w->TextViewBlock[kTextViewHoverTicks]; }
inline int32_t& TextClientWidth(EditingWindow* w) { return w->TextViewBlock[kTextViewClientWidth]; }
inline int32_t& TextClientHeight(EditingWindow* w) { return w->TextViewBlock[kTextViewClientHeight]; }
inline int32_t& RepaintCountdown(EditingWindow* w) { return w->TextViewBlock[kTextViewRepaintCountdown]; }
inline Cell*& CaretLineCell(EditingWindow* w) { return w->TextViewLines[kTextViewCaretCell]; }
inline Cell*& TopLineCell(EditingWindow* w) { return w->TextViewLines[kTextViewTopCell]; }

// Forgets both cached line cells (after lines change, a scroll or a switch).
inline void ForgetTextLineCells(EditingWindow* w) { CaretLineCell(w) = TopLineCell(w) = nullptr; }
