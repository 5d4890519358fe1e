// PCX images of version 5, run-length coded: 1 bit in one plane (read as
// black and white), 8 bits in one plane with the palette at the end of the
// file, 8 bits in three planes. There is no PCX writer: a pixel document
// saved as PCX is written as pixel text. A file whose data ends before its
// last line is refused whole.
#include <vector>

#include "core/datafile.h"
#include "core/sound.h"
#include "filters/importparts.h"
#include "filters/pixelimage.h"
#include "format/chains.h"

namespace {

constexpr int kHeaderBytes = 128;

// Run-length decoding over the file: a byte of 0xC0 or more gives a count
// (its low 6 bits) of the next byte; any other byte stands for itself. A run
// goes on into the next line.
struct PcxDecoder {
    BufferedFile* file;
    int64_t left;   // bytes of the file not yet taken
    int count;      // what is left of the current run
    uint8_t value;
};

// The next decoded byte; false at the end of the data.
bool NextByte(PcxDecoder& d, uint8_t* out) {
    while (d.count == 0) {
        if (d.left < 1) return false;
        uint8_t b = uint8_t(ReadFileByte(d.file));
        d.left--;
        if (b < 0xC0) {
            *out = b;
            return true;
        }
        if (d.left < 1) return false;
        d.count = b & 0x3F;
        d.value = uint8_t(ReadFileByte(d.file));
        d.left--;
    }
    d.count--;
    *out = d.value;
    return true;
}

}  // namespace

uint32_t ReadPcx(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName, uint16_t code) {
    if (!AcceptsPixelCode(code, kFileTypePcx) || !file || !target) return 0;
    const uint8_t* h = file->buffer + file->position;
    if (file->count - file->position < kHeaderBytes) return 0;
    int bits = h[3], planes = h[65];
    int xMax = ReadU16LE(h + 8), yMax = ReadU16LE(h + 10);
    int dpi = ReadU16LE(h + 12), bytesPerLine = ReadU16LE(h + 66);
    if (h[0] != 10 || h[1] != 5 || h[2] != 1 || (bits != 1 && bits != 8)) return 0;
    if (ReadU16LE(h + 4) != 0 || ReadU16LE(h + 6) != 0) return 0;
    if (xMax < 4 || xMax > 4095 || yMax < 4 || yMax > 4095) return 0;
    if (dpi >= 1024 || ReadU16LE(h + 14) != dpi || (planes != 1 && planes != 3)) return 0;
    if (bytesPerLine < 4 || bytesPerLine > 4095) return 0;

    int width = xMax + 1, height = yMax + 1;
    int b = bits * planes;
    int line = b == 1 ? bytesPerLine * 8 : bytesPerLine;   // samples of one line (of one plane)
    if (line < width) line = (width + 1) & ~1;
    PixelBuffer* image = NewPixelBuffer(width, height, b == 24 ? 4 : 1, 8);
    if (!image) return 0;
    SetGreyPalette(image);
    // The decoder counts the bytes by the file's size: a read error part-way
    // gives zeros, which only the tally tells from the file's own bytes.
    ImportTally tally = StartImportTally(file);
    SeekFile(file, kHeaderBytes);
    PcxDecoder d = {file, file->size - kHeaderBytes, 0, 0};
    bool whole = true;
    uint8_t v = 0;
    switch (b) {
    case 1:   // eight samples a byte, the first in the top bit; 1 is white
        image->palette[1] = 0xFFFFFF;
        for (int r = 0; r < height && whole; r++)
            for (int x = 0; x < line && whole; x += 8) {
                whole = NextByte(d, &v);
                for (int k = 0; k < 8 && x + k < width; k++) image->rowTable[r][x + k] = (v >> (7 - k)) & 1;
            }
        break;
    case 8:   // a byte a sample, then the palette after the byte 12
        for (int r = 0; r < height && whole; r++)
            for (int x = 0; x < line && whole; x++) {
                whole = NextByte(d, &v);
                if (x < width) image->rowTable[r][x] = v;
            }
        if (whole && d.left > 0 && ReadFileByte(file) == 12) {
            d.left--;
            if (d.left == 768) {
                std::vector<uint8_t> palette(768);
                whole = ReadFileBytes(file, palette.data(), 768) == 768;
                for (int i = 0; i < 256; i++)
                    image->palette[i] = uint32_t(palette[3 * i]) << 16 | uint32_t(palette[3 * i + 1]) << 8 | palette[3 * i + 2];
            } else {
                ErrorBeep();
            }
        }
        break;
    case 24:  // each line: the red, green and blue planes of `line` bytes
        for (int r = 0; r < height && whole; r++)
            for (int plane = 0; plane < 3 && whole; plane++)
                for (int x = 0; x < line && whole; x++) {
                    whole = NextByte(d, &v);
                    if (x < width) image->rowTable[r][4 * x + 2 - plane] = v;
                }
        break;
    default:  // 1 bit in three planes: not read, the image stays 0
        break;
    }
    if (!whole || !ImportWhole(&tally, file)) {
        FreePixelBuffer(image);
        SeekFile(file, 0);
        return 0;
    }
    image->resolution = PixelSizeOfDensity(window, dpi < 25 ? 100 : dpi);
    if (!PlacePixelImage(window, target, image, fileName, 6)) {
        SeekFile(file, 0);
        return 0;
    }
    return KindAndCode(kEditorPixel, kFileTypePcx);
}
