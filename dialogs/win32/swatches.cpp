// Owner-drawn colour samples with GDI. See swatches.h.
#include "dialogs/win32/swatches.h"

#include <cstring>

// Paints colour samples and layer entries into the caller's device context. Colours come as
// 0xRRGGBB and are repacked here for COLORREF, which keeps red in its low byte; higher bits are
// dropped. The left and right swatches differ only in x and share one routine. Pens, brushes, text
// colours and background modes that are changed are put back before returning.
static COLORREF ColourRef(uint32_t colour) { return RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF); }

int FillColourRect(HWND, HDC dc, const RECT* rect, uint32_t colour) {
    HBRUSH brush = CreateSolidBrush(ColourRef(colour));
    FillRect(dc, rect, brush);
    DeleteObject(brush);
    return 1;
}

static int DrawSwatchAt(HDC dc, int x, int y, uint32_t colour) {
    HBRUSH brush = CreateSolidBrush(ColourRef(colour & 0xFFFFFF));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // The outline covers 26 by 14 pixels, edges included. A hidden layer fills only the lower
    // right triangle; the two lines then close the box, and the last pixel, which LineTo omits, is
    // a corner the polygon already drew.
    if (colour & kSwatchHidden) {
        POINT triangle[3] = {{x, y + 13}, {x + 25, y + 13}, {x + 25, y}};
        Polygon(dc, triangle, 3);
        MoveToEx(dc, x, y + 13, nullptr);
        LineTo(dc, x, y);
        LineTo(dc, x + 25, y);
    } else {
        POINT box[4] = {{x, y}, {x + 25, y}, {x + 25, y + 13}, {x, y + 13}};
        Polygon(dc, box, 4);
    }
    // The brush must leave the device context first: DeleteObject fails on a selected one.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    return 1;
}

int DrawColourSwatchRight(HWND, HDC dc, const RECT* rect, uint32_t colour) {
    // Leaves two pixels free at the right edge; in an entry 16 high the box starts 1 below the
    // top.
    return DrawSwatchAt(dc, rect->right - 28, rect->top + (rect->bottom - rect->top - 14) / 2, colour);
}

int DrawColourSwatchRightAlt(HWND item, HDC dc, const RECT* rect, uint32_t colour) {
    return DrawColourSwatchRight(item, dc, rect, colour);
}

int DrawColourSwatchLeft(HWND, HDC dc, const RECT* rect, uint32_t colour) {
    return DrawSwatchAt(dc, rect->left, rect->top + (rect->bottom - rect->top - 14) / 2, colour);
}

int DrawLabelledSwatch(HWND item, HDC dc, const RECT* rect, uint32_t colour, const char* text) {
    // Keeps the low six bits of each channel, so none exceeds 63: 0xFF8040 gives 0x3F0000.
    FillColourRect(item, dc, rect, colour & 0x3F3F3F);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = SetTextColor(dc, ColourRef(colour));
    RECT r = *rect;
    DrawTextA(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    return 1;
}

void DrawLayerEntry(const DRAWITEMSTRUCT* draw, int hasRecord, uint32_t screenColour) {
    // An empty list or combo sends itemID as -1.
    if (int(draw->itemID) < 0) return;
    bool combo = draw->CtlType == ODT_COMBOBOX;
    if (!(draw->itemAction & ODA_DRAWENTIRE) && (combo || !(draw->itemAction & ODA_SELECT))) return;
    HDC dc = draw->hDC;
    RECT r = draw->rcItem;
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (hasRecord) DrawColourSwatchRight(draw->hwndItem, dc, &r, screenColour);
    char text[256] = {};
    LRESULT length = SendMessageA(draw->hwndItem, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, draw->itemID, 0);
    // At most 255 characters fit beside the terminator; a longer text or an error result draws as
    // empty.
    if (length >= 0 && length < LRESULT(sizeof text))
        SendMessageA(draw->hwndItem, combo ? CB_GETLBTEXT : LB_GETTEXT, draw->itemID, reinterpret_cast<LPARAM>(text));
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = SetTextColor(dc, RGB(0, 0, 0));
    TextOutA(dc, combo ? 4 + r.left : r.left, (r.top + r.bottom - metrics.tmHeight) / 2, text, int(std::strlen(text)));
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    if (draw->itemState & ODS_SELECTED) {
        // Stops short of the swatch, whose colour would otherwise show inverted.
        int right = combo && !hasRecord ? r.right : r.right - 40;
        PatBlt(dc, r.left, r.top, right - r.left, r.bottom - r.top, DSTINVERT);
    }
}

int LayerEntryHeight() {
    int height = HIWORD(GetDialogBaseUnits());
    return height == 20 ? 18 : height;
}
