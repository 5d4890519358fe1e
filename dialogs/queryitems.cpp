// The Query Items window: the types it shows and the texts of the items
// found under the cross-hair.
#include "dialogs/queryitems.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/pixelbuffer.h"
#include "core/settings.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "dialogs/fieldtext.h"
#include "dialogs/fillers.h"
#include "graphic/capture.h"
#include "graphic/crosshair.h"
#include "graphic/pick.h"
#include "render/backbuffer.h"
#include "render/viewhooks.h"

// Turns whatever lies under the cross-hair into display texts, one group of rows for each item
// type. UpdateQueryItems reads the layer, cursor point and tolerance once and calls the query
// function of each shown group. That function picks an item, indexes its cells and writes their
// texts into the group's slots of QueryItemsState::values, or clears them when nothing is found.
// Which groups are shown is held only in the letter case of the state's letters, and the flag word
// is derived from it. OpenQueryItems has to run first because it sets those letters.
const int kQueryRowCount[kQueryGroupCount] = {3, 8, 8, 7, 9, 5, 5};

namespace {

// The position of a letter is also its QueryGroup value and its bit in the flag word, so all three
// orders must change together.
constexpr const char* kLetters = "LAPTXFC";
// 13 is 1 + 4 + 8, bits 0, 2 and 3: lines, pads and texts. The 16 below is bit 4, pixel arrays.
constexpr uint32_t kDefaultQueryFlags = 13;
constexpr uint32_t kPixelQueryFlags = 16;
const char* const kTooltipNames[kQueryGroupCount] = {"Lines",        "Arcs",           "Pads",      "Text strings",
                                                     "Pixel arrays", "Filled regions", "Components"};
// QueryPad indexes this with the masked subtype and no range check, so it needs an entry for each
// value kPadTypeMask can let through.
const char* const kPadTypeTitles[8] = {"Schematic Pin", "Oval THD", "Rectangular THD", "Via",
                                       "Padstack",      "Oval SMT", "Rectangular SMT", "Schematic Dot"};
const char* const kTextStyles[4] = {"Normal", "Enhanced", "Mono-Spaced", "Enhanced Mono-Space"};

bool PixelKind(const EditingWindow* w) {
    int kind = EditorKindOf(w);
    return kind == kEditorGisMap || kind == kEditorPixel;
}

template <class Write>
std::string Built(Write write) {
    // The result is copied from this buffer up to its first zero byte, so one text has at most 511
    // characters.
    char text[512];
    OutCursor out = OutCursorOf(text, sizeof text);
    write(out);
    return text;
}

std::string LayerText(EditingWindow* w, uint16_t layer) {
    std::string name;
    // A layer without a record gives an empty name.
    if (Cell* record = FindLayer(w->ActiveDataFile, layer)) LayerNameOf(record, name);
    return name;
}
// The name of the signal a signal sub-cell points at; empty without one.
std::string SignalText(const Cell* signalCell) { return signalCell ? RecordText(signalCell->b.cell) : ""; }
std::string Length(EditingWindow* w, const Cell* cell) {
    return Built([&](OutCursor& out) { FormatLengthText(w, out, cell, 1, nullptr); });
}
std::string Degrees(const Cell* cell) {
    return Built([&](OutCursor& out) { FormatTurnsAsDegreesText(out, cell); });
}
std::string Int(int64_t v) {
    return Built([&](OutCursor& out) { AppendInt(out, int32_t(v)); });
}
// A float sample: fewer decimals for larger values, trailing zeros dropped.
std::string FloatText(double v) {
    // The magnitude picks the decimals: 12345.678 gets none, -1234.56 gets one and 3.14159 gets
    // two. A NaN fails both comparisons, but the next test returns before the count is used.
    int decimals = std::fabs(v) >= 10000 ? 0 : std::fabs(v) >= 1000 ? 1 : 2;
    if (!std::isfinite(v)) return "n/a";
    return Built([&](OutCursor& out) { AppendRealTrimmed(out, v, decimals); });
}

// The cross-hair onto a found point, when its group's snap is checked.
void SnapTo(EditingWindow* w, double x, double y) {
    // Read once before the scroll, so that BeginScreenOutput and EndScreenOutput stay paired
    // whatever the scroll does to the state.
    bool shown = w->CrossHairState != kCrossHairOff;
    if (shown) BeginScreenOutput(w->View);
    ScrollPointIntoView(w, x, y);
    if (shown) EndScreenOutput();
}

void Clear(QueryItemsState& s, int group) {
    // Clears all kQueryRowLimit slots, also those past the group's own row count.
    for (std::string& v : s.values[group]) v.clear();
}

void QueryLine(EditingWindow* w, QueryItemsState& s, uint16_t layer, WorldPoint p, double t) {
    std::string* v = s.values[kQueryLines];
    Cell* item = PickLine(w, layer, p.x, p.y, t, nullptr);
    LineCells c;
    // An item whose cells can't be indexed is treated like no item, so no text of the previous one
    // stays behind.
    if (!item || !IndexLineCells(&c, item)) return Clear(s, kQueryLines);
    v[0] = SignalText(c.signal);
    v[1] = LayerText(w, ItemLayer(item));
    v[2] = Length(w, c.width);
}

void QueryArc(EditingWindow* w, QueryItemsState& s, uint16_t layer, WorldPoint p, double t) {
    std::string* v = s.values[kQueryArcs];
    Cell* item = PickArc(w, layer, p.x, p.y, t, nullptr);
    if (!item) return Clear(s, kQueryArcs);
    ArcCells c;
    IndexArcCells(&c, item);
    v[0] = SignalText(c.signal);
    v[1] = LayerText(w, ItemLayer(item));
    v[2] = Length(w, c.width);
    v[3] = Length(w, c.radius);
    v[4] = Degrees(c.start);
    v[5] = Degrees(c.sweep);
    v[6] = Degrees(c.rotation);
    v[7] = Built([&](OutCursor& out) { FormatScaleFactorText(out, c.eccentricity, 0); });
}

void QueryPad(EditingWindow* w, QueryItemsState& s, uint16_t layer, WorldPoint p, double t) {
    std::string* v = s.values[kQueryPads];
    Cell* item = PickPad(w, layer, p.x, p.y, t, nullptr);
    // Pads get a second try with layer 0, which matches any layer, so a pad elsewhere in the stack
    // is still reported when the current layer has none at the point.
    if (!item && layer != 0) item = PickPad(w, 0, p.x, p.y, t, nullptr);
    if (!item) return Clear(s, kQueryPads);
    PadCells c;
    IndexPadCells(&c, item);
    const uint8_t type = item->subType & kPadTypeMask;
    v[0] = SignalText(c.signal);
    // The pin cell holds either a reference to a text record or, without one, a plain number,
    // which is then shown instead.
    v[1] = c.pin->b.cell ? RecordText(c.pin->b.cell) : Int(c.pin->a.i);
    v[2] = LayerText(w, ItemLayer(item));
    v[3] = kPadTypeTitles[type];
    v[4] = Length(w, c.sizeX);
    v[5] = Length(w, c.sizeY);
    // Surface pads have no hole, so the hole cell is not formatted for them.
    v[6] = type & kPadSurface ? "N/A" : Length(w, c.hole);
    v[7] = Degrees(c.rotation);
    if (s.snap[kQueryPads]) SnapTo(w, GetCellValue(c.centerX), GetCellValue(c.centerY));
}

void QueryText(EditingWindow* w, QueryItemsState& s, uint16_t layer, WorldPoint p, double t) {
    std::string* v = s.values[kQueryTexts];
    Cell* item = PickText(w, layer, p.x, p.y, t, nullptr);
    if (!item) return Clear(s, kQueryTexts);
    TextCells c;
    IndexTextCells(&c, item);
    // One 32-bit word packs both values: the font in the low half, the style in the high half.
    // 0x00020005 gives font 5 and style 2, "Mono-Spaced".
    const int16_t font = int16_t(c.format->b.u32[0] & 0xFFFF);
    const uint32_t style = c.format->b.u32[0] >> 16;
    v[0] = LayerText(w, ItemLayer(item));
    v[1] = Length(w, c.height);
    v[2] = Degrees(c.rotation);
    v[3] = AnchorName(int(c.format->a.u32[0]));
    // Mirroring is carried by the sign of the length. signbit also sees it on a negative zero,
    // which a test for < 0 would miss.
    v[4] = std::signbit(GetCellValue(c.length)) ? "Mirrored" : "Normal";
    v[5] = font ? Int(font) : "Default";
    // A style beyond the table is shown as its number, which keeps the index within the four
    // names.
    v[6] = style < 4 ? kTextStyles[style] : Int(style);
    if (s.snap[kQueryTexts]) SnapTo(w, GetCellValue(c.x), GetCellValue(c.y));
}

// The samples of the pixel at (row, column) as the Z rows show them.
void PixelValues(const PixelBuffer* b, int row, int column, std::string* z) {
    // Row and column must already lie inside the buffer, since nothing is checked here;
    // QueryPixelArray clamps them first.
    const uint8_t* p = b->rowTable[row] + size_t(column) * PixelBytes(b->channels, b->bits);
    // Preset for the single-sample formats below, which fill only z[0]. The palette and colour
    // cases overwrite both.
    z[1] = z[2] = "n/a";
    if (b->channels == 1) {
        switch (b->bits) {
        case 8: {
            // An 8-bit sample is an index into the palette, and the entry's three low bytes are
            // shown from high to low: 0x00FF8000 gives 255, 128 and 0.
            uint32_t colour = b->palette[*p];
            z[0] = Int(colour >> 16 & 0xFF), z[1] = Int(colour >> 8 & 0xFF), z[2] = Int(colour & 0xFF);
            return;
        }
        // The sign of bits tells formats of equal size apart: 16 is unsigned and -16 signed, 32 is
        // a signed integer and -32 a float. The samples are copied out with memcpy because a row
        // may not align them for direct access.
        case 16: { uint16_t v; std::memcpy(&v, p, 2); z[0] = Int(v); return; }
        case -16: { int16_t v; std::memcpy(&v, p, 2); z[0] = Int(v); return; }
        case 32: { int32_t v; std::memcpy(&v, p, 4); z[0] = Int(v); return; }
        case -32: { float v; std::memcpy(&v, p, 4); z[0] = FloatText(v); return; }
        }
        z[0] = "n/a";
        return;
    }
    // Colour samples lie blue, green, red.
    if (b->bits == 8) {
        // With four channels the fourth byte is stepped over by PixelBytes but not shown, which
        // agrees with the channel count in the group's format row.
        z[0] = Int(p[2]), z[1] = Int(p[1]), z[2] = Int(p[0]);
    } else {
        float f[3];
        std::memcpy(f, p, sizeof f);
        z[0] = FloatText(f[2]), z[1] = FloatText(f[1]), z[2] = FloatText(f[0]);
    }
}

void QueryPixelArray(EditingWindow* w, QueryItemsState& s, WorldPoint p, double t) {
    std::string* v = s.values[kQueryPixelArrays];
    // Picked with layer 0 rather than the current layer, so this function takes no layer.
    Cell* item = PickPixelArray(w, 0, p.x, p.y, t);
    PixelArrayData data;
    if (item) DecodePixelArray(&data, item);   // the image's header follows the item
    // data is filled only when an item was found, so its image is read under the same condition.
    // An item without an image clears the group too.
    PixelBuffer* b = item ? data.image : nullptr;
    if (!b) return Clear(s, kQueryPixelArrays);
    PixelArrayCells c;
    IndexPixelArrayCells(&c, item);
    const double resolution = GetCellValue(c.resolution);
    const int columns = b->columns, rows = b->rows;
    std::string name = Built([&](OutCursor& out) { ReadCellText(out, IsZeroCell(c.name) ? nullptr : c.name); });
    size_t slash = name.rfind('\\');
    // Only the part after the last backslash is shown: "C:\Maps\town.tif" becomes "town.tif". A
    // name without a backslash is kept whole.
    v[0] = slash == std::string::npos ? name : name.substr(slash + 1);
    v[1] = Int(columns) + " x " + Int(rows);
    // An array without a resolution shows 0 dpi rather than dividing by it.
    v[2] = (resolution > 0 && std::isfinite(resolution) ? Int(int64_t(std::floor(1 / resolution + 0.5))) : "0") +
           " dpi";
    v[3] = AnchorName(b->anchorCode);
    // A fourth channel is not counted, and the sign of bits, which only marks the sample format,
    // is dropped: one channel of -32 bits shows "1 x 32".
    v[4] = Int(b->channels == 4 ? 3 : b->channels) + " x " + Int(std::abs(b->bits));
    // Without a resolution or pixels there is no pixel to point at.
    auto usable = [](double v) { return v > 0 && std::isfinite(v); };
    // Both resolutions are tested because both are used below: the buffer's gives the extent, the
    // item's turns a distance into pixels.
    if (columns < 1 || rows < 1 || !b->rowTable || !usable(resolution) || !usable(b->resolution)) {
        v[5] = v[6] = v[7] = v[8] = "n/a";
        return;
    }
    const double r = b->resolution, perPixel = 1 / resolution;
    // The extent runs from the centre of the first pixel to the centre of the last, hence one step
    // fewer than there are pixels.
    double width = (columns - 1) * r, height = (rows - 1) * r;
    double left = b->x, bottom = b->y;
    // Bits 1 and 2 of the anchor mean centre and right, bits 4 and 8 centre and top; with neither
    // of a pair the point is already the left or bottom edge. For code 5 and 101 columns of 0.01,
    // the width is 1 and left becomes x - 0.5.
    if (b->anchorCode & 1) left -= width / 2;
    else if (b->anchorCode & 2) left -= width;
    if (b->anchorCode & 4) bottom -= height / 2;
    else if (b->anchorCode & 8) bottom -= height;
    // Rows are counted downwards from the top edge, while world y grows upwards.
    double top = bottom + height;
    auto clamp = [](double value, int count) {
        // Written as a negated test so that a NaN also gives 0. The upper bound is compared before
        // the cast, so a huge value never reaches int.
        if (!(value > 0)) return 0;
        return value >= count - 1 ? count - 1 : int(value);
    };
    // Adding 0.5 before the cut rounds to the nearest pixel centre: 2.4 pixels from the left edge
    // gives column 2, 2.6 gives column 3. A point just outside the array takes the edge pixel.
    int column = clamp((p.x - left) * perPixel + 0.5, columns);
    int row = clamp((top - p.y) * perPixel + 0.5, rows);
    v[5] = Int(column) + "  " + Int(row);
    // The three Z rows are slots 6 to 8 of the group.
    PixelValues(b, row, column, v + 6);
}

void QueryFill(EditingWindow* w, QueryItemsState& s, uint16_t layer, WorldPoint p, double t) {
    std::string* v = s.values[kQueryFills];
    Cell* item = PickFill(w, layer, p.x, p.y, t, nullptr);
    LineCells c;
    // Fills are indexed with the line's cell layout, of which only the signal is used here.
    if (!item || !IndexLineCells(&c, item)) return Clear(s, kQueryFills);
    double perimeter = 0, area = 0;
    int vertices = PolygonPerimeterArea(item, &perimeter, &area);
    Cell* first = FirstFillVertex(item);
    // The first vertex decides how the results are shown: the high four bits of its subtype are
    // the unit, the low four the decimals. A fill without a vertex takes the default decimals and
    // unit 0.
    const uint8_t sub = first ? first->subType : ValueSubType(kDefaultUnitDecimals, 0);
    // FormatLengthText works from a cell, so the computed perimeter is put in a local one that
    // carries the vertex's unit and decimals.
    Cell temporary{};
    temporary.subType = sub;
    SetCellDouble(&temporary, perimeter);
    const int unit = sub >> 4 & 0x0F;
    const double factor = w->UnitsTable[unit].factor;
    v[0] = SignalText(c.signal);
    v[1] = LayerText(w, ItemLayer(item));
    v[2] = Int(vertices);
    v[3] = Length(w, &temporary);
    v[4] = Built([&](OutCursor& out) {
        // The factor converts a length, so an area needs it twice: with a factor of 25.4, an area
        // of 2 becomes 1290.32.
        AppendReal(out, area * factor * factor, sub & 0x0F);
        AppendText(out, w->UnitsTable[unit].name);
        // In Latin-1 this byte is the superscript two, which makes the unit name a square unit.
        PutChar(out, char(0xB2));
    });
}

void QueryComponent(EditingWindow* w, QueryItemsState& s, uint16_t layer, WorldPoint p, double t) {
    std::string* v = s.values[kQueryComponents];
    Cell* item = PickComponent(w, layer, p.x, p.y, t);
    ComponentCells c;
    // A component's parts hang in a ring from its link, so one without a link has nothing to show.
    if (!item || !item->link || !IndexComponentCells(&c, item)) return Clear(s, kQueryComponents);
    Cell* inner = item->link;
    Cell* header = NextMember(inner);
    v[0] = Built([&](OutCursor& out) { ReadCellText(out, FirstTextCell(header)); });
    Cell* m = NextMember(header);
    // Up to three header records right after the first member supply rows 1 to 3. The first member
    // that is not one sets m to the ring's head, which fails the test on later turns, so with two
    // labels row 3 is empty.
    for (int i = 1; i <= 3; i++) {
        bool label = m != inner && m->tag == kTagHeaderRecord;
        v[i] = label ? RecordText(m) : "";
        if (label) m = NextMember(m);
        else m = inner;
    }
    v[4].clear();
    if (s.snap[kQueryComponents]) SnapTo(w, GetCellValue(c.x), GetCellValue(c.y));
}

}  // namespace

std::string AnchorName(int code) {
    static const char* const kVertical[4] = {"Bottom", "Center", "Top", "Base"};
    static const char* const kHorizontal[4] = {" Left", " Center", " Right", " Offset"};
    // Of the four bits kept, the upper two choose the vertical word and the lower two the
    // horizontal one: 9 is 2 * 4 + 1, "Top Center". Code 5 skips the second word to avoid "Center
    // Center".
    code &= 15;
    std::string name = kVertical[code / 4];
    if (code != 5) name += kHorizontal[code % 4];
    return name;
}

uint32_t InitialQueryFlags(const EditingWindow* window) {
    // Decided before the setting is read, so a stored choice has no effect in these windows.
    if (PixelKind(window)) return kPixelQueryFlags;
    char text[32] = "";
    GetSetting("Query Item Flags", text, sizeof text);
    // Only an empty setting means the default. A stored "0" is a real choice that hides every
    // group, and text that is not a number also reads as 0.
    if (!text[0]) return kDefaultQueryFlags;
    return uint32_t(std::strtoul(text, nullptr, 10));
}

QueryItemsState OpenQueryItems(const EditingWindow* window) {
    QueryItemsState s;   // (not value-initialised: clang 14 fails on its array of strings)
    uint32_t flags = InitialQueryFlags(window);
    // Bit 0x20 is the ASCII difference between the cases and is added for each hidden group: flags
    // 13 give "LaPTxfc".
    for (int k = 0; k < kQueryGroupCount; k++) s.letters[k] = char(kLetters[k] | (flags >> k & 1 ? 0 : 0x20));
    // The letters of the buttons are the template's: "L", "a", "P", "T", "x", "f", "c".
    s.saveFlags = !PixelKind(window);
    return s;
}

uint32_t QueryFlagsOf(const QueryItemsState& s) {
    uint32_t flags = 0;
    for (int k = 0; k < kQueryGroupCount; k++) flags |= QueryGroupShown(s, k) ? 1u << k : 0;
    return flags;
}

bool QueryGroupShown(const QueryItemsState& s, int group) {
    // Upper-case ASCII letters lie below 96 and lower-case ones above it. The cast keeps bytes
    // over 127 from counting as negative and so as shown.
    return s.letters[group] != 0 && uint8_t(s.letters[group]) < 96;
}

void ToggleQueryGroup(QueryItemsState& s, int group) {
    if (group < 0 || group >= kQueryGroupCount) return;
    // Flipping this one bit changes the case, and with it both the shown state and the flag.
    s.letters[group] ^= 0x20;
    if (!s.saveFlags) return;
    char text[16];
    OutCursor out = OutCursorOf(text, sizeof text);
    // The whole flag word is rebuilt from the letters and saved at each press: showing arcs on top
    // of 13 stores 15.
    AppendInt(out, int32_t(QueryFlagsOf(s)));
    SetSetting("Query Item Flags", text);
}

std::string QueryTooltip(const QueryItemsState& s, int group) {
    return std::string(kTooltipNames[group]) + (QueryGroupShown(s, group) ? " are enabled" : " are disabled");
}

void UpdateQueryItems(EditingWindow* w, QueryItemsState& s) {
    if (!w || !w->ActiveDataFile) return;
    const uint16_t layer = uint16_t(CurrentLayer(w));
    // A copy, so a snap that moves the cross-hair does not change the point the later groups are
    // picked at.
    const WorldPoint p = w->CursorPoint;
    // The pick tolerance in world units shrinks as the zoom grows; without a positive zoom it is 0
    // instead of a division by zero.
    const double t = w->Zoom > 0 ? 1 / w->Zoom : 0;
    // A hidden group is skipped, not cleared, so its slots keep their last texts until it is shown
    // and updated again.
    if (QueryGroupShown(s, kQueryLines)) QueryLine(w, s, layer, p, t);
    if (QueryGroupShown(s, kQueryArcs)) QueryArc(w, s, layer, p, t);
    if (QueryGroupShown(s, kQueryPads)) QueryPad(w, s, layer, p, t);
    if (QueryGroupShown(s, kQueryTexts)) QueryText(w, s, layer, p, t);
    if (QueryGroupShown(s, kQueryPixelArrays)) QueryPixelArray(w, s, p, t);
    if (QueryGroupShown(s, kQueryFills)) QueryFill(w, s, layer, p, t);
    if (QueryGroupShown(s, kQueryComponents)) QueryComponent(w, s, layer, p, t);
}
