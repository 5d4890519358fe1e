// FITS images, the astro editor's format: the primary array of one or three
// planes with the astro fields of the PixelBuffer (display levels, colour
// filter pattern, pending mirror, centroid, frames stacked, exposure,
// optics, instrument, telescope, observation date and time) in its cards.
// Samples are read as other software reads them: BZERO and BSCALE applied,
// 16 and 32-bit samples signed, so the pixel type follows what the values
// need. Integers stay integers where a pixel type holds them; where none does
// (unsigned 32-bit samples above 2^31) they become floats and the user is
// told how many lost their lowest bits. The writer's files are standard FITS
// (quoted strings, header and data padded to 2880 bytes, a standard BITPIX).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/datafile.h"
#include "core/casefold.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "filters/importparts.h"
#include "filters/pixelimage.h"
#include "format/chains.h"
#include "platform/messagebox.h"
#include "pixel/colourtone.h"
#include "pixel/demosaic.h"
#include "pixel/displaystretch.h"
#include "pixel/rotate.h"
#include "platform/threadend.h"

namespace {

constexpr int kCardBytes = 80;
constexpr int kBlockBytes = 2880;
constexpr int64_t kHotReadBytes = 256 * 1024;   // rows read at once are turned while cached
constexpr int64_t kThreadedReadBytes = 8 << 20;    // from here the samples are read on several threads
constexpr unsigned kMostSampleThreads = 8;

// What the cards of a header say.
struct FitsHeader {
    bool bottomUp;
    int bitpix;
    int64_t width, height, planes;
    double bzero, bscale;
    float low, high, curve;
    bool levelsGiven;      // DISPMIN or DISPMAX (or their other names) met
    char matrix[16];
    int mirror;            // kPixelMirroredX / Y or 0
    double xPoint, yPoint;
    float pixelX, pixelY, focal, aperture, exposure;
    int32_t frames;
    char instrument[32], telescope[32];
    char date[12], time[12];
};

// A real with an optional exponent; 0 when there is no number. Anything
// not finite counts as 0.
double CardReal(const char* value) {
    char* end = nullptr;
    double v = std::strtod(value, &end);
    if (end == value || !std::isfinite(v)) return 0;
    return v;
}

int64_t CardInteger(const char* value) {
    double v = CardReal(value);
    if (v > 4e9) return int64_t(4e9);
    if (v < -4e9) return -int64_t(4e9);
    return int64_t(v);
}

// A text value: quoted, up to the same quote (a doubled quote stands for
// one) or a control character, at most 31 characters; otherwise the field
// up to the comment's slash, at most 32, trailing blanks dropped.
std::string CardText(const char* value) {
    std::string text;
    if (*value == '\'' || *value == '"') {
        char quote = *value++;
        while (*value && uint8_t(*value) >= ' ' && text.size() < 31) {
            if (*value == quote) {
                if (value[1] != quote) break;
                value++;
            }
            text.push_back(*value++);
        }
    } else {
        while (*value && *value != '/' && text.size() < 32) text.push_back(*value++);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

void CopyText(char* to, size_t size, const std::string& text) {
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(to, text.data(), n);
    to[n] = 0;
}

// Date and time: the first 24 characters without their quotes, at most 11 kept.
void CopyDateText(char* to, const char* value) {
    std::string text;
    for (int i = 0; i < 24 && value[i]; i++)
        if (value[i] != '\'' && value[i] != '"') text.push_back(value[i]);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.size() > 11) text.resize(11);
    CopyText(to, 12, text);
}

// A real as a float, finite values beyond the float range held at its ends.
float FloatOf(double v) {
    if (v > 3.4e38) return 3.4e38f;
    if (v < -3.4e38) return -3.4e38f;
    return float(v);
}

float Ranged(double v, double limit) { return v >= 0 && v < limit ? float(v) : 0.0f; }

// Takes one card into the header.
void ReadCard(FitsHeader& h, const char* card) {
    const char* equals = static_cast<const char*>(std::memchr(card, '=', 10));
    if (!equals) return;   // COMMENT, HISTORY, blank cards
    std::string keyword(card, size_t(equals - card));
    while (!keyword.empty() && keyword.back() == ' ') keyword.pop_back();
    const char* value = equals + 1;
    while (*value == ' ') value++;
    const char* k = keyword.c_str();
    auto is = [k](const char* name) { return EqualNoCase(k, name); };
    if (is("SIMPLE")) h.bottomUp = StartsWithNoCase(value, "T / Bottom-Up");
    else if (is("BITPIX")) h.bitpix = int(CardInteger(value));
    else if (is("NAXIS1")) h.width = CardInteger(value);
    else if (is("NAXIS2")) h.height = CardInteger(value);
    else if (is("NAXIS3")) h.planes = CardInteger(value);
    else if (is("BZERO")) h.bzero = CardReal(value);
    else if (is("BSCALE")) h.bscale = CardReal(value);
    else if (is("DISPMIN") || is("AVISUMIN")) h.low = FloatOf(CardReal(value)), h.levelsGiven = true;
    else if (is("DISPMAX") || is("AVISUMAX")) h.high = FloatOf(CardReal(value)), h.levelsGiven = true;
    else if (is("AVISUTYP")) h.curve = FloatOf(CardReal(value) * 0.1);
    else if (is("MATRIX")) CopyText(h.matrix, sizeof h.matrix, CardText(value));
    else if (is("MIRROR")) {
        if (*value == '"') value++;
        if (*value == '\'') value++;
        h.mirror = (*value | 0x20) == 'x' ? kPixelMirroredX : (*value | 0x20) == 'y' ? kPixelMirroredY : 0;
    }
    else if (is("XPOINT")) h.xPoint = CardReal(value);
    else if (is("YPOINT")) h.yPoint = CardReal(value);
    else if (is("XPIXSZ") || is("PIXSIZEX")) h.pixelX = Ranged(CardReal(value), 100);
    else if (is("YPIXSZ") || is("PIXSIZEY")) h.pixelY = Ranged(CardReal(value), 100);
    else if (is("FOCALLEN")) h.focal = Ranged(CardReal(value), 10000);
    else if (is("APTDIA")) h.aperture = Ranged(CardReal(value), 1000);
    else if (is("EXPTIME") || is("EXPOSURE")) h.exposure = Ranged(CardReal(value), 10000);
    else if (is("NSUBEXPS")) {
        int64_t n = CardInteger(value);
        h.frames = n >= 0 && n < 1000 ? int32_t(n) : 0;
    }
    else if (is("INSTRUME")) CopyText(h.instrument, sizeof h.instrument, CardText(value));
    else if (is("TELESCOP")) CopyText(h.telescope, sizeof h.telescope, CardText(value));
    else if (is("DATEOBS") || is("DATE-OBS")) CopyDateText(h.date, value);
    else if (is("TIMEOBS") || is("TIME-OBS")) CopyDateText(h.time, value);
}

// How the samples of the file become pixels.
enum SampleRule {
    kRuleBytes,      // 8 bits as they stand
    kRuleUnsigned16, // 16 bits with BZERO 32768: unsigned
    kRuleSigned16,   // 16 bits (or the old -16) as they stand, signed
    kRuleSigned32,   // 32 bits as they stand
    kRuleOffset32,   // 32 bits plus an integer BZERO: read as they stand, the offset added after
    kRuleFloat,      // floats, or integers that BZERO and BSCALE turn into reals
};

SampleRule RuleOf(const FitsHeader& h) {
    bool plain = h.bscale == 1 && h.bzero == 0;
    switch (h.bitpix) {
    case 8: return plain ? kRuleBytes : kRuleFloat;
    case 16: return plain ? kRuleSigned16 : h.bscale == 1 && h.bzero == 32768 ? kRuleUnsigned16 : kRuleFloat;
    case -16: return kRuleSigned16;   // written by older versions of this program
    case 32:
        if (plain) return kRuleSigned32;
        return h.bscale == 1 && h.bzero == std::trunc(h.bzero) && std::fabs(h.bzero) <= 4294967296.0 ? kRuleOffset32
                                                                                                    : kRuleFloat;
    default: return kRuleFloat;
    }
}

int SampleBytes(int bitpix) { return std::abs(bitpix) / 8; }

// The physical value of the big-endian sample at p.
double PhysicalValue(const uint8_t* p, int bitpix, double bzero, double bscale) {
    double raw;
    switch (bitpix) {
    case 8: raw = p[0]; break;
    case 16:
    case -16: raw = int16_t(uint16_t(p[0] << 8 | p[1])); break;
    case 32: raw = int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]); break;
    default: {   // -32
        uint32_t bits = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        float f;
        std::memcpy(&f, &bits, 4);
        raw = f;
        break;
    }
    }
    return bzero + bscale * raw;
}

// Whether the float stored for a 32-bit integer sample still tells which
// sample the file held; the others lost their lowest bits (a float keeps 24).
bool FloatKeepsSample(const uint8_t* p, double bzero, double bscale, float stored) {
    int32_t raw = int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
    return std::nearbyint((double(stored) - bzero) / bscale) == double(raw);
}

// Adds the integer offset to a one-plane image of 32-bit samples read as they
// stand. When every sum fits a signed 32-bit sample the image keeps them
// exactly; otherwise a float image of the sums replaces it and *lost counts
// the samples rounded there. Null (the image freed) when there is no memory
// for the float image.
PixelBuffer* AddIntegerOffset(PixelBuffer* image, int64_t offset, int64_t* lost) {
    int64_t least = INT32_MAX, most = INT32_MIN;
    for (int r = 0; r < image->rows; r++) {
        const int32_t* row = reinterpret_cast<const int32_t*>(image->rowTable[r]);
        for (int c = 0; c < image->columns; c++) {
            least = std::min<int64_t>(least, row[c]);
            most = std::max<int64_t>(most, row[c]);
        }
    }
    if (least + offset >= INT32_MIN && most + offset <= INT32_MAX) {
        for (int r = 0; r < image->rows; r++) {
            int32_t* row = reinterpret_cast<int32_t*>(image->rowTable[r]);
            for (int c = 0; c < image->columns; c++) row[c] = int32_t(row[c] + offset);
        }
        return image;
    }
    PixelBuffer* floats = NewPixelBuffer(image->columns, image->rows, 1, -32);
    if (floats) {
        for (int r = 0; r < image->rows; r++) {
            const int32_t* from = reinterpret_cast<const int32_t*>(image->rowTable[r]);
            float* to = reinterpret_cast<float*>(floats->rowTable[r]);
            for (int c = 0; c < image->columns; c++) {
                int64_t v = from[c] + offset;
                to[c] = float(v);
                if (int64_t(to[c]) != v) ++*lost;
            }
        }
    }
    FreePixelBuffer(image);
    return floats;
}

// Reads one plane row of the file into `raw`; false when the file ends.
bool ReadRowBytes(BufferedFile* file, uint8_t* raw, int64_t bytes) {
    while (bytes > 0) {
        int piece = bytes > kFileBufferSize ? kFileBufferSize : int(bytes);
        if (ReadFileBytes(file, raw, piece) != piece) return false;
        raw += piece;
        bytes -= piece;
    }
    return true;
}

// Turns one file row of a one-plane image into row `out`; *lost counts the
// 32-bit integer samples that a float could not keep.
void StoreGreyRow(const FitsHeader& h, SampleRule rule, const uint8_t* raw, uint8_t* out, int width, int64_t* lost) {
    switch (rule) {
    case kRuleBytes:
        if (out != raw) std::memcpy(out, raw, size_t(width));
        break;
    case kRuleUnsigned16:   // the top bit turned over is the unsigned value
        for (int c = 0; c < width; c++) {
            uint16_t v = uint16_t((raw[2 * c] ^ 0x80) << 8 | raw[2 * c + 1]);
            std::memcpy(out + 2 * c, &v, 2);
        }
        break;
    case kRuleSigned16:
        for (int c = 0; c < width; c++) {
            uint16_t v = uint16_t(raw[2 * c] << 8 | raw[2 * c + 1]);
            std::memcpy(out + 2 * c, &v, 2);
        }
        break;
    case kRuleSigned32:
    case kRuleOffset32:   // the offset is added to the whole image afterwards
        for (int c = 0; c < width; c++) {
            uint32_t v;
            std::memcpy(&v, raw + 4 * c, 4);
            v = __builtin_bswap32(v);
            std::memcpy(out + 4 * c, &v, 4);
        }
        break;
    case kRuleFloat:
        if (h.bitpix == -32 && h.bzero == 0 && h.bscale == 1) {   // the common case, bits as they stand
            for (int c = 0; c < width; c++) {
                uint32_t v;
                std::memcpy(&v, raw + 4 * c, 4);
                v = __builtin_bswap32(v);
                std::memcpy(out + 4 * c, &v, 4);
            }
        } else {
            int bytes = SampleBytes(h.bitpix);
            float* f = reinterpret_cast<float*>(out);
            for (int c = 0; c < width; c++) {
                const uint8_t* p = raw + size_t(c) * bytes;
                f[c] = FloatOf(PhysicalValue(p, h.bitpix, h.bzero, h.bscale));
                if (h.bitpix == 32 && !FloatKeepsSample(p, h.bzero, h.bscale, f[c])) ++*lost;
            }
        }
        break;
    }
}

// Sixteen bytes of samples, in the compiler's vector types: the turns below
// become a few vector instructions a step whatever the optimisation level.
using Words = uint32_t __attribute__((vector_size(16)));
using Halves = uint16_t __attribute__((vector_size(16)));

// Turns `count` samples read straight into the image from big-endian file
// order into samples, in place.
void TurnSamplesInPlace(SampleRule rule, uint8_t* samples, int64_t count) {
    if (rule == kRuleBytes) return;
    int64_t bytes = count * (rule == kRuleUnsigned16 || rule == kRuleSigned16 ? 2 : 4);
    int64_t at = 0;
    if (rule == kRuleUnsigned16 || rule == kRuleSigned16) {
        // The top bit turned over is the unsigned value.
        uint16_t flip = rule == kRuleUnsigned16 ? 0x8000 : 0;
        for (; at + 16 <= bytes; at += 16) {
            Halves v;
            std::memcpy(&v, samples + at, 16);
            v = ((v << 8) | (v >> 8)) ^ flip;
            std::memcpy(samples + at, &v, 16);
        }
        for (; at < bytes; at += 2) {
            uint16_t v;
            std::memcpy(&v, samples + at, 2);
            v = uint16_t(__builtin_bswap16(v) ^ flip);
            std::memcpy(samples + at, &v, 2);
        }
        return;
    }
    // 32-bit integers and floats as they stand.
    for (; at + 16 <= bytes; at += 16) {
        Words v;
        std::memcpy(&v, samples + at, 16);
        v = (v << 24) | ((v & 0xFF00) << 8) | ((v >> 8) & 0xFF00) | (v >> 24);
        std::memcpy(samples + at, &v, 16);
    }
    for (; at < bytes; at += 4) {
        uint32_t v;
        std::memcpy(&v, samples + at, 4);
        v = __builtin_bswap32(v);
        std::memcpy(samples + at, &v, 4);
    }
}

// The file rows [first, end) of a one-plane image whose samples are as wide
// in the file as in the image, read straight into their rows and turned
// there: one copy less on the frames that are hundreds of megabytes. Rows
// that lie one after the other in the buffer's block are read in one go.
bool ReadRowsInPlace(BufferedFile* file, int64_t dataStart, const FitsHeader& h, SampleRule rule,
                     PixelBuffer* image, int first, int end) {
    int width = image->columns, height = image->rows;
    int64_t rowBytes = int64_t(width) * SampleBytes(h.bitpix);
    for (int i = first; i < end;) {
        int row = h.bottomUp ? height - 1 - i : i;
        uint8_t* out = image->rowTable[row];
        int run = 1;
        while (!h.bottomUp && i + run < end && image->rowTable[row + run] == out + run * rowBytes) run++;
        if (ReadFileAt(file, out, run * rowBytes, dataStart + i * rowBytes) != run * rowBytes) return false;
        TurnSamplesInPlace(rule, out, int64_t(run) * width);
        i += run;
    }
    return true;
}

// One in-place read shared by its threads: each takes the next few rows
// until none are left, few enough to be turned while they are still in the
// processor's cache, so a thread slowed down by others costs no more than
// its last few rows.
struct InPlaceRead {
    BufferedFile* file;
    int64_t dataStart;
    const FitsHeader* h;
    SampleRule rule;
    PixelBuffer* image;
    int rowsAtOnce;
    std::atomic<int> nextRow{0};
    std::atomic<bool> failed{false};
};

void ReadInPlaceTurns(InPlaceRead* read) {
    int height = read->image->rows;
    while (!read->failed.load(std::memory_order_relaxed)) {
        int first = read->nextRow.fetch_add(read->rowsAtOnce, std::memory_order_relaxed);
        if (first >= height) return;
        int end = height - first < read->rowsAtOnce ? height : first + read->rowsAtOnce;
        if (!ReadRowsInPlace(read->file, read->dataStart, *read->h, read->rule, read->image, first, end))
            read->failed = true;
    }
}

// The rows of the data, which begins at the file offset dataStart (the read
// position), into the buffer; false when the file ends first. *lost counts
// the 32-bit integer samples that went into floats and lost bits there.
bool ReadFitsData(BufferedFile* file, int64_t dataStart, const FitsHeader& h, SampleRule rule, PixelBuffer* image,
                  int64_t* lost) {
    int width = image->columns, height = image->rows;
    int64_t rowBytes = int64_t(width) * SampleBytes(h.bitpix);
    bool inPlace = rule != kRuleFloat || (h.bitpix == -32 && h.bzero == 0 && h.bscale == 1);
    if (h.planes == 1 && inPlace) {
        // Large frames are read on several threads at once: each faults in
        // and fills its own part of the image, which one thread cannot do as
        // fast as the system hands out the file's bytes.
        int64_t dataBytes = rowBytes * height;
        InPlaceRead read{file, dataStart, &h, rule, image, int(kHotReadBytes / rowBytes > 1 ? kHotReadBytes / rowBytes : 1)};
        unsigned threads = dataBytes < kThreadedReadBytes ? 1u
                         : std::clamp(std::thread::hardware_concurrency(), 1u, kMostSampleThreads);
        std::vector<std::thread> helpers;
        for (unsigned i = 1; i < threads; i++) {
            try {
                helpers.emplace_back([&read] {
                    ThreadEndGuard ending;
                    ReadInPlaceTurns(&read);
                });
            } catch (const std::system_error&) {
                break;   // no more threads to be had: those started and this one share the rows
            }
        }
        ReadInPlaceTurns(&read);
        for (std::thread& helper : helpers) helper.join();
        return RestartFileAt(file, dataStart + dataBytes) && !read.failed;
    }
    std::vector<uint8_t> raw(static_cast<size_t>(rowBytes));
    if (h.planes == 1) {
        for (int i = 0; i < height; i++) {
            if (!ReadRowBytes(file, raw.data(), rowBytes)) return false;
            StoreGreyRow(h, rule, raw.data(), image->rowTable[h.bottomUp ? height - 1 - i : i], width, lost);
        }
        return true;
    }
    // Three planes, red, green, blue: into bytes R, G, B of (4,8) pixels,
    // or floats R, G, B of (4,-32) pixels whose z holds the integer 1.
    for (int plane = 0; plane < 3; plane++) {
        int channel = 2 - plane;   // pixels hold B, G, R
        for (int i = 0; i < height; i++) {
            if (!ReadRowBytes(file, raw.data(), rowBytes)) return false;
            int row = h.bottomUp ? height - 1 - i : i;
            uint8_t* out = image->rowTable[row];
            if (image->bits == 8) {
                for (int c = 0; c < width; c++) out[4 * c + channel] = raw[size_t(c)];
            } else {
                float* f = reinterpret_cast<float*>(out);
                int bytes = SampleBytes(h.bitpix);
                bool bitsAsTheyStand = h.bitpix == -32 && h.bzero == 0 && h.bscale == 1;   // keeps -0 and NaNs
                for (int c = 0; c < width; c++) {
                    const uint8_t* p = raw.data() + size_t(c) * bytes;
                    if (bitsAsTheyStand) {
                        uint32_t v = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
                        std::memcpy(&f[4 * c + channel], &v, 4);
                    } else {
                        f[4 * c + channel] = FloatOf(PhysicalValue(p, h.bitpix, h.bzero, h.bscale));
                        if (h.bitpix == 32 && !FloatKeepsSample(p, h.bzero, h.bscale, f[4 * c + channel])) ++*lost;
                    }
                    int32_t one = 1;
                    std::memcpy(&f[4 * c + 3], &one, 4);
                }
            }
        }
    }
    return true;
}

bool ValidBitpix(int bitpix) {
    return bitpix == 8 || bitpix == 16 || bitpix == -16 || bitpix == 32 || bitpix == -32;
}

// ---- Writing

void PutCard(std::string& header, const std::string& card) {
    std::string padded = card.substr(0, kCardBytes);
    padded.resize(kCardBytes, ' ');
    header += padded;
}

// "KEYWORD = " and the value right-aligned in 20 columns.
void PutNumberCard(std::string& header, const char* keyword, const std::string& value) {
    char card[96];
    std::snprintf(card, sizeof card, "%-8s= %20s", keyword, value.c_str());
    PutCard(header, card);
}

void PutIntegerCard(std::string& header, const char* keyword, int64_t v) {
    PutNumberCard(header, keyword, std::to_string(v));
}

void PutRealCard(std::string& header, const char* keyword, double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", std::isfinite(v) ? v : 0.0);
    PutNumberCard(header, keyword, text);
}

// A quoted string: at least 8 characters inside the quotes, a quote inside
// doubled, only printable characters.
void PutTextCard(std::string& header, const char* keyword, const char* text) {
    std::string quoted = "'";
    for (const char* p = text; *p; p++) {
        char c = uint8_t(*p) >= ' ' && uint8_t(*p) < 127 ? *p : ' ';
        quoted.push_back(c);
        if (c == '\'') quoted.push_back('\'');
    }
    while (quoted.size() < 9) quoted.push_back(' ');
    quoted.push_back('\'');
    char card[96];
    std::snprintf(card, sizeof card, "%-8s= %s", keyword, quoted.c_str());
    PutCard(header, card);
}

std::string FitsHeaderText(const PixelBuffer* b) {
    std::string header;
    bool colour = b->channels == 4;
    int bitpix = colour ? (b->bits == 8 ? 8 : -32) : b->bits == -16 ? 16 : b->bits;
    PutNumberCard(header, "SIMPLE", "T");
    PutIntegerCard(header, "BITPIX", bitpix);
    PutIntegerCard(header, "NAXIS", colour ? 3 : 2);
    PutIntegerCard(header, "NAXIS1", b->columns);
    PutIntegerCard(header, "NAXIS2", b->rows);
    if (colour) PutIntegerCard(header, "NAXIS3", 3);
    if (!colour && b->bits == 16) PutIntegerCard(header, "BZERO", 32768);
    const DisplayLevels& lum = b->levels[kLevelsLuminance];
    PutRealCard(header, "AVISUMIN", lum.low);
    PutRealCard(header, "AVISUMAX", lum.high);
    PutRealCard(header, "AVISUTYP", double(lum.gamma) * 10);
    char text[33];
    CopyText(text, 16, std::string(b->colourMatrix, strnlen(b->colourMatrix, 16)));
    if (text[0]) PutTextCard(header, "MATRIX", text);
    if (b->flags & (kPixelMirroredX | kPixelMirroredY))
        PutTextCard(header, "MIRROR", b->flags & kPixelMirroredX ? "X" : "Y");
    if (b->referenceX != 0 || b->referenceY != 0) {
        PutRealCard(header, "XPOINT", b->referenceX);
        PutRealCard(header, "YPOINT", b->referenceY);
    }
    if (b->subExposures) PutIntegerCard(header, "NSUBEXPS", b->subExposures);
    if (b->exposure != 0) PutRealCard(header, "EXPTIME", b->exposure);
    if (b->focalLength != 0) PutRealCard(header, "FOCALLEN", b->focalLength);
    if (b->aperture != 0) PutRealCard(header, "APTDIA", b->aperture);
    if (b->pixelSizeX != 0) PutRealCard(header, "PIXSIZEX", b->pixelSizeX);
    if (b->pixelSizeY != 0) PutRealCard(header, "PIXSIZEY", b->pixelSizeY);
    struct { const char* keyword; const char* field; size_t size; } texts[] = {
        {"TELESCOP", b->telescope, sizeof b->telescope},
        {"INSTRUME", b->instrument, sizeof b->instrument},
        {"DATE-OBS", b->observationDate, sizeof b->observationDate},
        {"TIME-OBS", b->observationTime, sizeof b->observationTime},
    };
    for (const auto& t : texts) {
        CopyText(text, sizeof text, std::string(t.field, strnlen(t.field, t.size)));
        if (text[0]) PutTextCard(header, t.keyword, text);
    }
    PutCard(header, "END");
    header.resize((header.size() + kBlockBytes - 1) / kBlockBytes * kBlockBytes, ' ');
    return header;
}

// A float colour image whose B, G and R display levels differ from the
// luminance levels, which are the only ones the file keeps.
bool NeedsBalancedCopy(const PixelBuffer* b) {
    if (b->channels != 4 || b->bits != -32) return false;
    const DisplayLevels& lum = b->levels[kLevelsLuminance];
    for (int c : {kLevelsBlue, kLevelsGreen, kLevelsRed}) {
        const DisplayLevels& l = b->levels[c];
        if (l.low != lum.low || l.high != lum.high || l.gamma != lum.gamma) return true;
    }
    return false;
}

inline void PutBigEndian32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v);
}

// The file bytes of one row of a plane (-1: the grey image's only plane;
// 0, 1, 2: red, green, blue of a colour image).
void FitsRowBytes(const PixelBuffer* b, int row, int plane, uint8_t* out) {
    const uint8_t* in = b->rowTable[row];
    int width = b->columns;
    if (plane >= 0) {
        int channel = 2 - plane;
        if (b->bits == 8) {
            for (int c = 0; c < width; c++) out[c] = in[4 * c + channel];
        } else {
            for (int c = 0; c < width; c++) {
                uint32_t v;
                std::memcpy(&v, in + 16 * c + 4 * channel, 4);
                PutBigEndian32(out + 4 * c, v);
            }
        }
        return;
    }
    switch (b->bits) {
    case 8:
        std::memcpy(out, in, size_t(width));
        break;
    case 16:    // v - 32768: the top bit turned over
    case -16:
        for (int c = 0; c < width; c++) {
            uint16_t v;
            std::memcpy(&v, in + 2 * c, 2);
            if (b->bits == 16) v ^= 0x8000;
            out[2 * c] = uint8_t(v >> 8);
            out[2 * c + 1] = uint8_t(v);
        }
        break;
    default:    // 32-bit integers and floats, their bits big-endian
        for (int c = 0; c < width; c++) {
            uint32_t v;
            std::memcpy(&v, in + 4 * c, 4);
            PutBigEndian32(out + 4 * c, v);
        }
        break;
    }
}

// The header, the planes and the padding of the image; 0 when a write fails.
uint32_t WriteFitsBuffer(const PixelBuffer* buffer, BufferedFile* file) {
    std::string header = FitsHeaderText(buffer);
    if (!WriteFileBytes(file, header.data(), int64_t(header.size()))) return 0;
    bool colour = buffer->channels == 4;
    int sampleBytes = colour ? (buffer->bits == 8 ? 1 : 4) : std::abs(buffer->bits) / 8;
    std::vector<uint8_t> row(size_t(buffer->columns) * sampleBytes);
    int64_t written = 0;
    for (int plane = colour ? 0 : -1; plane < (colour ? 3 : 0); plane++) {
        for (int r = 0; r < buffer->rows; r++) {
            FitsRowBytes(buffer, r, plane, row.data());
            if (!WriteFileBytes(file, row.data(), int64_t(row.size()))) return 0;
            written += int64_t(row.size());
        }
    }
    std::vector<uint8_t> padding(size_t((kBlockBytes - written % kBlockBytes) % kBlockBytes), 0);
    if (!padding.empty() && !WriteFileBytes(file, padding.data(), int64_t(padding.size()))) return 0;
    return kFileTypeFits;
}

}  // namespace

uint32_t ReadFits(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName, uint16_t code) {
    if (!AcceptsPixelCode(code, kFileTypeFits) || !file || !target) return 0;
    const char* starts[] = {"SIMPLE ", "BITPIX ", "NAXIS ", "NAXIS1 ", "NAXIS2 "};
    int available = file->count - file->position;
    if (available < 5 * kCardBytes) return 0;
    for (int i = 0; i < 5; i++)
        if (std::memcmp(file->buffer + file->position + i * kCardBytes, starts[i], std::strlen(starts[i])) != 0)
            return 0;

    FitsHeader h = {};
    h.planes = 1;
    h.bscale = 1;
    h.high = 65535;
    char card[kCardBytes + 1];
    int64_t headerBytes = 0;
    ImportTally tally = StartImportTally(file);
    while (ReadFileBytes(file, card, kCardBytes) == kCardBytes) {
        headerBytes += kCardBytes;
        card[kCardBytes] = 0;
        if (StartsWithNoCase(card, "END ")) break;
        ReadCard(h, card);
    }
    int64_t dataStart = (headerBytes + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
    // A read error ends the cards as the file's end would, with the data's
    // start counted from the cards read.
    if (!ImportWhole(&tally, file)) {
        SeekFile(file, 0);
        return 0;
    }

    // What the file must be for this reader; the sizes must also fit a
    // PixelBuffer and the data must be in the file.
    bool accepted = (h.planes == 1 || h.planes == 3) && ValidBitpix(h.bitpix) && h.bscale != 0 &&
                    h.width >= 1 && h.width <= kPixelSizeLimit && h.height >= 1 && h.height <= kPixelSizeLimit;
    int64_t dataBytes = accepted ? h.width * h.height * h.planes * SampleBytes(h.bitpix) : 0;
    if (!accepted || dataStart + dataBytes > file->size || !SeekFile(file, dataStart)) {
        SeekFile(file, 0);
        return 0;
    }

    SampleRule rule = RuleOf(h);
    int channels = h.planes == 3 ? 4 : 1;
    int bits;
    if (h.planes == 3) bits = rule == kRuleBytes ? 8 : -32;
    else bits = rule == kRuleBytes ? 8 : rule == kRuleUnsigned16 ? 16 : rule == kRuleSigned16 ? -16
              : rule == kRuleSigned32 || rule == kRuleOffset32 ? 32 : -32;
    PixelBuffer* image = NewPixelBuffer(int(h.width), int(h.height), channels, bits);
    if (!image) {
        SeekFile(file, 0);
        return 0;
    }
    int64_t lost = 0;
    if (!ReadFitsData(file, dataStart, h, rule, image, &lost)) {
        FreePixelBuffer(image);
        SeekFile(file, 0);
        return 0;
    }
    if (rule == kRuleOffset32 && h.planes == 1 && !(image = AddIntegerOffset(image, int64_t(h.bzero), &lost))) {
        SeekFile(file, 0);
        return 0;
    }
    image->resolution = PixelSizeOfDensity(window, 100);
    if (channels == 1 && bits == 8) SetGreyPalette(image);
    for (DisplayLevels& levels : image->levels) levels = {h.curve, h.low, h.high};
    // Float samples have no natural range (a radio map holds fractions of a
    // unit): without levels in the file they are shown from their least to
    // their greatest finite sample.
    if (h.bitpix == -32 && !h.levelsGiven) FitFloatDisplayLevels(image);
    image->referenceX = h.xPoint;
    image->referenceY = h.yPoint;
    image->exposure = h.exposure;
    image->focalLength = h.focal;
    image->aperture = h.aperture;
    image->pixelSizeX = h.pixelX;
    image->pixelSizeY = h.pixelY;
    image->subExposures = h.frames;
    std::memcpy(image->instrument, h.instrument, sizeof h.instrument);
    std::memcpy(image->telescope, h.telescope, sizeof h.telescope);
    std::memcpy(image->observationDate, h.date, sizeof h.date);
    std::memcpy(image->observationTime, h.time, sizeof h.time);
    std::memcpy(image->colourMatrix, h.matrix, sizeof h.matrix);
    for (int i = 0; i < 19 && h.instrument[i]; i++)
        if (StartsWithNoCase(h.instrument + i, "Digital Rebel")) {
            std::strcpy(image->colourMatrix, "RG.GB");
            break;
        }
    // A raw colour camera frame becomes a colour image, by its pattern name
    // or, without one, by the sizes of the cameras known to leave it out.
    // The astro callers calibrate raw frames first and de-mosaic them later.
    if (code != kPixelCodeAstro && h.planes == 1 && h.bitpix == 16) {
        int pattern = image->colourMatrix[0] ? CfaPatternCode(image->colourMatrix) : CfaCodeOfFrameSize(h.width, h.height);
        PixelBuffer* colour = nullptr;
        if (CfaKind(pattern) == kCfaKindBayer)
            colour = DemosaicRggb(image, CfaColumnPhase(pattern), CfaRowPhase(pattern), 1);
        else if (CfaKind(pattern) == kCfaKindComplementary)
            colour = DemosaicCmyg(image, CfaColumnPhase(pattern), CfaRowPhase(pattern), 1);
        if (CfaKind(pattern) != kCfaKindNone && !colour) {   // no memory for the colour image
            FreePixelBuffer(image);
            SeekFile(file, 0);
            return 0;
        }
        if (colour) {
            FreePixelBuffer(image);
            image = colour;
            image->state = kBufferStateNew;
        }
    }
    if (code == kPixelCodeAstro) {
        image->flags = uint32_t(h.mirror);   // the astro callers apply it themselves
    } else if (h.mirror == kPixelMirroredX) {
        MirrorBufferOnX(image);
    } else if (h.mirror == kPixelMirroredY) {
        MirrorBufferOnY(image);
    }

    double pixelSize = image->resolution;
    Cell* item = PlacePixelImage(window, target, image, fileName, 6);
    if (!item) {
        SeekFile(file, 0);
        return 0;
    }
    // A centroid moves the window's zero point onto it. Its cells are all
    // made before the record's old ones go; when the pool cannot give them,
    // the image is taken out again and the file refused.
    if (window && (h.xPoint != 0 || h.yPoint != 0) && (target->tag & kItemKindMask) == 0) {
        double factor = InchFactor(window);
        double x = h.xPoint * pixelSize / factor;
        double y = (h.height - 1 - h.yPoint) * pixelSize / factor;
        Cell* xCell = ChainAppendValue(nullptr, kPixX, ValueSubType(6, 0), WordOf(x), WordOfInt(0));
        Cell* yCell = xCell ? ChainAppendValue(xCell, kPixY, ValueSubType(6, 0), WordOf(y), WordOfInt(0)) : nullptr;
        Cell* record = yCell ? GetHeaderRecord(target, kHeaderKeyZeroPoint) : nullptr;
        if (!record) {
            if (xCell) {
                FreeChain(xCell);
                FreeCell(xCell);
            }
            PixelBuffer* placed = PlacedImage(item);
            DeleteRecord(item);
            FreePixelBuffer(placed);
            SeekFile(file, 0);
            return 0;
        }
        FreeChain(record);
        record->link = xCell;
        window->ZeroPoint.x = x;
        window->ZeroPoint.y = y;
    }
    if (lost > 0) {
        // No pixel type holds these integers: say what the floats cost.
        char text[256];
        std::snprintf(text, sizeof text,
                      "The image holds 32-bit integer samples that no pixel type here keeps exactly. They were "
                      "read as 32-bit floats, which keep 24 significant bits: %lld samples lost their lowest bits.",
                      static_cast<long long>(lost));
        ShowMessageBox(window ? window->Frame : nullptr, text, "FITS Message", kMessageBoxOk);
    }
    return KindAndCode(kEditorAstro, kFileTypeFits);
}

uint32_t WriteFits(EditingWindow* window, PixelBuffer* buffer, BufferedFile* file, const char* fileName,
                   uint16_t code) {
    if (code != kFileTypeFits || !buffer || !file) return 0;
    if (!PixelBytes(buffer->channels, buffer->bits)) return 0;
    // The file keeps one set of levels: a colour image whose channels are
    // shown through levels of their own is written as it displays, from a
    // balanced copy, and the document's image stays as it is.
    PixelBuffer* balanced = nullptr;
    if (NeedsBalancedCopy(buffer)) {
        if (!(balanced = DuplicatePixelBuffer(buffer))) return 0;
        BalanceColourLevels(balanced);
        buffer = balanced;
    }
    uint32_t answer = WriteFitsBuffer(buffer, file);
    FreePixelBuffer(balanced);
    return answer;
}
