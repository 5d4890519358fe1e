// Text explosion into strokes. The mapping from glyph units to the
// document follows DrawStrokeChar step for step, so that the strokes lie on
// the drawn text: glyph x is scaled by the height (negated for a mirrored
// text) and the aspect, glyph y by the height, stroke widths by six times
// the pen unit, and a text on an arc turns each glyph onto its circle.
#include "commands/editexplode.h"

#include <cmath>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/undo.h"
#include "render/backbuffer.h"
#include "render/drawtexts.h"

namespace {

constexpr int kChordsPerTurn = 32;   // a stretched glyph arc becomes this many chords a turn

// Where the glyph's strokes go: glyph point to document point.
struct GlyphFrame {
    double ox, oy;          // glyph origin
    double advanceShare;    // A x kGlyphCentreShare
    double scaleX, height;  // glyph units to text units
    double x0, y0;          // the glyph's place in the text, before rotation
    double sine, cosine;
    double insertX, insertY;
};

void MapText(const GlyphFrame& g, double x, double y, double* outX, double* outY) {
    RotateBySinCos(x, y, g.sine, g.cosine);
    *outX = x + g.insertX;
    *outY = y + g.insertY;
}

void MapGlyph(const GlyphFrame& g, double gx, double gy, double* outX, double* outY) {
    MapText(g, ((gx - g.ox) - g.advanceShare) * g.scaleX + g.x0, (gy - g.oy) * g.height + g.y0, outX, outY);
}

// A stroke item added at the end of the document in the text's colour.
bool Add(TextLayout* t, Cell* item) {
    if (!item) return false;
    if (t->colour) PushCellCopy(&item->link, t->colour);
    if (!JournalAdded(t->head, item, t->index)) {
        DeleteRecord(item);
        return false;
    }
    t->index++;
    return true;
}

bool AddLine(TextLayout* t, double width, double x1, double y1, double x2, double y2) {
    return Add(t, NewLineItem(t->head, t->layer, 0, t->precision, width, x1, y1, x2, y2, nullptr));
}

}  // namespace

int ExplodeCharacter(EditingWindow* window, TextLayout* t) {
    TextDrawRecord& r = t->r;
    Cell* glyph = FindStrokeGlyph(r.font, r.character);
    if (!glyph || NextMember(glyph)->tag != kTagHeaderRecord) return 0;
    const StrokeGlyphCache::Entry header = ReadGlyphHeader(glyph);
    const bool mono = r.style & kTextStyleMonoSpaced;
    const double advance = header.advance;
    const double h = r.length < 0 ? -r.height : r.height;
    const double aspect = r.aspect == 0 ? 1.0 : r.aspect;

    GlyphFrame g{};
    g.ox = header.ox + (mono ? (advance - 1) * kGlyphCentreShare : 0);
    g.oy = header.oy;
    g.advanceShare = advance * kGlyphCentreShare;
    g.scaleX = h * aspect;
    g.height = r.height;
    g.x0 = advance * h * aspect * kGlyphCentreShare + r.penX;
    g.y0 = r.penY;
    g.sine = r.sine;
    g.cosine = r.cosine;
    g.insertX = r.x;
    g.insertY = r.y;
    double rotation = r.rotation;
    const double radius = r.arc + r.penY;
    if (r.arc != 0 && radius != 0 && (r.arc > 0) == (radius > 0)) {
        rotation -= g.x0 / (kTwoPi * radius);
        TurnSinCos(&g.sine, &g.cosine, rotation);
        g.x0 = 0;
        g.y0 = radius;
    }
    const double strokeScale = r.penWidth * 6;

    GlyphStroke s;
    for (Cell* item = NextMember(glyph); item != glyph; item = NextMember(item)) {
        if (!ReadGlyphStroke(item, &s)) continue;
        const double width = s.v[0] * strokeScale;
        if (s.kind == kItemLine) {
            double x1, y1, x2, y2;
            MapGlyph(g, s.v[1], s.v[2], &x1, &y1);
            MapGlyph(g, s.v[3], s.v[4], &x2, &y2);
            AddLine(t, width, x1, y1, x2, y2);
            continue;
        }
        double start = s.v[4], sweep = s.v[5];
        if (!(sweep > 0.0) || sweep > 1.0) sweep = 1.0;   // 0 is the full circle
        if (aspect == 1.0) {
            if (g.scaleX < 0) start = 0.5 - (start + sweep);
            double cx, cy;
            MapGlyph(g, s.v[1], s.v[2], &cx, &cy);
            Add(t, NewArcItem(t->head, t->layer, 0, t->precision, width, cx, cy, t->precision, s.v[3] * g.height,
                              NormalizeTurns(start + rotation), sweep, 0, 0, nullptr));
            continue;
        }
        int n = std::max(1, int(sweep * kChordsPerTurn + 0.5));
        double lastX = 0, lastY = 0;
        for (int i = 0; i <= n; i++) {
            double px, py, x, y;
            PolarTurns(px, py, s.v[3], start + sweep * i / n);
            MapGlyph(g, s.v[1] + px, s.v[2] + py, &x, &y);
            if (i > 0) AddLine(t, width, lastX, lastY, x, y);
            lastX = x;
            lastY = y;
        }
    }

    const double step = mono ? h * aspect : advance * h * aspect;
    const double lineStart = g.x0 - g.advanceShare * g.scaleX;
    r.penX += step;
    if (r.style & kTextStyleLineMask) {
        static const double kScoreHeight[4] = {0.0, -1.0 / 6, 7.0 / 6, 0.5};
        double y = g.y0 + kScoreHeight[(r.style & kTextStyleLineMask) >> 2] * r.height;
        double x1, y1, x2, y2;
        MapText(g, lineStart, y, &x1, &y1);
        MapText(g, lineStart + step, y, &x2, &y2);
        AddLine(t, r.height / 8, x1, y1, x2, y2);
    }
    (void)window;
    return 1;
}

int ExplodeText(EditingWindow* window, Cell* text) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head || !text || ItemKind(text) != kItemText) return 0;
    TextData data;
    DecodeText(&data, text, kFindComponent);
    TextCells cells;
    IndexTextCells(&cells, text);

    TextLayout t{};
    StartTextDrawRecord(&t.r, data);
    t.head = head;
    t.layer = ItemLayer(text);
    t.colour = cells.color;
    uint8_t p = IsZeroCell(cells.height) || cells.height->subType == 0 ? 3 : cells.height->subType;
    if ((p & 0x0F) == kRatioPrecision) p &= 0xF3;
    if ((p & 0xF0) == 0 && p < window->UnitDecimals) p = uint8_t(window->UnitDecimals);
    t.precision = p;
    // The painter makes the length negative for a mirrored text.
    if (t.r.mirror && t.r.length >= 0) t.r.length = t.r.length == 0 ? -1.0 : -t.r.length;

    char chars[kTextBufferSize];
    GatherItemText(&data, chars);
    Extents changed = EmptyExtents();
    GrowExtents(&changed, text);
    Cell* firstAdded = PrevMember(head);
    for (int i = 0; i < kTextDrawLimit && chars[i]; i++) {
        TextDrawRecord& r = t.r;
        switch (uint8_t(chars[i])) {
        case kTextLineBreak:
            r.penX = r.lineStartX;
            r.penY -= kTextLineSpacing * r.height;
            break;
        case kTextThinnerPen: r.penWidth *= 0.8; break;
        case kTextThickerPen: r.penWidth *= 1.25; break;
        case kTextSmaller: r.height *= 0.8; break;
        case kTextLarger: r.height *= 1.25; break;
        default:
            r.character = uint8_t(chars[i]);
            ExplodeCharacter(window, &t);
            break;
        }
    }
    for (Cell* c = NextMember(firstAdded); c != head; c = NextMember(c)) GrowExtents(&changed, c);
    text->tag &= kItemKindMask;
    JournalDeleted(head, text, t.index);
    InvalidateWorldRect(window, changed);
    return 1;
}
