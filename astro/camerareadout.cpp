// The read-out conversions. Samples arrive little-endian, as both builds'
// processors hold them, so they are copied with memcpy.
#include "astro/camerareadout.h"

#include <cstring>

namespace {

// The index counts samples, not bytes. Copying also allows a read-out buffer that is not aligned
// for 16-bit access.
inline uint16_t SampleAt(const uint8_t* p, size_t i) {
    uint16_t v;
    std::memcpy(&v, p + 2 * i, 2);
    return v;
}

// Rows are reached through the row table, so the conversions do not depend on how the target's
// rows lie in memory.
inline uint16_t* Row(PixelBuffer* b, int y) { return reinterpret_cast<uint16_t*>(b->rowTable[y]); }
inline const uint16_t* Row(const PixelBuffer* b, int y) { return reinterpret_cast<const uint16_t*>(b->rowTable[y]); }

// Null counts as not grey, so the guards below need no null test of their own for the buffers.
bool IsGrey16(const PixelBuffer* b) { return b && b->channels == 1 && b->bits == 16; }

}  // namespace

// Each sample fills a 2 x 2 block, so the target keeps its full size. Source lines may be longer
// than needed; the surplus is skipped. In a target with an odd size the last row or column is left
// as it was.
int ExpandBinned(const uint8_t* blocks, size_t bytes, int blockColumns, PixelBuffer* target) {
    if (!blocks || !IsGrey16(target) || blockColumns <= 0) return 0;
    int rows = target->rows / 2, columns = target->columns / 2;
    // A target of 6 x 4 with 3 block columns needs 2 lines of 3 samples, 12 bytes. Nothing is
    // written when the data falls short.
    if (columns > blockColumns || size_t(rows) * size_t(blockColumns) * 2 > bytes) return 0;
    for (int n = 0; n < rows; n++) {
        uint16_t* top = Row(target, 2 * n);
        uint16_t* bottom = Row(target, 2 * n + 1);
        for (int c = 0; c < columns; c++) {
            uint16_t v = SampleAt(blocks, size_t(n) * blockColumns + c);
            top[2 * c] = top[2 * c + 1] = bottom[2 * c] = bottom[2 * c + 1] = v;
        }
    }
    return 1;
}

int WidenBytes(const uint8_t* samples, size_t bytes, PixelBuffer* target) {
    if (!samples || !IsGrey16(target)) return 0;
    size_t w = size_t(target->columns);
    if (w * size_t(target->rows) > bytes) return 0;
    for (int y = 0; y < target->rows; y++) {
        uint16_t* row = Row(target, y);
        const uint8_t* from = samples + w * size_t(y);
        // The byte becomes the high half of the sample, so 8-bit data spans almost the full 16-bit
        // range: 0xFF becomes 0xFF00, 65280.
        for (size_t x = 0; x < w; x++) row[x] = uint16_t(from[x] << 8);
    }
    return 1;
}

// The samples are taken as packed lines of exactly the target's width. Extra bytes at the end are
// ignored, too few answer 0.
int CopySamples(const uint8_t* samples, size_t bytes, PixelBuffer* target) {
    if (!samples || !IsGrey16(target)) return 0;
    size_t rowBytes = size_t(target->columns) * 2;
    if (rowBytes * size_t(target->rows) > bytes) return 0;
    for (int y = 0; y < target->rows; y++) std::memcpy(Row(target, y), samples + rowBytes * size_t(y), rowBytes);
    return 1;
}

int InterleaveFields(const uint8_t* fieldA, const uint8_t* fieldB, size_t fieldBytes, bool secondFieldEven,
                     PixelBuffer* target) {
    if (!fieldA || !fieldB || !IsGrey16(target)) return 0;
    size_t rowBytes = size_t(target->columns) * 2;
    int fieldRows = target->rows / 2;
    if (rowBytes * size_t(fieldRows) > fieldBytes) return 0;
    // When the flag is set, rows 0, 2, 4 come from fieldA and rows 1, 3, 5 from fieldB; otherwise
    // the two change places.
    const uint8_t* even = secondFieldEven ? fieldA : fieldB;
    const uint8_t* odd = secondFieldEven ? fieldB : fieldA;
    for (int n = 0; n < fieldRows; n++) {
        std::memcpy(Row(target, 2 * n), even + rowBytes * size_t(n), rowBytes);
        std::memcpy(Row(target, 2 * n + 1), odd + rowBytes * size_t(n), rowBytes);
    }
    return 1;
}

// One line of samples holds two image rows, read as 2 x 2 blocks running top left, bottom left,
// bottom right, top right. For a width of 4, samples 0 to 7 give the top row 0, 3, 4, 7 and the
// bottom row 1, 2, 5, 6.
int UnfoldDoubleWidth(const uint8_t* samples, size_t bytes, PixelBuffer* target) {
    if (!samples || !IsGrey16(target)) return 0;
    int lines = target->rows / 2, width = target->columns;
    size_t lineSamples = 2 * size_t(width);
    // Each line carries twice the width in samples of two bytes, hence the second factor of 2.
    if (lineSamples * size_t(lines) * 2 > bytes) return 0;
    for (int n = 0; n < lines; n++) {
        uint16_t* top = Row(target, 2 * n);
        uint16_t* bottom = Row(target, 2 * n + 1);
        size_t base = lineSamples * size_t(n);
        for (int c = 0; c + 1 < width; c += 2) {
            size_t s = base + 2 * size_t(c);
            top[c] = SampleAt(samples, s);
            bottom[c] = SampleAt(samples, s + 1);
            bottom[c + 1] = SampleAt(samples, s + 2);
            top[c + 1] = SampleAt(samples, s + 3);
        }
    }
    return 1;
}

// The pixel at column x, row y moves to row x, column size - 1 - y, so row 0 ends up as the last
// column: for size 3, column 2 of row 0 goes to row 2, column 2. The target must be square because
// it keeps its shape.
int TurnQuarter(PixelBuffer* target, uint8_t* scratch, size_t scratchBytes) {
    if (!IsGrey16(target) || !scratch || target->rows != target->columns) return 0;
    int size = target->rows;
    size_t rowBytes = size_t(size) * 2;
    if (rowBytes * size_t(size) > scratchBytes) return 0;
    // The whole image is copied out first, since turning in place would overwrite pixels not yet
    // read.
    for (int y = 0; y < size; y++) std::memcpy(scratch + rowBytes * size_t(y), Row(target, y), rowBytes);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) Row(target, x)[size - 1 - y] = SampleAt(scratch, size_t(y) * size + x);
    return 1;
}

// Sums 2 x 2 blocks of the window at x, y and writes each sum to all four pixels, so the target
// has the window's size and not half of it.
int SumBinned(const PixelBuffer* source, int x, int y, PixelBuffer* target) {
    if (!IsGrey16(source) || !IsGrey16(target) || x < 0 || y < 0) return 0;
    if (x + target->columns > source->columns || y + target->rows > source->rows) return 0;
    for (int n = 0; n + 1 < target->rows; n += 2)
        for (int c = 0; c + 1 < target->columns; c += 2) {
            unsigned sum = unsigned(Row(source, y + n)[x + c]) + Row(source, y + n)[x + c + 1] +
                           Row(source, y + n + 1)[x + c] + Row(source, y + n + 1)[x + c + 1];
            // Four samples can add up to 262140, so the sum is held at the top of the range: four
            // of 20000 give 65535, not the wrapped 14464.
            uint16_t v = uint16_t(sum > 65535 ? 65535 : sum);
            Row(target, n)[c] = Row(target, n)[c + 1] = Row(target, n + 1)[c] = Row(target, n + 1)[c + 1] = v;
        }
    return 1;
}

// The offset x is added to a 16-bit pointer and so counts samples. Rows are copied with memcpy, so
// source and target must not overlap.
int CopyWindow(const PixelBuffer* source, int x, int y, PixelBuffer* target) {
    if (!IsGrey16(source) || !IsGrey16(target) || x < 0 || y < 0) return 0;
    if (x + target->columns > source->columns || y + target->rows > source->rows) return 0;
    for (int n = 0; n < target->rows; n++)
        std::memcpy(Row(target, n), Row(source, y + n) + x, size_t(target->columns) * 2);
    return 1;
}

int UnpackMx7cFields(const uint8_t* fieldA, const uint8_t* fieldB, size_t fieldBytes, PixelBuffer* target) {
    if (!fieldA || !fieldB || !IsGrey16(target) || fieldBytes < size_t(kMx7cFieldBytes)) return 0;
    if (target->columns != kMx7cWidth || target->rows != 2 * kMx7cFieldRows) return 0;
    for (int n = 0; n < kMx7cFieldRows; n++) {
        // Field lines are 832 samples long; the first 6 lines and the first 26 samples of each
        // line are skipped. Row 0 therefore starts at sample 5018, byte 10036. Even rows come from
        // fieldB and odd rows from fieldA.
        size_t at = (size_t(n + 6) * 832 + 26) * 2;
        std::memcpy(Row(target, 2 * n), fieldB + at, kMx7cWidth * 2);
        std::memcpy(Row(target, 2 * n + 1), fieldA + at, kMx7cWidth * 2);
    }
    return 1;
}

int UnpackMx7cWindows(const uint8_t* fieldA, const uint8_t* fieldB, size_t windowBytes, PixelBuffer* target) {
    if (!fieldA || !fieldB || !IsGrey16(target) || windowBytes < size_t(kMx7cWindowBytes)) return 0;
    if (target->columns != 64 || target->rows != 64) return 0;
    for (int k = 0; k < 32; k++) {
        // Window lines are 128 samples long, with 4 lines and 4 samples skipped, so the first row
        // starts at byte 1032. The 128 bytes copied are the 64 samples of a target row; the fields
        // alternate as in UnpackMx7cFields.
        size_t at = (size_t(k + 4) * 128 + 4) * 2;
        std::memcpy(Row(target, 2 * k), fieldB + at, 128);
        std::memcpy(Row(target, 2 * k + 1), fieldA + at, 128);
    }
    return 1;
}

// Takes 7000 off columns 0 and 1, 750 off columns 2 and 3, and 75 off columns 4 and 5 in every
// row. It works in place, so it may run only once for each read-out. A narrower target gets just
// the pairs that fit.
void LowerKind4LeadingBlocks(PixelBuffer* target) {
    if (!IsGrey16(target)) return;
    static const uint16_t kLowering[3] = {7000, 750, 75};
    for (int y = 0; y < target->rows; y++)
        for (int b = 0; b < 3 && 2 * b + 1 < target->columns; b++) {
            Row(target, y)[2 * b] = uint16_t(Row(target, y)[2 * b] - kLowering[b]);
            Row(target, y)[2 * b + 1] = uint16_t(Row(target, y)[2 * b + 1] - kLowering[b]);
        }
}

// With lines of 10 samples, 2 lines and 3 samples skipped, row 0 starts at sample 23, byte 46. The
// data must hold the last line in full, including the padding behind the image.
int UnpackPaddedLines(const uint8_t* samples, size_t bytes, int lineLength, int firstLine, int firstSample,
                      PixelBuffer* target) {
    if (!samples || !IsGrey16(target) || firstSample + target->columns > lineLength) return 0;
    if (size_t(target->rows + firstLine) * size_t(lineLength) * 2 > bytes) return 0;
    for (int y = 0; y < target->rows; y++)
        std::memcpy(Row(target, y), samples + (size_t(y + firstLine) * lineLength + firstSample) * 2,
                    size_t(target->columns) * 2);
    return 1;
}

int UnpackPaddedBlocks(const uint8_t* samples, size_t bytes, int lineLength, int firstLine, int firstSample,
                       PixelBuffer* target) {
    // The sizes are needed by the checks below, so a null target is given zeros here and is then
    // refused by IsGrey16.
    int rows = target ? target->rows / 2 : 0, columns = target ? target->columns / 2 : 0;
    if (!samples || !IsGrey16(target) || firstSample + columns > lineLength) return 0;
    if (size_t(rows + firstLine) * size_t(lineLength) * 2 > bytes) return 0;
    for (int n = 0; n < rows; n++) {
        uint16_t* top = Row(target, 2 * n);
        uint16_t* bottom = Row(target, 2 * n + 1);
        for (int c = 0; c < columns; c++) {
            // Skips the padding as UnpackPaddedLines does, then doubles each sample both ways as
            // ExpandBinned does; firstLine and firstSample count binned samples, not target
            // pixels.
            uint16_t v = SampleAt(samples, size_t(n + firstLine) * lineLength + firstSample + c);
            top[2 * c] = top[2 * c + 1] = bottom[2 * c] = bottom[2 * c + 1] = v;
        }
    }
    return 1;
}
