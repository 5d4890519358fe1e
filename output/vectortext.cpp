/*
 * Turns a decoded Text item into pen strokes on a vector page. One run is stepped through the
 * characters: control codes change the run, and the other characters are drawn as segments and
 * arcs from the pen position it holds. A drawn glyph moves that pen, so the characters must be
 * handled in order.
 */
#include "output/vectortext.h"

#include <cmath>

#include "core/datafile.h"
#include "core/items.h"
#include "output/glyphstrokes.h"
#include "render/drawtexts.h"

namespace {

// The black pass of an Enhanced text widens the pen by this factor: a page
// has no device pixel to add, as the raster pass does.
constexpr double kEnhancedPen = 2.0;

}  // namespace

void VectorTextItem(VectorPage& page, const TextData& text) {
    TextRun run{};
    char characters[kTextBufferSize];
    StartOutputText(&run, text, characters);
    VectorText(page, run, characters);
}

int VectorText(VectorPage& page, TextRun& run, const char* characters) {
    StrokePath(page);
    SetStrokeColour(page, run.colour);
    int drawn = 0;
    for (int i = 0; i < kTextDrawLimit && characters[i]; i++) {
        const uint8_t c = uint8_t(characters[i]);
        if (ApplyTextControl(&run, c)) continue;
        run.character = c;
        // The wide pass in colour 0 goes first, so the normal pass lies on top of it. It also
        // moves the pen, so position and width are put back before the second pass, the only one
        // counted.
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

int VectorGlyph(VectorPage& page, TextRun& run) {
    GlyphStrokes s;
    if (!PlaceGlyphStrokes(run, 1, &s)) return 0;
    std::vector<double> points;
    for (const GlyphPiece& p : s.pieces) {
        if (!p.arc) {
            VectorSegment(page, p.pen, p.x1, p.y1, p.x2, p.y2);
            continue;
        }
        if (s.aspect == 1) {
            double cx, cy;
            TextPointToWorld(s.frame, p.centreX, p.centreY, &cx, &cy);
            VectorArc(page, p.pen, cx, cy, p.radius, p.start + s.frame.rotation, p.sweep, 0, 0);
            continue;
        }
        // An arc scaled unevenly goes out as chords, 32 per unit of sweep: 1.5 gives trunc(48.5) =
        // 48. The count stays within 1 to 4,096.
        int n = int(std::trunc(32 * p.sweep + 0.5));
        if (n < 2) n = 1;
        if (n > 4096) n = 4096;
        GlyphArcChords(s, p, n, &points);
        for (size_t i = 2; i + 1 < points.size(); i += 2)
            VectorSegment(page, p.pen, points[i - 2], points[i - 1], points[i], points[i + 1]);
    }
    return 1;
}
