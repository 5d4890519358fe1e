// Text items. Both paths cull with the text's turned box and walk only the
// visible rectangles that meet it. The TrueType path renders one bitmap per
// text, as large as the visible part of the box plus 2 pixels, into the text
// mask, which grows with what it must hold (a text can cover more than a
// screen); every number from a document is held so that no bitmap or walk
// can run away.
#include "render/drawtexts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/casefold.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "render/backbuffer.h"
#include "render/drawlines.h"
#include "render/raster.h"
#include "render/rasterdraw.h"
#include "render/truetype.h"
#include "render/viewhooks.h"

namespace {

constexpr double kLineSpacing = kTextLineSpacing;

// The scratch bitmap of TrueType texts.
std::vector<uint32_t> TextMask;
// Repaint bands may draw texts at the same time: the scratch bitmap and the
// platform's font engine serve one text at a time.
std::mutex trueTypeDraw;

bool Mirrored(const TextDrawRecord& r) { return r.mirror || r.length < 0; }

// Where a drawing takes the text's pen from: the caller's record as it is,
// or the text's anchor and the length the text measures at this zoom (the
// text pass).
enum TextPlacement { kPlaceAsGiven, kPlaceByMeasure };

// Lays a text placed by its anchor out again for the length it measures,
// which the text pass stores after the drawing. The stored one was measured
// at the zoom of the last drawing, where the text may have had the
// small-text font or another TrueType size: placed by it, the first drawing
// at a new zoom (or of a text whose file held another length) would stand
// elsewhere than every later one. False when the length stays.
bool PlaceByMeasuredLength(TextDrawRecord* r, double measured) {
    if (measured == 0 || measured == r->length) return false;
    r->length = measured;
    SetTextAnchorOffsets(r);
    return true;
}

// The text's box in screen pixels: its corners in text coordinates turned,
// moved to the insertion point and mapped through the view.
PixelBox TextScreenBox(const EditingWindow* window, const TextDrawRecord& r, bool stroke) {
    const double H = r.height, n = r.lineCount;
    double L = r.length;
    if (r.mirror && L > 0) L = -L;
    double x0, x1;
    if (Mirrored(r)) {
        x0 = r.penX + L - H;
        x1 = r.penX + H / 3;
    } else {
        x0 = r.penX - H / 3;
        x1 = r.penX + L + H;
    }
    double y0 = r.penY - H / 3 - n * kLineSpacing * H - H / 6, y1 = r.penY + H + H / 6;
    if (stroke && r.arc != 0) {
        y0 -= std::fabs(r.arc);
        y1 += std::fabs(r.arc);
    }
    PixelBox box = {HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    const double xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; i++) {
        double x = xs[i], y = ys[i];
        RotateBySinCos(x, y, r.sine, r.cosine);
        double sx = WorldToScreenX(window, x + r.x), sy = WorldToScreenY(window, y + r.y);
        box.left = std::min(box.left, sx);
        box.right = std::max(box.right, sx);
        box.top = std::min(box.top, sy);
        box.bottom = std::max(box.bottom, sy);
    }
    if (stroke) {
        double pen = std::fabs(r.penWidth * window->Zoom);
        box.left -= pen;
        box.top -= pen;
        box.right += pen;
        box.bottom += pen;
    }
    return box;
}

// DrawStrokeText's culling: in doubles, a box touching the client's far edges
// counts as outside.
bool StrokeBoxOutside(const PixelBox& b) {
    if (!std::isfinite(b.left) || !std::isfinite(b.top) || !std::isfinite(b.right) || !std::isfinite(b.bottom))
        return true;
    const OutputRect& c = OutputClientRect;
    return b.left >= c.right || b.top >= c.bottom || b.right < c.left || b.bottom < c.top;
}

// One character, preceded for an "Enhanced" text by its black halo: the
// same glyph with a pen of 2p + 1 pixels.
void DrawHaloedChar(EditingWindow* window, TextDrawRecord* r) {
    if (r->style & kTextStyleEnhanced) {
        const TextDrawRecord saved = *r;
        const double zoom = window->Zoom;
        int64_t p = (r->mode & kStrokeStyleMask) == kStrokeWithPen ? TruncPixel(r->penWidth * zoom) : 0;
        if (p <= 0) p = 1;
        r->colour = 0;
        r->mode |= kStrokeWithPen;
        r->penWidth = (2.0 * double(p) + 1.5) / zoom;   // DrawStrokeChar truncates the pen
        DrawStrokeChar(window, r);
        *r = saved;
    }
    DrawStrokeChar(window, r);
}

// Neighbourhoods of the halo, as squared radii: size 0 the four direct
// neighbours; from 1 on the offsets with dx² + dy² <= r² + r (1: the 3 x 3
// square, 2: the 5 x 5 square without corners, 3 and 4: round).
int HaloReach(int size, int* limit) {
    if (size <= 0) {
        *limit = 1;
        return 1;
    }
    int r = std::min(size, 4);
    *limit = r * r + r;
    return r;
}

int DrawStrokeTextPlaced(EditingWindow* window, TextDrawRecord* record, const char* text, TextPlacement placement);

// The union of the visible rectangles that meet the TrueType text's box;
// empty when none does or the box is no finite one.
PixelRect VisibleTrueTypeArea(const EditingWindow* window, const TextDrawRecord& r) {
    const PixelBox box = TextScreenBox(window, r, false);
    if (!std::isfinite(box.left) || !std::isfinite(box.top) || !std::isfinite(box.right) || !std::isfinite(box.bottom))
        return kEmptyPixelRect;
    const PixelRect limit = {TruncPixel(box.left), TruncPixel(box.top), TruncPixel(box.right + 0.5) + 1,
                             TruncPixel(box.bottom + 0.5) + 1};
    PixelRect seen = kEmptyPixelRect;
    while (NextVisibleRect(&limit)) {
        if (IsEmptyPixelRect(seen))
            seen = ClipRect;
        else
            seen = {std::min(seen.left, ClipRect.left), std::min(seen.top, ClipRect.top),
                    std::max(seen.right, ClipRect.right), std::max(seen.bottom, ClipRect.bottom)};
    }
    return seen;
}

int DrawTrueTypeText(EditingWindow* window, TextDrawRecord* r, const char* text, const char* fontName,
                     TextPlacement placement) {
    const double zoom = window->Zoom;
    const double pixels = zoom * r->height + 0.5;
    // Texts smaller than a pixel, and ones no font engine should be asked
    // for, are drawn with the stroke font, which keeps any size in bounds.
    if (!(pixels >= 1) || pixels > kTrueTypeLargest) {
        const uint8_t font = r->font;
        r->font = kDefaultFont;
        int drawn = DrawStrokeTextPlaced(window, r, text, placement);
        r->font = font;
        return drawn;
    }
    std::lock_guard<std::mutex> hold(trueTypeDraw);
    TrueTypeFace face;
    ParseTrueTypeFace(fontName, &face);
    const int32_t h = int32_t(pixels), extra = h / 6;

    PixelRect seen = VisibleTrueTypeArea(window, *r);
    if (IsEmptyPixelRect(seen)) return 0;
    if (placement == kPlaceByMeasure) {
        TrueTypeText measure = {};   // no bitmap: measured only
        measure.face = face.name;
        measure.bold = face.bold;
        measure.italic = face.italic;
        measure.cellHeight = h + extra;
        measure.mono = (r->style & kTextStyleMonoSpaced) != 0;
        measure.text = text;
        RenderTrueTypeText(&measure);
        if (PlaceByMeasuredLength(r, (Mirrored(*r) ? -measure.widest : measure.widest) / zoom)) {
            seen = VisibleTrueTypeArea(window, *r);
            if (IsEmptyPixelRect(seen)) return 0;
        }
    }
    const PixelRect area = {seen.left - 2, seen.top - 2, seen.right + 2, seen.bottom + 2};
    const int32_t width = area.right - area.left + 1, height = area.bottom - area.top + 1;
    const size_t needed = size_t(width) * size_t(height);
    if (TextMask.size() < needed) TextMask.resize(needed);

    const bool mirrored = Mirrored(*r);
    const double H = r->height;
    TrueTypeText job = {};
    job.face = face.name;
    job.bold = face.bold;
    job.italic = face.italic;
    job.cellHeight = h + extra;
    job.pixels = TextMask.data();
    job.width = width;
    job.height = height;
    job.originX = WorldToScreenX(window, r->x) - area.left;
    job.originY = WorldToScreenY(window, r->y) - area.top;
    job.rotation = r->rotation;
    job.mirror = mirrored;
    // A mirrored text runs leftwards from its pen; the flip about the
    // insertion point turns the platform's rightward layout into that.
    job.startX = ((mirrored ? -r->penX : r->penX) - H / 8) * zoom;
    job.startY = -(r->penY - H / 16) * zoom;
    job.lineStep = kLineSpacing * H * zoom;
    job.mono = (r->style & kTextStyleMonoSpaced) != 0;
    job.text = text;
    RenderTrueTypeText(&job);
    r->measuredLength = (mirrored ? -job.widest : job.widest) / zoom;
    if (r->style & kTextStyleEnhanced) MarkTextHalo(TextMask.data(), width, height, extra / 8);

    const uint32_t word = r->colour;
    const bool xorInk = word & kColourXor;
    if (xorInk || !(word & kHiddenColourBit)) {
        const uint32_t colour = ToScreenColour(word) & 0xFFFFFF;
        while (NextVisibleRect(&area)) {
            DrawTarget t;
            if (!ScreenDrawTarget(&t)) continue;
            const PixelRect cut = IntersectPixelRects(t.clip, area);
            for (int32_t y = cut.top; y <= cut.bottom; y++) {
                const uint32_t* mask = TextMask.data() + size_t(y - area.top) * size_t(width);
                uint32_t* out = TargetPixel(t, cut.left, y);
                for (int32_t x = cut.left; x <= cut.right; x++, out++) {
                    const uint32_t m = mask[x - area.left];
                    // An XOR overlay inks what is mostly covered, so a second
                    // drawing restores the pixels.
                    if (xorInk)
                        *out ^= (m & 0xFF) < 128 ? colour : 0;
                    else
                        *out = BlendTextPixel(*out, m, colour);
                }
            }
        }
    }
    if (r->mode & kMarkInsertionPoint) DrawPointMark(window, r->x, r->y);
    return 1;
}

}  // namespace

void FreeTextMask() { std::vector<uint32_t>().swap(TextMask); }

void SetTextAnchorOffsets(TextDrawRecord* r) {
    const double H = r->height, L = r->length;
    switch (r->anchor & 3) {
    case 0: r->penX = 0; break;            // left
    case 1: r->penX = -L / 2; break;       // centre
    case 2: r->penX = -L; break;           // right
    default: r->penX = H / 3; break;       // offset
    }
    switch ((r->anchor >> 2) & 3) {
    case 0: r->penY = 0; break;            // bottom
    case 1: r->penY = -H / 2; break;       // centre
    case 2: r->penY = -H; break;           // top
    default: r->penY = std::fabs(H) / 3; break;   // base
    }
    r->lineStartX = r->penX;
}

void StartTextDrawRecord(TextDrawRecord* record, const TextData& data) {
    TextDrawRecord& r = *record;
    r.x = data.x;
    r.y = data.y;
    r.height = data.height;
    r.aspect = data.aspect;
    r.length = data.length;
    r.mirror = data.flags & kTextMirrored;
    r.arc = data.arc;
    r.rotation = data.rotation;
    TurnSinCos(&r.sine, &r.cosine, data.rotation);
    r.anchor = uint8_t(data.anchor);
    r.font = data.font;
    r.style = data.style;
    r.penWidth = data.height / 6;
    SetTextAnchorOffsets(&r);
}

int GatherItemText(const TextData* data, char* buffer) {
    buffer[0] = 0;
    if (data->signal)
        CopyRecordText(buffer, kTextBufferSize, data->signal);
    else
        CopyCellTextRaw(buffer, kTextBufferSize, data->text);
    int breaks = 0;
    for (const char* p = buffer; *p; p++) breaks += uint8_t(*p) == kTextLineBreak;
    return breaks;
}

void ParseTrueTypeFace(const char* fontName, TrueTypeFace* face) {
    *face = {};
    if (!fontName) return;
    const char* slash = std::strchr(fontName, '/');
    size_t length = slash ? size_t(slash - fontName) : std::strlen(fontName);
    if (slash && length > 0 && fontName[length - 1] == ' ') length--;
    length = std::min(length, sizeof face->name - 1);
    std::memcpy(face->name, fontName, length);
    face->name[length] = 0;
    if (!slash) return;
    const char* p = slash + 1;
    if (FoldCase(*p) == 'B') {
        face->bold = 1;
        p++;
    }
    if (FoldCase(*p) == 'I') face->italic = 1;
}

void MarkTextHalo(uint32_t* mask, int32_t width, int32_t height, int size) {
    if (!mask || width < 1 || height < 1) return;
    int limit;
    const int reach = HaloReach(size, &limit);
    for (int32_t y = 0; y < height; y++)
        for (int32_t x = 0; x < width; x++) {
            if ((mask[size_t(y) * size_t(width) + size_t(x)] & 0xFF) == 0xFF) continue;
            for (int dy = -reach; dy <= reach; dy++) {
                int32_t ny = y + dy;
                if (ny < 0 || ny >= height) continue;
                for (int dx = -reach; dx <= reach; dx++) {
                    int32_t nx = x + dx;
                    if (nx < 0 || nx >= width || dx * dx + dy * dy > limit) continue;
                    mask[size_t(ny) * size_t(width) + size_t(nx)] &= ~0xFF00u;
                }
            }
        }
}

bool ApplyTextControl(TextDrawRecord* record, uint8_t code) {
    TextDrawRecord& r = *record;
    switch (code) {
    case kTextLineBreak:
        r.penX = r.lineStartX;
        r.penY -= kLineSpacing * r.height;
        return true;
    case kTextThinnerPen: r.penWidth *= 0.8; return true;
    case kTextThickerPen: r.penWidth *= 1.25; return true;
    case kTextSmaller: r.height *= 0.8; return true;
    case kTextLarger: r.height *= 1.25; return true;
    default: return false;
    }
}

namespace {

// The stroke text's widest line as DrawStrokeChar measures it, found
// without ink.
double MeasureStrokeText(EditingWindow* window, TextDrawRecord r, const char* text) {
    r.colour |= kHiddenColourBit;
    r.measuredLength = 0;
    for (int i = 0; i < kTextDrawLimit && text[i]; i++) {
        const uint8_t c = uint8_t(text[i]);
        if (ApplyTextControl(&r, c)) continue;
        r.character = c;
        DrawStrokeChar(window, &r);
    }
    return r.measuredLength;
}

}  // namespace

double TextReach(const TextData& data) {
    if (data.font >= 16 || data.lines != 0) return 0;
    TextDrawRecord r{};
    StartTextDrawRecord(&r, data);
    char text[kTextBufferSize];
    if (GatherItemText(&data, text) != 0) return 0;
    for (const char* p = text; *p; p++) {
        TextDrawRecord probe = r;
        if (ApplyTextControl(&probe, uint8_t(*p))) return 0;
    }
    // The length that sets the box is the stored one or a measured one, and
    // the repaint may store what it measured. A measure depends on the font
    // the zoom picks, the text's own or the small-text font: an infinite
    // zoom picks the own font wherever a finite one could, a zoom of 0 the
    // small-text font. The sign of the stored length turns the measure's
    // sign, not its size (but for rounding, which the bound below covers
    // many times over).
    double longest = std::fabs(data.length);
    EditingWindow probe{};
    for (double zoom : {0.0, HUGE_VAL}) {
        probe.Zoom = zoom;
        longest = std::max(longest, std::fabs(MeasureStrokeText(&probe, r, text)));
    }
    // Every corner of TextScreenBox lies within 2 L + 2 H of the insertion
    // point along the text and 3 H + |arc| across it (the pen offsets of
    // any anchor included); the pen adds H / 6 and an insertion mark 0.035.
    const double H = std::fabs(data.height);
    const double reach = std::hypot(2 * longest + 2 * H, 3 * H + std::fabs(data.arc)) + H / 6 + 0.035;
    return std::isfinite(reach) ? reach : 0;
}

namespace {

int DrawStrokeTextPlaced(EditingWindow* window, TextDrawRecord* record, const char* text, TextPlacement placement) {
    TextDrawRecord& r = *record;
    PixelBox box = TextScreenBox(window, r, true);
    if (StrokeBoxOutside(box)) return 0;
    // The stored length is what the text measured when it was last drawn; a
    // label that changed since, or a file written by another program, can
    // hold a shorter one, and clipping to that box would cut the text.
    const double measured = MeasureStrokeText(window, r, text);
    if (placement == kPlaceByMeasure && PlaceByMeasuredLength(&r, measured)) {
        box = TextScreenBox(window, r, true);
    } else if (std::fabs(measured) > std::fabs(r.length)) {
        TextDrawRecord whole = r;
        whole.length = r.length < 0 ? -std::fabs(measured) : std::fabs(measured);
        box = TextScreenBox(window, whole, true);
    }
    const PixelRect limit = PixelBoxLimit(box);
    const double penX = r.penX, penY = r.penY, penWidth = r.penWidth, height = r.height, lineStart = r.lineStartX;
    while (NextVisibleRect(&limit)) {
        r.penX = penX;
        r.penY = penY;
        r.penWidth = penWidth;
        r.height = height;
        r.lineStartX = lineStart;
        for (int i = 0; i < kTextDrawLimit && text[i]; i++) {
            const uint8_t c = uint8_t(text[i]);
            if (ApplyTextControl(&r, c)) continue;
            r.character = c;
            DrawHaloedChar(window, &r);
        }
    }
    if (r.mode & kMarkInsertionPoint) DrawPointMark(window, r.x, r.y);
    return 1;
}

int DrawTextItemPlaced(EditingWindow* window, TextDrawRecord* record, const char* text, TextPlacement placement) {
    if (!window || !record || !text) return 0;
    if (record->font < 16) return DrawStrokeTextPlaced(window, record, text, placement);
    Cell* font = window->ActiveDataFile ? FindFontRecord(window->ActiveDataFile, record->font) : nullptr;
    char name[64] = "";
    if (font) CopyRecordText(name, sizeof name, font);
    if (uint8_t(name[0]) < uint8_t('!')) {
        record->font = kDefaultFont;
        return DrawStrokeTextPlaced(window, record, text, placement);
    }
    return DrawTrueTypeText(window, record, text, name, placement);
}

}  // namespace

int DrawStrokeText(EditingWindow* window, TextDrawRecord* record, const char* text) {
    return DrawStrokeTextPlaced(window, record, text, kPlaceAsGiven);
}

int DrawTextItem(EditingWindow* window, TextDrawRecord* record, const char* text) {
    return DrawTextItemPlaced(window, record, text, kPlaceAsGiven);
}

void StoreTextMeasures(const std::vector<TextMeasure>& measured) {
    for (const TextMeasure& m : measured) {
        for (Cell* cell = m.item->link; cell; cell = cell->link) {
            if (cell->tag != kTextLength) continue;
            if (m.length != 0) cell->a.d = m.length;
            cell->value = m.lines;
            break;
        }
    }
}

int DrawTextPass(EditingWindow* window, Cell* item, Cell* component, uint32_t colour, uint32_t flags,
                 StrokeGlyphCache* glyphs, std::vector<TextMeasure>* measured) {
    if (!window || !item) return 0;
    uint32_t mode = (window->DrawModes >> 16) & 0xFF;
    if ((mode & 3) == 0) return 0;
    if ((mode & 3) != 3) mode--;
    TextData data;
    DecodeText(&data, item, component);
    TextDrawRecord r{};
    r.mode = uint8_t(mode);
    r.layer = data.layer;
    r.colour = data.colour >= 0 && !(flags & kTextPassForceColour) ? ToScreenColour(uint32_t(data.colour)) : colour;
    StartTextDrawRecord(&r, data);
    r.glyphCache = glyphs;
    char text[kTextBufferSize];
    const int breaks = GatherItemText(&data, text);
    r.lineCount = uint16_t(breaks);
    const int drawn = DrawTextItemPlaced(window, &r, text, kPlaceByMeasure);
    if (flags & kTextPassRepaint) {
        const bool linesChanged = breaks != data.lines;
        const bool lengthChanged = r.measuredLength != 0 && r.measuredLength != data.length;
        if (linesChanged || lengthChanged) {
            // A text that was not drawn was not measured: its length stays.
            TextMeasure m = {item, r.measuredLength, uint16_t(breaks)};
            if (measured) measured->push_back(m);
            else StoreTextMeasures({m});
        }
    }
    return drawn;
}
