// Text explosion: a Text item turned into the Line and Arc items of its
// stroke-font glyphs, laid out exactly as the text painter draws them, on
// the text's layer and in its colour; the Text is deleted. The strokes no
// longer depend on a font, so they can be milled, plotted or edited one by
// one. Everything added and the deletion are one undo step.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/editwindow.h"
#include "render/strokefont.h"

// 0 for a missing window, document or text (nothing changes), else 1.
int ExplodeText(EditingWindow* window, Cell* text);

// The layout of one explosion: the text painter's record, with the layer,
// colour cell and precision of the strokes made, and the journal index of
// the next record.
struct TextLayout {
    TextDrawRecord r;
    Cell* head;
    uint16_t layer;
    const Cell* colour;     // copied onto every stroke; null: the layer's colour
    uint8_t precision;      // sub-type of the strokes' widths and radii
    int index;
};
// Adds the strokes of the record's character at its pen and advances the
// pen. 0 when no font has a glyph for it (the pen stays), else 1.
int ExplodeCharacter(EditingWindow* window, TextLayout* layout);
