// The PixelBuffer: one image of the pixel and astro editors (a PixelArray's
// image slots, masks, intermediate images), its creation and release, and the
// histograms that the level and stretch controls are drawn from. Converting
// and transforming images belongs to the pixel-processing code, not here.
#pragma once

#include <cstddef>
#include <cstdint>

// Where an image sits relative to its X/Y point: bits 0-1 horizontal
// (0 left, 1 centre, 2 right), bits 2-3 vertical (0 bottom, 1 centre, 2 top).
constexpr uint8_t kAnchorCentreX = 0x1;
constexpr uint8_t kAnchorRight = 0x2;
constexpr uint8_t kAnchorCentreY = 0x4;
constexpr uint8_t kAnchorTop = 0x8;

// BufferState values this module knows; the pixel editor uses others (mask
// outline phases, filter caches).
constexpr uint8_t kBufferStateNew = 255;      // new, or matches its file
constexpr uint8_t kBufferStateChanged = 0;    // samples changed since
constexpr uint8_t kBufferStateProfile = 254;  // (4,-32): fourth float holds a display colour

// Bits of PixelBuffer::flags kept with the image file; the image operations
// own the others.
constexpr uint32_t kPixelMirroredX = 0x10;
constexpr uint32_t kPixelMirroredY = 0x20;
// The samples were read from the "|" rows of a data file and no image file
// holds them, so the data file writer writes them back whatever the state.
constexpr uint32_t kPixelRowsEmbedded = 0x40;

// The four triples of display levels, in this order.
constexpr int kLevelsLuminance = 0;
constexpr int kLevelsBlue = 1;
constexpr int kLevelsGreen = 2;
constexpr int kLevelsRed = 3;

struct DisplayLevels {
    float gamma;   // curve parameter (gamma exponent)
    float low;     // sample value shown as black
    float high;    // sample value shown as full brightness
};

constexpr int kPixelBlockBytes = 8388608;  // rows are packed in blocks of 8 MB
constexpr int kPixelSizeLimit = 32767;     // rows and columns are signed 16-bit

// One image. Everything from `channels` to `palette` is the header, which the
// image operations copy from buffer to buffer (CopyPixelHeader). The row table
// and the block layout behind it belong to the buffer and never change: they
// are what FreePixelBuffer walks.
struct PixelBuffer {
    uint8_t channels;         // samples per pixel: 1 or 4
    int8_t bits;              // bits per sample: 8, 16, 32; -16 signed 16-bit; -32 float
    uint8_t anchorCode;       // AnchorCode: kAnchor* bits
    uint8_t state;            // BufferState: kBufferState* or an editor's own value
    int16_t rows;             // height in pixels
    int16_t columns;          // width in pixels
    double resolution;        // size of one pixel in document units
    double x, y;              // position of the anchor point, document units
    double referenceX;        // a reference point of the image (centroid), pixels
    double referenceY;        //   from the left column and the top row
    uint32_t flags;           // kPixelMirrored* and the image operations' bits
    int32_t subExposures;     // exposures stacked into the image
    char colourMatrix[16];    // colour-filter-array pattern, NUL-terminated
    char instrument[32];      // camera name, NUL-terminated
    char telescope[32];       // NUL-terminated
    char observationDate[12]; // NUL-terminated
    char observationTime[12]; // NUL-terminated
    float exposure;           // seconds
    float focalLength;
    float aperture;           // aperture diameter
    float pixelSizeX;         // camera pixel size
    float pixelSizeY;
    float featherRadius;      // radius of a feathered mask, pixels
    DisplayLevels levels[4];  // luminance, B, G, R (kLevels*)
    uint32_t palette[256];    // 0xRRGGBB colours of the (1, 8) type

    // ---- Storage, fixed at creation.
    uint8_t** rowTable;       // start of each row, top row first
    int32_t rowBytes;         // bytes of one row, no gaps between rows
    int32_t firstBlockRows;   // rows in the first block, behind header and table
    int32_t rowsPerBlock;     // rows in each further block
};

// Bytes of one pixel of a pixel type (channels, bits): 1, 2, 4 or 16; 0 when
// the pair is not one of the seven types.
int PixelBytes(int channels, int bits);

// A new PixelBuffer with every sample 0, resolution 0.01, state 255, high
// display levels 255 for 8-bit samples and 65535 for all others, and every
// other header field 0. Answers null, having taken nothing, when the pair
// (channels, bits) is not a pixel type, a size is below 1 or above 32767, or
// a row would exceed 8 MB; null, having freed all it took, when the system
// refuses a block. The caller frees it with FreePixelBuffer.
PixelBuffer* NewPixelBuffer(int columns, int rows, int channels, int bits);
// NewPixelBuffer with the samples left as the memory held them (the header
// as NewPixelBuffer's), for a result whose every sample the caller writes:
// the memory of an image freed before is then not cleared only to be
// written over.
PixelBuffer* NewUnclearedPixelBuffer(int columns, int rows, int channels, int bits);

// Frees the buffer with all its row blocks. 1, or 0 for null.
int FreePixelBuffer(PixelBuffer* buffer);

// Copies the header of `from` into `to`: every descriptive field, while the
// shape (channels, bits, rows, columns) and the row storage of `to` stay, so
// its header always tells the truth about its rows. 0 when either is null.
int CopyPixelHeader(PixelBuffer* to, const PixelBuffer* from);
// A new buffer of the same type, size, header and samples, which the caller
// frees; null for null, or when the memory cannot be had.
PixelBuffer* DuplicatePixelBuffer(const PixelBuffer* from);

// ---- Histograms. 16384 bins of 8 levels each: value v counts in bin
// (v + 65536) / 8, values below -65536 in bin 0, from 65536 up in the last
// bin; a float sample is first rounded to the nearest integer (ties to even),
// and NaN counts in bin 0. Unsigned 16-bit images fill bins 8192 to 16383,
// signed 16-bit images bins 4096 to 12287.

constexpr int kHistogramBins = 16384;

// Clears the histogram and counts every sample of a grey image; a float
// colour (4, -32) image counts each pixel once, at the mean of its B, G and
// R. The 8-bit types (1, 8) and (4, 8) leave it all zero. 0 when either
// argument is null, else 1.
int ComputeHistogram(const PixelBuffer* buffer, int32_t* histogram);

// Fills `grey` as ComputeHistogram does; for a float colour image `red`,
// `green` and `blue` count its R, G and B samples, for a grey image they
// become copies of `grey`, for the 8-bit types all four are zero. 0 when
// any argument is null, else 1.
int ComputeColourHistograms(const PixelBuffer* buffer, int32_t* grey, int32_t* red,
                            int32_t* green, int32_t* blue);

// Fills 16384 weights, one per histogram bin, for a band of levels lo..hi
// (fractions of the full range, clamped to 0..1). Mode 1 keeps the low levels
// (1 up to lo, falling to 0 at the band's middle), 2 the band (rising from lo
// to 1 at the middle, falling to 0 at hi), 3 the high levels (rising from the
// middle to 1 at hi); each change of level is a smooth quadratic S over half
// the band. A negative mode gives 1 - w of its positive curve; any other mode
// gives 1 everywhere.
void BuildBandWeightCurve(double lo, double hi, int mode, float* weights);

// Test hook: the n-th block requested from now on (n >= 1) is refused as if
// the system had no memory; 0 turns the hook off.
void FailPixelBlockForTest(int n);
