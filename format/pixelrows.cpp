// Writing a PixelArray's image as the image fields of its record line and
// one "|" line per row, and reading both back into a new PixelBuffer. The
// pixel types and how each one looks in text are the table below; floats
// travel as the hexadecimal digits of their bits, so every value, NaNs and
// negative zero included, reads back exactly.
#include "format/pixelrows.h"

#include <cmath>
#include <cstring>

#include "core/bufferedfile.h"
#include "core/casefold.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "format/recordparts.h"
#include "pixel/rotate.h"

namespace {

// The pixel types that have row lines.
enum RowType {
    kRowNone,          // any other type: fields only, no rows
    kRowPalette,       // (1, 8): unsigned decimal
    kRowUnsigned16,    // (1, 16): unsigned decimal
    kRowSigned16,      // (1, -16): signed decimal
    kRowSigned32,      // (1, 32): signed decimal
    kRowFloat,         // (1, -32): hexadecimal float
    kRowColour,        // (4, 8): RRGGBB
    kRowFloatColour,   // (4, -32): red,green,blue as hexadecimal floats
};

struct RowFormat {
    int channels;
    int bits;
    RowType type;
    int gammaDecimals;   // GammaExponent's decimals; -1: the type writes no levels
};

const RowFormat kRowFormats[] = {
    {1, 8, kRowPalette, -1},
    {1, 16, kRowUnsigned16, 4},
    {1, -16, kRowSigned16, 4},
    {1, 32, kRowSigned32, 4},
    {1, -32, kRowFloat, 6},
    {4, 8, kRowColour, -1},
    {4, -32, kRowFloatColour, 6},
};

RowFormat FormatOf(int channels, int bits) {
    for (const RowFormat& f : kRowFormats)
        if (f.channels == channels && f.bits == bits) return f;
    return RowFormat{channels, bits, kRowNone, -1};
}

constexpr int kPaletteEntries = 256;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

uint32_t FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// ---- Writing

// The float's bits from the top nibble down, stopping where only zero
// nibbles remain: 1.0 is "3F8", 0 is "0".
void PutHexFloat(OutCursor& out, float value) {
    static const char kDigits[] = "0123456789ABCDEF";
    uint32_t bits = FloatBits(value);
    char digits[8];
    int n = 0;
    do {
        digits[n++] = kDigits[bits >> 28];
        bits <<= 4;
    } while (bits);
    PutWhole(out, digits, size_t(n));
}

// A level written as a whole number cut toward zero.
void PutLevel(OutCursor& out, float level) { AppendReal(out, std::trunc(double(level)), 0); }

void PutLevelPair(OutCursor& out, const DisplayLevels& levels) {
    PutLevel(out, levels.low);
    PutChar(out, ',');
    PutLevel(out, levels.high);
}

void AppendImageFields(OutCursor& out, const PixelBuffer* image, const RowFormat& format) {
    AppendText(out, " SpectralBands:");
    AppendInt(out, image->channels == 1 ? 1 : 3);
    AppendText(out, " BitsPerBand:");
    AppendInt(out, image->bits);
    switch (format.type) {
    case kRowPalette:
        AppendText(out, " RgbPalette:\"");
        for (int i = 0; i < kPaletteEntries; i++) {
            AppendHex(out, image->palette[i], 6);
            PutChar(out, i + 1 < kPaletteEntries ? ' ' : '"');
        }
        break;
    case kRowFloatColour:
        AppendText(out, " RangeOfValues:");
        PutLevelPair(out, image->levels[kLevelsRed]);
        PutChar(out, ';');
        PutLevelPair(out, image->levels[kLevelsGreen]);
        PutChar(out, ';');
        PutLevelPair(out, image->levels[kLevelsBlue]);
        break;
    case kRowColour:
    case kRowNone: break;
    default:   // the grey types: the luminance levels
        AppendText(out, " RangeOfValues:");
        PutLevelPair(out, image->levels[kLevelsLuminance]);
        break;
    }
    if (format.gammaDecimals >= 0) {
        AppendText(out, " GammaExponent:");
        AppendReal(out, image->levels[kLevelsLuminance].gamma, format.gammaDecimals);
    }
}

// One pixel and the blank behind it.
void AppendPixel(OutCursor& out, const uint8_t* pixel, RowType type) {
    switch (type) {
    case kRowPalette: AppendInt(out, pixel[0]); break;
    case kRowUnsigned16: {
        uint16_t v;
        std::memcpy(&v, pixel, sizeof v);
        AppendInt(out, v);
        break;
    }
    case kRowSigned16: {
        int16_t v;
        std::memcpy(&v, pixel, sizeof v);
        AppendInt(out, v);
        break;
    }
    case kRowSigned32: {
        int32_t v;
        std::memcpy(&v, pixel, sizeof v);
        AppendInt(out, v);
        break;
    }
    case kRowFloat: {
        float v;
        std::memcpy(&v, pixel, sizeof v);
        PutHexFloat(out, v);
        break;
    }
    case kRowColour: {   // blue in the low byte: the low 24 bits are RRGGBB
        uint32_t v;
        std::memcpy(&v, pixel, sizeof v);
        AppendHex(out, v, 6);
        break;
    }
    case kRowFloatColour: {   // B, G, R, z: written red, green, blue
        float v[4];
        std::memcpy(v, pixel, sizeof v);
        PutHexFloat(out, v[2]);
        PutChar(out, ',');
        PutHexFloat(out, v[1]);
        PutChar(out, ',');
        PutHexFloat(out, v[0]);
        break;
    }
    case kRowNone: return;
    }
    PutChar(out, ' ');
}

// Each byte value's text with the blank behind it, "0 " to "255 ", in four
// bytes, and its length: a row of bytes is formed without a call a pixel.
struct ByteText {
    char text[4];
    int length;
};

struct ByteTexts {
    ByteText of[256];
    ByteTexts() {
        for (int v = 0; v < 256; v++) {
            char* p = of[v].text;
            if (v >= 100) *p++ = char('0' + v / 100);
            if (v >= 10) *p++ = char('0' + v / 10 % 10);
            *p++ = char('0' + v % 10);
            *p++ = ' ';
            of[v].length = int(p - of[v].text);
            while (p < of[v].text + 4) *p++ = ' ';
        }
    }
};

const ByteTexts kByteTexts;

// A row of palette bytes when the line has room for the longest such row
// (four bytes a pixel); false, with nothing written, when it has not.
bool AppendByteRow(OutCursor& out, const uint8_t* pixel, int columns) {
    if (out.end - out.at <= int64_t(columns) * 4) return false;
    char* at = out.at;
    for (int c = 0; c < columns; c++) {
        const ByteText& t = kByteTexts.of[pixel[c]];
        std::memcpy(at, t.text, 4);
        at += t.length;
    }
    out.at = at;
    *at = 0;
    return true;
}

// Ends the line that starts at `line` (its last blank dropped, CR LF added),
// counts it and hands it on. False when it did not fit or could not go out.
bool FinishLine(OutCursor& out, char* line, const PixelRowOutput& output, int64_t& count) {
    EndTextLine(out, line);
    if (out.truncated) return false;
    int64_t length = out.at - line;
    count += length;
    switch (output.mode < 0 ? kPixelRowsMeasure : output.mode) {
    case kPixelRowsMeasure:
    case kPixelRowsKeep: return true;
    case kPixelRowsFile: return output.file && WriteFileBytes(output.file, line, length);
    case kPixelRowsList: {
        out.at[-2] = 0;   // a TextLine holds no line end
        return output.list && AppendTextLine(output.list, line);
    }
    default: return false;
    }
}

// ---- Reading

// The fields of a PixelArray record that matter here; the others are
// passed over as the record parser passes over the fields it reads.
enum HeaderField {
    kHeaderOther,
    kHeaderWidth,
    kHeaderHeight,
    kHeaderBands,
    kHeaderBits,
    kHeaderPalette,
    kHeaderRange,
    kHeaderGamma,
    kHeaderName,
    kHeaderData,
};

struct HeaderFieldName {
    const char* name;
    char alias;   // the one-letter form, 0 for none
    HeaderField field;
};

const HeaderFieldName kHeaderFields[] = {
    {"Width", 'X', kHeaderWidth},
    {"Height", 'Y', kHeaderHeight},
    {"SpectralBands", 0, kHeaderBands},
    {"BitsPerBand", 0, kHeaderBits},
    {"RgbPalette", 0, kHeaderPalette},
    {"RangeOfValues", 0, kHeaderRange},
    {"GammaExponent", 0, kHeaderGamma},
    {"Name", 0, kHeaderName},
    {"Data", 'D', kHeaderData},
};

HeaderField LookUpHeaderField(const char* name, size_t length) {
    for (const HeaderFieldName& row : kHeaderFields)
        if (WordEqualsNoCase(name, length, row.name) || (length == 1 && row.alias && FoldCase(name[0]) == row.alias))
            return row.field;
    return kHeaderOther;
}

// Up to 256 hexadecimal entries after an optional opening quote, ending
// after the entry that the closing quote follows.
void ReadPalette(PixelBuffer* image, const char*& p) {
    if (*p == '"') p++;
    for (int i = 0; i < kPaletteEntries && *p; i++) {
        const char* before = p;
        image->palette[i] = ReadHex(p);
        if (p > before && p[-1] == '"') break;
    }
    while (*p == ' ') p++;
}

// Pairs "low,high" separated by ";": the first sets red, green and blue,
// the second green and blue, the third blue; luminance takes the means.
void ReadRange(PixelBuffer* image, const char*& p) {
    static const int kOrder[3] = {kLevelsRed, kLevelsGreen, kLevelsBlue};
    for (int pair = 0; pair < 3; pair++) {
        float low = float(ReadReal(p));
        const char* before = p;
        float high = float(ReadReal(p));
        for (int k = pair; k < 3; k++) {
            image->levels[kOrder[k]].low = low;
            image->levels[kOrder[k]].high = high;
        }
        if (!(p > before && p[-1] == ';')) break;
    }
    DisplayLevels* l = image->levels;
    l[kLevelsLuminance].low = (l[kLevelsRed].low + l[kLevelsGreen].low + l[kLevelsBlue].low) / 3.0f;
    l[kLevelsLuminance].high = (l[kLevelsRed].high + l[kLevelsGreen].high + l[kLevelsBlue].high) / 3.0f;
}

// A new image for the item from the record's sizes, or null when they do
// not describe one or the item has one already.
PixelBuffer* MakeImage(Cell* item, int width, int height, int bands, int bits, int64_t textBytesLeft) {
    if (width < 1 || width > kPixelSizeLimit || height < 1 || height > kPixelSizeLimit) return nullptr;
    if (bands != 1 && bands != 3) return nullptr;
    int channels = bands == 1 ? 1 : 4;
    if (!PixelBytes(channels, bits)) return nullptr;
    // Every pixel takes at least a character of text, so a header that
    // promises more pixels than the text holds is not believed.
    if (int64_t(width) * height > textBytesLeft) return nullptr;
    if (GetCurrentImage(item)) return nullptr;
    Cell* slot = FindSubCell(item, kSlotCurrentImage);
    if (!slot && !(slot = ChainAppend(item, kSlotCurrentImage))) return nullptr;
    PixelBuffer* image = NewPixelBuffer(width, height, channels, bits);
    if (!image) return nullptr;

    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    image->resolution = GetCellValue(cells.resolution);
    image->x = GetCellValue(cells.x);
    image->y = GetCellValue(cells.y);
    image->anchorCode = slot->subType;
    image->levels[kLevelsBlue].high = 255.0f;
    image->levels[kLevelsGreen].high = 255.0f;
    image->levels[kLevelsRed].high = 255.0f;
    slot->b = WordOfPtr(image);
    SetSlotSize(slot, width, height);
    return image;
}

// A float from its hexadecimal bits, top nibble first, taken straight from
// the text: no blanks before it, digits after the eighth passed over.
float ReadHexFloat(const char*& p) {
    uint32_t bits = 0;
    int shift = 28;
    for (int d; (d = HexValue(*p)) >= 0; p++) {
        if (shift >= 0) bits |= uint32_t(d) << shift;
        shift -= 4;
    }
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void SkipOneUnlessEnded(const char*& p) {
    if (*p) p++;
}

void ReadPixel(uint8_t* pixel, RowType type, const char*& p) {
    switch (type) {
    case kRowPalette: pixel[0] = uint8_t(ReadInt(p)); break;
    case kRowUnsigned16:
    case kRowSigned16: {
        uint16_t v = uint16_t(ReadInt(p));
        std::memcpy(pixel, &v, sizeof v);
        break;
    }
    case kRowSigned32: {
        int32_t v = ReadInt(p);
        std::memcpy(pixel, &v, sizeof v);
        break;
    }
    case kRowColour: {
        uint32_t v = ReadHex(p);
        std::memcpy(pixel, &v, sizeof v);
        break;
    }
    case kRowFloat: {
        float v = ReadHexFloat(p);
        SkipOneUnlessEnded(p);
        std::memcpy(pixel, &v, sizeof v);
        break;
    }
    case kRowFloatColour: {   // red, green, blue into the third, second and first float
        float v[3];
        for (int i = 0; i < 3; i++) {
            v[i] = ReadHexFloat(p);
            if (i < 2 ? uint8_t(*p) > ' ' : *p != 0) p++;
        }
        std::memcpy(pixel + 2 * sizeof(float), &v[0], sizeof(float));
        std::memcpy(pixel + 1 * sizeof(float), &v[1], sizeof(float));
        std::memcpy(pixel, &v[2], sizeof(float));
        break;
    }
    case kRowNone: break;
    }
}

}  // namespace

int64_t FormatPixelRows(const PixelBuffer* image, char* text, size_t size, const PixelRowOutput& output) {
    if (!image || !text || size == 0) return 0;
    size_t recordLength = strnlen(text, size);
    if (recordLength == size) return 0;
    RowFormat format = FormatOf(image->channels, image->bits);
    bool keep = output.mode == kPixelRowsKeep;
    OutCursor out{text + recordLength, text + size, false};
    int64_t count = -int64_t(recordLength);

    AppendImageFields(out, image, format);
    if (!FinishLine(out, text, output, count)) return 0;
    if (format.type == kRowNone) return count;
    int pixelBytes = PixelBytes(image->channels, image->bits);
    for (int r = 0; r < image->rows; r++) {
        char* line = keep ? out.at : text;
        out.at = line;
        PutChar(out, '|');
        const uint8_t* pixel = image->rowTable[r];
        if (format.type != kRowPalette || !AppendByteRow(out, pixel, image->columns))
            for (int c = 0; c < image->columns && !out.truncated; c++, pixel += pixelBytes)
                AppendPixel(out, pixel, format.type);
        if (!FinishLine(out, line, output, count)) return 0;
    }
    return count;
}

int WritePixelRows(BufferedFile* file, const PixelBuffer* image) {
    if (!file || !image) return 0;
    PixelRowOutput output{kPixelRowsFile, file, nullptr};
    return FormatPixelRows(image, file->line, sizeof file->line, output) ? 1 : 0;
}

int ReadPixelImageHeader(PixelRowReader* reader, Cell* item, const char* line, int64_t textBytesLeft) {
    if (!reader) return 0;
    *reader = PixelRowReader{};
    if (!item || ItemKind(item) != kItemPixelArray || !line) return 0;
    const char* colon = std::strchr(line, ':');
    if (!colon || colon[1] != ':') return 0;

    const char* p = colon + 2;
    int width = 0, height = 0, bands = 0;
    PixelBuffer* image = nullptr;
    const char* name;
    size_t length;
    bool more = true;
    while (more && NextFieldName(p, name, length)) {
        HeaderField field = LookUpHeaderField(name, length);
        if (!image && (field == kHeaderPalette || field == kHeaderRange || field == kHeaderGamma)) field = kHeaderOther;
        switch (field) {
        case kHeaderOther: SkipValue(p); break;
        case kHeaderWidth: width = ReadInt(p); break;
        case kHeaderHeight: height = ReadInt(p); break;
        case kHeaderBands: bands = ReadInt(p); break;
        case kHeaderBits: {
            int bits = ReadInt(p);
            if (!image) image = MakeImage(item, width, height, bands, bits, textBytesLeft);
            break;
        }
        case kHeaderPalette: ReadPalette(image, p); break;
        case kHeaderRange: ReadRange(image, p); break;
        case kHeaderGamma: {
            float gamma = float(ReadReal(p));
            for (DisplayLevels& levels : image->levels) levels.gamma = gamma;
            break;
        }
        case kHeaderName:   // quoted: taken as it stands, up to the closing quote;
            if (*p == '"' && (p = std::strchr(p + 1, '"'))) p++;
            else more = false;   // unquoted: the rest of the line
            break;
        case kHeaderData: more = false; break;   // the rest of the line is the text
        }
    }
    if (!image) return 0;
    reader->image = image;
    reader->row = 0;
    return 1;
}

int ReadPixelRow(PixelRowReader* reader, const char* line) {
    if (!reader || !reader->image || !line || line[0] != '|') return 0;
    PixelBuffer* image = reader->image;
    if (reader->row < 0 || reader->row >= image->rows) return 0;
    RowFormat format = FormatOf(image->channels, image->bits);
    if (format.type == kRowNone) return 0;
    int pixelBytes = PixelBytes(image->channels, image->bits);
    uint8_t* pixel = image->rowTable[reader->row++];
    const char* p = line + 1;
    for (int c = 0; c < image->columns; c++, pixel += pixelBytes) ReadPixel(pixel, format.type, p);
    return 1;
}
