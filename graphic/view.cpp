// The view transform, the grid and the document view settings of a graphic
// window. Numbers read from a document (grid steps, unit factors, zero
// points) are checked before they reach the transform, so that a damaged
// record cannot turn the cursor or the grid into NaN.
#include "graphic/view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/datafile.h"
#include "core/items.h"
#include "core/pixelbuffer.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/textmatch.h"
#include "graphic/crosshair.h"
#include "render/backbuffer.h"
#include "render/raster.h"
#include "render/screendevice.h"
#include "graphic/windowposts.h"

namespace {

// GridUnit falls back on this pair whenever the document offers no usable step, so GridStep is
// finite and positive after each call of it.
constexpr double kDefaultGridStep = 0.001;   // inches
constexpr uint32_t kDefaultGridFormat = 3;   // three decimals of the inch

// Sub-cells of the records read here.
constexpr uint8_t kGridLength = 4;
constexpr uint8_t kGridRatio = 8;
// Tags have a meaning only within their own record: 4 and 8 are a length and a ratio in a
// Gridsnaps record, but x and y in a point record.
constexpr uint8_t kPointX = 4;
constexpr uint8_t kPointY = 8;
constexpr uint8_t kDisplayDrawModes = 0x21;
constexpr uint8_t kDisplayDotSpacing = 0x22;
constexpr uint8_t kDisplayDotColor = 0x23;
constexpr uint8_t kDisplayBackgroundColor = 0x24;
constexpr uint8_t kDisplayHighlightColor = 0x25;
constexpr uint8_t kDisplayAttentionColor = 0x26;

// The pixel sums are made in 64 bits, so a far point ends at the int32 limit instead of wrapping
// round to the other side of the screen.
int32_t ClampToInt32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

double FiniteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

uint32_t ColourOf(const Cell* cell) { return ToScreenColour(cell->a.u32[0]); }

// The file path of a DataFile into `path` ("" when it has none).
void DocumentPath(Cell* head, char* path, size_t size) {
    // The terminator is written first, so a document without a name leaves an empty string. Only
    // the first member after the head is looked at; a file name record further on is not found.
    path[0] = 0;
    Cell* record = NextMember(head);
    if (record != head && record->tag == kTagHeaderRecord && CellKey(record) == kHeaderKeyFileName)
        CopyRecordText(path, size, record);
}

// Cuts a path before its extension: the last "." after the last folder
// separator. A path without one stays whole.
void CutExtension(char* path) {
    // In "C:\a.b\main" the last dot belongs to a folder: the scan from the dot meets the backslash
    // and the path stays whole. "C:\a\main.sch" becomes "C:\a\main".
    char* dot = std::strrchr(path, '.');
    if (!dot) return;
    for (const char* p = dot; *p; p++)
        if (*p == '\\' || *p == '/' || *p == ':') return;
    *dot = 0;
}

// A member equal to the head means the ring has ended, so a document with too few layers fails
// here before its sub-cells are read.
bool IsLayerRecordOf(Cell* head, Cell* member, uint16_t number, uint8_t type) {
    if (member == head || member->tag != kTagHeaderRecord || CellKey(member) != kHeaderKeyLayer) return false;
    const Cell* colour = member->link;
    return member->value == number && colour && colour->tag == kLayerCodeScreen && (colour->subType & 7) == type;
}

}  // namespace

// ---- The view transform

ScreenPoint WorldToScreenPoint(const EditingWindow* window, double x, double y) {
    // Offsets are counted from the left edge and, as world y runs upwards, from the bottom edge.
    // With left 200, origin x 1.0 and zoom 100, x = 1.5 gives trunc(50.5) = 50 and so column 250.
    int64_t column = int64_t(window->WindowRect.left) + TruncPixel((x - window->ViewOrigin.x) * window->Zoom + 0.5);
    int64_t row = int64_t(window->WindowRect.bottom) - TruncPixel((y - window->ViewOrigin.y) * window->Zoom + 0.5);
    return {ClampToInt32(column), ClampToInt32(row)};
}

// Client rows run down from the top, so the row is taken from the height first: with a height of
// 600 and a zoom of 100, row 100 lies 500 pixels or 5 units above the origin.
WorldPoint ClientToWorld(const EditingWindow* window, double cx, double cy) {
    double zoom = window->Zoom;
    if (zoom == 0.0) return window->ViewOrigin;
    double height = double(window->WindowRect.bottom) - double(window->WindowRect.top);
    return {cx / zoom + window->ViewOrigin.x, (height - cy) / zoom + window->ViewOrigin.y};
}

int ScrollView(EditingWindow* window, int32_t dx, int32_t dy) {
    if (window->Zoom == 0.0) return 0;
    // The XOR overlays come off before the pixels move and go on again
    // after: the parts that scroll out of the view or in from beyond it
    // would otherwise be erased where they were never drawn.
    bool shown = window->CrossHairState == kCrossHairDrawn;
    // The erase must come before the origin changes: afterwards the same CursorPoint maps to other
    // pixels and the XOR would not meet its old drawing.
    if (shown) {
        BeginScreenOutput(window->View);
        EraseCrossHair(window);
        EndScreenOutput();
    }
    // At zoom 100 a dx of 50 lowers the origin's x by 0.5, so a fixed world point appears 50
    // pixels further right. For y the sign turns, because pixels count down and the world counts
    // up.
    window->ViewOrigin.x -= dx / window->Zoom;
    window->ViewOrigin.y += dy / window->Zoom;
    ScrollViewPixels(window, dx, dy);
    TellQuickZoom(window);
    if (shown) {
        BeginScreenOutput(window->View);
        DrawCrossHair(window);
        EndScreenOutput();
    }
    return 1;
}

// ---- Grid and snapping

double GridUnit(EditingWindow* window) {
    double step = kDefaultGridStep;
    uint32_t format = kDefaultGridFormat;
    // This only looks the record up, so asking for the grid does not add one to the document.
    Cell* record = window->ActiveDataFile ? FindHeaderRecord(window->ActiveDataFile, kHeaderKeyGridsnaps) : nullptr;
    const Cell* grid = record ? record->link : nullptr;
    if (grid && (grid->tag == kGridLength || grid->tag == kGridRatio)) {
        double value;
        if (grid->tag == kGridLength) {
            value = GetCellValue(grid);
        } else {
            double numerator = RatioNumerator(grid);
            double denominator = RatioDenominator(grid);
            // A ratio of 0/40 is read as 1/40, a step of 0.025 before the unit is applied.
            if (numerator == 0.0) numerator = 1.0;
            value = denominator != 0.0 ? numerator / denominator : kDefaultGridStep;
        }
        // Taken by reference, so a zero factor is repaired in the window's own table and the value
        // is used undivided. Otherwise a value of 1.27 with a factor of 2.54 gives a step of 0.5
        // inch.
        UnitEntry& unit = window->UnitsTable[grid->subType >> 4];
        if (unit.factor == 0.0)
            unit.factor = 1.0;
        else
            value /= unit.factor;
        // A zero, negative or non-finite step would stop the grid and the
        // snapping; such a value falls back to the default.
        if (std::isfinite(value) && value > 0.0) {
            // Step and format are taken over together, so the format never describes a value that
            // was rejected.
            step = value;
            format = grid->subType;
        }
    }
    window->GridStep = step;
    window->GridFormat = format;
    return step;
}

double SnapToGrid(double v, double step, double zero) {
    return step * std::floor((v - zero + step / 2) / step) + zero;
}

int SnapCursorPoint(EditingWindow* window, int axes) {
    // The negated comparison also catches NaN, which fails every comparison. A negative or
    // infinite step is computed anew as well, before SnapToGrid divides by it.
    if (!(window->GridStep > 0.0) || !std::isfinite(window->GridStep)) GridUnit(window);
    double step = window->GridStep;
    WorldPoint& point = window->CursorPoint;
    if (axes != 2) {
        double g = SnapToGrid(point.x, step, window->ZeroPoint.x);
        // The remainder is signed: added to the snapped point it gives the old one back. An axis
        // that is not asked for keeps the remainder of an earlier snap.
        window->SnapRemainder.x = point.x - g;
        point.x = g;
    }
    if (axes != 1) {
        double g = SnapToGrid(point.y, step, window->ZeroPoint.y);
        window->SnapRemainder.y = point.y - g;
        point.y = g;
    }
    return 1;
}

// ---- Settings of the active document

int CurrentLayer(const EditingWindow* window) {
    // Without a document or a Display record the answer is layer 0, and no record is made for the
    // question.
    Cell* record = window->ActiveDataFile ? FindHeaderRecord(window->ActiveDataFile, kHeaderKeyDisplay) : nullptr;
    return record ? record->value : 0;
}

int SetCurrentLayer(EditingWindow* window, uint16_t layer) {
    Cell* record = window->ActiveDataFile ? GetHeaderRecord(window->ActiveDataFile, kHeaderKeyDisplay) : nullptr;
    // A layer that is already current leaves here, which spares the status bar a repaint.
    if (!record || record->value == layer) return 0;
    record->value = layer;
    if (window->StatusBar) InvalidateWindowRect(window->StatusBar, nullptr);
    return 1;
}

int LoadZeroPoint(EditingWindow* window) {
    Cell* head = window->ActiveDataFile;
    if (!head) return 0;
    Cell* record = FindHeaderRecord(head, kHeaderKeyZeroPoint);
    if (!record) {
        // Only a record made here gets the two zero cells. One that exists but lacks a cell is
        // left as it is in the document.
        record = GetHeaderRecord(head, kHeaderKeyZeroPoint);
        if (record) {
            // The y cell is appended behind the x cell, so it is tried only when x was made.
            Cell* x = ChainAppendValue(record, kPointX, kCoordinateSubType, WordOf(0.0), WordOfInt(0));
            if (x) ChainAppendValue(x, kPointY, kCoordinateSubType, WordOf(0.0), WordOfInt(0));
        }
    }
    window->ZeroPoint.x = FiniteOrZero(GetCellValue(FindSubCell(record, kPointX)));
    window->ZeroPoint.y = FiniteOrZero(GetCellValue(FindSubCell(record, kPointY)));
    return 1;
}

uint32_t LoadViewSettings(EditingWindow* window) {
    Cell* record = window->ActiveDataFile ? GetHeaderRecord(window->ActiveDataFile, kHeaderKeyDisplay) : nullptr;
    uint32_t drawModes = 0;
    // A setting without a cell keeps the window's earlier value. Without a draw modes cell the
    // function answers 0 while the window's DrawModes stays as it was. When a tag occurs twice,
    // the later cell wins.
    for (const Cell* cell = record ? record->link : nullptr; cell; cell = cell->link) {
        switch (cell->tag) {
        case kDisplayDrawModes:
            drawModes = cell->a.u32[0];
            window->DrawModes = drawModes;
            break;
        case kDisplayDotSpacing: window->DotSpacing = FiniteOrZero(GetCellValue(cell)); break;
        case kDisplayDotColor: window->DotColor = ColourOf(cell); break;
        case kDisplayBackgroundColor: window->BackgroundColor = ColourOf(cell); break;
        case kDisplayHighlightColor: window->HighlightColor = ColourOf(cell); break;
        case kDisplayAttentionColor: window->AttentionColor = ColourOf(cell); break;
        default: break;   // the layer name, the ratsnest colour, unknown cells
        }
    }
    return drawModes;
}

int LoadBlockRegion(EditingWindow* window) {
    Cell* record = window->ActiveDataFile ? FindHeaderRecord(window->ActiveDataFile, kHeaderKeyBlockRegion) : nullptr;
    // The pointer leads into the document itself, not to a copy. It and the reference point are
    // set before the test, so nothing of a previous document's block is left behind.
    window->DefinedBlock = record;
    window->SourceReferencePoint = {0.0, 0.0};
    if (!record) return 0;
    for (const Cell* cell = record->link; cell; cell = cell->link) {
        // Only the low nibble of the tag is compared, so a cell tagged 0x14 counts as x as well as
        // one tagged 4.
        if ((cell->tag & 0x0F) == kPointX) window->SourceReferencePoint.x = FiniteOrZero(GetCellValue(cell));
        if ((cell->tag & 0x0F) == kPointY) window->SourceReferencePoint.y = FiniteOrZero(GetCellValue(cell));
    }
    return 1;
}

// ---- Document tests

Cell* GetDefaultComponentText(Cell* head) {
    Cell* record = head ? GetHeaderRecord(head, kHeaderKeyDefaultComponent) : nullptr;
    if (!record) return nullptr;
    if (!record->link) {
        // The head is made on the first request and found again by later ones. It is hung on the
        // record only when complete, so when no cell is to be had the record stays without a link
        // and the next call tries again.
        Cell* ring = AllocCell();
        if (!ring) return nullptr;
        MakeRingOfOne(ring);
        ring->link = record;
        record->link = ring;
    }
    return record->link;
}

int IsSchematicDocument(Cell* head) {
    Cell* layer0 = head ? FindLayer(head, 0) : nullptr;
    if (!layer0) return 0;
    // The layers must follow one another directly: any other record between them makes the answer
    // 0. The second step is taken only after the first has passed, so the walk does not run on
    // past the ring's end.
    Cell* symbols = NextMember(layer0);
    if (!IsLayerRecordOf(head, symbols, 1, kLayerSymbols)) return 0;
    return IsLayerRecordOf(head, NextMember(symbols), 2, kLayerSchematic) ? 1 : 0;
}

int SameDocumentStem(Cell* a, Cell* b) {
    // Both heads are tested before any path is read, since DocumentPath walks the ring behind the
    // head.
    for (const Cell* head : {a, b}) {
        if (!head || head->tag != 0) return 0;
        int kind = DataFileKind(head);
        if (kind != kEditorPcb && kind != kEditorSchematic) return 0;
    }
    char pathA[1024], pathB[1024];
    DocumentPath(a, pathA, sizeof pathA);
    DocumentPath(b, pathB, sizeof pathB);
    // Two documents without a name would otherwise have equal, empty stems and pass as one design.
    if (!pathA[0] || !pathB[0]) return 0;
    CutExtension(pathA);
    CutExtension(pathB);
    // WildcardMatch answers 0 for a match.
    return WildcardMatch(pathA, pathB) == 0 ? 1 : 0;
}

int32_t CountPixelArrays(Cell* head) {
    if (!head) return 0;
    int32_t arrays = 0, changed = 0;
    bool other = false;
    for (Cell* member = NextMember(head); member != head; member = NextMember(member)) {
        switch (member->tag & 0x0F) {
        case kItemPixelArray: {
            // Holding each count to 32767 keeps the two halves of the result apart: 3 arrays, 1 of
            // them changed, give 65539. The largest sum, 2147450879, still fits an int32_t and can
            // be negated.
            if (arrays < 0x7FFF) arrays++;
            const Cell* slot = FindSubCell(member, kSlotCurrentImage);
            // An array without a current image slot, or with a null image, counts as an array but
            // not as a changed one.
            const PixelBuffer* image = slot ? static_cast<const PixelBuffer*>(slot->b.ptr) : nullptr;
            if (image && image->state != 255 && changed < 0x7FFF) changed++;
            break;
        }
        case kItemLine:
        case kItemArc:
        case kItemSpiral:
        case kItemPad:
        case kItemText:
        case 13:   // a TextLine
        case kItemComponent:
            // Only what the user made counts: flood fills and routes do not.
            if ((member->subType & 0xF0) == 0) other = true;
            break;
        default: break;   // header records and list heads
        }
    }
    int32_t count = arrays + 65536 * changed;
    // The kind of document is read from the DataFile node the head links to, and from the head
    // itself when there is no such node.
    const Cell* node = head->link && head->link->tag == kTagDataFileNode ? head->link : head;
    int kind = node->subType & kEditorKindMask;
    return !other && (kind == kEditorGisMap || kind == kEditorPixel) ? count : -count;
}
