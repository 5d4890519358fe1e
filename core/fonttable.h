// The FontTable: the program's 16 stroke-font slots, each a name and one
// glyph ring per character code. The renderer builds fonts 0 and 15 at
// start-up and font files fill the others; the core only reads it (the
// advances of font 15 measure texts, the names serve the font look-up).
#pragma once

#include <atomic>
#include <cstdint>

#include "core/cell.h"
#include "core/tables.h"

constexpr int kFontNameSize = 64;
constexpr int kLegacyFont = 15;   // the built-in font whose advances measure every text

// A glyph ring's first member is its header (tag 14) with these sub-cells,
// doubles in units of the text height: the glyph's origin (4, 8), its left
// and right edge (5, 6; the advance is right - left), an empty cell (9) and
// the height 1.0 (10). The strokes follow as Line and Arc items in the same
// units.
constexpr uint8_t kGlyphOriginX = 4;
constexpr uint8_t kGlyphOriginY = 8;
constexpr uint8_t kGlyphLeft = 5;
constexpr uint8_t kGlyphRight = 6;
constexpr uint8_t kGlyphEmpty = 9;
constexpr uint8_t kGlyphHeight = 10;

struct FontEntry {
    char name[kFontNameSize];   // NUL-terminated; empty = a free slot
    Cell* glyphs[256];          // ring head per character code, or null
};

// Filled at start-up before any text is measured or drawn; nothing frees it.
extern FontEntry FontTable[kFontTableSlots];

// Raised whenever a glyph is set or freed: what was measured with the fonts
// (a text's reach, kept between repaints) holds while it is unchanged.
extern std::atomic<uint32_t> FontChangeSerial;

// The header of glyph c of a font: the first member of its ring when that
// is a tag-14 cell; null when the font has no such glyph.
Cell* GlyphHeader(int font, unsigned char c);

// Frees glyph c of a font, its strokes and its ring head, and clears the
// pointer. 1, or 0 when there was none or the font number is out of range.
int ReleaseGlyph(int font, unsigned char c);
// Frees every glyph of a font and empties its name, making the slot free.
void ReleaseFont(int font);
