// Text explosion into strokes. Each glyph is placed by the text painter's
// own PlaceGlyph, so that the strokes lie on the drawn text; stroke widths
// are six times the pen unit.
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

// A stroke item added at the end of the document in the text's colour.
bool Add(TextLayout* t, Cell* item) {
    // The journal takes the stroke over. If it refuses, the stroke is still owned here and is
    // freed. The index moves on only after success, so the first record accepted is the one that
    // opens the undo step.
    if (!item) return false;
    if (t->colour) PushCellCopy(&item->link, t->colour);
    if (!JournalAdded(t->head, item, UndoJoinAt(t->index))) {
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

// A character without a glyph answers 0 and leaves the pen where it is, so the letters after it
// close up. ExplodeText goes on with the next character either way.
int ExplodeCharacter(EditingWindow* window, TextLayout* t) {
    TextDrawRecord& r = t->r;
    Cell* glyph = FindStrokeGlyph(r.font, r.character);
    if (!glyph || NextMember(glyph)->tag != kTagHeaderRecord) return 0;
    const StrokeGlyphCache::Entry header = ReadGlyphHeader(glyph);
    const double aspect = r.aspect == 0 ? 1.0 : r.aspect;
    const GlyphFrame g = PlaceGlyph(r, header);
    const double rotation = g.rotation;
    const double strokeScale = r.penWidth * 6;

    GlyphStroke s;
    for (Cell* item = NextMember(glyph); item != glyph; item = NextMember(item)) {
        if (!ReadGlyphStroke(item, &s)) continue;
        const double width = s.v[0] * strokeScale;
        if (s.kind == kItemLine) {
            double x1, y1, x2, y2;
            GlyphPointToWorld(g, s.v[1], s.v[2], &x1, &y1);
            GlyphPointToWorld(g, s.v[3], s.v[4], &x2, &y2);
            AddLine(t, width, x1, y1, x2, y2);
            continue;
        }
        double start = s.v[4], sweep = s.v[5];
        // Written as a negated comparison so that a NaN sweep also becomes the full circle.
        if (!(sweep > 0.0) || sweep > 1.0) sweep = 1.0;   // 0 is the full circle
        // Without stretching, a glyph arc stays circular and becomes one Arc item. Any other
        // aspect makes it part of an ellipse, which no single Arc can hold, so it is cut into
        // chords below.
        if (aspect == 1.0) {
            // A mirrored glyph sends angle a to 0.5 - a, which swaps the arc's ends. An arc from 0
            // to 0.25 turns must then cover 0.25 to 0.5, and 0.5 - (0 + 0.25) gives that start.
            // The text's rotation is added after this.
            if (g.scaleX < 0) start = 0.5 - (start + sweep);
            double cx, cy;
            GlyphPointToWorld(g, s.v[1], s.v[2], &cx, &cy);
            Add(t, NewArcItem(t->head, t->layer, 0, t->precision, width, cx, cy, t->precision, s.v[3] * g.height,
                              NormalizeTurns(start + rotation), sweep, 0, 0, nullptr));
            continue;
        }
        // Rounds to the nearest count: a quarter turn gives int(0.25 * 32 + 0.5) = 8 chords. At
        // least one chord is kept, so the division by n below is never by zero.
        int n = std::max(1, int(sweep * kChordsPerTurn + 0.5));
        double lastX = 0, lastY = 0;
        for (int i = 0; i <= n; i++) {
            double px, py, x, y;
            PolarTurns(px, py, s.v[3], start + sweep * i / n);
            GlyphPointToWorld(g, s.v[1] + px, s.v[2] + py, &x, &y);
            if (i > 0) AddLine(t, width, lastX, lastY, x, y);
            lastX = x;
            lastY = y;
        }
    }

    const double step = g.step;
    const double lineStart = g.lineStart;
    // The frame g was placed before the pen moved, so the score line below still spans this
    // character.
    r.penX += step;
    if (r.style & kTextStyleLineMask) {
        double y = ScoreLineY(g, r);
        double x1, y1, x2, y2;
        TextPointToWorld(g, lineStart, y, &x1, &y1);
        TextPointToWorld(g, lineStart + step, y, &x2, &y2);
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
    // A missing height, or one of sub-type 0, gives 3 decimals. The ratio form in the low nibble
    // is also turned into 3: 0x1F & 0xF3 is 0x13. When the high nibble is 0, the window's own
    // decimals are the least used.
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
    // The last member before any stroke is added. Strokes go to the document's end, so the walk
    // below from here to the head meets just them. It runs before the deletion because this member
    // may be the text itself.
    Cell* firstAdded = PrevMember(head);
    for (int i = 0; i < kTextDrawLimit && chars[i]; i++) {
        if (ApplyTextControl(&t.r, uint8_t(chars[i]))) continue;
        t.r.character = uint8_t(chars[i]);
        ExplodeCharacter(window, &t);
    }
    for (Cell* c = NextMember(firstAdded); c != head; c = NextMember(c)) GrowExtents(&changed, c);
    text->tag &= kItemKindMask;
    // If no stroke was added the index is still 0, and the deletion opens the undo step itself.
    JournalDeleted(head, text, UndoJoinAt(t.index));
    InvalidateWorldRect(window, changed);
    return 1;
}
