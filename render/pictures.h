// The built-in pictures: what a graphic editing window without a document
// shows. Nine compact tables of 16-bit words (picture k for editor kind k,
// picture 0 drawn over every one) become lists of header records and Items
// like a drawing's; the version and owner texts for the PDF writer come out
// of picture 0's texts. PaintBuiltInPicture draws an editor kind's picture
// into a rectangle of a Canvas, so the pictures can be checked headlessly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/cell.h"
#include "render/raster.h"

constexpr int kBuiltInPictureCount = 9;

// The list heads of pictures 0 to 8 (rings of Cells); empty until
// BuildBuiltInPictures ran.
extern Cell BuiltInPictures[kBuiltInPictureCount];

// The word tables of the nine pictures and their lengths in words.
extern const uint16_t* const kBuiltInPictureTables[kBuiltInPictureCount];
extern const size_t kBuiltInPictureTableSizes[kBuiltInPictureCount];

// The sixteen colours of a picture's colour index, as 0xRRGGBB.
extern const uint32_t kPicturePalette[16];

// The key that scrambles the first character of a picture text, and the
// plain first characters that mark the version text and the owner text.
constexpr uint8_t kPictureTextKey = 0x5A;
extern const char kVersionTextSignature[10];   // nine characters
extern const char kOwnerTextSignature[12];     // eleven characters

// Texts for the PDF writer's creator and author entries, taken from the
// pictures; empty until a picture holding them was built.
extern std::string PdfCreatorText;
extern std::string PdfAuthorText;

// Record kinds of a picture table's header word (bits 4-6).
constexpr int kPictureLine = 1;   // x1, y1, x2, y2: a line of width p, or a filled rectangle when p is 0
constexpr int kPictureArc = 2;    // cx, cy, r, start << 8 | sweep (256ths of a turn)
constexpr int kPictureText = 4;   // x, y, scrambled text words; height p x 6 / 1000

// Appends the header records and Items of one picture table to the list:
// file name "QuorSplash", inch units, grid, display colours and layer 0
// "Layer", then one Item on layer 0 per drawing record until a word 0 or
// the end of the table (`count` words). A record whose data words run past
// the table's end is dropped. Texts are measured with the stroke fonts, so
// build the fonts first. Answers the number of Items made.
int BuildBuiltInPicture(Cell* list, const uint16_t* table, size_t count);

// Builds pictures 0 to 8 into BuiltInPictures (releasing what they held).
void BuildBuiltInPictures();

// The picture list of an editor kind: picture k for kinds 1 to 8, else
// picture 1.
Cell* BuiltInPictureOfKind(int editorKind);

// Fills the rectangle (rows count upwards on a Canvas; right and bottom
// exclusive) with the pictures' background and draws the editor kind's
// picture with picture 0 over it, both scaled together to fit the
// rectangle and centred in it. 0 when the pictures are not built or the
// rectangle is empty; else 1.
int PaintBuiltInPicture(Canvas* canvas, int editorKind, const ScreenRect& rect);
