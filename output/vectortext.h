// Texts on PostScript and PDF pages: every Text item is drawn as strokes of
// the stroke fonts (a document TrueType font with the stroke font of its low
// four bits), through the path operations of vectorpath.h. The layout
// record is the text painters' TextRun, so anchors, line breaks,
// size codes, mirrors and arcs place glyphs as on the screen.
#pragma once

#include "core/decode.h"
#include "output/vectorpath.h"
#include "output/glyphstrokes.h"
#include "render/strokefont.h"

// Draws a Text item decoded with its enclosing component (its colour
// already the layer's when it has none of its own).
void VectorTextItem(VectorPage& page, const TextData& text);
// Draws the characters (at most the first 1,024, up to the first NUL);
// answers the glyphs drawn.
int VectorText(VectorPage& page, TextRun& run, const char* characters);
// Draws the run's character and advances the pen: 1, or 0 with nothing
// drawn or moved when no font consulted has the glyph.
int VectorGlyph(VectorPage& page, TextRun& run);
