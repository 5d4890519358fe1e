// Texts kept in chains of Cells: a text cell (tag 0) holds 11 characters, a
// run of text cells holds a whole text. Storing, replacing and the readers
// that copy a text out (trimmed, raw, escaped for the native format, or with
// OEM signs made ANSI), and TextLines of text documents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/cell.h"
#include "core/textcursor.h"

// Character 255 inside a stored text stands for a line break.
constexpr unsigned char kLineBreakChar = 255;

// ---- Walking a record's chain: attribute cells (tag not 0), then the text

// The first text cell of a record's or item's chain; null when it has none
// and for a null record.
inline const Cell* FirstTextCell(const Cell* record) {
    const Cell* c = record ? record->link : nullptr;
    while (c && c->tag != 0) c = c->link;
    return c;
}
inline Cell* FirstTextCell(Cell* record) {
    return const_cast<Cell*>(FirstTextCell(static_cast<const Cell*>(record)));
}
// The last attribute cell before the text; the record itself when it has
// none (where a new attribute goes in).
inline Cell* LastAttribute(Cell* record) {
    Cell* last = record;
    for (Cell* c = record->link; c && c->tag != 0; c = c->link) last = c;
    return last;
}

// ---- Writing

// Replaces the cell's chain by the text's cells (the old chain is dropped, not
// freed). Answers the last text cell; null for an empty text, a null cell, or
// when the pool gives out (the cells stored so far stay linked).
Cell* StoreCellText(Cell* cell, const char* text);
// StoreCellText for the first `length` characters of the text, which the
// caller has counted (a NUL among them is stored as it is).
Cell* StoreCellChars(Cell* cell, const char* text, size_t length);
// Rewrites a run of text cells in place, keeping what followed the run: the
// cells behind `first` are freed while they are text cells whose first
// character is not 0, and new text cells are inserted as the text needs them.
// An empty text leaves one empty text cell. 0 for a null cell or one whose
// tag is not 0 (nothing changed), and when the pool gives out (the text is
// then cut short but the chain stays whole).
int ReplaceCellText(Cell* first, const char* text);
// A new ring member with the tag word and the text, in front of `ring`
// (appended when it is the head). Null for a null ring or when the pool gives
// out; the ring is then unchanged.
Cell* ListAppendText(Cell* ring, uint32_t tagWord, const char* text);
// A new TextLine (tag 13, value = display width, at most 65535) appended to
// the ring; null as for ListAppendText.
Cell* AppendTextLine(Cell* ring, const char* text);
// AppendTextLine for a line of `length` characters already counted, with no
// NUL among them: the readers of large files know the length.
Cell* AppendTextLineChars(Cell* ring, const char* text, size_t length);
// Display width of a line: tabs advance to the next multiple of 8.
int TextDisplayWidth(const char* text);
// The same for `length` characters.
int TextDisplayWidthOf(const char* text, size_t length);

// ---- Byte blobs: any bytes, NUL bytes too, kept in Cells. A head cell
// (tag kTagByteBlob) is pushed at the front of a chain; its word B points to
// the first data cell. A data cell holds kCellBlobBytes bytes in everything
// before its word B, and in word B either the next data cell or, in the last
// one, the number of bytes it holds (1 to kCellBlobBytes): no cell lies at
// so low an address, so a word B that small marks the end.

constexpr uint8_t kTagByteBlob = 15;
constexpr int kCellBlobBytes = int(offsetof(Cell, b));

// Builds a blob of the bytes (a negative length: the length of the
// NUL-terminated text at `bytes`) and pushes its head in front of the chain
// that *linkWord starts. Answers the head; null, with nothing changed, for a
// null address, null bytes, a length of 0, or when the pool gives out.
Cell* StoreCellBytes(Cell** linkWord, const void* bytes, int64_t length);
// Copies the bytes of a blob from its first data cell (the head's word B)
// into the buffer, at most `size` of them, and answers how many the blob
// holds (more than were copied when the buffer is short). 0 for null.
int64_t CopyCellBytes(void* buffer, size_t size, const Cell* firstData);
// Frees a blob's data cells and its head, which the caller has taken out of
// its chain. 1; 0 for null.
int FreeCellBytes(Cell* head);

// ---- Reading. Every reader writes a terminating NUL and answers the number
// of characters it produced. The trimmed readers drop blanks and tabs at the
// end of the whole text. A null first cell, or one whose tag is not 0, reads
// as an empty text. Readers never write past the buffer or cursor end; a text
// that does not fit is cut and the cursor marked truncated; an escape or a
// converted sign is written whole or not at all, and trimming still applies
// to what was written. The buffer forms write nothing and answer 0 for a null
// buffer or a size of 0.

int ReadCellText(OutCursor& out, const Cell* first);            // trimmed
int CopyCellText(char* buffer, size_t size, const Cell* first);  // trimmed
int AppendCellTextRaw(OutCursor& out, const Cell* first);
int CopyCellTextRaw(char* buffer, size_t size, const Cell* first);
// Trimmed, with backslash, double quote and character 255 escaped as the
// native text format writes them.
int ReadCellTextEscaped(OutCursor& out, const Cell* first);
// The text at the start of a record's chain (trimmed).
int AppendRecordText(OutCursor& out, const Cell* record);
int CopyRecordText(char* buffer, size_t size, const Cell* record);
int GetRecordText(const Cell* record, char* buffer, size_t size);
// CopyRecordText's text whole, as a string; empty for a null record.
std::string RecordText(const Cell* record);
// As CopyRecordText, with code page 437 signs converted to ANSI (0xEA, the
// omega, becomes "ohms").
int ReadCellTextAnsi(char* buffer, size_t size, const Cell* record);
