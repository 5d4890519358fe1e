// The readers of the text editor's documents: CSV files made into an aligned
// table, plain text, dBASE III tables, and the hex dump that takes any file,
// chained by ReadTextKinds. Each follows the document reader contract of
// format/opensequence.h; writing these documents back is the save entry's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bufferedfile.h"
#include "core/cell.h"
#include "core/docinfo.h"

struct EditingWindow;

// The FileTypeCodes of text documents.
constexpr uint16_t kFileTypeText = FileTypeCodeOf('A', 'T');
constexpr uint16_t kFileTypeCsv = FileTypeCodeOf('C', 'S');
constexpr uint16_t kFileTypeDbase = FileTypeCodeOf('D', 'B');
constexpr uint16_t kFileTypeHexDump = FileTypeCodeOf('H', 'X');

// Added to a reader's answer when it read only the head of the file because
// the window is a file dialog's preview.
constexpr uint32_t kAnswerStoppedEarly = 0x100000;
// Lines a preview shows of a text or hex dump.
constexpr int kPreviewLineLimit = 256;

// Every text reader takes the window (null: none), the new DataFile's head,
// the buffered file open at its first byte with the first block read, the
// file's name and the requested FileTypeCode (0: detect). Each answers
// (1 << 16) | its FileTypeCode when it read the file, 0 when the file or the
// code is not its own; a refusal adds nothing to the DataFile and leaves the
// file where it was. A reader that runs out of Cells halfway takes back the
// lines it added and answers 0.

// CSV: with code 0 only a name ending in ".csv" (any case), with "CS" any
// name. Fields are read as RFC 4180 has them: a field that begins with a
// double quote runs to the next lone double quote, over commas and line
// breaks (each break becomes one blank), with two double quotes standing for
// one; text after the closing quote up to the next comma stays in the field.
// Each record becomes a table line, "|" before every cell, aligned by
// AlignTableLines.
uint32_t ReadCsvFile(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                     const char* fileName, uint16_t code);
// Plain text: with code 0 only when the first block passes IsTextBlock; with
// "AT" always. One TextLine per file line, tabs kept; the form of the first
// line end is kept with the document (StoreLineEndForm). In a preview window
// with code 0 it stops after kPreviewLineLimit lines when there are more.
uint32_t ReadTextFile(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                      const char* fileName, uint16_t code);
// dBASE III table: with code 0 or "DB", when the first block passes
// IsDbaseHeader. A header line "|Seq|" and the field names, then one line per
// record: its number right-aligned in 5 places and the fields as stored
// (trailing blanks dropped, "|" made "_"), every column padded to its widest
// cell. Records the file cannot hold are not shown; a record the file ends
// inside shows what is there and empty fields after it.
uint32_t ReadDbaseTable(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                        const char* fileName, uint16_t code);
// Hex dump, for every code: one line per 16 bytes, the offset in six (or,
// past 16 MB, more) upper-case hexadecimal digits, ":", two blanks, the
// bytes in four groups of four, and the bytes as characters between "|"s
// (below 32 and from 127 up shown as "."): 79 characters while the offset
// has six digits. In a preview window with code 0 it stops after
// kPreviewLineLimit lines when there are more.
uint32_t ReadHexDump(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                     const char* fileName, uint16_t code);

// The hex-dump line of `count` bytes (1 to 16, more are not shown) found at
// the file offset.
std::string HexDumpLine(const unsigned char* bytes, int count, uint64_t offset);

// ---- Line ends. A plain text is written back with the line ends it was
// read with, so that a file of a system whose lines end in LF or CR stays
// as it was; the form is kept with the document (a sub-cell of its
// FileNameRecord), never in a file of ours. A document without one, new
// documents among them, ends its lines with CR LF.
enum LineEndForm {
    kLineEndsCrLf = 0,
    kLineEndsLf = 1,
    kLineEndsCr = 2,
};
constexpr uint8_t kTagLineEnds = 3;   // FileNameRecord sub-cell: word A = the LineEndForm

// The form of the first line end among the bytes; `after` is the byte that
// follows them (-1 at the end of the file), which tells a CR at their end
// apart from a CR LF. CR LF when the bytes hold no line end: a file whose
// lines are mixed is written with the form of its first line end.
LineEndForm LineEndFormOf(const unsigned char* bytes, int count, int after);
// Keeps the form with the document; nothing without a FileNameRecord (the
// document then keeps CR LF) or when the pool gives out.
void StoreLineEndForm(Cell* dataFile, LineEndForm form);
// The form kept with the document; CR LF when none is.
LineEndForm DocumentLineEndForm(Cell* dataFile);
// "\r\n", "\n" or "\r".
const char* LineEndText(LineEndForm form);

// CSV, then dBASE, then plain text with the same code, the first answer
// winning; else the hex dump's answer.
uint32_t ReadTextKinds(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                       const char* fileName, uint16_t code);

// ---- Tests on the first block, bounded by the `count` bytes given.

// The text test on the first 1,024 bytes at most: a byte below 32 or above
// 127 is binary unless it is NUL, tab, LF, CR or one of the ANSI signs that
// texts of the program carry; 1 when the binary bytes are no more than the
// text bytes / 64.
int IsTextBlock(const unsigned char* bytes, int count);
// The dBASE III header test: version byte 3, a header length of 33 to 8,191
// bytes that the block holds with the byte after it, a CR as the header's
// last byte and a blank (the first record's deletion flag) right after it.
// Answers the header length, or 0.
int IsDbaseHeader(const unsigned char* bytes, int count);

// Aligns the table lines among the lines (those that begin with "|", which
// holds its cells separated by "|") in place; other lines are left alone.
// Every column is padded to its widest cell; in a column whose cells below
// the first table line are all numbers the numbers stand right-aligned on
// their decimal points, while a name in the first line stays left-aligned.
// Trailing blanks of each line are removed. Columns from the 16,384th on
// share one alignment.
void AlignTableLines(std::vector<std::string>& lines);
