// The histogram graphics with GDI pens and text. See swatches.h; the
// columns, marks and curve levels come from swatchdraw.cpp.
#include <windows.h>

#include <algorithm>
#include <string>

#include "dialogs/swatchdraw.h"
#include "dialogs/win32/swatches.h"

namespace {

// Draws a histogram, a value marker and two kinds of curve into the caller's device context. The
// drawing functions take the rectangle's right and bottom as width and height, so they draw from
// the origin. Values are scaled to columns, and heights count upwards from the bottom row. Pens
// are made for one call, and the old pen is selected back before they are deleted. Colours arrive
// as 0xRRGGBB, while a COLORREF keeps red in its low byte, so Ref reorders them. The answer is 1
// even when there is nothing to draw.
COLORREF Ref(uint32_t colour) { return RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF); }

// LineTo leaves out the end point, so a segment from x to x + 1 paints one pixel and one of no
// length paints nothing.
void Segment(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void Label(HDC dc, const std::string& text, RECT r, COLORREF colour) {
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = SetTextColor(dc, colour);
    DrawTextA(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

const COLORREF kGrey = RGB(170, 170, 170);

}  // namespace

int DrawHistogram(HWND, HDC dc, const RECT* rect, uint32_t colour, int first, int last, const int32_t* counts) {
    int width = rect->right, height = rect->bottom;
    HistogramLayout layout;
    if (!LayoutHistogram(width, height, first, last, counts, &layout)) return 1;
    // The background is the colour with the top two bits of each channel removed: 0xFF8040 gives
    // 0x3F0000. Black gets dark grey instead.
    uint32_t darkColour = colour ? colour & 0x3F3F3F : 0x3F3F3F;
    // A colour that is already this dark, such as 0x202020, comes through the mask unchanged, so
    // black keeps the bars distinct from the background.
    if (darkColour == colour) darkColour = 0;
    HPEN pen = CreatePen(PS_SOLID, 0, Ref(colour)), dark = CreatePen(PS_SOLID, 0, Ref(darkColour)),
         grey = CreatePen(PS_SOLID, 0, kGrey);
    HGDIOBJ old = SelectObject(dc, dark);
    // Index of the mark being handled. It moves on only after that mark's label is written, so
    // marks must be in column order and more than 20 columns apart for each to get its line.
    size_t next = 0;
    for (int i = 0; i < width; i++) {
        int y = layout.heights[size_t(i)];
        SelectObject(dc, dark);
        Segment(dc, i, 0, i, height - y);
        if (next < layout.marks.size() && layout.marks[next].column == i) {
            SelectObject(dc, grey);
            Segment(dc, i, 0, i, 4);
            // Rows 4 to 17 are left free for the label. The test stops the line from running
            // upwards into them when a bar is tall: with height 100 and y 90 the background ends
            // at row 10.
            if (height - y > 18) Segment(dc, i, 18, i, height - y);
        }
        if (y > 0) {
            SelectObject(dc, pen);
            Segment(dc, i, height - y, i, height);
        }
        // A mark's label is written once the 20 columns it covers are drawn.
        if (next < layout.marks.size() && (i == layout.marks[next].column + 20 || i == width - 1)) {
            // A mark at column 50 has a label spanning 30 to 70, so writing it earlier would let
            // later columns paint over it. Near the right edge the last column triggers it
            // instead.
            int at = layout.marks[next].column;
            Label(dc, layout.marks[next].label, RECT{at - 20, 6, at + 20, 16}, kGrey);
            next++;
        }
    }
    SelectObject(dc, old);
    DeleteObject(pen);
    DeleteObject(dark);
    DeleteObject(grey);
    return 1;
}

int DrawHistogramMarker(HWND, HDC dc, const RECT* rect, uint32_t, int first, int last, int mark) {
    // This keeps the division below from having a zero or negative divisor.
    if (last <= first) return 1;
    int width = rect->right, height = rect->bottom;
    // The product is taken in 64 bits so that large values don't overflow. With width 200 and a
    // range of 0 to 1000, mark 250 falls on column 50.
    int x = int((long long)width * ((long long)mark - first) / ((long long)last - first));
    HPEN grey = CreatePen(PS_SOLID, 0, kGrey);
    HGDIOBJ old = SelectObject(dc, grey);
    // The line breaks off 18 rows above the bottom and resumes for the last 4, leaving room for
    // the number.
    Segment(dc, x, 0, x, height - 18);
    Segment(dc, x, height - 4, x, height);
    SelectObject(dc, old);
    DeleteObject(grey);
    Label(dc, std::to_string(mark), RECT{x - 20, height - 16, x + 20, height - 6}, RGB(0, 0, 0));
    return 1;
}

int DrawHistogramCurve(HWND, HDC dc, const RECT* rect, uint32_t, int first, int last, int start, int end,
                       double curvature) {
    if (last <= first) return 1;
    int width = rect->right, height = rect->bottom;
    int x0 = int((long long)width * ((long long)start - first) / ((long long)last - first));
    int x1 = int((long long)width * ((long long)end - first) / ((long long)last - first));
    HPEN grey = CreatePen(PS_SOLID, 0, kGrey);
    HGDIOBJ old = SelectObject(dc, grey);
    std::vector<int> levels = HistogramCurveLevels(width, height, first, last, start, end, curvature);
    // Starting from the first level means the first column gets no vertical joining pixels.
    int previous = levels.empty() ? 0 : levels[0];
    for (size_t i = 0; i < levels.size(); i++) {
        int x = x0 + int(i);
        // Fills the gap where the curve climbs steeply: from level 3 to 7 it paints 4, 5 and 6 in
        // the new column. A falling step adds nothing here.
        for (int v = previous + 1; v < levels[i]; v++) Segment(dc, x, height - v - 1, x + 1, height - v - 1);
        Segment(dc, x, height - levels[i] - 1, x + 1, height - levels[i] - 1);
        previous = levels[i];
    }
    // A straight diagonal from the bottom at start to the top at end, drawn even when there are no
    // levels.
    Segment(dc, x0, height - 1, x1, 0);
    SelectObject(dc, old);
    DeleteObject(grey);
    return 1;
}

int DrawFeatherCurve(HWND, HDC dc, const RECT* rect, int first, int last, int start, int end, int mode) {
    int height = rect->bottom;
    std::vector<int> heights = FeatherCurveHeights(rect->right, height, first, last, start, end, mode);
    if (heights.empty()) return 1;
    HPEN grey = CreatePen(PS_SOLID, 0, kGrey);
    HGDIOBJ old = SelectObject(dc, grey);
    for (size_t q = 0; q < heights.size(); q++) {
        int x = int(q), h = heights[q];
        if (q > 0) {
            int from = heights[q - 1];
            // Joins neighbouring columns in both directions: going from 7 down to 3 paints 4, 5
            // and 6 as well.
            for (int v = std::min(from, h) + 1; v < std::max(from, h); v++) Segment(dc, x, height - v - 1, x + 1, height - v - 1);
        }
        Segment(dc, x, height - h - 1, x + 1, height - h - 1);
    }
    SelectObject(dc, old);
    DeleteObject(grey);
    return 1;
}
