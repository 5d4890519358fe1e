// The image of a PixelArray carried inside native text: the image fields
// that end the PixelArray's record line (SpectralBands, BitsPerBand and the
// palette or display levels) and one "|" line per pixel row after it. Here
// are the writer of that text and the two readers that take it back, one for
// the record line and one for each row line. Parsing the rest of the record
// is records.h's job; the file head and the loop over lines are the file
// reader's and writer's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/cell.h"
#include "core/pixelbuffer.h"

struct BufferedFile;

// ---- Writing

// What FormatPixelRows does with each line it finishes.
constexpr int kPixelRowsMeasure = -1;   // drops it: only the count is wanted
constexpr int kPixelRowsKeep = 0;       // keeps it in the text, the next line behind it
constexpr int kPixelRowsFile = 1;       // writes it to `file`
constexpr int kPixelRowsList = 2;       // appends it as a TextLine to `list`

struct PixelRowOutput {
    int mode;             // kPixelRows*; any mode below 0 measures
    BufferedFile* file;   // kPixelRowsFile: the file written to
    Cell* list;           // kPixelRowsList: a ring; each line goes in front of
                          //   this member (a ring head appends), without its CR LF
};

// Appends the image fields of `image` to the record text held in `text`
// (`size` bytes, the record NUL-terminated at its start), ends that record
// line with CR LF, then adds one row line per image row, top row first: "|"
// and the row's pixels separated by blanks, ended with CR LF. Except in keep
// mode each finished line is handed on and the next one is built at the
// start of the text, so the text need only hold the longest line (for the
// record with an 8-bit palette, about 1,900 characters more than the record).
// Answers the number of characters produced after the record text, each
// line counted with its CR LF; the count is the same in every mode.
// Answers 0 without an image, without a text, for a text with no NUL, when a
// line does not fit the text (the row lines of very wide 32-bit and float
// images do not fit a file line: see WritePixelRows), or when a write or a
// TextLine fails. Lines already handed on by then stay where they went: a
// caller that gets 0 abandons the file or the list.
int64_t FormatPixelRows(const PixelBuffer* image, char* text, size_t size, const PixelRowOutput& output);

// FormatPixelRows into the file's line buffer, in file mode: the PixelArray's
// record text has been built at the start of file->line and is not written
// yet. So every line written is at most kFileLineMaxLength characters, which
// is what the file reader can take back whole. Answers 1, or 0 without an
// image (the caller then ends and writes the record line itself), when a row
// line would be longer than a file line (wider than 21,845 pixels of a
// 32-bit grey image, 29,127 of float grey or 9,709 of float colour, at
// worst), or when a write failed. After 0 the file is incomplete.
int WritePixelRows(BufferedFile* file, const PixelBuffer* image);

// ---- Reading

// The state of one text being read: the image that the next "|" line fills
// and that row's index. Zero it to start, and zero it again when a record
// line with a known keyword other than a PixelArray is read, so that rows
// never stray into an image they do not belong to. The image is the
// PixelArray's: the reader does not own it, and must be zeroed before
// anything but the reader changes or frees that item.
struct PixelRowReader {
    PixelBuffer* image;   // null: row lines are ignored
    int row;              // the next row to fill, 0 the top row
};

// Reads the image fields of a PixelArray record line into `item`, the
// PixelArray that the record parser has just made from that line (its
// Width, Height, Resolution, Anchor and InsertionPoint are taken from the
// item's cells; its ImageSlot size is made to match the image). `line` is
// the whole record line. The fields are read in order: when BitsPerBand is
// read, Width, Height, SpectralBands and BitsPerBand are known and valid
// (sizes 1 to 32767, SpectralBands 1 or 3, a BitsPerBand that makes one of
// the seven pixel types with it), the item has no current image yet, and the
// text left could hold the image (Width x Height no more than
// `textBytesLeft`, the bytes from this line to the end of the file or text),
// a new image becomes the item's current image; RgbPalette, RangeOfValues
// and GammaExponent after it set its palette and display levels.
// The reader is reset first and then points at the new image, row 0.
// Answers 1 when an image was made; 0 otherwise (the item keeps no image
// from this line, and its row lines will be ignored).
int ReadPixelImageHeader(PixelRowReader* reader, Cell* item, const char* line, int64_t textBytesLeft);

// Fills the reader's next row from a row line ("|" and the pixels) and
// answers 1. A row line with fewer pixels than the image is wide leaves the
// rest of the row 0; pixels beyond the width are ignored. Answers 0 and
// changes nothing for a line that does not begin with "|", when the reader
// has no image, or when every row has been filled.
int ReadPixelRow(PixelRowReader* reader, const char* line);
