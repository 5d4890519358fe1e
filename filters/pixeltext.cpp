// The own pixel text format (".zuv"): a header of "Key: value" lines, then
// one line per image row with the samples separated by "|". The writer is
// the last of the writer chain and takes any code, so images saved to a
// format without a writer of its own come out in this format.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/casefold.h"
#include "core/charclass.h"
#include "filters/importparts.h"
#include "filters/pixelimage.h"
#include "format/chains.h"

namespace {

// ---- Writing

std::string HexFloat(float f) {
    // The text is the float's bit pattern in hexadecimal without its trailing zeros, so a sample
    // keeps its exact value. 1.0 has the bits 3F800000 and comes out as "3F8"; ReadHexFloat fills
    // the missing digits with zeros again.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    // Zero needs its own answer, since stripping the zeros of "00000000" would leave no digit at
    // all.
    if (bits == 0) return "0";
    char text[12];
    std::snprintf(text, sizeof text, "%08X", bits);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    return s;
}

// The integer part of a level for the "Range of values" line. NaN becomes 0 and large values are
// held at 9e15, because converting a float outside the range of long long is undefined.
long long LevelInteger(float v) {
    if (!(v == v)) return 0;
    if (v > 9e15f) return 9000000000000000LL;
    if (v < -9e15f) return -9000000000000000LL;
    return (long long)v;
}

// Writes one line with its trailing blanks removed and CR LF added. The line is taken by value so
// that the caller's row string stays as it was.
bool PutLine(BufferedFile* file, std::string line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    line += "\r\n";
    return WriteFileBytes(file, line.data(), int64_t(line.size()));
}

// Builds the lines that ReadPixelText looks up by key. Which lines follow the bit depth depends on
// the image: deeper samples get levels and gamma, one-channel bytes get the palette, and
// four-channel bytes get neither.
std::string HeaderText(const PixelBuffer* b) {
    std::string h;
    char text[160];
    auto line = [&h](const std::string& s) { h += s + "\r\n"; };
    line("Contents: Pixel array");
    line("Height: " + std::to_string(b->rows));
    line("Width: " + std::to_string(b->columns));
    std::snprintf(text, sizeof text, "Resolution: %.6f", std::isfinite(b->resolution) ? b->resolution : 0.01);
    line(text);
    // The fourth channel of a colour buffer is not saved, so four channels are announced as three
    // bands; the reader turns three bands back into four channels.
    line(std::string("Spectral bands: ") + (b->channels == 4 ? "3" : "1"));
    line("Bits per band: " + std::to_string(b->bits));
    if (b->bits != 8) {
        if (b->channels == 1) {
            const DisplayLevels& l = b->levels[kLevelsLuminance];
            line("Range of values: " + std::to_string(LevelInteger(l.low)) + "," + std::to_string(LevelInteger(l.high)));
        } else {
            // One "low,high;" pair for each colour in the order R, G, B, which is the order in
            // which the reader hands the pairs out to its level slots.
            std::string ranges = "Range of values: ";
            for (int k : {kLevelsRed, kLevelsGreen, kLevelsBlue})
                ranges += std::to_string(LevelInteger(b->levels[k].low)) + "," +
                          std::to_string(LevelInteger(b->levels[k].high)) + ";";
            line(ranges);
        }
        std::snprintf(text, sizeof text, "Gamma exponent: %.4f", double(b->levels[kLevelsLuminance].gamma));
        line(text);
    } else if (b->channels == 1) {
        std::string palette = "RGB Palette: ";
        for (int i = 0; i < 256; i++) {
            // A palette entry holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so
            // 0xFF8000 is written as "255,128,0".
            uint32_t e = b->palette[i];
            if (i) palette += ";";
            palette += std::to_string(e >> 16 & 0xFF) + "," + std::to_string(e >> 8 & 0xFF) + "," + std::to_string(e & 0xFF);
        }
        line(palette);
    }
    return h;
}

// Appends "|" and one sample. The bar comes first, so each row line starts with one, and that is
// how the reader tells rows from header lines.
void AppendSample(std::string& row, const PixelBuffer* b, const uint8_t* p) {
    row += '|';
    // Channels and bits are folded into one case number. Signed depths subtract: (1,-16) gives 84,
    // (1,-32) gives 68, and (4,-32) gives 368, which lands in the default case.
    switch (b->channels * 100 + b->bits) {
    case 108: row += std::to_string(p[0]); break;                 // palette index
    case 116: { uint16_t v; std::memcpy(&v, p, 2); row += std::to_string(v); break; }
    case 84: { int16_t v; std::memcpy(&v, p, 2); row += std::to_string(v); break; }
    case 132: { int32_t v; std::memcpy(&v, p, 4); row += std::to_string(v); break; }
    case 68: { float v; std::memcpy(&v, p, 4); row += HexFloat(v); break; }
    // Colour pixels lie in memory as B, G, R but are written as R, G, B, hence the falling indices
    // here and in the float case.
    case 408: row += std::to_string(p[2]) + "," + std::to_string(p[1]) + "," + std::to_string(p[0]); break;
    default: {   // (4,-32): r, g, b
        float f[3];
        std::memcpy(f, p, 12);
        row += HexFloat(f[2]) + "," + HexFloat(f[1]) + "," + HexFloat(f[0]);
        break;
    }
    }
}

// ---- Reading

// The next line of the file, without its end (LF, CR LF or a lone CR);
// false at the end of the file with nothing read.
bool NextLine(BufferedFile* file, int64_t& left, std::string& line) {
    // `left` is the caller's count of unread bytes and must fall with each byte taken, including
    // the LF of a CR LF pair. It alone decides where the file ends; an empty line still answers
    // true.
    line.clear();
    if (left <= 0) return false;
    while (left > 0) {
        int c = ReadFileByte(file);
        left--;
        if (c == '\n') break;
        if (c == '\r') {
            if (left > 0 && PeekFileByte(file) == '\n') {
                ReadFileByte(file);
                left--;
            }
            break;
        }
        // Zero bytes are dropped, because the line is later parsed as a C string and would
        // otherwise end early.
        if (c) line.push_back(char(c));
    }
    return true;
}

const char* SkipBlanks(const char* p) {
    while (*p && uint8_t(*p) <= ' ') p++;
    return p;
}

// Reads a decimal integer and moves p behind it. Without a number the answer is 0 and p stays, so
// callers test for a digit first where the difference matters.
long ReadLong(const char*& p) {
    char* end;
    long v = std::strtol(p, &end, 10);
    p = end;
    return v;
}

double ReadReal(const char*& p) {
    char* end;
    double v = std::strtod(p, &end);
    // Without a number p stays where it was. A number that is read but is not finite moves p and
    // counts as 0.
    if (end == p) return 0;
    p = end;
    return std::isfinite(v) ? v : 0;
}

long Clamp(long v, long lo, long hi) { return v < lo ? lo : v > hi ? hi : v; }

// A real as a float, out-of-range values held at the largest float.
float FloatOf(double v) {
    if (v > 3.4e38) return 3.4e38f;
    if (v < -3.4e38) return -3.4e38f;
    return float(v);
}

// A number read as a real, as a long within +-2^31 (NaN as 0).
long LongOf(double v) {
    if (!(v == v)) return 0;
    if (v > 2147483647.0) return 2147483647L;
    if (v < -2147483647.0) return -2147483647L;
    return long(v);
}

// Up to `most` numbers of the text, whatever separates them.
std::vector<double> Numbers(const char* p, size_t most) {
    std::vector<double> values;
    while (*p && values.size() < most) {
        // A sign or point starts a number only when a digit or a point follows, so a lone dash is
        // skipped as a separator. "0,10;-5,20" gives 0, 10, -5 and 20.
        if (IsDigit(*p) || ((*p == '-' || *p == '+' || *p == '.') && (IsDigit(p[1]) || p[1] == '.'))) values.push_back(ReadReal(p));
        else p++;
    }
    return values;
}

// A hexadecimal float: up to eight digits from the most significant end.
float ReadHexFloat(const char*& p) {
    uint32_t bits = 0;
    int digits = 0;
    while (std::isxdigit(uint8_t(*p))) {
        // Digits after the eighth are passed over without effect, so p still ends behind the whole
        // number. "3F8" sets the top three nibbles and gives 0x3F800000, which is 1.0. No digit at
        // all gives 0.
        if (digits < 8) {
            int d = IsDigit(*p) ? *p - '0' : (*p | 0x20) - 'a' + 10;
            bits |= uint32_t(d) << (28 - 4 * digits);
        }
        digits++;
        p++;
    }
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The header values as read, before any are checked. The reader starts from zeros, so a key that
// does not occur leaves 0 or an empty list, and the checks after the header loop replace or reject
// that.
struct TextHeader {
    long height, width;
    double resolution;
    long bands, bits;
    std::vector<double> palette;   // r, g, b of each entry
    std::vector<double> ranges;
    double gamma;
    long originX, originY;
    std::string defaultPixel;
};

// How the samples of the rows are read.
enum RowKind { kRowIndex, kRowColour8, kRowInt16, kRowReal, kRowHex, kRowColourReal, kRowColourHex };

// Reads one sample of the kind at p into the pixel; p moves past it and its
// "|". `dflt` is the default pixel.
void ReadSample(RowKind kind, const char*& p, uint8_t* pixel, const uint8_t* dflt, int pixelBytes) {
    p = SkipBlanks(p);
    // A minus or a point can open a sample only in the decimal kinds that hold signed values. For
    // the index and the byte colours such a sample counts as no number and takes the default
    // pixel.
    bool number = IsDigit(*p) || ((kind == kRowReal || kind == kRowColourReal || kind == kRowInt16) && (*p == '-' || *p == '.'));
    switch (kind) {
    case kRowIndex:
        if (IsDigit(*p)) pixel[0] = uint8_t(Clamp(ReadLong(p), 0, 255));
        else std::memcpy(pixel, dflt, size_t(pixelBytes));
        break;
    case kRowColour8:
        if (IsDigit(*p)) {
            // The numbers come as R, G, B and go to bytes 2, 1, 0. The search stops at the bar, so
            // a short triple does not take numbers from the next pixel.
            for (int k = 0; k < 3; k++) {
                while (*p && *p != '|' && !IsDigit(*p)) p++;
                if (!IsDigit(*p)) break;
                pixel[2 - k] = uint8_t(Clamp(ReadLong(p), 0, 255));
            }
        } else {
            std::memcpy(pixel, dflt, size_t(pixelBytes));
        }
        break;
    case kRowInt16:
        if (number) {
            // A fraction is cut off: "12.7" is read as 12, and the skip to the bar at the end of
            // the function passes over ".7".
            int16_t v = int16_t(Clamp(ReadLong(p), -32767, 32767));
            std::memcpy(pixel, &v, 2);
        } else {
            std::memcpy(pixel, dflt, size_t(pixelBytes));
        }
        break;
    case kRowReal:
        if (number) {
            float v = FloatOf(ReadReal(p));
            std::memcpy(pixel, &v, 4);
        } else {
            std::memcpy(pixel, dflt, size_t(pixelBytes));
        }
        break;
    case kRowHex: {
        // The hexadecimal kinds do not use the default pixel: an empty sample reads as 0.
        float v = ReadHexFloat(p);
        std::memcpy(pixel, &v, 4);
        break;
    }
    case kRowColourReal:
        if (number) {
            float f[4] = {0, 0, 0, 0};
            std::vector<double> rgb;
            for (int k = 0; k < 3; k++) {
                while (*p == ' ' || *p == ',') p++;
                if (!(IsDigit(*p) || *p == '-' || *p == '.')) break;
                rgb.push_back(ReadReal(p));
            }
            // `number` made sure that at least one value was read. Missing ones repeat the last:
            // "5" gives 5, 5, 5 and "5,7" gives r 5, g 7, b 7.
            if (rgb.size() < 2) rgb.push_back(rgb[0]);
            if (rgb.size() < 3) rgb.push_back(rgb[1]);
            f[2] = FloatOf(rgb[0]); f[1] = FloatOf(rgb[1]); f[0] = FloatOf(rgb[2]);
            std::memcpy(pixel, f, 16);
        } else {
            std::memcpy(pixel, dflt, size_t(pixelBytes));
        }
        break;
    case kRowColourHex: {
        float f[4] = {0, 0, 0, 0};
        for (int k = 0; k < 3; k++) {
            f[2 - k] = ReadHexFloat(p);
            // Just one separator is passed, so an empty component keeps its place: "3F8,,4" is r
            // 1.0, g 0, b 2.0. A bar is left alone, and the components still due then read as 0.
            if (*p && *p != '|') p++;   // the one separator
        }
        std::memcpy(pixel, f, 16);
        break;
    }
    }
    while (*p && *p != '|') p++;
    // At the end of the line p stays on the terminator. The caller tests for that and gives the
    // remaining pixels of the row the default.
    if (*p == '|') p++;
}

}  // namespace

uint32_t WritePixelText(EditingWindow* window, PixelBuffer* buffer, BufferedFile* file, const char* fileName,
                        uint16_t code) {
    if (!buffer || !file) return 0;
    int pixelBytes = PixelBytes(buffer->channels, buffer->bits);
    // A channel and bit combination without a pixel size is refused before anything is written.
    if (!pixelBytes) return 0;
    std::string header = HeaderText(buffer);
    // The blank line between header and rows is harmless to the reader, which passes over header
    // lines it does not know.
    if (fileName) header += "\r\n";
    if (!WriteFileBytes(file, header.data(), int64_t(header.size()))) return 0;
    std::string row;
    for (int r = 0; r < buffer->rows; r++) {
        row.clear();
        for (int c = 0; c < buffer->columns; c++) AppendSample(row, buffer, buffer->rowTable[r] + size_t(c) * pixelBytes);
        if (!PutLine(file, row)) return 0;
    }
    // Neither ending starts with "|", so the reader's row loop stops there.
    const char* end = fileName ? "\r\nEnd of file.\r\n" : "End of image.\r\n";
    if (!WriteFileBytes(file, end, int64_t(std::strlen(end)))) return 0;
    return kFileTypePixelText;
}

uint32_t ReadPixelText(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName,
                       uint16_t code) {
    if (!AcceptsPixelCode(code, kFileTypePixelText) || !file || !target) return 0;
    {
        // The test looks at up to 64 buffered bytes without moving the read position, so a refusal
        // here needs no seek back.
        std::string start(reinterpret_cast<const char*>(file->buffer + file->position),
                          size_t(std::min(file->count - file->position, 64)));
        if (!StartsWithNoCase(start.c_str(), "Contents:")) return 0;
        const char* p = start.c_str() + 9;
        while (*p == ' ' || *p == '\t') p++;
        if (!StartsWithNoCase(p, "Pixel image") && !StartsWithNoCase(p, "Pixel array")) return 0;
    }
    // Lines are counted by the file's size, and rows that are missing take
    // the default pixel: only the tally tells a read error from the file.
    ImportTally tally = StartImportTally(file);
    TextHeader h = {};
    int64_t left = PixelFileBytesLeft(file);
    std::string line;
    bool haveRowLine = false;
    // The loop stops at the first line that starts with "|". That line stays in `line` for the row
    // loop, which must use it before it reads another.
    while (NextLine(file, left, line)) {
        if (!line.empty() && line[0] == '|') {
            haveRowLine = true;
            break;
        }
        const char* l = line.c_str();
        // On a match `l` moves on to the value; otherwise it stays at the start of the line for
        // the next key. Case is ignored, so the writer's "RGB Palette:" matches "RGB palette:".
        auto key = [&l](const char* k) {
            if (!StartsWithNoCase(l, k)) return false;
            l = SkipBlanks(l + std::strlen(k));
            return true;
        };
        if (key("Height:")) h.height = std::strtol(l, nullptr, 10);
        else if (key("Width:")) h.width = std::strtol(l, nullptr, 10);
        else if (key("Resolution:")) h.resolution = std::strtod(l, nullptr);
        else if (key("Spectral bands:")) h.bands = std::strtol(l, nullptr, 10);
        else if (key("Bits per band:")) h.bits = std::strtol(l, nullptr, 10);
        else if (key("RGB palette:")) h.palette = Numbers(l, 3 * 256);
        else if (key("Range of values:")) h.ranges = Numbers(l, 6);
        else if (key("Gamma exponent:")) h.gamma = std::strtod(l, nullptr);
        else if (key("Origin:")) {
            std::vector<double> xy = Numbers(l, 2);
            h.originX = xy.size() > 0 ? LongOf(xy[0]) : 0;
            h.originY = xy.size() > 1 ? LongOf(xy[1]) : 0;
        } else if (key("Default pixel:")) {
            h.defaultPixel = std::string(l).substr(0, 255);
        }
    }
    // Sizes a PixelBuffer holds and the file can stand for: missing rows
    // take the default pixel, but a few bytes may not claim a huge image.
    if (h.height < 1 || h.width < 1 || h.height > kPixelSizeLimit || h.width > kPixelSizeLimit ||
        int64_t(h.width) * h.height > 1048576 + 4 * file->size) {
        // As an example of the size limit, a file of 1000 bytes may claim 1052576 pixels: 1024 x
        // 1024 passes, 2000 x 2000 does not. From here on each failure seeks back to byte 0,
        // because header lines have been consumed.
        SeekFile(file, 0);
        return 0;
    }
    // A value of 50 or more is taken as pixels per inch and inverted, so 100 becomes 0.01; a
    // smaller one is already a pixel size.
    if (!(h.resolution > 0) || !std::isfinite(h.resolution)) h.resolution = 0.01;
    else if (h.resolution >= 50) h.resolution = 1 / h.resolution;
    if (h.bands != 1 && h.bands != 3) h.bands = 1;
    if (h.bits != 8 && h.bits != 16 && h.bits != -16 && h.bits != 32 && h.bits != -32) h.bits = -32;

    int channels = h.bands == 3 ? 4 : 1;
    // The buffer's depth can differ from the file's. One band of 32 bits is kept as floats, 16 and
    // -16 both as signed 16-bit, and three bands as floats unless they are bytes.
    int bits = h.bands == 3 ? (h.bits == 8 ? 8 : -32) : h.bits == 16 || h.bits == -16 ? -16 : h.bits == 32 ? -32 : int(h.bits);
    RowKind kind;
    if (h.bands == 1) kind = h.bits == 8 ? kRowIndex : h.bits == -32 ? kRowHex : h.bits == 32 ? kRowReal : kRowInt16;
    else kind = h.bits == 8 ? kRowColour8 : h.bits == -32 ? kRowColourHex : kRowColourReal;
    bool hex = kind == kRowHex || kind == kRowColourHex;
    // The origin counts only for decimal rows and only inside the image. This range check is what
    // keeps the wrapped row and column indices below from going negative.
    long originX = hex || h.originX < 0 || h.originX >= h.width ? 0 : h.originX;
    long originY = hex || h.originY < 0 || h.originY >= h.height ? 0 : h.originY;

    PixelBuffer* image = NewPixelBuffer(int(h.width), int(h.height), channels, bits);
    if (!image) {
        SeekFile(file, 0);
        return 0;
    }
    int pixelBytes = PixelBytes(channels, bits);
    // Sixteen bytes hold the largest pixel, four floats. The default pixel is parsed like any
    // sample, with zeros as its own fallback.
    uint8_t dflt[16] = {};
    if (!hex && !h.defaultPixel.empty()) {
        const char* p = h.defaultPixel.c_str();
        uint8_t scratch[16] = {};
        ReadSample(kind, p, dflt, scratch, pixelBytes);
    }

    if (channels == 1 && bits == 8) {
        // Up to three numbers make no more than one entry, which is treated as no palette. In a
        // longer list, numbers missing at the end count as 0.
        if (h.palette.size() > 3) {
            for (size_t i = 0; i < 256; i++) {
                auto at = [&](size_t k) { return k < h.palette.size() ? uint32_t(Clamp(LongOf(h.palette[k]), 0, 255)) : 0u; };
                image->palette[i] = at(3 * i) << 16 | at(3 * i + 1) << 8 | at(3 * i + 2);
            }
        } else {
            SetGreyPalette(image);
        }
    }
    // Levels: pairs for R, G and B, a missing pair repeating the one before.
    float lows[3] = {0, 0, 0}, highs[3] = {0, 0, 0};
    size_t pairs = h.ranges.size() / 2;
    for (size_t k = 0; k < 3; k++) {
        // With "0,10;0,20" red gets 0 to 10 while green and blue both get 0 to 20. An odd number
        // at the end of the list is ignored.
        size_t from = pairs == 0 ? 0 : (k < pairs ? k : pairs - 1);
        if (pairs) {
            lows[k] = FloatOf(h.ranges[2 * from]);
            highs[k] = FloatOf(h.ranges[2 * from + 1]);
        }
    }
    if (highs[0] + highs[1] + highs[2] == 0) highs[0] = highs[1] = highs[2] = bits == 8 ? 255.0f : 65535.0f;
    const int slot[3] = {kLevelsRed, kLevelsGreen, kLevelsBlue};
    for (int k = 0; k < 3; k++) image->levels[slot[k]] = {FloatOf(h.gamma), lows[k], highs[k]};
    // The luminance levels span all three colours, from the lowest low to the highest high.
    image->levels[kLevelsLuminance] = {FloatOf(h.gamma), std::min({lows[0], lows[1], lows[2]}),
                                       std::max({highs[0], highs[1], highs[2]})};

    // The rows. A first "|" line with nothing after its bar only opens them.
    for (long i = 0; i < h.height; i++) {
        const char* p = nullptr;
        if (haveRowLine) {
            p = line.c_str() + 1;
            if (i == 0 && uint8_t(*p) <= ' ') {
                // Reading the next line replaces the text p points into, so p must be taken again
                // afterwards.
                haveRowLine = NextLine(file, left, line) && !line.empty() && line[0] == '|';
                p = haveRowLine ? line.c_str() + 1 : nullptr;
            }
        }
        // Rows are rotated by the origin: with height 4 and originY 1, the file's rows 0, 1, 2, 3
        // go to image rows 3, 0, 1, 2. Columns wrap the same way.
        long row = (i - originY + h.height) % h.height;
        for (long j = 0; j < h.width; j++) {
            uint8_t* pixel = image->rowTable[row] + size_t((j - originX + h.width) % h.width) * pixelBytes;
            if (p && *p) ReadSample(kind, p, pixel, dflt, pixelBytes);
            else std::memcpy(pixel, dflt, size_t(pixelBytes));
        }
        // Once a line does not start with "|" no more are read, and the rows left over are filled
        // with the default pixel.
        if (haveRowLine) haveRowLine = NextLine(file, left, line) && !line.empty() && line[0] == '|';
    }

    if (!ImportWhole(&tally, file)) {
        // The image has not been handed over yet, so it must be freed here.
        FreePixelBuffer(image);
        SeekFile(file, 0);
        return 0;
    }
    // Converts from inches to the window's units; 0.01 gives the same size as PixelSizeOfDensity
    // for a density of 100.
    image->resolution = h.resolution / InchFactor(window);
    // PlacePixelImage takes over the image and frees it when it fails, so freeing it again here
    // would be a double free.
    if (!PlacePixelImage(window, target, image, fileName, 9)) {
        SeekFile(file, 0);
        return 0;
    }
    return KindAndCode(kEditorPixel, kFileTypePixelText);
}
