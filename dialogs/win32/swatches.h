// Owner-drawn colour samples of the dialogs, drawn with GDI into the item's
// device context: a filled rectangle, a swatch box at one end of a list or
// combo entry (half a box for a hidden layer), a dark sample with a label,
// and the owner-drawn layer entries shared by the layer lists and combos.
#pragma once

#include <windows.h>

#include <cstdint>

constexpr uint32_t kSwatchHidden = 0x1000000;   // colour flag: a hidden layer

int FillColourRect(HWND item, HDC dc, const RECT* rect, uint32_t colour);
int DrawColourSwatchRight(HWND item, HDC dc, const RECT* rect, uint32_t colour);
int DrawColourSwatchRightAlt(HWND item, HDC dc, const RECT* rect, uint32_t colour);
int DrawColourSwatchLeft(HWND item, HDC dc, const RECT* rect, uint32_t colour);
int DrawLabelledSwatch(HWND item, HDC dc, const RECT* rect, uint32_t colour, const char* text);

// One entry of an owner-drawn layer list or combo box: white ground, the
// layer's screen colour as a swatch at the right end when it has a record,
// black text from x 0 (lists) or 4 (combos), a selected entry inverted but
// for its rightmost 40 pixels (the whole width for a combo entry without a
// record). Lists draw on ODA_DRAWENTIRE and ODA_SELECT, combos on
// ODA_DRAWENTIRE only (the edit field of a combo is drawn too).
void DrawLayerEntry(const DRAWITEMSTRUCT* draw, int hasRecord, uint32_t screenColour);
// The height of an owner-drawn layer entry: the dialog base unit's height,
// 18 where that is 20.
int LayerEntryHeight();

// The same samples painted through the screen back buffer (win32/samples.cpp):
// at the right end of the item (RightLow: 24 pixels lower unless the item's
// top lies between 2 and 6), at its left end, and the whole control filled.
int DrawColourSampleRight(HWND control, HDC dc, const RECT* item, uint32_t colour);
int DrawColourSampleRightLow(HWND control, HDC dc, const RECT* item, uint32_t colour);
int DrawColourSampleLeft(HWND control, HDC dc, const RECT* item, uint32_t colour);
int FillItemThroughBackBuffer(HWND control, HDC dc, const RECT* item, uint32_t colour);

// The histogram graphics with GDI into an owner-drawn control (the item
// rectangle starts at 0, 0): the histogram with its scale marks and their
// labels, a level marker with its value, and the stretch curve. The
// geometry is swatchdraw.h's.
int DrawHistogram(HWND item, HDC dc, const RECT* rect, uint32_t colour, int first, int last, const int32_t* counts);
int DrawHistogramMarker(HWND item, HDC dc, const RECT* rect, uint32_t colour, int first, int last, int mark);
int DrawHistogramCurve(HWND item, HDC dc, const RECT* rect, uint32_t colour, int first, int last, int start, int end,
                       double curvature);
// The feather profile of the mode over the levels first to last, running from
// level `start` to `end`, in grey.
int DrawFeatherCurve(HWND item, HDC dc, const RECT* rect, int first, int last, int start, int end, int mode);
