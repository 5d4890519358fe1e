// PNG reading and writing over the buffered file. libpng reports errors by
// calling our error callback, which must not return: it jumps back to the
// setjmp of the call in progress. Everything those calls touch after the
// setjmp lives in a context record, so nothing is lost across the jump.
#include "filters/pngfile.h"

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "core/datafile.h"
#include "filters/imagefiles.h"

namespace {

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// What libpng may keep of the ancillary chunks: at most this many cached
// chunks, none larger than this (a colour profile inflates to no more).
constexpr png_uint_32 kPngChunkCacheLimit = 32;
constexpr png_alloc_size_t kPngChunkByteLimit = 8000000;

// Ancillary chunks the decoder has no use for and libpng would allocate
// whole, at the length their header declares, before reading a byte of them:
// passed over in small pieces instead, so a damaged length ends the read at
// the end of the file rather than taking the memory it names.
const png_byte kSkippedChunks[] = "tEXt\0zTXt\0iTXt\0sPLT\0pCAL\0sCAL\0eXIf";
constexpr int kSkippedChunkCount = 7;
static_assert(sizeof kSkippedChunks == 5 * kSkippedChunkCount, "chunk names of four letters, each ended by a NUL");

[[noreturn]] void PngErrorExit(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

struct PngReadContext {
    png_structp png;
    png_infop info;
    PixelBuffer* image;
};

}  // namespace

void PngReadData(png_structp png, png_bytep data, size_t length) {
    BufferedFile* file = static_cast<BufferedFile*>(png_get_io_ptr(png));
    while (length > 0) {
        int want = length > size_t(kFileBufferSize) ? kFileBufferSize : int(length);
        int got = ReadFileBytes(file, data, want);
        if (got <= 0) png_error(png, "Read Error");
        data += got;
        length -= size_t(got);
    }
}

void PngWriteData(png_structp png, png_bytep data, size_t length) {
    BufferedFile* file = static_cast<BufferedFile*>(png_get_io_ptr(png));
    if (!WriteFileBytes(file, data, int64_t(length))) png_error(png, "Write Error");
}

void PngFlushData(png_structp) {}

namespace {

// Blends each B, G, R, alpha pixel over white and clears its fourth byte:
// a transparent pixel shows as image viewers show it, and black drawn on a
// transparent ground stays visible on the pixel view's black background.
void LayOverWhite(PixelBuffer* image) {
    for (int r = 0; r < image->rows; r++) {
        uint8_t* p = image->rowTable[r];
        for (int c = 0; c < image->columns; c++, p += 4) {
            unsigned alpha = p[3];
            for (int k = 0; k < 3; k++) p[k] = uint8_t((p[k] * alpha + 255 * (255 - alpha) + 127) / 255);
            p[3] = 0;
        }
    }
}

// The steps of a decode that may jump back; answers the image or null.
PixelBuffer* DecodeSteps(PngReadContext* c, BufferedFile* file, double* density) {
    png_structp png = c->png;
    png_infop info = c->info;
    png_set_read_fn(png, file, PngReadData);
    png_set_user_limits(png, kPixelSizeLimit, kPixelSizeLimit);
    png_set_chunk_cache_max(png, kPngChunkCacheLimit);
    png_set_chunk_malloc_max(png, kPngChunkByteLimit);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, kSkippedChunkCount);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);

    // Deflate expands at most about 1,032 times, so rows that the file's
    // bytes could not hold mark it damaged before anything is allocated.
    int channels = png_get_channels(png, info);
    uint64_t rawBytes = uint64_t(height) * (1 + (uint64_t(width) * channels * depth + 7) / 8);
    if (rawBytes > uint64_t(file->size) * 1100 + 65536) return nullptr;

    png_uint_32 ppm = png_get_pixels_per_meter(png, info);
    if (ppm) {
        double d = std::round(ppm / 39.37007874);
        *density = d < 48 ? 0 : d;
    }

    if (depth == 16) png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_expand(png);
    if (depth < 8) png_set_expand(png);
    bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (hasTrns) png_set_expand(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    bool hasAlpha = colour == PNG_COLOR_TYPE_GRAY_ALPHA || colour == PNG_COLOR_TYPE_RGB_ALPHA || hasTrns;
    png_color_16p background = nullptr;
    bool hasBackground = png_get_bKGD(png, info, &background) != 0;
    // Transparent pixels lie over the file's background colour; without one
    // the alpha is kept for the moment and the pixels laid over white below.
    bool overWhite = hasAlpha && !hasBackground;
    if (hasAlpha && !overWhite) png_set_strip_alpha(png);
    if (hasBackground) png_set_background(png, background, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
    double fileGamma = 0;
    if (png_get_gAMA(png, info, &fileGamma) && fileGamma > 0) png_set_gamma(png, 2.2, fileGamma);
    // The rows come out as B, G, R and a 0 byte: a (4,8) pixel as it is
    // stored, so the library decodes straight into the image.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) return nullptr;

    c->image = NewPixelBuffer(int(width), int(height), 4, 8);
    if (!c->image) return nullptr;
    png_read_image(png, c->image->rowTable);
    png_read_end(png, nullptr);
    if (overWhite) LayOverWhite(c->image);
    PixelBuffer* image = c->image;
    c->image = nullptr;
    return image;
}

}  // namespace

PixelBuffer* DecodePng(BufferedFile* file, double* density) {
    *density = 0;
    if (file->count < 24 || std::memcmp(file->buffer, kPngSignature, 8) != 0) return nullptr;
    SeekFile(file, 0);
    PngReadContext c = {};
    c.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorExit, PngWarning);
    if (c.png) c.info = png_create_info_struct(c.png);
    PixelBuffer* volatile image = nullptr;
    if (c.info) {
        if (setjmp(png_jmpbuf(c.png)) == 0) {
            image = DecodeSteps(&c, file, density);
        }
    }
    FreePixelBuffer(c.image);   // a damaged file: no half image
    png_destroy_read_struct(c.png ? &c.png : nullptr, c.info ? &c.info : nullptr, nullptr);
    if (!image) {
        *density = 0;
        SeekFile(file, 0);
    }
    return image;
}

uint32_t ReadPng(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName, uint16_t code) {
    if (!AcceptsPixelCode(code, kFileTypePng) || !file || !target) return 0;
    double density = 0;
    PixelBuffer* image = DecodePng(file, &density);
    if (!image) return 0;
    image->resolution = PixelSizeOfDensity(window, density);
    for (DisplayLevels& l : image->levels) l = {0, 0, 0};   // colour bytes carry no levels
    if (!PlacePixelImage(window, target, image, fileName, 6)) {
        SeekFile(file, 0);
        return 0;
    }
    return KindAndCode(kEditorPixel, kFileTypePng);
}

namespace {

struct PngWriteContext {
    png_structp png;
    png_infop info;
    std::vector<uint8_t> row, scratch;
    DisplayMapping mapping;
};

void WriteSteps(PngWriteContext* c, BufferedFile* file, const PixelBuffer* image) {
    png_structp png = c->png;
    png_set_write_fn(png, file, PngWriteData, PngFlushData);
    png_set_IHDR(png, c->info, png_uint_32(image->columns), png_uint_32(image->rows), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    double ppm = image->resolution > 0 ? 39.37007874 / image->resolution : 0;
    png_uint_32 perMetre = ppm >= 1 && ppm < 2147483647.0 ? png_uint_32(ppm) : 0;
    png_set_pHYs(png, c->info, perMetre, perMetre, PNG_RESOLUTION_METER);
    png_write_info(png, c->info);
    PrepareDisplayMapping(&c->mapping, image);
    for (int r = 0; r < image->rows; r++) {
        MapImageRowToRgb(&c->mapping, image, r, c->row.data(), c->scratch.data());
        png_write_row(png, c->row.data());
    }
    png_write_end(png, c->info);
}

}  // namespace

uint32_t WritePng(EditingWindow* window, PixelBuffer* image, BufferedFile* file, const char* fileName,
                  uint16_t code) {
    if (code != kFileTypePng || !image || !file) return 0;
    PngWriteContext* c = new PngWriteContext();
    c->row.resize(size_t(image->columns) * 3);
    c->scratch.resize(size_t(image->columns) * 3);
    c->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorExit, PngWarning);
    if (c->png) c->info = png_create_info_struct(c->png);
    volatile bool written = false;
    if (c->info && setjmp(png_jmpbuf(c->png)) == 0) {
        WriteSteps(c, file, image);
        written = true;
    }
    png_destroy_write_struct(c->png ? &c->png : nullptr, c->info ? &c->info : nullptr);
    delete c;
    return written && !file->failed ? kFileTypePng : 0;
}
