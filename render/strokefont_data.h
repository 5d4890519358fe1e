// The compact tables of the two built-in stroke fonts (strokefont_data.cpp),
// read only by the font builders of strokefont.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

// Font 0: 16-bit records ending with a 0 word.
extern const uint16_t DefaultFontCodes[];
extern const size_t DefaultFontCodeCount;

// Font 15: the pen moves of codes 0 to 255, each glyph ended by two zero
// bytes.
extern const uint8_t LegacyFontBytes[];
extern const size_t LegacyFontByteCount;
