/*
 * Turns stroke-font characters, one at a time, into line and arc pieces for page outputs.
 * StartOutputText prepares the run; PlaceGlyphStrokes then places the glyph at the run's pen and
 * moves the pen on, so characters must be placed in order. Arcs stay unrotated until the chord
 * functions pass their points through the frame.
 */
#include "output/glyphstrokes.h"

#include "core/datafile.h"
#include "core/geometry.h"
#include "core/items.h"

void StartOutputText(TextRun* run, const TextData& text, char* characters) {
    StartTextDrawRecord(run, text);
    // The sign of the length carries the mirroring, so a zero length becomes -1: zero could not
    // show it.
    if (run->mirror && run->length >= 0) run->length = run->length == 0 ? -1.0 : -run->length;
    run->colour = uint32_t(text.colour);
    GatherItemText(&text, characters);
}

int PlaceGlyphStrokes(TextRun& run, double penFactor, GlyphStrokes* out) {
    out->pieces.clear();
    Cell* glyph = FindStrokeGlyph(run.font & 15, run.character);
    if (!glyph) return 0;
    Cell* header = NextMember(glyph);
    // The members form a ring that ends back at the glyph. The first must be the header; otherwise
    // the pen stays put.
    if (header == glyph || header->tag != kTagHeaderRecord) return 0;
    const GlyphFrame g = PlaceGlyph(run, ReadGlyphHeader(glyph));
    out->frame = g;
    out->aspect = run.aspect == 0 ? 1.0 : run.aspect;
    const bool mirrored = run.length < 0;
    double stroke = run.penWidth * penFactor;
    const double pen = 6 * run.penWidth * penFactor;
    for (Cell* m = NextMember(header); m && m != glyph; m = NextMember(m)) {
        GlyphStroke s;
        if (!ReadGlyphStroke(m, &s)) continue;
        // A width record sets the stroke for this member and those after it; v[0] of 1/6 gives the
        // starting width.
        if (FindSubCell(m, kLineWidth)) stroke = pen * s.v[0];
        GlyphPiece p{};
        p.pen = stroke;
        if (s.kind == kItemLine) {
            GlyphPointToWorld(g, s.v[1], s.v[2], &p.x1, &p.y1);
            GlyphPointToWorld(g, s.v[3], s.v[4], &p.x2, &p.y2);
        } else {
            p.arc = true;
            p.centreX = ((s.v[1] - g.ox) - g.advanceShare) * g.scaleX + g.x0;
            p.centreY = (s.v[2] - g.oy) * g.height + g.y0;
            p.radius = run.height * s.v[3];
            p.start = s.v[4];
            p.sweep = s.v[5];
            // Reflects the arc left to right, swapping its ends so that the sweep keeps its sign:
            // start 0 with sweep 0.25 becomes start 0.25, ending at 0.5.
            if (mirrored) p.start = 0.5 - (p.start + p.sweep);
        }
        out->pieces.push_back(p);
    }
    run.penX += g.step;
    return 1;
}

void GlyphArcTurnTable(const GlyphPiece& arc, int n, std::vector<double>* cosSin) {
    cosSin->clear();
    for (int i = 0; i <= n; i++) {
        double sine, cosine;
        // n must be at least 1, as it divides the sweep.
        TurnSinCos(&sine, &cosine, arc.start + i * arc.sweep / n);
        cosSin->push_back(cosine);
        cosSin->push_back(sine);
    }
}

void GlyphArcChordsFromTable(const GlyphStrokes& s, const GlyphPiece& arc, const std::vector<double>& cosSin,
                             std::vector<double>* points) {
    points->clear();
    for (size_t i = 0; i + 1 < cosSin.size(); i += 2) {
        // As PolarTurns places a point of the given radius.
        const double x = arc.radius * cosSin[i], y = arc.radius * cosSin[i + 1];
        double wx, wy;
        TextPointToWorld(s.frame, x * s.aspect + arc.centreX, y + arc.centreY, &wx, &wy);
        points->push_back(wx);
        points->push_back(wy);
    }
}

void GlyphArcChords(const GlyphStrokes& s, const GlyphPiece& arc, int n, std::vector<double>* points) {
    std::vector<double> cosSin;
    GlyphArcTurnTable(arc, n, &cosSin);
    GlyphArcChordsFromTable(s, arc, cosSin, points);
}
