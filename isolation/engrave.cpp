// Text engraving for the isolation files: each Text of the work list is cut
// stroke by stroke with the stroke fonts, laid out as the text painter lays
// it out on screen (anchor, line breaks, size codes, arcs, mirroring).
#include <cmath>
#include <string>

#include "core/decode.h"
#include "core/fonttable.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/textchain.h"
#include "isolation/output.h"
#include "render/strokefont.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The text's characters as stored: the decoded text chain cell by cell
// while the cells keep the first cell's tag, a NUL ending a cell.
std::string ChainCharacters(const Cell* first) {
    std::string text;
    for (const Cell* c = first; c && c->tag == first->tag; c = c->link) {
        const char* chars = CellChars(c);
        for (int i = 0; i < kCellTextSize && chars[i]; i++) text += chars[i];
    }
    return text;
}

// A point of the text (before rotation) as a document point.
void Place(const GlyphState* s, double sine, double cosine, double x, double y, double* u, double* v) {
    RotateBySinCos(x, y, sine, cosine);
    *u = x + s->x;
    *v = y + s->y;
}

}  // namespace

// Cuts one character at the pen, then advances the pen by its width. A character without a glyph
// or a proper header returns 0 before that, so the pen stays and the next character takes its
// place.
int EngraveStroke(CncWriter* writer, GlyphState* state) {
    // Heights under 0.006 use the legacy font whatever font the text names.
    const int font = state->height < 0.006 ? kLegacyFont : (state->font & 15);
    const double a = state->aspect == 0 ? 1.0 : state->aspect;
    Cell* glyph = FindStrokeGlyph(font, state->character);
    if (!glyph) return 0;
    Cell* header = NextMember(glyph);
    if (!header || header == glyph || header->tag != kTagHeaderRecord) return 0;
    StrokeGlyphCache::Entry g = ReadGlyphHeader(glyph);
    double gx = g.ox, gy = g.oy, w = g.advance;
    const bool fixedPitch = state->style & kTextStyleMonoSpaced;
    // Centres a glyph in its fixed cell: an advance of 0.5 lowers gx by 0.2, which moves the
    // strokes 0.2 of the height along the line, while the pen later advances by the full cell.
    if (fixedPitch) gx += (w - 1) * 0.4;

    const double h = state->height;
    const double hx = state->length < 0 ? -h : h;
    double X = state->penX + 0.4 * w * hx * a;
    double Y = state->penY;
    double r = state->rotation, sine = state->sine, cosine = state->cosine;
    // Curved text runs on a circle about the text's own point, and the line's offset changes the
    // radius: arc 1 with penY -0.15 gives 0.85. Once the offset carries R to zero or past it, the
    // line is laid straight.
    const double R = state->arc + state->penY;
    if ((state->arc > 0 && R > 0) || (state->arc < 0 && R < 0)) {
        // The distance along the baseline becomes an angle in turns: X 0.5 at radius 1 turns the
        // glyph by about 0.08. The turn replaces the shift, so X is then zeroed.
        r = state->rotation - X / (2 * kPi * R);
        TurnSinCos(&sine, &cosine, r);
        X = 0;
        Y = R;
    }
    MarkToolUp(writer);
    // On straight text the 0.4 * w here cancels the one in X and strokes count from the pen; on a
    // curve it remains, so the glyph straddles its radius.
    auto textX = [&](double v) { return (v - gx - 0.4 * w) * hx * a + X; };
    auto textY = [&](double v) { return (v - gy) * h + Y; };
    for (Cell* m = NextMember(header); m && m != glyph; m = NextMember(m)) {
        GlyphStroke stroke;
        if (!ReadGlyphStroke(m, &stroke)) continue;
        if (stroke.kind == kItemLine) {
            double ax, ay, bx, by;
            Place(state, sine, cosine, textX(stroke.v[1]), textY(stroke.v[2]), &ax, &ay);
            Place(state, sine, cosine, textX(stroke.v[3]), textY(stroke.v[4]), &bx, &by);
            CutSegmentNearEnd(writer, ax, ay, bx, by);
            continue;
        }
        double cx = textX(stroke.v[1]), cy = textY(stroke.v[2]);
        const double radius = h * stroke.v[3];
        double start = stroke.v[4], sweep = stroke.v[5];
        // Mirroring maps an angle t to 0.5 - t and swaps the arc's ends, so the sweep keeps its
        // sign: start 0, sweep 0.25 becomes start 0.25.
        if (state->length < 0) start = 0.5 - (start + sweep);
        if (a == 1.0) {
            double u, v;
            Place(state, sine, cosine, cx, cy, &u, &v);
            // Place turns only the centre, so the rotation is added to the start angle. The chords
            // below need no such term, as their points each go through Place.
            CutArcNearEnd(writer, u, v, radius, start + r, sweep);
            continue;
        }
        // A stretched glyph's arc is an ellipse: cut as chords. A sweep of 0
        // is the whole circle, as everywhere else.
        const double turn = sweep == 0 ? 1.0 : sweep;
        // 32 chords to the turn: a sweep of 0.25 gives 8. The minimum of 1 also keeps the division
        // by n valid.
        int n = int(std::fabs(turn) * 32 + 0.5);
        if (n < 1) n = 1;
        double px = 0, py = 0;
        for (int i = 0; i <= n; i++) {
            double s, c;
            TurnSinCos(&s, &c, start + i * turn / n);
            double u, v;
            Place(state, sine, cosine, radius * c * a + cx, radius * s + cy, &u, &v);
            if (i) CutSegmentNearEnd(writer, px, py, u, v);
            px = u, py = v;
        }
    }
    const double before = state->penX;
    state->penX += fixedPitch ? hx * a : w * hx * a;
    // Line positions above the baseline as parts of the height: at 0.06 they are -0.01, 0.07 and
    // 0.03 for scores 1 to 3. Score 0 draws no line.
    static const double kScoreHeights[4] = {0, -1.0 / 6.0, 7.0 / 6.0, 0.5};
    const int score = (state->style & kTextStyleLineMask) >> 2;
    if (score) {
        const double y = kScoreHeights[score] * h + Y;
        double ax, ay, bx, by;
        Place(state, sine, cosine, before, y, &ax, &ay);
        Place(state, sine, cosine, state->penX, y, &bx, &by);
        CutSegmentNearEnd(writer, ax, ay, bx, by);
    }
    MarkToolUp(writer);
    return 1;
}

int EngraveText(CncWriter* writer, Cell* text) {
    ShowCncItem(writer, text);
    TextData t;
    DecodeText(&t, text, kFindComponent);
    GlyphState s;
    s.x = t.x, s.y = t.y;
    s.length = t.length;
    s.height = t.height;
    s.rotation = t.rotation;
    s.arc = t.arc;
    s.aspect = t.aspect;
    s.font = t.font;
    s.style = t.style;
    s.anchor = uint8_t(t.anchor);
    TurnSinCos(&s.sine, &s.cosine, s.rotation);
    // The low two anchor bits place the text across, the next two up and down. The length is
    // signed: a centred mirrored text of length -1 starts at 0.5 and runs back.
    switch (s.anchor & 3) {
    case 1: s.penX = -s.length / 2; break;
    case 2: s.penX = -s.length; break;
    case 3: s.penX = s.height / 3; break;
    }
    switch ((s.anchor >> 2) & 3) {
    case 1: s.penY = -s.height / 2; break;
    case 2: s.penY = -s.height; break;
    case 3: s.penY = std::fabs(s.height) / 3; break;
    }
    s.lineStartX = s.penX;
    std::string characters;
    if (t.signal) {
        char name[256] = "";
        CopyRecordText(name, sizeof name, t.signal);
        characters = name;
    } else if (t.text) {
        characters = ChainCharacters(t.text);
    }
    // Unsigned, because codes such as 255 would be negative in a signed char and miss their cases.
    for (unsigned char c : characters) {
        switch (c) {
        case 255:   // a line break
            s.penX = s.lineStartX;
            // The step uses the height in force at the break: 0.15 at height 0.1, but 0.12 after
            // one code 194.
            s.penY -= 1.5 * s.height;
            s.lineCount++;
            break;
        case 192:
        case 193: break;
        // Codes 194 and 195 undo each other (0.8 * 1.25 = 1); a change left open lasts across line
        // breaks.
        case 194: s.height *= 0.8; break;
        case 195: s.height *= 1.25; break;
        default:
            s.character = c;
            EngraveStroke(writer, &s);
        }
    }
    return 1;
}

int EngraveTexts(CncWriter* writer) {
    std::vector<CncEntry>& list = writer->workList;
    // Each pass engraves one Text and erases its entry, so the loop ends when a pass finds none.
    // Entries of other kinds stay in the list.
    for (;;) {
        size_t best = list.size();
        double bx = INFINITY, by = -INFINITY;
        for (size_t k = 0; k < list.size(); k++) {
            if ((list[k].item->tag & 0x8F) != kItemText) continue;
            TextData t;
            DecodeText(&t, list[k].item, nullptr);
            double x = t.x, y = t.y;
            // Positions are compared as mirrored in the output. The origin is left out because it
            // shifts every text alike.
            if (writer->mirror & kCncMirrorY)
                y = -y;
            else if (writer->mirror & kCncMirrorX)
                x = -x;
            // A text replaces the best so far only if it is no further right and also higher, or
            // level and further left. From (2, 1), a text at (1, 3) wins but (1, 0) does not, so
            // list order matters.
            if (x <= bx && (y > by || (y == by && x < bx))) best = k, bx = x, by = y;
        }
        if (best == list.size()) break;
        EngraveText(writer, list[best].item);
        list.erase(list.begin() + ptrdiff_t(best));
        ShowOutputProgress(writer, 1);
    }
    LiftTool(writer);
    return 1;
}
