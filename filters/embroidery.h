// The embroidery importers: Brother PEC and PES files (pecfile.cpp) and
// Tajima DST files (dstfile.cpp). Both make an embroidery document in
// millimetres with one layer per thread block, named and coloured from the
// one 64-entry thread colour table, and one Line item per stitch.
#pragma once

#include <cstdint>

#include "core/bufferedfile.h"
#include "core/cell.h"

struct EditingWindow;

// The codes each reader takes as its own. A DST document's answer carries
// ED, which the Excellon reader also takes untested: that reader leaves a
// file with a DST header to this one, so a reload reaches it.
constexpr uint16_t kFileTypePec = 0x4550;   // "EP"
constexpr uint16_t kFileTypeDst = 0x4544;   // "ED"

struct ThreadColour {
    const char* name;
    uint8_t red, green, blue;
};
constexpr int kThreadColourCount = 64;
// The thread colour table; a file's thread number t is entry t - 1.
extern const ThreadColour kThreadColours[kThreadColourCount];

// 0x54550, or 0 when the file is neither a PEC file nor a PES file whose
// PEC block lies inside it (the read position then unmoved).
uint32_t ImportPecStitches(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                           uint16_t code);
// 0x54544, or 0 when the first block lacks the DST header fields in order.
uint32_t ImportDstStitches(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                           uint16_t code);

// Makes (or finds) the layer "B<block+1>-C<index+1> <name>" of type 4 in
// the entry's colour, printed in its inverse; the index is clamped into
// 0..63. Answers 1.
int DefineThreadLayer(Cell* dataFile, int block, int index);
// One thread layer per entry of the PEC block's colour list (the count
// byte at block + 48, plus one); answers the count byte.
int ReadPecColourList(Cell* dataFile, BufferedFile* file, int64_t blockOffset);
// Thread layers 0..count-1 from table entries 0, 1, 2 ... (wrapping at 64);
// answers count.
int DefineDstThreadLayers(Cell* dataFile, int count);

// Bit n of the byte, 0 or 1.
int DstBit(uint8_t byte, int n);
// The moves of a DST stitch record, in 0.1 mm.
int DstDeltaX(uint8_t b0, uint8_t b1, uint8_t b2);
int DstDeltaY(uint8_t b0, uint8_t b1, uint8_t b2);
// 0 stitch, 1 other, 2 jump, 3 colour change, 4 end.
int DstRecordKind(uint8_t b2);
// 1 when the bytes begin with the DST header fields "LA:" "ST:" "CO:" "+X:"
// "-X:" "+Y:" "-Y:", each after the previous one's CR (looked for no
// further than offset 256); `colourChanges` gets the number after "CO:".
int LooksLikeDstHeader(const unsigned char* bytes, int count, int64_t* colourChanges);
