// The image-map import and export. Searches in the page's lines ignore
// letter case; attribute values run up to the next double quote. A pixel
// position (px, py) on an image whose left edge is X0 and top edge Y0 lies at
// (X0 + px * 0.01, Y0 - py * 0.01); images are stacked from y = 0 down, a
// quarter unit apart.
#include "text/imagemap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/bufferedfile.h"
#include "core/casefold.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "format/chains.h"
#include "format/legacyparts.h"
#include "format/options.h"
#include "format/savefile.h"
#include "text/textedit.h"

namespace {

// The two limits bound what ReadQuoted hands back, not how far it reads: a longer value is cut,
// yet the position after its closing quote is still right, so parsing goes on behind the whole
// value.
constexpr size_t kMapNameLength = 64;       // of an IMG's map name and an AREA's name
constexpr size_t kLongNameLength = 256;     // of a picture's file name and a MAP's name
constexpr double kImageGap = 0.25;          // between stacked images
constexpr double kRegionWidth = 0.01;
constexpr double kCircleWidth = 0.02;
constexpr uint8_t kCoordinate = 6;          // decimals of coordinates
constexpr uint8_t kWidthDecimals = 3;
// BuildRegion picks a colour by the count of regions built so far, modulo 6. The seventh region
// starts again with the first colour, and an AREA that yields no region uses up none.
constexpr uint32_t kRegionColours[6] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00AAAA, 0xAA00AA, 0xAAAA00};
// Rounding to the nearest pixel of a value computed in world units, which a
// half-pixel offset can leave a hair below the half.
constexpr double kRoundingSlack = 1e-6;

// The table below pairs each screen colour with its 24-bit complement for print: FF0000 goes with
// 00FFFF, and black with white. Keep the pairs complementary when adding a layer.
struct LayerColours {
    const char* name;
    uint32_t screen, print;
};
const LayerColours kImageMapLayers[] = {
    {"Black", 0x000000, 0xFFFFFF}, {"Red", 0xFF0000, 0x00FFFF},   {"Green", 0x00FF00, 0xFF00FF},
    {"Blue", 0x0000FF, 0xFFFF00},  {"Cyan", 0x00FFFF, 0xFF0000},  {"Magenta", 0xFF00FF, 0x00FF00},
    {"Yellow", 0xFFFF00, 0x0000FF}, {"White", 0xFFFFFF, 0x000000},
};

// The copy has the same length as the original, so a position found in the lower-case text can be
// used directly in the text with its letters unchanged. The parsing here relies on that.
std::string Lower(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = char(LowerAscii((unsigned char)c));
    return out;
}

// Position of `word` (lower case) in `lower` at or after `from`; npos.
size_t Find(const std::string& lower, const char* word, size_t from) {
    return from > lower.size() ? std::string::npos : lower.find(word, from);
}

// Finds the words one after the other from `from`, the last being a double
// quote; answers the position after that quote, or npos.
size_t FindInOrder(const std::string& lower, std::initializer_list<const char*> words, size_t from) {
    // Anything may stand between the words, so blanks around the equals sign are accepted. For
    // `shape = "rect"` the search passes "shape" (position 5), "=" (7) and the quote (9), and
    // answers 9, the first character of the value.
    size_t at = from;
    for (const char* word : words) {
        at = Find(lower, word, at);
        if (at == std::string::npos) return at;
        at += std::strlen(word);
    }
    return at;
}

// The text from `at` up to the next double quote (or the end), cut to
// `limit`; `end` is set after the closing quote.
std::string ReadQuoted(const std::string& text, size_t at, size_t limit, size_t* end) {
    size_t close = text.find('"', at);
    if (close == std::string::npos) close = text.size();
    // The minimum matters when the quote is missing: close is then the text's size, and close + 1
    // would lie past the end. `at` itself must not exceed the size, or substr throws; callers pass
    // a position just after something found.
    if (end) *end = std::min(close + 1, text.size());
    return text.substr(at, std::min(close - at, limit));
}

bool IsSystemRecord(const Cell* m) { return m->tag == kTagHeaderRecord && m->subType <= 15; }

// Releases every member but the TextLines and the file's own records (name,
// view state, undo and redo).
void ReleaseGraphicMembers(Cell* head) {
    // The members form a ring through the head, so the walk ends on coming back to it. The
    // successor is fetched before a release because the released member can no longer be followed.
    for (Cell* m = NextMember(head); m != head;) {
        Cell* next = NextMember(m);
        if (m->tag != kTagTextLine && !IsSystemRecord(m)) {
            ReleaseCellTree(m);
        }
        m = next;
    }
}

// The kind is kept twice, in the head and in the data file node linked to it, and both must agree.
// The other bits of each subtype survive. `kind` is not masked, so it must fit within
// kEditorKindMask.
void SetDocumentKind(Cell* head, int kind) {
    head->subType = uint8_t((head->subType & ~kEditorKindMask) | kind);
    if (Cell* node = head->link; node && node->tag == kTagDataFileNode)
        node->subType = uint8_t((node->subType & ~kEditorKindMask) | kind);
}

// Answers an empty string when the item carries no signal. With several signal cells the last one
// wins, as each copy overwrites the one before.
std::string SignalNameOf(const Cell* item) {
    char name[kLongNameLength + 1] = {};
    for (const Cell* c = item->link; c; c = c->link)
        if (c->tag == kLineSignal && c->b.cell) CopyRecordText(name, sizeof name, c->b.cell);
    return name;
}

// GetSignalName gets a writable, zero-terminated copy, so the caller's string cannot change. An
// empty name answers null, which AddSignal skips, so an unnamed region or image simply gets no
// signal cell.
Cell* SignalOf(Cell* head, const std::string& name) {
    if (name.empty()) return nullptr;
    std::vector<char> text(name.begin(), name.end());
    text.push_back(0);
    return GetSignalName(head, text.data());
}

void AddSignal(ItemBuilder& b, Cell* signal) {
    if (signal) AddWords(b, kLineSignal, 0, WordOfInt(0), WordOfPtr(signal));
}

int ImageRows(const Cell* item) {
    for (const Cell* c = item->link; c; c = c->link)
        if (c->tag == kSlotCurrentImage) return SlotRows(c);
    return 0;
}
int ImageColumns(const Cell* item) {
    for (const Cell* c = item->link; c; c = c->link)
        if (c->tag == kSlotCurrentImage) return SlotColumns(c);
    return 0;
}

// Takes the first cell with the tag, and `otherwise` when there is none. SetSubValue differs: it
// changes each cell with the tag and adds none when the tag is absent.
double SubValue(const Cell* item, uint8_t tag, double otherwise) {
    for (const Cell* c = item->link; c; c = c->link)
        if (c->tag == tag) return GetCellValue(c);
    return otherwise;
}

void SetSubValue(Cell* item, uint8_t tag, double value) {
    for (Cell* c = item->link; c; c = c->link)
        if (c->tag == tag) SetCellDouble(c, value);
}

// Reads the picture into a new PixelArray at the current top. Null when
// the name leaves the folder or the file cannot be read as an image.
Cell* LoadMappedImage(EditingWindow* window, Cell* head, const std::string& folder, const std::string& source,
                      const std::string& mapName, double top) {
    // The name is checked before it is joined to the folder, because it comes straight from the
    // page's SRC attribute and would otherwise decide which file gets opened.
    if (!IsNameInsideFolder(source)) return nullptr;
    std::string path = folder + source;
    BufferedFile* file = NewBufferedFile();
    if (!file) return nullptr;
    Cell* item = nullptr;
    // An empty file stops here too: its first block reads nothing, so no item is started for it.
    if (OpenReadFile(file, path.c_str()) && ReadFileBlock(file) > 0) {
        ItemBuilder b = StartItem(MakeItemTagWord(kItemPixelArray, 0, 0));
        AddValue(b, kPixX, ValueSubType(kCoordinate, 0), 0.0);
        // This Y is provisional. The image's height is unknown until its pixels are read, so
        // ImportImageMap moves the item down by (rows - 1) * 0.01 afterwards.
        AddValue(b, kPixY, ValueSubType(kCoordinate, 0), top);
        AddValue(b, kPixResolution, ValueSubType(kCoordinate, 0), kImageMapPixel);
        AddWords(b, kPixTransform, 0, WordOfInt(0), WordOfInt(0));
        AddSignal(b, SignalOf(head, mapName));
        // The item is linked into the document before its pixels are read, so a failed read has to
        // release it again, or a PixelArray without a picture would stay behind.
        item = LinkItem(b, head);
        if (item && !ReadPixelImage(window, item, file, path.c_str(), 0)) {
            ReleaseCellTree(item);
            item = nullptr;
        }
    }
    FreeBufferedFile(file);
    return item;
}

// Integers of a COORDS value from `at` up to its closing quote; `end` is set
// after the quote.
std::vector<int> ReadCoords(const std::string& text, size_t at, size_t* end) {
    std::vector<int> numbers;
    size_t i = at;
    while (i < text.size() && text[i] != '"') {
        // A minus sign counts only directly before a digit; otherwise it is skipped like any
        // separator. "10,-5 x7" gives 10, -5 and 7.
        bool negative = text[i] == '-';
        size_t digits = negative ? i + 1 : i;
        if (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
            long value = 0;
            // The cap at 100000000 holds at each digit, so the next product is at most 1000000009
            // and fits a 32-bit long. A very long run of digits ends at the cap instead of
            // overflowing.
            for (i = digits; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++)
                value = std::min(value * 10 + (text[i] - '0'), 100000000L);
            numbers.push_back(int(negative ? -value : value));
        } else {
            i++;
        }
    }
    *end = std::min(i + 1, text.size());
    return numbers;
}

// The world position of the map image's pixel (0, 0), its top left one. ImportImageMap sets it
// once per MAP, and BuildRegion converts the pixel coordinates of the areas from it.
struct MapOrigin {
    double x0, y0;
};

// The colour, width and bounding corners of a rectangle or polygon region.
void AddRegionBounds(ItemBuilder& b, uint32_t colour, double x1, double y1, double x2, double y2) {
    AddWords(b, kLineColor, 0, WordOfInt(colour), WordOfInt(0));
    AddValue(b, kLineWidth, ValueSubType(kWidthDecimals, 0), kRegionWidth);
    AddValue(b, kLineX1, ValueSubType(kCoordinate, 0), x1);
    AddValue(b, kLineY1, ValueSubType(kCoordinate, 0), y1);
    AddValue(b, kLineX2, ValueSubType(kCoordinate, 0), x2);
    AddValue(b, kLineY2, ValueSubType(kCoordinate, 0), y2);
}

// One AREA line (its text from "<area"): a region on the map's image.
// Answers 1 when a region was built.
int BuildRegion(Cell* head, const std::string& area, const MapOrigin& o, int number) {
    // The tag ends at its first '>' outside double quotes.
    size_t cut = area.size();
    // The quote state keeps a '>' inside an attribute value, such as an ALT text "a > b", from
    // ending the tag early. What follows the real end, for example a closing MAP tag on the same
    // line, never reaches the region.
    bool quoted = false;
    for (size_t i = 0; i < area.size(); i++) {
        if (area[i] == '"') quoted = !quoted;
        else if (area[i] == '>' && !quoted) {
            cut = i;
            break;
        }
    }
    std::string text = area.substr(0, cut);
    std::string lower = Lower(text);
    // Marks the end of the last attribute consumed, so that what follows can be kept as the
    // region's remark. In `<area shape="rect" coords="1,2,3,4" href="x">` it stops after the
    // COORDS quote, and `href="x"` becomes the remark.
    size_t furthest = 0;
    std::string name;
    size_t at = Find(lower, "alt=\"", 0);
    // ALT is preferred as the region's name; ID is read when ALT is missing or empty. The offsets
    // 5 and 4 are the lengths of the two search words, including their opening quote.
    if (at != std::string::npos) name = ReadQuoted(text, at + 5, kMapNameLength, &furthest);
    if (name.empty() && (at = Find(lower, "id=\"", 0)) != std::string::npos)
        name = ReadQuoted(text, at + 4, kMapNameLength, &furthest);
    size_t shapeAt = FindInOrder(lower, {"shape", "=", "\""}, 0);
    if (shapeAt == std::string::npos) return 0;
    std::string shape = Lower(ReadQuoted(text, shapeAt, kMapNameLength, nullptr));
    size_t coordsAt = FindInOrder(lower, {"coords", "=", "\""}, 0);
    if (coordsAt == std::string::npos) return 0;
    size_t coordsEnd;
    std::vector<int> n = ReadCoords(text, coordsAt, &coordsEnd);
    // The name attribute may stand before or after COORDS, so the later of both ends counts.
    furthest = std::max(furthest, coordsEnd);
    size_t rest = furthest;
    while (rest < text.size() && text[rest] == ' ') rest++;
    std::string remark = rest < text.size() ? text.substr(rest) : std::string();

    auto X = [&](int px) { return o.x0 + px * kImageMapPixel; };
    auto Y = [&](int py) { return o.y0 - py * kImageMapPixel; };
    uint32_t colour = kRegionColours[number % 6];
    Cell* signal = nullptr;
    ItemBuilder b;
    if (shape == "rect" || shape == "rectangle") {
        // A rectangle needs left, top, right and bottom; further numbers are ignored. Too few
        // numbers leave before StartItem, so no half-built item has to be undone.
        if (n.size() < 4) return 0;
        b = StartItem(MakeItemTagWord(kItemLine, 0, 0));
        // Pixel rows grow downwards and world Y upwards, hence the swapped Y values. With the
        // origin at (0, 0), "10,20,110,70" gives the bounds (0.1, -0.7) to (1.1, -0.2), and the
        // corners run from bottom left counter-clockwise.
        AddRegionBounds(b, colour, X(n[0]), Y(n[3]), X(n[2]), Y(n[1]));
        const int corners[4][2] = {{n[0], n[3]}, {n[2], n[3]}, {n[2], n[1]}, {n[0], n[1]}};
        for (const auto& c : corners) {
            AddValue(b, kLineVertexX, ValueSubType(kCoordinate, 0), X(c[0]));
            AddValue(b, kLineVertexY, ValueSubType(kCoordinate, 0), Y(c[1]));
        }
    } else if (shape == "poly" || shape == "polygon") {
        if (n.size() < 2) return 0;
        b = StartItem(MakeItemTagWord(kItemLine, 0, 0));
        // The bounds start far outside what coordinates can reach, so the first vertex replaces
        // all four. They are complete only after the loop, which is why they are added behind the
        // vertices here and before them for a rectangle.
        double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
        // Numbers are taken in pairs, and an odd one at the end is dropped because i + 1 must
        // still be a valid index.
        for (size_t i = 0; i + 1 < n.size(); i += 2) {
            double x = X(n[i]), y = Y(n[i + 1]);
            AddValue(b, kLineVertexX, ValueSubType(kCoordinate, 0), x);
            AddValue(b, kLineVertexY, ValueSubType(kCoordinate, 0), y);
            x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
        }
        AddRegionBounds(b, colour, x1, y1, x2, y2);
    } else if (shape == "circ" || shape == "circle") {
        if (n.size() < 3) return 0;
        b = StartItem(MakeItemTagWord(kItemArc, 0, 0));
        AddWords(b, kArcColor, 0, WordOfInt(colour), WordOfInt(0));
        AddValue(b, kArcWidth, ValueSubType(kWidthDecimals, 0), kCircleWidth);
        AddValue(b, kArcCenterX, ValueSubType(kCoordinate, 0), X(n[0]));
        AddValue(b, kArcCenterY, ValueSubType(kCoordinate, 0), Y(n[1]));
        // The radius is a length, so it is scaled without the origin that the centre needs: 25
        // pixels become 0.25.
        AddValue(b, kArcRadius, ValueSubType(kCoordinate, 0), n[2] * kImageMapPixel);
        for (uint8_t tag : {kArcStart, kArcSweep, kArcEccentricity, kArcRotation})
            AddWords(b, tag, 0, WordOfInt(0), WordOfInt(0));
    } else {
        return 0;
    }
    // The signal is looked up only now, after the shape was accepted, so a rejected AREA never
    // asks the document for a name.
    if (!name.empty()) signal = SignalOf(head, name);
    AddSignal(b, signal);
    // The remark goes onto the last cell of the item. ItemTextOf finds it again at the export,
    // where AreaLine puts it back before the closing '>'; this is how attributes such as HREF
    // survive the round trip.
    if (b.whole && !remark.empty() && !StoreCellText(b.last, remark.c_str())) b.whole = false;
    return LinkItem(b, head) ? 1 : 0;
}

// The name is cleaned as a signal name before the comparison, which ignores letter case. The first
// match in document order wins, so with two images using one map the regions land on the first.
Cell* FindImageOfMap(Cell* head, const std::string& mapName) {
    std::string wanted = mapName;
    std::vector<char> cleaned(wanted.begin(), wanted.end());
    cleaned.push_back(0);
    CleanSignalName(cleaned.data());
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (ItemKind(m) == kItemPixelArray && EqualNoCase(SignalNameOf(m).c_str(), cleaned.data())) return m;
    return nullptr;
}

void SetUpImageMapRecords(Cell* head) {
    ApplySettingsOption(head, "-gu1.00000\",25.4mm");
    ApplySettingsOption(head, "-gs0.01\",1,0.001\",0.01\",0.1\"");
    ApplySettingsOption(head, "-gm7,6,3,0");
    ApplySettingsOption(head, "-gd0.1,FFFFFF,222222,FFFFFF,FFFF00");
    for (const LayerColours& l : kImageMapLayers) GetLayerByName(head, 0, l.screen, l.print, l.name);
    Cell* fill = GetHeaderRecord(head, kHeaderKeyDefaultFill);
    if (fill) {
        // The old chain goes first, or the new width would be appended behind the earlier fill
        // values. The constraint is added only when the width cell could be made, since it
        // describes that cell.
        FreeChain(fill);
        Cell* width = ChainAppendValue(fill, kLineWidth, ValueSubType(kWidthDecimals, 0), WordOf(kRegionWidth), WordOfInt(0));
        if (width) ChainAppendFields(width, kLineConstraint, 0, kConstraintUnconstrained, WordOfInt(0), WordOfInt(0));
    }
}

// ---- The export

struct ImageBox {
    double left, bottom, right, top, r;
};

// Rounds halves up. Import puts pixel 10 at X0 + 0.10, and the box starts at X0 + 0.005, so the
// export computes 9.5 and gets 10 back. Without the slack, a result of 9.4999999 would come out as
// 9.
int Pixel(double v) { return int(std::floor(v + 0.5 + kRoundingSlack)); }
int PixelX(const ImageBox& b, double x) { return Pixel((x - b.left) / b.r); }
int PixelY(const ImageBox& b, double y) { return Pixel((b.top - y) / b.r); }

struct Vertex {
    double x, y;
};

// Relies on each Y cell following its X cell: an X opens a vertex and a Y completes the latest
// one. A Y before the first X is ignored.
std::vector<Vertex> VerticesOf(const Cell* item) {
    std::vector<Vertex> v;
    for (const Cell* c = item->link; c; c = c->link) {
        if (c->tag == kLineVertexX) v.push_back(Vertex{GetCellValue(c), 0});
        else if (c->tag == kLineVertexY && !v.empty()) v.back().y = GetCellValue(c);
    }
    return v;
}

std::string ItemTextOf(const Cell* item) {
    for (const Cell* c = item->link; c; c = c->link)
        if (c->tag == 0) {
            char buffer[4096];
            CopyCellTextRaw(buffer, sizeof buffer, c);
            return buffer;
        }
    return std::string();
}

// The AREA line of a region lying on the image; empty when it does not.
std::string AreaLine(const Cell* item, const ImageBox& box, const std::string& indent) {
    std::string name = SignalNameOf(item), remark = ItemTextOf(item);
    if (ItemKind(item) == kItemArc) {
        double cx = SubValue(item, kArcCenterX, 0), cy = SubValue(item, kArcCenterY, 0);
        // The centre alone decides whether a circle belongs to the image; its radius may reach
        // beyond the edges.
        if (cx < box.left || cx > box.right || cy < box.bottom || cy > box.top) return std::string();
        std::string line = indent + "<AREA SHAPE=\"circle\" COORDS=\"" + std::to_string(PixelX(box, cx)) + "," +
                           std::to_string(PixelY(box, cy)) + "," +
                           std::to_string(Pixel(SubValue(item, kArcRadius, 0) / box.r)) + "\" ";
        if (!name.empty()) line += " ID=\"" + name + "\"";
        return line + remark + ">";
    }
    if (ItemKind(item) != kItemLine) return std::string();
    std::vector<Vertex> v = VerticesOf(item);
    if (v.empty()) return std::string();
    double x1 = v[0].x, y1 = v[0].y, x2 = x1, y2 = y1;
    for (const Vertex& p : v) x1 = std::min(x1, p.x), y1 = std::min(y1, p.y), x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
    // A line region belongs to the image as soon as the bounds of both touch, even if part of it
    // lies outside. The same region can therefore be written into the maps of two images it
    // overlaps.
    if (x1 > box.right || y1 > box.top || x2 < box.left || y2 < box.bottom) return std::string();
    auto near = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
    // Four vertices that all lie on the corners of their own bounds are written as a rectangle,
    // whatever shape the page once used. The tolerance of 1e-9 absorbs the rounding of computed
    // coordinates.
    bool rectangle = v.size() == 4;
    for (const Vertex& p : v)
        if (!((near(p.x, x1) || near(p.x, x2)) && (near(p.y, y1) || near(p.y, y2)))) rectangle = false;
    std::string coords;
    if (rectangle) {
        // The top left corner is rounded as a position, the width and height as lengths. For X
        // from 0.10 to 1.10 and a box starting at 0.005 that is 10 and 10 + 100, so the half-pixel
        // offset cannot change the size.
        int px1 = PixelX(box, x1), py1 = PixelY(box, y2);
        coords = std::to_string(px1) + "," + std::to_string(py1) + "," + std::to_string(px1 + Pixel((x2 - x1) / box.r)) +
                 "," + std::to_string(py1 + Pixel((y2 - y1) / box.r));
    } else {
        for (const Vertex& p : v) coords += std::to_string(PixelX(box, p.x)) + "," + std::to_string(PixelY(box, p.y)) + ",";
        // Removes the comma after the last pair. The list cannot be empty here, because an item
        // without vertices has already left.
        coords.pop_back();
    }
    std::string line = indent + "<AREA SHAPE=\"" + (rectangle ? "rectangle" : "polygon") + "\" COORDS=\"" + coords + "\" ";
    if (!name.empty()) line += "ID=\"" + name + "\" ";
    return line + remark + ">";
}

// The MAP name a line opens, or false when it opens none.
bool OpensMap(const std::string& text, std::string* name, size_t* column) {
    std::string lower = Lower(text);
    size_t map = Find(lower, "<map", 0);
    if (map == std::string::npos) return false;
    size_t at = FindInOrder(lower, {"name", "=", "\""}, map + 4);
    if (at == std::string::npos) return false;
    *name = ReadQuoted(text, at, kLongNameLength, nullptr);
    *column = map;
    return true;
}

bool IsMapEnd(const std::string& lower, size_t* after) {
    size_t at = Find(lower, "</map", 0);
    if (at == std::string::npos) return false;
    size_t close = lower.find('>', at);
    if (close == std::string::npos) return false;
    *after = close + 1;
    return true;
}

// Replaces the MAPs named after the image; answers nothing, the lines change.
void RewriteMapsOfImage(Cell* head, Cell* image) {
    std::string mapName = SignalNameOf(image);
    double r = SubValue(image, kPixResolution, kImageMapPixel);
    // The resolution is a divisor in PixelX and PixelY, so zero or a negative value is replaced by
    // the default.
    if (r <= 0) r = kImageMapPixel;
    ImageBox box;
    box.r = r;
    // The box is shifted half a pixel right and down from the image's position. Pixel adds that
    // half again by rounding, so imported positions return to the pixels they came from.
    box.left = SubValue(image, kPixX, 0) + 0.005;
    box.bottom = SubValue(image, kPixY, 0) - 0.005;
    box.right = (ImageColumns(image) - 1) * r + box.left;
    box.top = (ImageRows(image) - 1) * r + box.bottom;

    for (Cell* line = NextMember(head); line != head;) {
        std::string name;
        size_t column;
        if (line->tag != kTagTextLine || !OpensMap(TextLineString(line), &name, &column) || name != mapName) {
            line = NextMember(line);
            continue;
        }
        // Take out the old MAP up to its end, an unrelated tag or the end.
        Cell* place = NextMember(line);
        // `place` was taken before this release, as the line cannot be followed afterwards. From
        // here on it marks the member in front of which the new MAP goes.
        ReleaseCellTree(line);
        while (place != head) {
            // Graphic items among the lines are stepped over and kept: the regions are still
            // needed to write this map and those of other images.
            if (place->tag != kTagTextLine) {
                place = NextMember(place);
                continue;
            }
            std::string text = TextLineString(place), lower = Lower(text);
            size_t after;
            Cell* next = NextMember(place);
            if (IsMapEnd(lower, &after)) {
                std::string rest = text.substr(after);
                // Text behind the closing tag is part of the page, so it becomes a line of its own
                // unless blank. `place` then moves to that line, which puts the new MAP ahead of
                // it.
                bool keep = rest.find_first_not_of(" \t") != std::string::npos;
                ReleaseCellTree(place);
                place = next;
                if (keep) place = AppendTextLine(place, rest.c_str());
                break;
            }
            // A line with some other tag ends the old map and stays. Lines with an AREA and lines
            // without any tag are taken for the map's content and released.
            if (Find(lower, "<area", 0) == std::string::npos && text.find('<') != std::string::npos) break;
            ReleaseCellTree(place);
            place = next;
        }
        // Write the new one in its place.
        std::string indent(column, ' ');
        // All new lines are added at the same `place`, so the order of the calls is the order on
        // the page: MAP, its AREAs, then the closing tag. `column` of the old tag sets the
        // indentation.
        AppendTextLine(place, (indent + "<MAP NAME=\"" + mapName + "\">").c_str());
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
            if (ItemKind(m) != kItemArc && ItemKind(m) != kItemLine) continue;
            std::string area = AreaLine(m, box, indent + " ");
            if (!area.empty()) AppendTextLine(place, area.c_str());
        }
        AppendTextLine(place, (indent + "</MAP>").c_str());
        // Going on from `place` skips the lines just written. Returning to them would match the
        // same map name again, and the loop would not end.
        line = place;
    }
}

}  // namespace

int ImportImageMap(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return 0;
    // Items of an earlier import go first, otherwise a second import would double every image and
    // region.
    ReleaseGraphicMembers(head);
    std::string path = DocumentPath(head);
    size_t slash = path.find_last_of("\\/");
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);

    // The mapped images, stacked from y = 0 down.
    double top = 0;
    int images = 0;
    // The text lines are collected beforehand because LoadMappedImage links new items into the
    // very list being walked. The same vector serves the second pass over the areas.
    std::vector<Cell*> lines;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (m->tag == kTagTextLine) lines.push_back(m);
    for (Cell* line : lines) {
        std::string text = TextLineString(line);
        // For a line of blanks alone the search answers npos, and npos + 1 wraps to 0, so the
        // whole text is erased.
        text.erase(text.find_last_not_of(" \t") + 1);
        std::string lower = Lower(text);
        size_t img = Find(lower, "<img", 0);
        if (img == std::string::npos) continue;
        size_t at = FindInOrder(lower, {"usemap", "=", "\""}, img + 4);
        if (at == std::string::npos) continue;
        if (at < text.size() && text[at] == '#') at++;
        std::string mapName = ReadQuoted(text, at, kMapNameLength, nullptr);
        at = FindInOrder(lower, {"src", "=", "\""}, img + 4);
        if (at == std::string::npos) continue;
        std::string source = ReadQuoted(text, at, kLongNameLength, nullptr);
        std::replace(source.begin(), source.end(), '/', '\\');
        Cell* item = LoadMappedImage(window, head, folder, source, mapName, top);
        if (!item) continue;
        // `top` is the Y of the first row, while the stored Y is that of the last. An image of 100
        // rows at top 0 has a drop of 0.99 and gets Y -0.99; the next one starts at -1.24.
        double drop = (ImageRows(item) - 1) * kImageMapPixel;
        SetSubValue(item, kPixY, top - drop);
        top -= drop + kImageGap;
        images++;
    }
    // Must leave before the window, the records and the kind are changed, so a page without a
    // usable image stays a text document.
    if (!images) return 0;

    window->Header.subType = uint8_t((window->Header.subType & 0xF0) | kEditorGisMap);
    SetUpImageMapRecords(head);
    SetDocumentKind(head, kEditorImageMap);

    // The areas of every map whose name is an image's.
    int regions = 0;
    bool inMap = false;
    MapOrigin origin{0, 0};
    for (Cell* line : lines) {
        std::string text = TextLineString(line), lower = Lower(text);
        size_t at = Find(lower, "<map", 0);
        if (at != std::string::npos) {
            inMap = false;
            size_t nameAt = FindInOrder(lower, {"name", "=", "\""}, at + 4);
            if (nameAt == std::string::npos) continue;
            if (Cell* image = FindImageOfMap(head, ReadQuoted(text, nameAt, kLongNameLength, nullptr))) {
                origin.x0 = SubValue(image, kPixX, 0);
                // Undoes the drop applied when the image was stacked: for 100 rows at Y -0.99 the
                // origin is back at 0.
                origin.y0 = SubValue(image, kPixY, 0) + (ImageRows(image) - 1) * kImageMapPixel;
                inMap = true;
            }
            continue;
        }
        if (!inMap) continue;
        at = Find(lower, "<area", 0);
        if (at == std::string::npos) {
            // A different tag closes the map, while plain text and empty lines between the areas
            // are passed over.
            if (text.find('<') != std::string::npos) inMap = false;
            continue;
        }
        std::string area = text.substr(at);
        // The running count serves as the colour number and grows by 0 or 1, so a failed area
        // leaves both the count and the next colour as they were.
        regions += BuildRegion(head, area, origin, regions);
        size_t close = area.find('>');
        if (close != std::string::npos && Find(Lower(area), "</map", close) != std::string::npos) inMap = false;
    }
    // The text's undo records stay valid, but a graphic view cannot use them.
    PurgeUndoStack(head, 0);
    PurgeRedoStack(head, 0);
    DocumentChangeSerial++;
    return regions;
}

int WriteImageMap(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return 1;
    // The images are gathered first because the rewriting adds and removes members. The regions
    // must live until all maps are written, so the graphic items are released only after that
    // loop.
    std::vector<Cell*> images;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (ItemKind(m) == kItemPixelArray) images.push_back(m);
    for (Cell* image : images) RewriteMapsOfImage(head, image);
    ReleaseGraphicMembers(head);
    SetDocumentKind(head, kEditorText);
    // Lines were replaced outside the journal: no record may point at them.
    PurgeUndoStack(head, 0);
    PurgeRedoStack(head, 0);
    SetModified(head, 1);
    DocumentChangeSerial++;
    return 1;
}
