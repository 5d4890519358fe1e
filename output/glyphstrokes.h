// The strokes of one stroke-font glyph as document geometry, for the page
// outputs that draw texts themselves (the raster bands of printing and
// image export, PostScript and PDF). The walk is shared so that every
// output places a glyph's lines and arcs alike; how an arc is drawn (one
// arc operator, or chords of the output's own count) stays with the output.
#pragma once

#include <vector>

#include "core/decode.h"
#include "render/drawtexts.h"
#include "render/strokefont.h"

// One Text item being drawn on a page output: the text painters' record,
// so that anchors, line breaks, size codes, mirrors and arcs place glyphs
// on paper as on the screen.
using TextRun = TextDrawRecord;

// Starts the run of a decoded Text item for a page output (a mirrored text
// with a negative length, the item's colour) and gathers its characters
// into a buffer of kTextBufferSize.
void StartOutputText(TextRun* run, const TextData& text, char* characters);

// One stroke: a segment between two document points, or an arc given by its
// centre in text units before the rotation (as the frame turns it later).
struct GlyphPiece {
    bool arc;
    double pen;               // stroke width, document units
    double x1, y1, x2, y2;    // segment ends, document units
    double centreX, centreY;  // arc centre, text units before rotation
    double radius;            // document units
    double start, sweep;      // turns; the start already mirrored with the text
};

struct GlyphStrokes {
    GlyphFrame frame;
    double aspect;            // x stretch of the text's arcs (1 when none)
    std::vector<GlyphPiece> pieces;
};

// Fills out with the strokes of the run's character (the pen widths scaled
// by penFactor) and advances the run's pen: 1, or 0 with out's pieces empty
// and the pen unmoved when no font consulted has the glyph.
int PlaceGlyphStrokes(TextRun& run, double penFactor, GlyphStrokes* out);
// Replaces points with the n + 1 document points that cut an arc piece into
// n equal chords.
void GlyphArcChords(const GlyphStrokes& s, const GlyphPiece& arc, int n, std::vector<double>* points);
// The cosine and sine (in that order, 2n + 2 numbers) of the n + 1 chord
// ends of an arc piece, on the unit circle: they depend only on the arc's
// start, sweep and n, so a job that draws the same glyph often keeps them.
void GlyphArcTurnTable(const GlyphPiece& arc, int n, std::vector<double>* cosSin);
// GlyphArcChords from a table of GlyphArcTurnTable, to the same bits.
void GlyphArcChordsFromTable(const GlyphStrokes& s, const GlyphPiece& arc, const std::vector<double>& cosSin,
                             std::vector<double>* points);
