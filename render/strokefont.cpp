// Stroke fonts: glyph rings built from the two compact tables and from font
// documents, and the drawing of one character. A glyph is drawn with the
// view mapping of the painters, rounded per point; every number from a font
// document passes the pixel clamps of TruncPixel and the pen limit below,
// so no glyph can make the raster primitives run away.
#include "render/strokefont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/textchain.h"
#include "core/textmatch.h"
#include "render/backbuffer.h"
#include "render/circles.h"
#include "render/raster.h"
#include "render/rasterdraw.h"
#include "render/strokefont_data.h"
#include "render/viewhooks.h"

const char kDefaultFontName[] = "Default Quorvanta Font";
const char kLegacyFontName[] = "Default Tavrel Font";

namespace {

constexpr double kLegacyPen = 1.0 / 6.0;   // the pen of font 15's strokes, and its grid
constexpr double kCentreShare = kGlyphCentreShare;
constexpr int32_t kPenLimit = 0xFFFF;      // widest pen handed to the primitives, pixels

// Kinds of the font 0 records: code word / 10000.
constexpr int kRecordGlyph = 0;
constexpr int kRecordLine = 1;
constexpr int kRecordArc = 2;

// ---- Building glyph rings

Cell* AppendDouble(Cell* last, uint8_t code, double v) {
    return last ? ChainAppendValue(last, code, 0, WordOf(v), WordOfInt(0)) : nullptr;
}

// A new glyph ring in the slot (the old glyph freed) with its header: origin
// 0, left edge 0, the right edge given, height 1. Null when the pool gives
// out; the slot is then empty at that code.
Cell* NewGlyph(int font, unsigned char code, double right) {
    ReleaseGlyph(font, code);
    Cell* ring = AllocCell();
    if (!ring) return nullptr;
    MakeRingOfOne(ring);
    Cell* header = ListAppendTagged(ring, kTagHeaderRecord);
    Cell* last = header;
    last = AppendDouble(last, kGlyphOriginX, 0.0);
    last = AppendDouble(last, kGlyphOriginY, 0.0);
    last = AppendDouble(last, kGlyphLeft, 0.0);
    last = AppendDouble(last, kGlyphEmpty, 0.0);
    last = AppendDouble(last, kGlyphRight, right);
    last = AppendDouble(last, kGlyphHeight, 1.0);
    FontTable[font].glyphs[code] = ring;
    FontChangeSerial++;
    if (!last) {
        ReleaseGlyph(font, code);
        return nullptr;
    }
    return ring;
}

// Appends a stroke item to a glyph ring; false when the pool gives out (the
// half-made item is freed).
bool AddItem(Cell* ring, uint8_t kind, std::initializer_list<std::pair<uint8_t, double>> cells) {
    Cell* item = ListAppendTagged(ring, kind);
    Cell* last = item;
    for (const auto& [code, value] : cells) last = AppendDouble(last, code, value);
    if (item && !last) DeleteRecord(item);
    return item && last;
}

bool AddLine(Cell* ring, double pen, double x1, double y1, double x2, double y2) {
    return AddItem(ring, kItemLine, {{kLineWidth, pen}, {kLineX1, x1}, {kLineY1, y1}, {kLineX2, x2}, {kLineY2, y2}});
}

bool AddArc(Cell* ring, double pen, double cx, double cy, double radius, double start, double sweep) {
    return AddItem(ring, kItemArc, {{kArcWidth, pen}, {kArcCenterX, cx}, {kArcCenterY, cy}, {kArcRadius, radius},
                                    {kArcStart, start}, {kArcSweep, sweep}});
}

void NameFont(int font, const char* name) {
    size_t length = std::min(std::strlen(name), size_t(kFontNameSize - 1));
    std::memcpy(FontTable[font].name, name, length);
    FontTable[font].name[length] = 0;
}

// Font 15's glyph of one code from the byte table at `pos`, which moves past
// the glyph's two closing zero bytes (or to the table's end). False when the
// pool gave out.
bool BuildLegacyGlyph(unsigned char code, const uint8_t* table, size_t count, size_t& pos) {
    Cell* ring = NewGlyph(kLegacyFont, code, 0.0);
    if (!ring) return false;
    double x = 0.0, y = 0.0;
    bool up = true;
    while (pos < count) {
        uint8_t b = table[pos++];
        if (b == 0) {
            if (pos < count && table[pos] == 0) {
                pos++;
                break;
            }
            up = !up;
            // Lowering the pen is a move of (0, 0): a dot at the point.
            if (!up && !AddLine(ring, kLegacyPen, x, y, x, y)) return false;
            continue;
        }
        int dx = 0, dy = 0;
        if (b != 0x88) {
            dx = (b >> 4) >= 8 ? (b >> 4) - 16 : (b >> 4);
            dy = (b & 15) >= 8 ? (b & 15) - 16 : (b & 15);
        }
        bool lastMove = pos + 1 < count && table[pos] == 0 && table[pos + 1] == 0;
        double nx = x + dx / 6.0, ny = y + dy / 6.0;
        if (up || lastMove)
            up = false;   // a move with the pen up lowers it for the moves after
        else if (!AddLine(ring, kLegacyPen, nx, ny, x, y))
            return false;
        x = nx;
        y = ny;
    }
    SetCellDouble(FindSubCell(NextMember(ring), kGlyphRight), x);
    return true;
}

// ---- Drawing

// The numbers of a glyph header, 0 for a missing cell or header.
double HeaderValue(const Cell* header, uint8_t code) {
    const Cell* cell = header ? FindSubCell(const_cast<Cell*>(header), code) : nullptr;
    return cell ? GetCellValue(cell) : 0.0;
}

// An angle in turns as a 16-bit fraction of a turn.
uint32_t Turns16(double turns) { return uint32_t(int64_t(NormalizeTurns(turns) * 65536.0)) & 0xFFFF; }

int32_t ClampPen(double pixels) {
    if (!(pixels > 0.0)) return 0;
    return pixels >= kPenLimit ? kPenLimit : int32_t(pixels);
}

// What DrawStrokeChar works with for one glyph: the mapping from glyph
// coordinates to screen pixels and the ink.
struct GlyphPlacement {
    const EditingWindow* window;
    GlyphFrame f;
    uint32_t colour;
    DrawTarget target;    // the back buffer in the ClipRect, taken once per glyph
};

// The document point (x, y) as a screen pixel (row, column).
void WorldToPixel(const EditingWindow* w, double x, double y, int32_t& row, int32_t& column) {
    column = TruncPixel(WorldToScreenX(w, x) + 0.5);
    row = TruncPixel(WorldToScreenY(w, y) + 0.5);
}

// The text point (x, y), before rotation, as a screen pixel.
void MapTextPoint(const GlyphPlacement& g, double x, double y, int32_t& row, int32_t& column) {
    TextPointToWorld(g.f, x, y, &x, &y);
    WorldToPixel(g.window, x, y, row, column);
}

void MapGlyphPoint(const GlyphPlacement& g, double gx, double gy, int32_t& row, int32_t& column) {
    double x, y;
    GlyphPointToWorld(g.f, gx, gy, &x, &y);
    WorldToPixel(g.window, x, y, row, column);
}

void DrawGlyphLine(const GlyphPlacement& g, int32_t pen, double x1, double y1, double x2, double y2) {
    int32_t r1, c1, r2, c2;
    MapGlyphPoint(g, x1, y1, r1, c1);
    MapGlyphPoint(g, x2, y2, r2, c2);
    DrawLine(g.target, g.colour, pen, r1, c1, r2, c2);
}

// An Arc of a glyph: a raster arc when the glyph keeps its proportions,
// else chords (32 to the turn) through the stretched circle.
void DrawGlyphArc(const GlyphPlacement& g, int32_t pen, double aspect, double rotation, double cx, double cy,
                  double radius, double start, double sweep) {
    if (!(sweep > 0.0) || sweep > 1.0) sweep = 1.0;   // 0 (and what is not a sweep) is the full circle
    if (aspect == 1.0) {
        if (g.f.scaleX < 0) start = 0.5 - (start + sweep);
        int32_t row, column;
        MapGlyphPoint(g, cx, cy, row, column);
        double pixels = radius * g.f.height * g.window->Zoom;
        // Rounded as the Arc painter rounds, so that a text exploded into
        // Arc items draws the pixels the text drew.
        int32_t r = pixels > 0.0 && pixels < 65536.0 ? int32_t(pixels + 0.5) : 0;
        if (r > 0) RasterThickArc(g.colour, uint32_t(pen), r, row, column, Turns16(start + rotation), Turns16(sweep));
        return;
    }
    int n = std::max(1, int(sweep * 32 + 0.5));
    int32_t lastRow = 0, lastColumn = 0;
    for (int i = 0; i <= n; i++) {
        double px, py;
        PolarTurns(px, py, radius, start + sweep * i / n);
        int32_t row, column;
        MapGlyphPoint(g, cx + px, cy + py, row, column);
        if (i > 0) DrawLine(g.target, g.colour, pen, lastRow, lastColumn, row, column);
        lastRow = row;
        lastColumn = column;
    }
}

void DrawGlyphStroke(const GlyphPlacement& g, const GlyphStroke& s, double strokeScale, bool withPen, double aspect,
                     double rotation) {
    int32_t pen = withPen ? ClampPen(s.v[0] * strokeScale) : 0;
    if (s.kind == kItemLine)
        DrawGlyphLine(g, pen, s.v[1], s.v[2], s.v[3], s.v[4]);
    else
        DrawGlyphArc(g, pen, aspect, rotation, s.v[1], s.v[2], s.v[3], s.v[4], s.v[5]);
}

// The cache's entry of a glyph, reading the ring on its first use.
const StrokeGlyphCache::Entry& CachedGlyph(StrokeGlyphCache* cache, Cell* glyph) {
    auto found = cache->glyphs.find(glyph);
    if (found != cache->glyphs.end()) return found->second;
    StrokeGlyphCache::Entry entry = ReadGlyphHeader(glyph);
    entry.first = uint32_t(cache->strokes.size());
    GlyphStroke stroke;
    for (Cell* item = NextMember(glyph); item != glyph; item = NextMember(item))
        if (ReadGlyphStroke(item, &stroke)) cache->strokes.push_back(stroke);
    entry.count = uint32_t(cache->strokes.size() - entry.first);
    return cache->glyphs.emplace(glyph, entry).first->second;
}

// ---- Font documents

// The character code of a glyph component's name: "$$" and one or two hex
// digits; -1 for any other name.
int GlyphCodeOfName(const char* name) {
    if (name[0] != '$' || name[1] != '$') return -1;
    int code = 0, digits = 0;
    for (const char* p = name + 2; *p; p++, digits++) {
        char c = char(FoldCase(*p));
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0 || digits == 2) return -1;
        code = code * 16 + d;
    }
    return digits ? code : -1;
}

// The file's name without folder and extension.
std::string FontNameOfPath(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    std::string text(name);
    size_t dot = text.rfind('.');
    if (dot != std::string::npos) text.resize(dot);
    return text;
}

int ChooseFontSlot(const char* path, const char* programStem) {
    if (programStem && *programStem && path && WildcardMatch(path, (std::string(programStem) + "*").c_str()) == 0)
        return kDefaultFont;
    for (int slot = 1; slot < kLegacyFont; slot++)
        if (!FontTable[slot].name[0]) return slot;
    return kLegacyFont;
}

// The glyph of one component, from the box its layer-0 Lines mark; false
// when the component has no proper box or the pool gave out.
bool StoreComponentGlyph(int slot, unsigned char code, Cell* component, const ComponentData& data) {
    double minX = data.x2, maxX = data.x1, minY = data.y2, maxY = data.y1;
    Cell* list = component->link;
    if (!list) return false;
    for (Cell* item = NextMember(list); item != list; item = NextMember(item)) {
        if (ItemKind(item) != kItemLine || ItemLayer(item) != 0) continue;
        LineData line;
        DecodeLine(&line, item);
        minX = std::min({minX, line.x1, line.x2});
        maxX = std::max({maxX, line.x1, line.x2});
        minY = std::min({minY, line.y1, line.y2});
        maxY = std::max({maxY, line.y1, line.y2});
    }
    double h = maxY - minY;
    // A box without height cannot scale the strokes: it counts as none.
    if (!(minX <= maxX) || !(h > 0.0) || !std::isfinite(h) || !std::isfinite(maxX - minX)) return false;
    Cell* ring = NewGlyph(slot, code, (maxX - minX + h / 3) / h);
    if (!ring) return false;
    for (Cell* item = NextMember(list); item != list; item = NextMember(item)) {
        if (ItemLayer(item) == 0) continue;
        if (ItemKind(item) == kItemLine) {
            LineData line;
            DecodeLine(&line, item);
            if (line.firstVertex) continue;   // a Fill is no stroke
            if (!AddLine(ring, line.width / h, (line.x1 - minX) / h, (line.y1 - minY) / h, (line.x2 - minX) / h,
                         (line.y2 - minY) / h))
                return false;
        } else if (ItemKind(item) == kItemArc) {
            ArcData arc;
            DecodeArc(&arc, item);
            if (!AddArc(ring, arc.width / h, (arc.centerX - minX) / h, (arc.centerY - minY) / h, arc.radius / h,
                        arc.start + arc.rotation, arc.sweep))
                return false;
        }
    }
    return true;
}

}  // namespace

bool ReadGlyphStroke(const Cell* item, GlyphStroke* stroke) {
    double v[16] = {};
    for (const Cell* cell = item->link; cell; cell = cell->link)
        if (cell->tag < 16) v[cell->tag] = GetCellValue(cell);
    switch (ItemKind(item)) {
    case kItemLine:   // 3 pen, 5 x1, 9 y1, 6 x2, 10 y2
        *stroke = {kItemLine, {v[kLineWidth], v[kLineX1], v[kLineY1], v[kLineX2], v[kLineY2], 0.0}};
        return true;
    case kItemArc:    // 3 pen, 4 and 8 centre, 5 radius, 6 start, 7 sweep
        *stroke = {kItemArc, {v[kArcWidth], v[kArcCenterX], v[kArcCenterY], v[kArcRadius], v[kArcStart], v[kArcSweep]}};
        return true;
    default:
        return false;
    }
}

StrokeGlyphCache::Entry ReadGlyphHeader(Cell* glyph) {
    Cell* header = NextMember(glyph);
    if (header == glyph || header->tag != kTagHeaderRecord) header = nullptr;
    return {HeaderValue(header, kGlyphOriginX), HeaderValue(header, kGlyphOriginY),
            HeaderValue(header, kGlyphRight) - HeaderValue(header, kGlyphLeft), 0, 0};
}

Cell* FindStrokeGlyph(int font, unsigned char character) {
    Cell* glyph = FontTable[font & 15].glyphs[character];
    if (!glyph && (font & 15) != kDefaultFont) glyph = FontTable[kDefaultFont].glyphs[character];
    if (!glyph) glyph = FontTable[kLegacyFont].glyphs[character];
    return glyph;
}

// ---- Building the built-in fonts

int BuildDefaultStrokeFont() {
    ReleaseFont(kDefaultFont);
    NameFont(kDefaultFont, kDefaultFontName);
    const uint16_t* table = DefaultFontCodes;
    const size_t count = DefaultFontCodeCount;
    Cell* ring = nullptr;
    double unit = 1.0;
    size_t pos = 0;
    while (pos < count && table[pos] != 0) {
        uint16_t word = table[pos++];
        int r = word % 10000;
        auto s = [&](size_t i) { return double(int16_t(table[pos + i])); };   // a signed word
        auto u = [&](size_t i) { return double(table[pos + i]); };            // an unsigned word
        switch (word / 10000) {
        case kRecordGlyph:   // code; width W and height unit U follow
            if (pos + 2 > count) return 1;
            ring = nullptr;
            unit = u(1);
            if (r < 256 && unit != 0) {
                ring = NewGlyph(kDefaultFont, (unsigned char)r, (u(0) + unit / 3) / unit);
                if (!ring) return 0;
            }
            pos += 2;
            break;
        case kRecordLine:    // pen; x1, y1, x2, y2
            if (pos + 4 > count) return 1;
            if (ring && !AddLine(ring, r / unit, s(0) / unit, s(1) / unit, s(2) / unit, s(3) / unit)) return 0;
            pos += 4;
            break;
        case kRecordArc:     // pen; centre x, centre y, radius, start, sweep (1/100 degree)
            if (pos + 5 > count) return 1;
            if (ring && !AddArc(ring, r / unit, s(0) / unit, s(1) / unit, u(2) / unit, u(3) / 36000, u(4) / 36000))
                return 0;
            pos += 5;
            break;
        default:             // an unknown record word is passed over alone
            break;
        }
    }
    return 1;
}

int BuildLegacyStrokeFont() {
    ReleaseFont(kLegacyFont);
    NameFont(kLegacyFont, kLegacyFontName);
    size_t pos = 0;
    for (int code = 0; code < 256 && pos < LegacyFontByteCount; code++)
        if (!BuildLegacyGlyph((unsigned char)code, LegacyFontBytes, LegacyFontByteCount, pos)) return 0;
    return 1;
}

// ---- Drawing one character

GlyphFrame PlaceGlyph(const TextDrawRecord& r, const StrokeGlyphCache::Entry& header) {
    const bool mono = r.style & kTextStyleMonoSpaced;
    const double advance = header.advance;
    const double h = r.length < 0 ? -r.height : r.height;
    const double aspect = r.aspect == 0 ? 1.0 : r.aspect;
    GlyphFrame g{};
    g.ox = header.ox;
    if (mono) g.ox += (advance - 1) * kCentreShare;
    g.oy = header.oy;
    g.advanceShare = advance * kCentreShare;
    g.scaleX = h * aspect;
    g.height = r.height;
    g.x0 = advance * h * aspect * kCentreShare + r.penX;
    g.y0 = r.penY;
    g.sine = r.sine;
    g.cosine = r.cosine;
    g.insertX = r.x;
    g.insertY = r.y;
    g.rotation = r.rotation;
    g.step = mono ? h * aspect : advance * h * aspect;
    // Along an arc each glyph stands upright on the circle, turned by the
    // angle its place on the baseline subtends at the centre.
    const double radius = r.arc + r.penY;
    if (r.arc != 0 && radius != 0 && (r.arc > 0) == (radius > 0)) {
        g.rotation -= g.x0 / (kTwoPi * radius);
        TurnSinCos(&g.sine, &g.cosine, g.rotation);
        g.x0 = 0;
        g.y0 = radius;
    }
    g.lineStart = g.x0 - g.advanceShare * g.scaleX;
    return g;
}

void TextPointToWorld(const GlyphFrame& g, double x, double y, double* worldX, double* worldY) {
    RotateBySinCos(x, y, g.sine, g.cosine);
    *worldX = x + g.insertX;
    *worldY = y + g.insertY;
}

void GlyphPointToWorld(const GlyphFrame& g, double gx, double gy, double* worldX, double* worldY) {
    TextPointToWorld(g, ((gx - g.ox) - g.advanceShare) * g.scaleX + g.x0, (gy - g.oy) * g.height + g.y0, worldX,
                     worldY);
}

double ScoreLineY(const GlyphFrame& g, const TextDrawRecord& r) {
    static const double kScoreHeight[4] = {0.0, -1.0 / 6, 7.0 / 6, 0.5};
    return g.y0 + kScoreHeight[(r.style & kTextStyleLineMask) >> 2] * r.height;
}

int DrawStrokeChar(EditingWindow* window, TextDrawRecord* record) {
    TextDrawRecord& r = *record;
    const double zoom = window->Zoom;
    int font = r.font & 15;
    if (zoom * r.height < kSmallTextPixels) font = kLegacyFont;
    Cell* glyph = FindStrokeGlyph(font, r.character);
    if (!glyph) return 0;

    const StrokeGlyphCache::Entry header = r.glyphCache ? CachedGlyph(r.glyphCache, glyph) : ReadGlyphHeader(glyph);
    if (r.mirror) r.length = r.length < 0 ? r.length : r.length == 0 ? -1.0 : -r.length;
    const double h = r.length < 0 ? -r.height : r.height;
    const double aspect = r.aspect == 0 ? 1.0 : r.aspect;
    const bool withPen = (r.mode & kStrokeStyleMask) == kStrokeWithPen;

    GlyphPlacement g{};
    g.window = window;
    g.f = PlaceGlyph(r, header);
    g.colour = r.colour;

    const bool ink = !(r.colour & kHiddenColourBit);
    // Without the ScreenLock the strokes could leave no ink anyway.
    if (ink && ScreenDrawTarget(&g.target)) {
        const double strokeScale = r.penWidth * 6 * zoom;
        const double rotation = g.f.rotation;
        if (r.glyphCache) {
            const GlyphStroke* strokes = r.glyphCache->strokes.data() + header.first;
            for (uint32_t k = 0; k < header.count; k++)
                DrawGlyphStroke(g, strokes[k], strokeScale, withPen, aspect, rotation);
        } else {
            GlyphStroke stroke;
            for (Cell* item = NextMember(glyph); item != glyph; item = NextMember(item))
                if (ReadGlyphStroke(item, &stroke)) DrawGlyphStroke(g, stroke, strokeScale, withPen, aspect, rotation);
        }
    }

    const double step = g.f.step;
    const double lineStart = g.f.lineStart;
    r.penX += step;

    if (ink && (r.style & kTextStyleLineMask)) {
        double y = ScoreLineY(g.f, r);
        int32_t pen = withPen ? ClampPen(r.height / 8 * zoom) : 1;
        int32_t r1, c1, r2, c2;
        MapTextPoint(g, lineStart, y, r1, c1);
        MapTextPoint(g, lineStart + step, y, r2, c2);
        RasterThickLine(r.colour, pen, r1, c1, r2, c2);
    }

    double d = (r.penX - r.lineStartX) - h * aspect / 3;
    if (h >= 0 ? d > r.measuredLength : d < r.measuredLength) r.measuredLength = d;
    return 1;
}

int StoreFontDocument(Cell* head, const char* path, const char* programStem) {
    if (!head) return -1;
    int slot = ChooseFontSlot(path, programStem);
    if (slot != kDefaultFont) NameFont(slot, FontNameOfPath(path ? path : "").c_str());
    char name[64];
    for (Cell* member = NextMember(head); member != head; member = NextMember(member)) {
        if (member->tag != kItemComponent) continue;
        ComponentData data;
        DecodeComponent(&data, member);
        CopyCellText(name, sizeof name, data.name);
        int code = GlyphCodeOfName(name);
        if (code >= 32 && code <= 255) StoreComponentGlyph(slot, (unsigned char)code, member, data);
    }
    return slot;
}
