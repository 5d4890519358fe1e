#include "output/vectortext.h"

#include <cmath>

#include "core/datafile.h"
#include "core/geometry.h"
#include "core/items.h"
#include "render/drawtexts.h"

namespace {

// The black pass of an Enhanced text widens the pen by this factor: a page
// has no device pixel to add, as the raster pass does.
constexpr double kEnhancedPen = 2.0;

}  // namespace

void VectorTextItem(VectorPage& page, const TextData& text) {
    TextDrawRecord run{};
    StartTextDrawRecord(&run, text);
    if (run.mirror && run.length >= 0) run.length = run.length == 0 ? -1.0 : -run.length;
    run.colour = uint32_t(text.colour);
    char characters[kTextBufferSize];
    GatherItemText(&text, characters);
    VectorText(page, run, characters);
}

int VectorText(VectorPage& page, TextDrawRecord& run, const char* characters) {
    StrokePath(page);
    SetStrokeColour(page, run.colour);
    int drawn = 0;
    for (int i = 0; i < kTextDrawLimit && characters[i]; i++) {
        const uint8_t c = uint8_t(characters[i]);
        if (ApplyTextControl(&run, c)) continue;
        run.character = c;
        if (run.style & kTextStyleEnhanced) {
            const double penX = run.penX, penY = run.penY, penWidth = run.penWidth;
            SetStrokeColour(page, 0);
            run.penWidth = penWidth * kEnhancedPen;
            VectorGlyph(page, run);
            run.penX = penX, run.penY = penY, run.penWidth = penWidth;
            SetStrokeColour(page, run.colour);
        }
        drawn += VectorGlyph(page, run);
    }
    return drawn;
}

int VectorGlyph(VectorPage& page, TextDrawRecord& run) {
    Cell* glyph = FindStrokeGlyph(run.font & 15, run.character);
    if (!glyph) return 0;
    Cell* header = NextMember(glyph);
    if (header == glyph || header->tag != kTagHeaderRecord) return 0;
    const GlyphFrame g = PlaceGlyph(run, ReadGlyphHeader(glyph));
    const bool mirrored = run.length < 0;
    const double aspect = run.aspect == 0 ? 1.0 : run.aspect;
    double stroke = run.penWidth;
    const double pen = 6 * run.penWidth;
    for (Cell* m = NextMember(header); m && m != glyph; m = NextMember(m)) {
        GlyphStroke s;
        if (!ReadGlyphStroke(m, &s)) continue;
        if (FindSubCell(m, kLineWidth)) stroke = pen * s.v[0];
        if (s.kind == kItemLine) {
            double x1, y1, x2, y2;
            GlyphPointToWorld(g, s.v[1], s.v[2], &x1, &y1);
            GlyphPointToWorld(g, s.v[3], s.v[4], &x2, &y2);
            VectorSegment(page, stroke, x1, y1, x2, y2);
            continue;
        }
        // An arc: its centre in text units, before the rotation.
        const double lx = ((s.v[1] - g.ox) - g.advanceShare) * g.scaleX + g.x0;
        const double ly = (s.v[2] - g.oy) * g.height + g.y0;
        const double radius = run.height * s.v[3];
        double start = s.v[4];
        const double sweep = s.v[5];
        if (mirrored) start = 0.5 - (start + sweep);
        if (aspect == 1) {
            double cx, cy;
            TextPointToWorld(g, lx, ly, &cx, &cy);
            VectorArc(page, stroke, cx, cy, radius, start + g.rotation, sweep, 0, 0);
            continue;
        }
        int n = int(std::trunc(32 * sweep + 0.5));
        if (n < 2) n = 1;
        if (n > 4096) n = 4096;
        double px = 0, py = 0;
        for (int i = 0; i <= n; i++) {
            double x, y;
            PolarTurns(x, y, radius, start + i * sweep / n);
            double wx, wy;
            TextPointToWorld(g, x * aspect + lx, y + ly, &wx, &wy);
            if (i > 0) VectorSegment(page, stroke, px, py, wx, wy);
            px = wx, py = wy;
        }
    }
    run.penX += g.step;
    return 1;
}
