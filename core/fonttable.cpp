// The storage of the FontTable, the look-up of a glyph's header and the
// release of glyphs. Building the fonts belongs to the renderer.
#include "core/fonttable.h"

FontEntry FontTable[kFontTableSlots] = {};
std::atomic<uint32_t> FontChangeSerial{0};

Cell* GlyphHeader(int font, unsigned char c) {
    if (font < 0 || font >= kFontTableSlots) return nullptr;
    Cell* glyph = FontTable[font].glyphs[c];
    if (!glyph) return nullptr;
    Cell* header = NextMember(glyph);
    return header && header != glyph && header->tag == kTagHeaderRecord ? header : nullptr;
}

int ReleaseGlyph(int font, unsigned char c) {
    if (font < 0 || font >= kFontTableSlots) return 0;
    Cell* glyph = FontTable[font].glyphs[c];
    if (!glyph) return 0;
    FontChangeSerial++;
    while (NextMember(glyph) != glyph) DeleteRecord(NextMember(glyph));
    FreeCell(glyph);
    FontTable[font].glyphs[c] = nullptr;
    return 1;
}

void ReleaseFont(int font) {
    if (font < 0 || font >= kFontTableSlots) return;
    for (int c = 0; c < 256; c++) ReleaseGlyph(font, (unsigned char)c);
    FontTable[font].name[0] = 0;
}
