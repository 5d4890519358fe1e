// Creation and release of PixelBuffers and their histograms. A buffer is a
// header, a table of row pointers and rows, packed into blocks of at most
// 8 MB; the first block starts with the header, so it is the buffer's address.
#include "core/pixelbuffer.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/memory.h"

namespace {

struct PixelType {
    int channels;
    int bits;
    int pixelBytes;
};

// The seven pixel types and the bytes of one pixel.
const PixelType kPixelTypes[] = {
    {1, 8, 1},     // palette index
    {1, 16, 2},    // unsigned grey
    {1, -16, 2},   // signed grey
    {1, 32, 4},    // signed 32-bit grey
    {1, -32, 4},   // float grey
    {4, 8, 4},     // B, G, R and a fourth byte
    {4, -32, 16},  // float B, G, R and z
};

std::atomic<int> blocksUntilFailure{0};

// A block of `bytes`, cleared or as the memory held it, or null when the
// system (or the test hook) refuses it.
uint8_t* TakeBlock(size_t bytes, bool cleared) {
    int n = blocksUntilFailure.load();
    if (n > 0 && blocksUntilFailure.fetch_sub(1) == 1) return nullptr;
    return static_cast<uint8_t*>(cleared ? AllocateImageBlock(bytes) : AllocateUnclearedImageBlock(bytes));
}

// Header and row table, rounded up so the first row starts 16-byte aligned.
size_t FirstRowOffset(int rows) {
    size_t bytes = sizeof(PixelBuffer) + size_t(rows) * sizeof(uint8_t*);
    return (bytes + 15) & ~size_t(15);
}

// Frees the further blocks whose first rows are set, then the first block.
// Serves a finished buffer and one whose creation stopped halfway.
void FreeBlocks(PixelBuffer* buffer) {
    const size_t rowBytes = size_t(buffer->rowBytes);
    for (int r = buffer->firstBlockRows; r < buffer->rows; r += buffer->rowsPerBlock) {
        if (!buffer->rowTable[r]) break;
        int count = buffer->rows - r < buffer->rowsPerBlock ? buffer->rows - r : buffer->rowsPerBlock;
        FreeImageBlock(buffer->rowTable[r], size_t(count) * rowBytes);
    }
    FreeImageBlock(buffer, FirstRowOffset(buffer->rows) + size_t(buffer->firstBlockRows) * rowBytes);
}

// ---- Binning. Every sample maps to one of 16384 bins through its value
// offset by 65536 and clamped to 0..131071.

inline int OffsetOfInt(int64_t v) {
    if (v < -65536) return 0;
    if (v >= 65536) return 131071;
    return int(v + 65536);
}

// A float rounded to the nearest integer, ties to even, then offset and
// clamped; NaN gives 0. Adding and taking away 1.5 * 2^23 rounds in the FPU's
// default mode without a library call: the histogram is a hot loop.
inline int OffsetOfFloat(float f) {
    f = f > -65536.0f ? f : -65536.0f;  // NaN fails the test and goes low
    f = f < 65535.0f ? f : 65535.0f;
    float rounded = (f + 12582912.0f) - 12582912.0f;
    return int(rounded) + 65536;
}

template <typename Sample>
void CountIntRows(const PixelBuffer* buffer, int32_t* histogram) {
    int columns = buffer->columns;
    for (int r = 0; r < buffer->rows; r++) {
        const Sample* row = reinterpret_cast<const Sample*>(buffer->rowTable[r]);
        for (int c = 0; c < columns; c++) histogram[OffsetOfInt(row[c]) >> 3]++;
    }
}

void CountFloatRows(const PixelBuffer* buffer, int32_t* histogram) {
    int columns = buffer->columns;
    for (int r = 0; r < buffer->rows; r++) {
        const float* row = reinterpret_cast<const float*>(buffer->rowTable[r]);
        for (int c = 0; c < columns; c++) histogram[OffsetOfFloat(row[c]) >> 3]++;
    }
}

// One count per pixel at the mean of B, G and R; each offset value is halved
// first, as 16-bit levels, so the mean of the halves divided by 4 is the bin.
// With red, green and blue given, each channel is also counted by itself.
void CountFloatColourRows(const PixelBuffer* buffer, int32_t* grey, int32_t* red,
                          int32_t* green, int32_t* blue) {
    int columns = buffer->columns;
    for (int r = 0; r < buffer->rows; r++) {
        const float* pixel = reinterpret_cast<const float*>(buffer->rowTable[r]);
        for (int c = 0; c < columns; c++, pixel += 4) {
            int b = OffsetOfFloat(pixel[0]);
            int g = OffsetOfFloat(pixel[1]);
            int rd = OffsetOfFloat(pixel[2]);
            grey[((b >> 1) + (g >> 1) + (rd >> 1)) / 3 >> 2]++;
            if (red) {
                blue[b >> 3]++;
                green[g >> 3]++;
                red[rd >> 3]++;
            }
        }
    }
}

// One number per pixel type, for switching on it.
constexpr int TypeKey(int channels, int bits) { return channels * 256 + (bits & 255); }

// Fills the grey histogram, and the colour ones for a float colour image
// when they are given; answers 1 when the colour ones were filled.
int CountSamples(const PixelBuffer* buffer, int32_t* grey, int32_t* red, int32_t* green,
                 int32_t* blue) {
    std::memset(grey, 0, kHistogramBins * sizeof(int32_t));
    switch (TypeKey(buffer->channels, buffer->bits)) {
    case TypeKey(1, 16):   // unsigned 16-bit grey
        CountIntRows<uint16_t>(buffer, grey);
        return 0;
    case TypeKey(1, -16):  // signed 16-bit grey
        CountIntRows<int16_t>(buffer, grey);
        return 0;
    case TypeKey(1, 32):   // signed 32-bit grey
        CountIntRows<int32_t>(buffer, grey);
        return 0;
    case TypeKey(1, -32):  // float grey
        CountFloatRows(buffer, grey);
        return 0;
    case TypeKey(4, -32):  // float B, G, R, z
        if (red) {
            std::memset(red, 0, kHistogramBins * sizeof(int32_t));
            std::memset(green, 0, kHistogramBins * sizeof(int32_t));
            std::memset(blue, 0, kHistogramBins * sizeof(int32_t));
        }
        CountFloatColourRows(buffer, grey, red, green, blue);
        return 1;
    default:               // the 8-bit types have no histogram
        return 0;
    }
}

// The weight at `d` bins into a rise from 0 to 1 that takes 2q bins: two
// quadratic halves of q bins each. A rise of no width is a step.
double Rise(double d, double q) {
    if (d <= 0) return 0;
    if (d >= 2 * q) return 1;
    if (d < q) return 0.5 * (d / q) * (d / q);
    double x = (2 * q - d) / q;
    return 1 - 0.5 * x * x;
}

double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

}  // namespace

int PixelBytes(int channels, int bits) {
    for (const PixelType& t : kPixelTypes)
        if (t.channels == channels && t.bits == bits) return t.pixelBytes;
    return 0;
}

PixelBuffer* NewBuffer(int columns, int rows, int channels, int bits, bool cleared) {
    int pixelBytes = PixelBytes(channels, bits);
    if (!pixelBytes) return nullptr;
    if (columns < 1 || columns > kPixelSizeLimit || rows < 1 || rows > kPixelSizeLimit) return nullptr;
    int64_t rowBytes = int64_t(columns) * pixelBytes;
    if (rowBytes > kPixelBlockBytes) return nullptr;

    // Decide the packing first, so every block is taken at the size it needs:
    // a small image does not hold 8 MB it never uses.
    size_t firstRow = FirstRowOffset(rows);
    int64_t fitFirst = (kPixelBlockBytes - int64_t(firstRow)) / rowBytes;
    int firstBlockRows = int(fitFirst < rows ? fitFirst : rows);
    int rowsPerBlock = int(kPixelBlockBytes / rowBytes);

    uint8_t* first = TakeBlock(firstRow + size_t(firstBlockRows) * size_t(rowBytes), cleared);
    if (!first) return nullptr;
    if (!cleared) std::memset(first, 0, firstRow);   // the header's other fields are 0
    PixelBuffer* buffer = reinterpret_cast<PixelBuffer*>(first);
    buffer->channels = uint8_t(channels);
    buffer->bits = int8_t(bits);
    buffer->state = kBufferStateNew;
    buffer->rows = int16_t(rows);
    buffer->columns = int16_t(columns);
    buffer->resolution = 0.01;
    float high = bits == 8 ? 255.0f : 65535.0f;
    for (DisplayLevels& levels : buffer->levels) levels.high = high;
    buffer->rowTable = reinterpret_cast<uint8_t**>(first + sizeof(PixelBuffer));
    buffer->rowBytes = int32_t(rowBytes);
    buffer->firstBlockRows = firstBlockRows;
    buffer->rowsPerBlock = rowsPerBlock;

    for (int r = 0; r < firstBlockRows; r++) buffer->rowTable[r] = first + firstRow + size_t(r) * size_t(rowBytes);
    for (int r = firstBlockRows; r < rows; r += rowsPerBlock) {
        int count = rows - r < rowsPerBlock ? rows - r : rowsPerBlock;
        uint8_t* block = TakeBlock(size_t(count) * size_t(rowBytes), cleared);
        if (!block) {
            FreeBlocks(buffer);
            return nullptr;
        }
        for (int i = 0; i < count; i++) buffer->rowTable[r + i] = block + size_t(i) * size_t(rowBytes);
    }
    return buffer;
}

PixelBuffer* NewPixelBuffer(int columns, int rows, int channels, int bits) {
    return NewBuffer(columns, rows, channels, bits, true);
}

PixelBuffer* NewUnclearedPixelBuffer(int columns, int rows, int channels, int bits) {
    return NewBuffer(columns, rows, channels, bits, false);
}

int FreePixelBuffer(PixelBuffer* buffer) {
    if (!buffer) return 0;
    FreeBlocks(buffer);
    return 1;
}

int CopyPixelHeader(PixelBuffer* to, const PixelBuffer* from) {
    if (!to || !from) return 0;
    PixelBuffer kept = *to;
    std::memmove(to, from, offsetof(PixelBuffer, rowTable));
    to->channels = kept.channels;
    to->bits = kept.bits;
    to->rows = kept.rows;
    to->columns = kept.columns;
    return 1;
}

PixelBuffer* DuplicatePixelBuffer(const PixelBuffer* from) {
    if (!from) return nullptr;
    PixelBuffer* copy = NewPixelBuffer(from->columns, from->rows, from->channels, from->bits);
    if (!copy) return nullptr;
    CopyPixelHeader(copy, from);
    for (int r = 0; r < from->rows; r++) std::memcpy(copy->rowTable[r], from->rowTable[r], size_t(from->rowBytes));
    return copy;
}

int ComputeHistogram(const PixelBuffer* buffer, int32_t* histogram) {
    if (!buffer || !histogram) return 0;
    CountSamples(buffer, histogram, nullptr, nullptr, nullptr);
    return 1;
}

int ComputeColourHistograms(const PixelBuffer* buffer, int32_t* grey, int32_t* red,
                            int32_t* green, int32_t* blue) {
    if (!buffer || !grey || !red || !green || !blue) return 0;
    if (CountSamples(buffer, grey, red, green, blue)) return 1;
    std::memcpy(red, grey, kHistogramBins * sizeof(int32_t));
    std::memcpy(green, grey, kHistogramBins * sizeof(int32_t));
    std::memcpy(blue, grey, kHistogramBins * sizeof(int32_t));
    return 1;
}

void BuildBandWeightCurve(double lo, double hi, int mode, float* weights) {
    int low = int(Clamp01(lo) * kHistogramBins);
    int high = int(Clamp01(hi) * kHistogramBins);
    int middle = (low + high) / 2;
    double quarter = (high - low) / 4.0;
    long long kind = mode < 0 ? -(long long)mode : mode;
    for (int i = 0; i < kHistogramBins; i++) {
        double w;
        switch (kind) {
        case 1:  // low levels: falls from 1 at low to 0 at the middle
            w = 1 - Rise(i - low, quarter);
            break;
        case 2:  // the band: rises from low to the middle, falls from there
            w = i <= middle ? Rise(i - low, quarter) : 1 - Rise(i - middle, quarter);
            break;
        case 3:  // high levels: rises from the middle to 1 at high
            w = Rise(i - middle, quarter);
            break;
        default:
            w = 1;
            break;
        }
        weights[i] = float(mode < 0 ? 1 - w : w);
    }
}

void FailPixelBlockForTest(int n) { blocksUntilFailure.store(n > 0 ? n : 0); }
