// The number table of a stroke font, written from a font design document:
// one top-level Component per glyph, named "$$" and the character code in
// hexadecimal, whose Line items on layer 0 frame the glyph and whose Lines
// and Arcs on other layers are its strokes. The table is the text from
// which the built-in stroke font is made (render/strokefont.h).
#pragma once

#include <cstdint>
#include <string>

#include "core/bufferedfile.h"
#include "core/cell.h"

struct EditingWindow;

// The answer of WriteFontSource: kind 2, FileTypeCode "TC".
constexpr uint32_t kFontSourceAnswer = 0x25443;

// Writes the window's active document as a font table into the open file
// (the caller closes it). Answers kFontSourceAnswer whatever the value; 0
// when there is no window or document, or a write failed.
uint32_t WriteFontSource(EditingWindow* window, BufferedFile* file, const char* fileName, uint32_t value);

// The table's text for the document: per glyph, CR LF and the glyph line
// ( code, width, height in thousandths, a comment), then one line per
// stroke; "End of file." closes it.
std::string FontSourceText(Cell* head);
