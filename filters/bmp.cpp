// Windows bitmaps: uncompressed bitmaps of 1, 4, 8, 16, 24 and 32 bits per
// pixel and run-length coded 8-bit bitmaps are read; one-channel images are
// written as 8-bit palette bitmaps, colour images as 24-bit bitmaps. Rows
// are stored bottom-up. A file whose sizes, offsets or data do not fit the
// file or a PixelBuffer is refused whole.
#include <cmath>
#include <cstring>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "filters/importparts.h"
#include "filters/pixelimage.h"
#include "format/chains.h"

namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;

struct BmpHeader {
    int64_t dataOffset;
    int64_t infoSize;
    int64_t width, height;
    int bits;
    int compression;
    int32_t pixelsPerMetre;
};

int64_t ReaderStride(int bits, int64_t width) {
    switch (bits) {
    case 1: return ((width + 31) & ~int64_t(31)) / 8;
    case 4: return ((width + 7) & ~int64_t(7)) / 2;
    case 8: return (width + 3) & ~int64_t(3);
    case 16: return 2 * (width + (width & 1));
    case 24: return 3 * width + (width & 3);
    default: return 4 * width;   // 32
    }
}

// Decodes the run-length coded rows into the image; false when the data
// ends before the image is complete without an end-of-bitmap escape.
bool ReadRunLengthRows(BufferedFile* file, const BmpHeader& h, PixelBuffer* image) {
    int64_t stride = ReaderStride(8, h.width);
    int64_t left = PixelFileBytesLeft(file);
    int row = 0;          // file row, bottom first
    int64_t column = 0;   // position in the row's stride
    auto put = [&](uint8_t v) {
        if (column < h.width) image->rowTable[h.height - 1 - row][column] = v;
        if (++column == stride) {
            column = 0;
            row++;
        }
    };
    while (row < h.height) {
        if (left < 2) return false;
        int n = ReadFileByte(file);
        int v = ReadFileByte(file);
        left -= 2;
        if (n > 0) {
            for (int i = 0; i < n && row < h.height; i++) put(uint8_t(v));
            continue;
        }
        switch (v) {
        case 0:   // end of line; a row still empty has just ended at its stride
            if (column > 0) {
                column = 0;
                row++;
            }
            break;
        case 1:   // end of bitmap: the rest stays 0
            return true;
        case 2:   // delta: its two bytes are passed over
            if (left < 2) return false;
            ReadFileByte(file);
            ReadFileByte(file);
            left -= 2;
            break;
        default: {   // v literal bytes, padded to an even count
            int count = v + (v & 1);
            if (left < count) return false;
            for (int i = 0; i < v; i++) {
                uint8_t b = uint8_t(ReadFileByte(file));
                if (row < h.height) put(b);
            }
            if (v & 1) ReadFileByte(file);
            left -= count;
            break;
        }
        }
    }
    return true;
}

// One file row into image row `out`.
void StoreRow(const BmpHeader& h, const uint8_t* in, uint8_t* out) {
    int64_t width = h.width;
    switch (h.bits) {
    case 1:
        for (int64_t c = 0; c < width; c++) out[c] = (in[c >> 3] >> (7 - (c & 7))) & 1;
        break;
    case 4:
        for (int64_t c = 0; c < width; c++) out[c] = c & 1 ? in[c >> 1] & 0x0F : in[c >> 1] >> 4;
        break;
    case 8:
        std::memcpy(out, in, size_t(width));
        break;
    case 16:   // 5-5-5
        for (int64_t c = 0; c < width; c++) {
            unsigned v = unsigned(in[2 * c] | in[2 * c + 1] << 8);
            out[4 * c] = uint8_t((v & 0x1F) << 3);
            out[4 * c + 1] = uint8_t(((v >> 5) & 0x1F) << 3);
            out[4 * c + 2] = uint8_t(((v >> 10) & 0x1F) << 3);
            out[4 * c + 3] = 0;
        }
        break;
    case 24:
        for (int64_t c = 0; c < width; c++) {
            out[4 * c] = in[3 * c];
            out[4 * c + 1] = in[3 * c + 1];
            out[4 * c + 2] = in[3 * c + 2];
            out[4 * c + 3] = 0;
        }
        break;
    default:   // 32: the four bytes as they stand
        std::memcpy(out, in, size_t(width) * 4);
        break;
    }
}

}  // namespace

uint32_t ReadBmp(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName, uint16_t code) {
    if (!AcceptsPixelCode(code, kFileTypeBmp) || !file || !target) return 0;
    const uint8_t* p = file->buffer + file->position;
    int64_t available = file->count - file->position;
    if (available < kFileHeaderBytes + kInfoHeaderBytes) return 0;
    if (!((p[0] == 'B' && p[1] == 'M') || (p[0] == 'M' && p[1] == 'B'))) return 0;
    BmpHeader h = {};
    h.dataOffset = ReadU32LE(p + 10);
    h.infoSize = ReadU32LE(p + 14);
    h.width = int32_t(ReadU32LE(p + 18));
    h.height = int32_t(ReadU32LE(p + 22));
    int planes = ReadU16LE(p + 26);
    h.bits = ReadU16LE(p + 28);
    h.compression = int(ReadU32LE(p + 30));
    h.pixelsPerMetre = int32_t(ReadU32LE(p + 38));
    bool bitsKnown = h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 16 || h.bits == 24 || h.bits == 32;
    if (h.infoSize < kInfoHeaderBytes || h.infoSize > 256 || planes != 1 || !bitsKnown) return 0;
    if (!(h.compression == 0 || (h.compression == 1 && h.bits == 8))) return 0;
    // Beyond what the header tests: sizes a PixelBuffer holds (top-down
    // bitmaps, with a negative height, are not read), a palette and data
    // inside the file, and for uncompressed rows every byte of them.
    int64_t paletteStart = kFileHeaderBytes + h.infoSize;
    if (h.width < 1 || h.width > kPixelSizeLimit || h.height < 1 || h.height > kPixelSizeLimit) return 0;
    if (paletteStart > available || h.dataOffset < paletteStart || h.dataOffset >= file->size) return 0;
    int64_t stride = ReaderStride(h.bits, h.width);
    if (h.compression == 0 && h.dataOffset + stride * h.height > file->size) return 0;

    PixelBuffer* image = NewPixelBuffer(int(h.width), int(h.height), 1 + 3 * (h.bits > 8), 8);
    if (!image) return 0;
    if (h.bits <= 8) {
        int64_t entries = (h.dataOffset - paletteStart) / 4;
        if (entries > 256) entries = 256;
        if (paletteStart + entries * 4 > available) entries = (available - paletteStart) / 4;
        for (int64_t i = 0; i < entries; i++) {
            const uint8_t* e = p + paletteStart + 4 * i;
            image->palette[i] = uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
        }
    }
    // Run-length rows are counted by the file's size: a read error part-way
    // gives zeros, which end a row as its own bytes would.
    ImportTally tally = StartImportTally(file);
    bool whole = SeekFile(file, h.dataOffset) != 0;
    if (whole && h.compression == 1) {
        whole = ReadRunLengthRows(file, h, image);
    } else if (whole) {
        std::vector<uint8_t> row(static_cast<size_t>(stride));
        for (int k = 0; k < h.height && whole; k++) {
            whole = ReadFileBytes(file, row.data(), int(stride)) == stride;
            if (whole) StoreRow(h, row.data(), image->rowTable[h.height - 1 - k]);
        }
    }
    if (!whole || !ImportWhole(&tally, file)) {
        FreePixelBuffer(image);
        SeekFile(file, 0);
        return 0;
    }
    double density = std::floor(double(h.pixelsPerMetre) * 0.0254 + 0.5);
    image->resolution = PixelSizeOfDensity(window, density < 48 ? 100 : density);
    if (!PlacePixelImage(window, target, image, fileName, 6)) {
        SeekFile(file, 0);
        return 0;
    }
    return KindAndCode(kEditorPixel, kFileTypeBmp);
}

uint32_t WriteBmp(EditingWindow* window, PixelBuffer* buffer, BufferedFile* file, const char* fileName,
                  uint16_t code) {
    if (code != kFileTypeBmp || !buffer || !file) return 0;
    bool colour = buffer->channels == 4;
    int64_t width = buffer->columns, height = buffer->rows;
    int64_t stride = colour ? (3 * width + 3) & ~int64_t(3) : (width + 3) & ~int64_t(3);
    int64_t paletteBytes = colour ? 0 : 1024;
    int64_t offset = 54 + paletteBytes;
    int64_t imageBytes = height * stride;

    uint8_t header[54] = {'B', 'M'};
    PutU32LE(header + 2, uint32_t(offset + imageBytes));   // the whole file
    PutU32LE(header + 10, uint32_t(offset));
    PutU32LE(header + 14, 40);
    PutU32LE(header + 18, uint32_t(width));
    PutU32LE(header + 22, uint32_t(height));
    PutU16LE(header + 26, 1);
    PutU16LE(header + 28, colour ? 24 : 8);
    PutU32LE(header + 34, uint32_t(imageBytes));
    double perMetre = 1.0 / (buffer->resolution * 0.0254);
    uint32_t density = perMetre > 0 && perMetre < 2e9 ? uint32_t(perMetre) : 0;
    PutU32LE(header + 38, density);
    PutU32LE(header + 42, density);
    if (!WriteFileBytes(file, header, sizeof header)) return 0;

    if (!colour) {
        if (buffer->bits != 8) SetGreyPalette(buffer);
        uint8_t palette[1024];
        for (int i = 0; i < 256; i++) {
            uint32_t e = buffer->palette[i];
            palette[4 * i] = uint8_t(e);
            palette[4 * i + 1] = uint8_t(e >> 8);
            palette[4 * i + 2] = uint8_t(e >> 16);
            palette[4 * i + 3] = 0;
        }
        if (!WriteFileBytes(file, palette, sizeof palette)) return 0;
    }

    bool mapped = buffer->bits != 8;
    DisplayMapping* mapping = mapped ? new DisplayMapping : nullptr;
    if (mapping) PrepareDisplayMapping(mapping, buffer);
    std::vector<uint8_t> row(static_cast<size_t>(stride), 0);
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * 3);
    bool ok = true;
    for (int64_t r = height - 1; r >= 0 && ok; r--) {
        const uint8_t* in = buffer->rowTable[r];
        if (!colour) {
            if (mapped) DisplayRowBytes(mapping, buffer, int(r), row.data());
            else std::memcpy(row.data(), in, size_t(width));
        } else if (mapped) {
            DisplayRowBytes(mapping, buffer, int(r), row.data());   // B, G, R
        } else {
            for (int64_t c = 0; c < width; c++) {
                row[3 * c] = in[4 * c];
                row[3 * c + 1] = in[4 * c + 1];
                row[3 * c + 2] = in[4 * c + 2];
            }
        }
        ok = WriteFileBytes(file, row.data(), stride);
    }
    delete mapping;
    return ok ? kFileTypeBmp : 0;
}
