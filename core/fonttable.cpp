// The storage of the FontTable and the look-up of a glyph's header. Building
// the fonts belongs to the renderer.
#include "core/fonttable.h"

FontEntry FontTable[kFontTableSlots] = {};

Cell* GlyphHeader(int font, unsigned char c) {
    if (font < 0 || font >= kFontTableSlots) return nullptr;
    Cell* glyph = FontTable[font].glyphs[c];
    if (!glyph) return nullptr;
    Cell* header = NextMember(glyph);
    return header && header != glyph && header->tag == kTagHeaderRecord ? header : nullptr;
}
