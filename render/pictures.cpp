// Building the built-in pictures from their word tables, and painting one
// onto a Canvas. The tables themselves are in picturedata.cpp (made by
// resources/make_pictures.py). Every read of a table is bounded by its
// length, so a table without its closing 0 cannot run on.
#include "render/pictures.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/datafile.h"
#include "core/fonttable.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "render/circles.h"

// Turns compact word tables into lists of cells and draws those lists on a Canvas. Building
// decodes one record at a time into an item with a chain of attribute sub-cells and puts it at the
// end of the picture's ring; text records may also set PdfCreatorText and PdfAuthorText on the
// way. Painting reads the chains back into arrays of values, first to find one box around the
// editor kind's picture and picture 0, then to draw both at one scale. Building has to come first:
// each head below points at itself, an empty ring with nothing to paint.
Cell BuiltInPictures[kBuiltInPictureCount] = {
    {&BuiltInPictures[0], 0, 0, 0, 0, {&BuiltInPictures[0]}, {&BuiltInPictures[0]}},
    {&BuiltInPictures[1], 0, 0, 0, 0, {&BuiltInPictures[1]}, {&BuiltInPictures[1]}},
    {&BuiltInPictures[2], 0, 0, 0, 0, {&BuiltInPictures[2]}, {&BuiltInPictures[2]}},
    {&BuiltInPictures[3], 0, 0, 0, 0, {&BuiltInPictures[3]}, {&BuiltInPictures[3]}},
    {&BuiltInPictures[4], 0, 0, 0, 0, {&BuiltInPictures[4]}, {&BuiltInPictures[4]}},
    {&BuiltInPictures[5], 0, 0, 0, 0, {&BuiltInPictures[5]}, {&BuiltInPictures[5]}},
    {&BuiltInPictures[6], 0, 0, 0, 0, {&BuiltInPictures[6]}, {&BuiltInPictures[6]}},
    {&BuiltInPictures[7], 0, 0, 0, 0, {&BuiltInPictures[7]}, {&BuiltInPictures[7]}},
    {&BuiltInPictures[8], 0, 0, 0, 0, {&BuiltInPictures[8]}, {&BuiltInPictures[8]}},
};

// Indexed by the low four bits of a record's header word, so a masked index cannot leave the
// array. Entries 0 and 7 are both black.
const uint32_t kPicturePalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAAAA00, 0x000000, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF00, 0xFFFFFF};

// Both arrays have room for the closing NUL, which the strlen calls in NoteSignedText depend on.
const char kVersionTextSignature[10] = "Version: ";
const char kOwnerTextSignature[12] = "Licensed to";

std::string PdfCreatorText;
std::string PdfAuthorText;

namespace {

constexpr uint32_t kPictureBackground = 0x909090;
constexpr uint8_t kLengthSubType = 3;   // ValueCell of widths and heights: 3 decimals, the inch
// A text in this colour index with p up to the limit below is centred and tested for a signature.
// The limit of 20 is a height of 20 x 6 / 1000 = 0.12 inch.
constexpr int kSignatureColour = 4;
constexpr int kSignatureHeightLimit = 20;

// Appends sub-cells to an item's chain, remembering the last; after a
// failed append every later one is skipped and `failed` stays set.
struct ChainWriter {
    Cell* last;
    bool failed;
};

// Each new cell becomes the point where the next one is appended, so sub-cells stand in the order
// of the calls. Callers that go on to use the returned cell must allow for null.
Cell* Add(ChainWriter& w, uint8_t tag, uint8_t subType, CellWord a) {
    if (w.failed) return nullptr;
    Cell* cell = ChainAppendValue(w.last, tag, subType, a, WordOfInt(0));
    if (!cell) {
        w.failed = true;
        return nullptr;
    }
    w.last = cell;
    return cell;
}

Cell* AddDouble(ChainWriter& w, uint8_t tag, double v) { return Add(w, tag, kCoordinateSubType, WordOf(v)); }

// Table coordinates are unsigned thousandths of an inch: 2500 is 2.5, and the largest word gives
// 65.535.
double Thousandths(uint16_t word) { return word / 1000.0; }

// The header records every picture starts with.
void AddPictureHeader(Cell* list) {
    ListAppendText(list, kHeaderKeyFileName, "QuorSplash");
    // A header record that cannot be appended is passed over; the others and the items are still
    // made.
    if (Cell* units = ListAppendTagged(list, kHeaderKeyUnits)) {
        ChainWriter w = {units, false};
        Add(w, 3, 6, WordOf(1.0));
        if (Cell* name = Add(w, 15, 0, WordOfInt(0))) name->a.u = '"';
    }
    if (Cell* grid = ListAppendTagged(list, kHeaderKeyGridsnaps)) {
        ChainWriter w = {grid, false};
        Add(w, 4, 3, WordOf(0.001));
    }
    if (Cell* display = ListAppendTagged(list, kHeaderKeyDisplay)) {
        ChainWriter w = {display, false};
        Add(w, 33, 0, WordOfInt(0x030607));
        Add(w, 34, 0, WordOfInt(0));
        Add(w, 35, 0, WordOfInt(0xFFFFFF));
        // The same value as kPictureBackground. Painting fills with that constant and does not
        // read this record, so a change of colour has to be made in both places.
        Add(w, 36, 0, WordOfInt(0x909090));
        Add(w, 37, 0, WordOfInt(0xFFFFFF));
        Add(w, 38, 0, WordOfInt(0xFFFF00));
        Add(w, 39, 0, WordOfInt(0xFFFF00));
    }
    if (Cell* layer = ListAppendTagged(list, kHeaderKeyLayer)) {
        ChainWriter w = {layer, false};
        Add(w, kLayerCodeScreen, 0, WordOfInt(0));
        if (Cell* print = Add(w, kLayerCodePrint, 0, WordOfInt(0))) StoreCellText(print, "Layer");
    }
}

// A finished item goes to the end of the list; a half-built one is freed.
Cell* FinishItem(Cell* list, Cell* item, const ChainWriter& w) {
    // The item is not in the list yet, so its chain and the cell itself are all there is to free.
    // The null answer keeps it out of the caller's count.
    if (w.failed) {
        FreeChain(item->link);
        FreeCell(item);
        return nullptr;
    }
    // Before the head means last in the ring. Painting walks from the head, so records are drawn
    // in table order and later ones cover earlier ones.
    ListInsertBefore(item, list);
    return item;
}

Cell* AddPictureLine(Cell* list, uint32_t colour, int p, const uint16_t* d) {
    Cell* item = AllocTaggedCell(MakeItemTagWord(kItemLine, 0, 0));
    if (!item) return nullptr;
    double x1 = Thousandths(d[0]), y1 = Thousandths(d[1]), x2 = Thousandths(d[2]), y2 = Thousandths(d[3]);
    ChainWriter w = {item, false};
    Add(w, kLineColor, 0, WordOfInt(colour));
    // A width of 0 gets no cell; readers start from zeroed values and so still see 0. A p of 10 is
    // a pen of 0.01 inch.
    if (p) Add(w, kLineWidth, kLengthSubType, WordOf(p / 1000.0));
    AddDouble(w, kLineX1, x1);
    AddDouble(w, kLineY1, y1);
    AddDouble(w, kLineX2, x2);
    AddDouble(w, kLineY2, y2);
    // With p 0 the record is a filled rectangle, and its corners are added as vertices going round
    // the edge: 1000, 2000, 3000, 2500 gives (1, 2), (3, 2), (3, 2.5), (1, 2.5). PaintList tells a
    // rectangle from a line by these vertices, not by the width.
    if (!p) {
        const double corners[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
        for (const auto& corner : corners) {
            AddDouble(w, kLineVertexX, corner[0]);
            AddDouble(w, kLineVertexY, corner[1]);
        }
    }
    return FinishItem(list, item, w);
}

Cell* AddPictureArc(Cell* list, uint32_t colour, int p, const uint16_t* d) {
    Cell* item = AllocTaggedCell(MakeItemTagWord(kItemArc, 0, 0));
    if (!item) return nullptr;
    ChainWriter w = {item, false};
    Add(w, kArcColor, 0, WordOfInt(colour));
    Add(w, kArcWidth, kLengthSubType, WordOf(p / 1000.0));
    AddDouble(w, kArcCenterX, Thousandths(d[0]));
    AddDouble(w, kArcCenterY, Thousandths(d[1]));
    Add(w, kArcRadius, kLengthSubType, WordOf(Thousandths(d[2])));
    // The high byte is the start and the low byte the sweep, both in 256ths of a turn: 0x4080
    // starts at 0.25 and sweeps 0.5. A byte cannot hold a whole turn, so the sweep ends at
    // 255/256.
    AddDouble(w, kArcStart, (d[3] >> 8) / 256.0);
    AddDouble(w, kArcSweep, (d[3] & 0xFF) / 256.0);
    return FinishItem(list, item, w);
}

// Unscrambles the text words from `at` (at most `left` of them) into
// `text` and answers the words taken; 0 when the text does not end within
// the table.
size_t UnscrambleText(const uint16_t* at, size_t left, std::string& text) {
    uint8_t previous = kPictureTextKey;
    bool stopped = false;   // a NUL first character ends what is stored, not the words
    text.clear();
    for (size_t i = 0; i < left; i++) {
        // Each character is XORed with the plain character before it, the first with the key, low
        // byte before high byte. The words 0x2112, 0x0069 give 0x12 ^ 0x5A = 'H', 0x21 ^ 'H' =
        // 'i', then two zeros, so the text is "Hi" and the answer 2.
        uint8_t first = uint8_t(uint8_t(at[i]) ^ previous);
        uint8_t second = uint8_t(uint8_t(at[i] >> 8) ^ first);
        previous = second;
        if (!first) stopped = true;
        if (!stopped) text += char(first);
        // Only a zero in the high half ends the words. The count includes this word, so the caller
        // can step straight to the next header.
        if (!second) return i + 1;
        if (!stopped) text += char(second);
    }
    return 0;
}

Cell* AddPictureText(Cell* list, uint32_t colourIndex, int p, const uint16_t* d, const std::string& text) {
    Cell* item = AllocTaggedCell(MakeItemTagWord(kItemText, 0, 0));
    if (!item) return nullptr;
    ChainWriter w = {item, false};
    Add(w, kTextColor, 0, WordOfInt(kPicturePalette[colourIndex]));
    Add(w, kTextHeight, kLengthSubType, WordOf(p * 6 / 1000.0));
    AddDouble(w, kTextX, Thousandths(d[0]));
    AddDouble(w, kTextY, Thousandths(d[1]));
    // A provisional length; the text is measured at the end of this function, once the item is
    // complete and in the list.
    AddDouble(w, kTextLength, 1.0);
    bool centred = colourIndex == kSignatureColour && p <= kSignatureHeightLimit;
    Cell* format = Add(w, kTextFormat, 0, WordOfInt(centred ? 1 : 0));
    // Marking the writer as failed makes FinishItem free the item, so a text whose characters
    // could not be stored does not enter the list.
    if (format && !text.empty() && !StoreCellText(format, text.c_str())) w.failed = true;
    if (!FinishItem(list, item, w)) return nullptr;
    MeasureTextLength(item);
    return item;
}

// The tail of a text behind a signature, without the blanks that follow
// the signature.
std::string TailAfter(const std::string& text, size_t length) {
    size_t start = length;
    while (start < text.size() && text[start] == ' ') start++;
    return text.substr(std::min(start, text.size()));
}

void NoteSignedText(const std::string& text) {
    size_t version = std::strlen(kVersionTextSignature), owner = std::strlen(kOwnerTextSignature);
    // "Version: 2.1" stores "2.1". The caller has already cut trailing blanks, so a bare "Version:
    // " arrives one character short, does not match and leaves the stored text alone. A later
    // match replaces an earlier one.
    if (text.compare(0, version, kVersionTextSignature) == 0 && text.size() >= version)
        PdfCreatorText = TailAfter(text, version);
    else if (text.compare(0, owner, kOwnerTextSignature) == 0 && text.size() >= owner)
        PdfAuthorText = TailAfter(text, owner);
}

// ---- Painting

struct Box {
    // The limits start inside out, so the first point added sets all four, and Empty holds until
    // then.
    double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;
    void Add(double x, double y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    bool Empty() const { return minX > maxX || minY > maxY; }
};

// The attribute values of an item by code (the last of each code).
void ReadValues(const Cell* item, double v[16], uint32_t* colour) {
    *colour = 0;
    // Codes the item lacks leave their entry in v untouched, so callers pass a zeroed array.
    for (const Cell* cell = item->link; cell; cell = cell->link) {
        // The array has 16 entries; sub-cells with higher codes must be skipped to stay inside it.
        if (cell->tag >= 16) continue;
        if (cell->tag == 1) *colour = uint32_t(cell->a.u) & 0xFFFFFF;
        else if (cell->tag) v[cell->tag] = GetCellValue(cell);
    }
}

// Where a text starts: its insertion point, moved left by half its length
// when it is centred.
double TextStartX(const Cell* item, const double v[16]) {
    const Cell* format = FindSubCell(const_cast<Cell*>(item), kTextFormat);
    double length = std::fabs(v[kTextLength]);
    // The low two bits of the format hold the alignment, and 1 means centred: an insertion point
    // at 4 with a length of 3 starts at 2.5. GrowBox and PaintText both use this, so the measured
    // box and the drawn text agree.
    return v[kTextX] - (format && (format->a.u & 3) == 1 ? length / 2 : 0.0);
}

void GrowBox(Box& box, Cell* list) {
    for (Cell* item = NextMember(list); item != list; item = NextMember(item)) {
        double v[16] = {};
        uint32_t colour;
        ReadValues(item, v, &colour);
        switch (ItemKind(item)) {
        case kItemLine:   // a line or a rectangle: its two corners, grown by half the pen
            // The corners may come in either order, hence min and max. A line from 1 to 3 with a
            // pen of 0.1 covers 0.95 to 3.05; a filled rectangle has no width and is not grown.
            box.Add(std::min(v[kLineX1], v[kLineX2]) - v[kLineWidth] / 2, std::min(v[kLineY1], v[kLineY2]) - v[kLineWidth] / 2);
            box.Add(std::max(v[kLineX1], v[kLineX2]) + v[kLineWidth] / 2, std::max(v[kLineY1], v[kLineY2]) + v[kLineWidth] / 2);
            break;
        case kItemArc:    // the whole circle
            // A partial arc counts as its full circle too, so the box can be larger than what is
            // drawn.
            box.Add(v[kArcCenterX] - v[kArcRadius] - v[kArcWidth] / 2, v[kArcCenterY] - v[kArcRadius] - v[kArcWidth] / 2);
            box.Add(v[kArcCenterX] + v[kArcRadius] + v[kArcWidth] / 2, v[kArcCenterY] + v[kArcRadius] + v[kArcWidth] / 2);
            break;
        case kItemText: { // from the start to the measured end, one height high
            double x = TextStartX(item, v);
            box.Add(x, v[kTextY]);
            box.Add(x + std::fabs(v[kTextLength]), v[kTextY] + v[kTextHeight]);
            break;
        }
        default:          // header records draw nothing
            break;
        }
    }
}

struct PictureView {
    Canvas* canvas;
    double scale;            // pixels per inch
    double originX, originY; // world point at pixel column 0, row 0
};

int32_t Column(const PictureView& v, double x) { return int32_t(std::lround((x - v.originX) * v.scale)); }
// No flip is needed, as rows grow in the same direction as y.
int32_t Row(const PictureView& v, double y) { return int32_t(std::lround((y - v.originY) * v.scale)); }
// Rounds down, and caps before the conversion so that a huge length cannot overflow the integer.
// Callers raise pens to at least 1 pixel.
int32_t Pixels(const PictureView& v, double length) { return int32_t(std::min(length * v.scale, 32000.0)); }
// 65536 steps make a turn, and the mask wraps: 0.25 becomes 16384, -0.25 becomes 49152, and a
// whole turn becomes 0.
uint32_t Turns16(double turns) { return uint32_t(int64_t(std::floor(turns * 65536.0))) & 0xFFFF; }

void PaintText(const PictureView& view, Cell* item, const double v[16], uint32_t colour) {
    TextCells cells;
    IndexTextCells(&cells, item);
    char text[256];
    CopyCellTextRaw(text, sizeof text, cells.text);
    double height = v[kTextHeight], x = TextStartX(item, v), y = v[kTextY];
    int32_t pen = std::max(1, Pixels(view, height / 8));
    for (const char* c = text; *c; c++) {
        unsigned char code = uint8_t(*c);
        Cell* glyph = GlyphHeader(0, code);
        // Font 0 goes first and the legacy font fills its gaps. A character in neither draws
        // nothing and does not move x.
        if (!glyph) glyph = GlyphHeader(kLegacyFont, code);
        if (!glyph) continue;
        double g[16] = {};
        uint32_t unused;
        ReadValues(glyph, g, &unused);
        for (Cell* stroke = NextMember(glyph); stroke != glyph; stroke = NextMember(stroke)) {
            double s[16] = {};
            ReadValues(stroke, s, &unused);
            // Glyph coordinates are in units of the text height, measured from the glyph's left
            // edge: 0.5 at a height of 0.12 lies 0.06 inch right of x.
            auto px = [&](double gx) { return Column(view, x + (gx - g[kGlyphLeft]) * height); };
            auto py = [&](double gy) { return Row(view, y + (gy - g[kGlyphOriginY]) * height); };
            if (ItemKind(stroke) == kItemLine) {
                CanvasThickLine(view.canvas, colour, pen, py(s[kLineY1]), px(s[kLineX1]), py(s[kLineY2]), px(s[kLineX2]));
            } else if (ItemKind(stroke) == kItemArc) {
                int32_t radius = Pixels(view, s[kArcRadius] * height);
                // A sweep outside 0 to 1 is passed as 0. Otherwise Turns16 would wrap it, and 1.25
                // would come out as a quarter turn. PaintList does the same for its arcs.
                double sweep = s[kArcSweep] > 0 && s[kArcSweep] < 1 ? s[kArcSweep] : 0.0;
                if (radius > 0)
                    CanvasThickArc(view.canvas, colour, pen, radius, py(s[kArcCenterY]), px(s[kArcCenterX]),
                                   Turns16(s[kArcStart]), Turns16(sweep));
            }
        }
        // The advance is the glyph's own width, with no extra spacing added.
        x += (g[kGlyphRight] - g[kGlyphLeft]) * height;
    }
}

void PaintList(const PictureView& view, Cell* list) {
    for (Cell* item = NextMember(list); item != list; item = NextMember(item)) {
        double v[16] = {};
        uint32_t colour;
        ReadValues(item, v, &colour);
        switch (ItemKind(item)) {
        case kItemLine:
            if (FirstFillVertex(item)) {   // a filled rectangle
                int32_t x1 = Column(view, v[kLineX1]), x2 = Column(view, v[kLineX2]);
                int32_t y1 = Row(view, v[kLineY1]), y2 = Row(view, v[kLineY2]);
                // Right and bottom are exclusive, so the 1 keeps the far edge: columns 10 and 14
                // fill five columns, and a rectangle that shrinks to a point still fills one
                // pixel.
                ScreenRect r = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
                CanvasFillRect(view.canvas, colour, r);
            } else {
                CanvasThickLine(view.canvas, colour, std::max(1, Pixels(view, v[kLineWidth])), Row(view, v[kLineY1]),
                                Column(view, v[kLineX1]), Row(view, v[kLineY2]), Column(view, v[kLineX2]));
            }
            break;
        case kItemArc: {
            int32_t radius = Pixels(view, v[kArcRadius]);
            double sweep = v[kArcSweep] > 0 && v[kArcSweep] < 1 ? v[kArcSweep] : 0.0;
            if (radius > 0)
                CanvasThickArc(view.canvas, colour, std::max(1, Pixels(view, v[kArcWidth])), radius,
                               Row(view, v[kArcCenterY]), Column(view, v[kArcCenterX]), Turns16(v[kArcStart]),
                               Turns16(sweep));
            break;
        }
        case kItemText:
            PaintText(view, item, v, colour);
            break;
        default:   // header records
            break;
        }
    }
}

}  // namespace

int BuildBuiltInPicture(Cell* list, const uint16_t* table, size_t count) {
    if (!list) return 0;
    // The list is not cleared first, so building twice into one list would add everything again;
    // BuildBuiltInPictures releases each list before this call. A null table leaves just these
    // header records.
    AddPictureHeader(list);
    int made = 0;
    size_t at = 0;
    while (table && at < count && table[at] != 0) {
        // Bits 0-3 are the colour, 4-6 the kind and 8-15 p; bit 7 is ignored. 0x0A14 is colour 4,
        // kind 1, a line, with p 10.
        uint16_t header = table[at++];
        uint32_t colourIndex = header & 0x0F;
        int kind = (header >> 4) & 0x07;
        int p = header >> 8;
        switch (kind) {
        case kPictureLine:   // x1, y1, x2, y2
            if (count - at < 4) return made;
            // An item that could not be made is not counted, but its words are still stepped over,
            // so the next record is read from the right place.
            if (AddPictureLine(list, kPicturePalette[colourIndex], p, table + at)) made++;
            at += 4;
            break;
        case kPictureArc:    // cx, cy, r, angles
            if (count - at < 4) return made;
            if (AddPictureArc(list, kPicturePalette[colourIndex], p, table + at)) made++;
            at += 4;
            break;
        case kPictureText: { // x, y, then the text words
            // This check must come before the subtraction below: count and at are unsigned, and
            // with fewer than two words left the difference would wrap to a huge length.
            if (count - at < 2) return made;
            std::string text;
            size_t words = UnscrambleText(table + at + 2, count - at - 2, text);
            // Without an end to the text there is no telling where the next record starts, so the
            // rest of the table is given up.
            if (!words) return made;
            while (!text.empty() && uint8_t(text.back()) <= ' ') text.pop_back();
            if (colourIndex == kSignatureColour && p <= kSignatureHeightLimit) NoteSignedText(text);
            if (AddPictureText(list, colourIndex, p, table + at, text)) made++;
            at += 2 + words;
            break;
        }
        default:             // a header word alone
            break;
        }
    }
    return made;
}

void BuildBuiltInPictures() {
    for (int k = 0; k < kBuiltInPictureCount; k++) {
        ReleaseCellTree(&BuiltInPictures[k]);
        BuildBuiltInPicture(&BuiltInPictures[k], kBuiltInPictureTables[k], kBuiltInPictureTableSizes[k]);
    }
}

Cell* BuiltInPictureOfKind(int editorKind) {
    return &BuiltInPictures[editorKind >= kEditorText && editorKind <= kEditorAstro ? editorKind : kEditorText];
}

int PaintBuiltInPicture(Canvas* canvas, int editorKind, const ScreenRect& rect) {
    if (!canvas || rect.right <= rect.left || rect.bottom <= rect.top) return 0;
    Cell* picture = BuiltInPictureOfKind(editorKind);
    Box box;
    GrowBox(box, picture);
    // Picture 0 shares the box, so both pictures keep their positions relative to each other under
    // one scale.
    GrowBox(box, &BuiltInPictures[0]);
    // Tested before the fill, so the canvas stays untouched when there is nothing to draw.
    if (box.Empty()) return 0;
    CanvasFillRect(canvas, kPictureBackground, rect);
    double width = rect.right - rect.left, height = rect.bottom - rect.top;
    // The lower bound keeps the divisions below from dividing by zero when the box has no width or
    // height.
    double boxWidth = std::max(box.maxX - box.minX, 1e-6), boxHeight = std::max(box.maxY - box.minY, 1e-6);
    PictureView view;
    view.canvas = canvas;
    // A row of n pixels has n - 1 steps between its first and last, and the smaller scale keeps
    // the proportions. A rectangle of 101 by 51 and a box of 2 by 2 inches give min(50, 25) = 25
    // pixels per inch.
    view.scale = std::min((width - 1) / boxWidth, (height - 1) / boxHeight);
    // Chosen so that the middle of the box lands on the middle pixel. With columns 0 to 100, a
    // scale of 25 and a box centre at 1, the origin is 1 - 50 / 25 = -1, and Column(1) is 50.
    view.originX = (box.minX + box.maxX) / 2 - ((rect.left + rect.right - 1) / 2.0) / view.scale;
    view.originY = (box.minY + box.maxY) / 2 - ((rect.top + rect.bottom - 1) / 2.0) / view.scale;
    PaintList(view, picture);
    PaintList(view, &BuiltInPictures[0]);
    return 1;
}
