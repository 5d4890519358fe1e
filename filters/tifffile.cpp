// TIFF reading from a copy of the whole file in memory. Every offset and
// count of the directory is checked against the copy before use, and the
// strip walk is bounded by the image's height, so a hostile directory can
// neither reach outside the file nor loop.
#include "filters/tifffile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/datafile.h"
#include "core/sound.h"
#include "filters/imagefiles.h"

namespace {

// Offsets in the format are 32-bit, so no byte past 4 GiB could be addressed and a larger copy
// would serve nothing.
constexpr int64_t kTiffFileLimit = int64_t(4) << 30;

// The initial values stand for tags the directory leaves out. Some of them lead to a refusal
// later: a file without BitsPerSample keeps 1 bit, which DecodeTiffBytes does not take. One
// without resolution tags keeps 100 in both directions.
struct TiffFields {
    uint32_t width = 1, height = 1, bits = 1, photometric = 1, compression = 1, unit = 2;
    double xResolution = 100, yResolution = 100;
    uint32_t samples = 1, planar = 1;
    uint32_t stripCount = 0, stripType = 0, stripPlace = 0;   // where the offsets are, in the file
    uint32_t rowsPerStrip = 0;
    bool rowsGiven = false, tiled = false;
    uint32_t minSample = 0, maxSample = 0;
    uint32_t colourMap = 0;
    bool hasColourMap = false;
};

// The 0 for an unknown type makes ReadDirectory treat the entry as having no values, so its tag is
// stored as 0.
int TypeSize(int type) {
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;   // bytes, ASCII, signed and undefined bytes
    case 3: case 8: return 2;                   // SHORT, SSHORT
    case 4: case 9: case 11: return 4;          // LONG, SLONG, FLOAT
    case 5: case 10: case 12: return 8;         // rationals, DOUBLE
    default: return 0;
    }
}

}  // namespace

// There is no bounds check here: the caller must already know that the 1, 2 or 4 bytes at the
// place lie inside the copy.
uint32_t ReadTiffValue(const uint8_t* p, int type, bool big) {
    switch (type) {
    case 1: return p[0];
    case 3: return big ? GetU16BE(p) : GetU16LE(p);
    case 4: return big ? GetU32BE(p) : GetU32LE(p);
    default: return 0;
    }
}

namespace {

// Reads the first directory; false when it lies outside the file.
bool ReadDirectory(const uint8_t* b, size_t size, bool big, TiffFields* f) {
    uint32_t ifd = big ? GetU32BE(b + 4) : GetU32LE(b + 4);
    // The caller guarantees at least 8 bytes, so the subtraction cannot wrap. Passing this test
    // means the 2-byte entry count can be read.
    if (ifd > size - 2) return false;
    uint32_t count = ReadTiffValue(b + ifd, 3, big);
    // Dividing the room left avoids multiplying an untested count. With 200 bytes and the
    // directory at 8, (200 - 8 - 2) / 12 allows at most 15 entries.
    if (count > (size - ifd - 2) / 12) return false;
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t* e = b + ifd + 2 + size_t(i) * 12;
        uint32_t tag = ReadTiffValue(e, 3, big), type = ReadTiffValue(e + 2, 3, big);
        uint32_t n = ReadTiffValue(e + 4, 4, big);
        uint32_t field = ReadTiffValue(e + 8, 4, big);
        int typeSize = TypeSize(int(type));
        // Values of up to 4 bytes sit in the entry itself, left-justified, and are read by their
        // type. A big-endian SHORT 8 is stored 00 08 00 00, which the LONG in `field` would give
        // as 524288. Three SHORTs take 6 bytes, so there `field` is an offset.
        bool inField = typeSize && uint64_t(n) * typeSize <= 4;
        // Where the entry's values are: in its value field, or at its offset
        // when they lie wholly in the file.
        const uint8_t* values = nullptr;
        if (typeSize && inField) values = e + 8;
        else if (typeSize && field <= size && uint64_t(n) * typeSize <= size - field) values = b + field;
        uint32_t value = 0;
        // Only the first value is kept, so the 8, 8, 8 bits of an RGB file become 8. ASCII passes
        // the type test but still gives 0.
        if (values && n >= 1 && type <= 4) value = ReadTiffValue(values, int(type), big);
        // A RATIONAL counts by the integer part of its quotient: 145/2 dots
        // per inch is 72; a denominator of 0 counts as 1.
        if (values && n >= 1 && type == 5 && !inField) {
            uint32_t num = ReadTiffValue(values, 4, big), den = ReadTiffValue(values + 4, 4, big);
            value = num / (den ? den : 1);
        }
        // A repeated tag overwrites the earlier one, and unlisted tags are passed over.
        switch (tag) {
        case 254: {   // NewSubfileType: the fields start over
            // With tags in ascending order this entry comes first and clears nothing. In another
            // order it drops what was gathered so far, except the rows per strip and the sample
            // limits.
            uint32_t rows = f->rowsPerStrip, lo = f->minSample, hi = f->maxSample;
            bool given = f->rowsGiven;
            *f = TiffFields();
            f->rowsPerStrip = rows, f->rowsGiven = given, f->minSample = lo, f->maxSample = hi;
            break;
        }
        case 256: f->width = value; break;
        case 257: f->height = value; break;
        case 258: f->bits = value; break;
        case 259: f->compression = value; break;
        case 262: f->photometric = value; break;
        case 273:   // StripOffsets
            f->stripCount = n;
            f->stripType = type;
            // Only the place of the table is kept, because the number of strips needed depends on
            // height and rows per strip, which may not be known yet. 0xFFFFFFFF marks a table
            // outside the file.
            f->stripPlace = values ? uint32_t(values - b) : 0xFFFFFFFF;
            break;
        case 277: f->samples = value; break;
        case 278:
            f->rowsPerStrip = value;
            f->rowsGiven = true;
            break;
        case 280: f->minSample = value; break;
        case 281: f->maxSample = value; break;
        case 282: f->xResolution = value; break;
        case 283: f->yResolution = value; break;
        case 284: f->planar = value; break;
        case 296: f->unit = value; break;
        case 320:   // ColorMap: three arrays of 2^bits 16-bit entries
            f->colourMap = values ? uint32_t(values - b) : 0;
            // 768 entries are 3 times 256, the most an 8-bit index can reach. As `values` is set
            // only when all n entries lie in the file, the palette loop needs no further check.
            f->hasColourMap = values && type == 3 && n >= 768;
            break;
        case 322: case 323: case 324: case 325: f->tiled = true; break;   // tile fields
        }
    }
    return true;
}

}  // namespace

PixelBuffer* DecodeTiffBytes(const uint8_t* b, size_t size, double* density, TiffRefusal* refusal) {
    *density = 0;
    *refusal = kTiffNotTiff;
    // The header is 8 bytes: byte order, 42 and the directory's offset. ReadDirectory relies on
    // this minimum.
    if (size < 8) return nullptr;
    bool big;
    if (b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) big = false;
    else if (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42) big = true;
    else return nullptr;
    *refusal = kTiffDamaged;
    TiffFields f;
    if (!ReadDirectory(b, size, big, &f)) return nullptr;
    // A missing, zero or oversized value means one strip for the whole image. This also keeps the
    // strip division below from overflowing. The divisor can now be 0 only when the height is, and
    // that is refused before dividing.
    if (!f.rowsGiven || f.rowsPerStrip == 0 || f.rowsPerStrip > f.height) f.rowsPerStrip = f.height;
    double d = (f.xResolution + f.yResolution) / 2;
    // Unit 3 is dots per centimetre: 40 in both directions gives 101.6, rounded to 102 per inch.
    if (f.unit == 3) d *= 2.54;
    *density = std::round(d) > 0 ? std::round(d) : 0;

    // Tested before the layout, so a compressed file is reported as such even if its layout would
    // be refused too; ReadTiff beeps for this reason alone.
    if (f.compression != 1) {
        *refusal = kTiffCompressed;
        return nullptr;
    }
    // What the reader takes: grey (0 white at 0, 1 black at 0) of 8 or 16
    // bits, palette of 8 bits, RGB of 8 or 16 bits, samples interleaved;
    // extra samples (alpha) are passed over.
    bool rgb = f.photometric == 2, palette = f.photometric == 3, grey = f.photometric <= 1;
    bool readable = !f.tiled && f.planar == 1 && f.stripCount > 0 &&
                    ((grey && (f.bits == 8 || f.bits == 16) && f.samples >= 1) ||
                     (palette && f.bits == 8 && f.samples == 1 && f.hasColourMap) ||
                     (rgb && (f.bits == 8 || f.bits == 16) && f.samples >= 3));
    if (!readable) {
        *refusal = kTiffUnsupported;
        return nullptr;
    }
    *refusal = kTiffDamaged;
    // These limits must come before the casts to int and the size arithmetic that follow.
    if (f.width < 1 || f.height < 1 || f.width > uint32_t(kPixelSizeLimit) || f.height > uint32_t(kPixelSizeLimit) ||
        f.samples > 64)
        return nullptr;
    int sampleBytes = int(f.bits / 8);
    uint64_t rowBytes = uint64_t(f.width) * f.samples * sampleBytes;
    // Rounds up: 100 rows in strips of 30 give 129 / 30 = 4 strips, the last holding 10 rows.
    uint32_t strips = (f.height + f.rowsPerStrip - 1) / f.rowsPerStrip;
    int offsetSize = f.stripType == 3 ? 2 : f.stripType == 4 ? 4 : 0;
    // Surplus offsets are ignored, but too few are refused. Since the whole table lies in the
    // file, having at least `strips` entries makes each read in the loop below valid.
    if (f.stripCount < strips || !offsetSize || f.stripPlace == 0xFFFFFFFF) return nullptr;
    // Every strip must lie in the file before anything is allocated.
    std::vector<uint32_t> offsets(strips);
    for (uint32_t k = 0; k < strips; k++) {
        offsets[k] = ReadTiffValue(b + f.stripPlace + size_t(k) * offsetSize, int(f.stripType), big);
        uint64_t rows = std::min<uint64_t>(f.rowsPerStrip, f.height - uint64_t(k) * f.rowsPerStrip);
        // Strip sizes follow from the dimensions, as the data is uncompressed; the file's own byte
        // counts are not consulted. The offset is compared first so that the subtraction cannot
        // wrap.
        if (offsets[k] > size || rows * rowBytes > size - offsets[k]) return nullptr;
    }

    // 16-bit samples are widened to 32-bit floats (-32), and RGB gets a fourth channel.
    PixelBuffer* image = NewPixelBuffer(int(f.width), int(f.height), rgb ? 4 : 1, f.bits == 16 ? -32 : 8);
    if (!image) return nullptr;
    bool whiteIsZero = f.photometric == 0;
    SetGreyPalette(image);
    if (palette) {
        const uint8_t* map = b + f.colourMap;
        for (int i = 0; i < 256; i++) {
            // The map holds all reds, then all greens, then all blues, 512 bytes each. The shift
            // keeps the high byte, so 0xFFFF becomes 255.
            uint32_t red = ReadTiffValue(map + i * 2, 3, big) >> 8;
            uint32_t green = ReadTiffValue(map + 512 + i * 2, 3, big) >> 8;
            uint32_t blue = ReadTiffValue(map + 1024 + i * 2, 3, big) >> 8;
            image->palette[i] = red << 16 | green << 8 | blue;
        }
    }
    // Started at opposite ends so that the first grey sample sets both.
    float smallest = 65535, largest = 0;
    for (uint32_t k = 0; k < strips; k++) {
        uint32_t first = k * f.rowsPerStrip;
        uint32_t rows = std::min<uint32_t>(f.rowsPerStrip, f.height - first);
        for (uint32_t r = 0; r < rows; r++) {
            const uint8_t* src = b + offsets[k] + r * rowBytes;
            uint8_t* out = image->rowTable[first + r];
            // Stepping by all samples of a pixel skips the extra ones, whatever their number.
            for (uint32_t c = 0; c < f.width; c++, src += size_t(f.samples) * sampleBytes) {
                if (!rgb && sampleBytes == 1) {
                    out[c] = whiteIsZero ? uint8_t(255 - src[0]) : src[0];
                } else if (!rgb) {
                    uint32_t v = ReadTiffValue(src, 3, big);
                    float s = float(whiteIsZero ? 65535 - v : v);
                    smallest = std::min(smallest, s);
                    largest = std::max(largest, s);
                    // Copied bytewise because the row is addressed as bytes, not as floats.
                    std::memcpy(out + c * 4, &s, 4);
                } else if (sampleBytes == 1) {
                    // The file stores red first, the buffer blue first. The fourth byte is not
                    // written here.
                    out[c * 4] = src[2];
                    out[c * 4 + 1] = src[1];
                    out[c * 4 + 2] = src[0];
                } else {
                    float bgr[4] = {float(ReadTiffValue(src + 4, 3, big)), float(ReadTiffValue(src + 2, 3, big)),
                                    float(ReadTiffValue(src, 3, big)), 0};
                    std::memcpy(out + c * 16, bgr, 16);
                }
            }
        }
    }
    if (!rgb && f.bits == 16) {
        // The file's own sample limits, unless they are missing or make no
        // range; a white-at-0 file's limits turn over with its samples.
        float lo = float(f.minSample), hi = float(f.maxSample);
        // Limits 1000 and 60000 become 5535 and 64535; they change places so that low stays below
        // high.
        if (whiteIsZero) {
            float turnedLo = 65535 - hi, turnedHi = 65535 - lo;
            lo = turnedLo, hi = turnedHi;
        }
        // Absent limits are 0 and 0, or 65535 and 65535 once turned over. Either way they make no
        // range, and the measured extremes are used.
        if (!(lo < hi)) lo = smallest, hi = largest;
        image->levels[kLevelsLuminance].low = lo;
        image->levels[kLevelsLuminance].high = hi;
    }
    image->state = kBufferStateNew;
    *refusal = kTiffRead;
    return image;
}

PixelBuffer* DecodeTiff(BufferedFile* file, double* density, TiffRefusal* refusal) {
    *density = 0;
    *refusal = kTiffNotTiff;
    const uint8_t* b = file->buffer;
    // Looking at the buffered bytes first turns other formats away without copying the whole file.
    if (file->count < 4 || !((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) ||
                             (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42)))
        return nullptr;
    // The copy can go when this function returns, because the decoder copies samples and palette
    // into the image and keeps no pointer to it.
    std::vector<uint8_t> bytes;
    if (!ReadWholeImageFile(file, &bytes, kTiffFileLimit)) {
        *refusal = kTiffDamaged;
        return nullptr;
    }
    return DecodeTiffBytes(bytes.data(), bytes.size(), density, refusal);
}

uint32_t ReadTiff(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName, uint16_t code) {
    if (!AcceptsPixelCode(code, kFileTypeTiff) || !file || !target) return 0;
    double density = 0;
    TiffRefusal refusal = kTiffRead;
    PixelBuffer* image = DecodeTiff(file, &density, &refusal);
    if (!image) {
        if (refusal == kTiffCompressed) ErrorBeep();
        return 0;
    }
    image->resolution = PixelSizeOfDensity(window, density);
    // When placing fails the file is rewound, so that it can be read again from its start.
    if (!PlacePixelImage(window, target, image, fileName, 6)) {
        SeekFile(file, 0);
        return 0;
    }
    return KindAndCode(kEditorPixel, kFileTypeTiff);
}
