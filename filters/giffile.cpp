// GIF reading and writing. The reader works on the whole file in memory and
// checks every length against what is left; the LZW decoder keeps the usual
// prefix and suffix tables and writes each string's pixels at the output
// position, which walks the image's rows (in the interlaced order when the
// image is interlaced). The writer's coder is the classic hashed LZW coder.
#include "filters/giffile.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/datafile.h"
#include "core/items.h"
#include "filters/imagefiles.h"
#include "pixel/imageslots.h"
#include "pixel/pixeltype.h"

namespace {

constexpr int64_t kGifFileLimit = int64_t(1) << 30;
// An LZW stream cannot describe more than about 1,400 pixels per byte (a
// code names at most as many pixels as codes came before it since the last
// clear), so a screen larger than this bound could never be filled: such a
// file is refused before anything is allocated for it.
constexpr int64_t kPixelsPerByte = 2048;
constexpr int64_t kPixelAllowance = int64_t(4) << 20;

struct GifInput {
    const uint8_t* bytes;
    size_t size;
    size_t pos;
};

// The data sub-blocks of one image as a stream of codes.
struct CodeReader {
    GifInput* in;
    size_t blockLeft;   // bytes left in the current sub-block
    bool ended;         // the terminator (or the end of the file) was met
    uint32_t bits;
    int bitCount;
};

int NextByte(CodeReader* r) {
    while (r->blockLeft == 0) {
        if (r->ended || r->in->pos >= r->in->size) {
            r->ended = true;
            return -1;
        }
        r->blockLeft = r->in->bytes[r->in->pos++];
        if (r->blockLeft == 0) {
            r->ended = true;
            return -1;
        }
    }
    if (r->in->pos >= r->in->size) {
        r->ended = true;
        return -1;
    }
    r->blockLeft--;
    return r->in->bytes[r->in->pos++];
}

int NextCode(CodeReader* r, int width) {
    while (r->bitCount < width) {
        int b = NextByte(r);
        if (b < 0) return -1;
        r->bits |= uint32_t(b) << r->bitCount;
        r->bitCount += 8;
    }
    int code = int(r->bits & ((1u << width) - 1));
    r->bits >>= width;
    r->bitCount -= width;
    return code;
}

// Passes over the rest of the sub-blocks up to and with the terminator;
// false when the file ends first.
bool SkipSubBlocks(GifInput* in) {
    while (in->pos < in->size) {
        size_t n = in->bytes[in->pos++];
        if (n == 0) return true;
        if (n > in->size - in->pos) break;
        in->pos += n;
    }
    in->pos = in->size;
    return false;
}

// Where the pixels of one image go: rows in the file's order mapped to image
// rows (interlaced or not), clipped to the screen.
struct PixelPlacer {
    PixelBuffer* image;
    int left, top, width, height;
    bool interlaced;
    int pass, row, column;   // row: image row of the descriptor's rectangle
    int64_t written, total;
    bool transparent;        // the graphic-control word names a transparent index
    int transparentIndex;
    bool clearTransparent;   // transparent pixels become 0, else keep what is there
};

void AdvanceRow(PixelPlacer* p) {
    if (!p->interlaced) {
        p->row++;
        return;
    }
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    p->row += kStep[p->pass];
    while (p->row >= p->height && p->pass < 3) {
        p->pass++;
        p->row = kStart[p->pass];   // a pass whose first row is outside is skipped
    }
}

void PutPixel(PixelPlacer* p, int index) {
    if (p->written >= p->total) return;
    int y = p->top + p->row, x = p->left + p->column;
    if (y < p->image->rows && x < p->image->columns) {
        uint8_t* at = p->image->rowTable[y] + x;
        if (p->transparent && index == p->transparentIndex) {
            if (p->clearTransparent) *at = 0;
        } else {
            *at = uint8_t(index);
        }
    }
    p->written++;
    if (++p->column == p->width) {
        p->column = 0;
        AdvanceRow(p);
    }
}

// Decodes one image's LZW data into the placer; true when every pixel of
// its rectangle came. The sub-blocks are passed over to their terminator.
bool DecodeLzw(GifInput* in, int minimumSize, PixelPlacer* placer) {
    // On the heap: thread-local, the tables were set up anew for every
    // thread the program starts, in all of them.
    struct Tables {
        uint16_t prefix[4096];
        uint8_t suffix[4096], first[4096], stack[4097];
    };
    const auto tables = std::make_unique<Tables>();
    uint16_t* prefix = tables->prefix;
    uint8_t *suffix = tables->suffix, *first = tables->first, *stack = tables->stack;
    CodeReader r = {in, 0, false, 0, 0};
    int clear = 1 << minimumSize, end = clear + 1;
    int width = minimumSize + 1, next = clear + 2, previous = -1;
    for (int c = 0; c < clear; c++) suffix[c] = first[c] = uint8_t(c);
    while (placer->written < placer->total) {
        int code = NextCode(&r, width);
        if (code < 0 || code == end) break;
        if (code == clear) {
            width = minimumSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            if (code >= clear) continue;   // no string to name yet: passed over
            PutPixel(placer, code);
            previous = code;
            continue;
        }
        if (code > next || (code == next && next >= 4096)) continue;   // beyond the table: passed over
        // The string's pixels, last first: a code not yet in the table names
        // the previous string followed by its own first pixel.
        int depth = 0;
        if (code == next) stack[depth++] = first[previous];
        int c = code == next ? previous : code;
        while (c >= clear) {
            stack[depth++] = suffix[c];
            c = prefix[c];
        }
        stack[depth++] = suffix[c];
        while (depth > 0) PutPixel(placer, stack[--depth]);
        if (next < 4096) {
            prefix[next] = uint16_t(previous);
            first[next] = first[previous];
            suffix[next] = code == next ? first[previous] : first[code];
            next++;
            if (next > (1 << width) - 1 && width < 12) width++;
        }
        previous = code;
    }
    if (!r.ended) {   // the rest of the current sub-block, then the others
        in->pos += std::min(r.blockLeft, in->size - in->pos);
        SkipSubBlocks(in);
    }
    return placer->written >= placer->total;
}

}  // namespace

int DecodeGifBytes(const uint8_t* bytes, size_t size, std::vector<PixelBuffer*>* images, bool firstOnly) {
    if (size < 13 || (std::memcmp(bytes, "GIF87a", 6) != 0 && std::memcmp(bytes, "GIF89a", 6) != 0)) return 0;
    GifInput in = {bytes, size, 13};
    int screenWidth = GetU16LE(bytes + 6), screenHeight = GetU16LE(bytes + 8);
    int packed = bytes[10];
    int64_t pixelBound = int64_t(size) * kPixelsPerByte + kPixelAllowance;
    if (int64_t(screenWidth) * screenHeight > pixelBound) return 0;
    PixelBuffer* screen = NewPixelBuffer(screenWidth, screenHeight, 1, 8);
    if (!screen) return 0;
    SetGreyPalette(screen);
    if (packed & 0x80) {
        size_t entries = size_t(2) << (packed & 7);
        if (entries * 3 > size - in.pos) {
            FreePixelBuffer(screen);
            return 0;
        }
        for (size_t i = 0; i < entries; i++, in.pos += 3)
            screen->palette[i] = uint32_t(bytes[in.pos]) << 16 | uint32_t(bytes[in.pos + 1]) << 8 | bytes[in.pos + 2];
    }
    // Each image's colours: the global table, with its own local table over
    // it; a local table belongs to its image alone, not to those after it.
    uint32_t global[256];
    std::memcpy(global, screen->palette, sizeof global);
    std::vector<PixelBuffer*> made;
    int64_t allocated = int64_t(screenWidth) * screenHeight;
    // The graphic-control word (packed byte << 8 | transparent index) of the
    // extension before the next image; that image takes it.
    int control = 0;
    bool good = true;
    while (good && in.pos < size) {
        int introducer = bytes[in.pos++];
        if (introducer == 0x21) {   // an extension
            if (in.pos >= size) break;
            int label = bytes[in.pos++];
            if (label == 0xF9 && in.pos + 5 <= size && bytes[in.pos] >= 4)
                control = bytes[in.pos + 1] << 8 | bytes[in.pos + 4];
            if (!SkipSubBlocks(&in)) break;
            continue;
        }
        if (introducer != 0x2C) break;   // the trailer, or anything else: the end
        if (size - in.pos < 10) break;
        const uint8_t* d = bytes + in.pos;
        int left = GetU16LE(d), top = GetU16LE(d + 2), width = GetU16LE(d + 4), height = GetU16LE(d + 6);
        int flags = d[8];
        in.pos += 9;
        PixelBuffer* image = screen;
        if (!made.empty()) {
            allocated += int64_t(screenWidth) * screenHeight;
            if (allocated > pixelBound * 4) break;   // more frames than the file could mean
            image = ClonePixelBuffer(made.back());
            if (!image) break;
        }
        std::memcpy(image->palette, global, sizeof global);
        if (flags & 0x80) {   // a local table: it replaces the entries it covers
            size_t entries = size_t(2) << (flags & 7);
            if (entries * 3 > size - in.pos) good = false;
            for (size_t i = 0; good && i < entries; i++, in.pos += 3)
                image->palette[i] = uint32_t(bytes[in.pos]) << 16 | uint32_t(bytes[in.pos + 1]) << 8 | bytes[in.pos + 2];
        }
        int minimumSize = in.pos < size ? bytes[in.pos++] : 0;
        if (minimumSize < 1 || minimumSize > 11) good = false;
        PixelPlacer placer = {};
        placer.image = image;
        placer.left = left, placer.top = top, placer.width = width, placer.height = height;
        placer.interlaced = (flags & 0x40) != 0;
        placer.total = int64_t(width) * height;
        placer.transparent = (control & 0x100) != 0;
        placer.transparentIndex = control & 0xFF;
        placer.clearTransparent = made.empty() || ((control >> 10) & 7) == 2;
        control = 0;
        if (good) good = DecodeLzw(&in, minimumSize, &placer);
        if (!good) {
            if (image != screen) FreePixelBuffer(image);
            break;
        }
        image->state = kBufferStateNew;
        made.push_back(image);
        if (firstOnly) break;
    }
    if (made.empty()) {
        FreePixelBuffer(screen);
        return 0;
    }
    images->insert(images->end(), made.begin(), made.end());
    return int(made.size());
}

int DecodeGif(BufferedFile* file, std::vector<PixelBuffer*>* images, bool firstOnly) {
    if (file->count < 6 || (std::memcmp(file->buffer, "GIF87a", 6) != 0 && std::memcmp(file->buffer, "GIF89a", 6) != 0))
        return 0;
    std::vector<uint8_t> bytes;
    if (!ReadWholeImageFile(file, &bytes, kGifFileLimit)) return 0;
    return DecodeGifBytes(bytes.data(), bytes.size(), images, firstOnly);
}

// ---- Writing

void LzwClearHashTable(GifLzwCoder* c) { std::fill(std::begin(c->hashKeys), std::end(c->hashKeys), -1); }

void FlushGifSubBlock(GifLzwCoder* c) {
    WriteFileBytes(c->output, c->block, c->block[0] + 1);
    c->block[0] = 0;
}

void PutGifByte(GifLzwCoder* c, uint8_t byte) {
    c->block[++c->block[0]] = byte;
    if (c->block[0] == 255) FlushGifSubBlock(c);
}

void LzwPutCode(GifLzwCoder* c, int code) {
    c->accumulator |= uint32_t(code) << c->bitCount;
    c->bitCount += c->width;
    while (c->bitCount >= 8) {
        PutGifByte(c, uint8_t(c->accumulator));
        c->accumulator >>= 8;
        c->bitCount -= 8;
    }
    if (c->resetWidth) {
        c->width = 9;
        c->largestCode = 511;
        c->resetWidth = false;
    } else if (c->largestCode < c->nextCode) {
        c->width++;
        c->largestCode = c->width == 12 ? 4096 : c->largestCode * 2 + 1;
    }
    if (code == 257) {
        if (c->bitCount > 0) PutGifByte(c, uint8_t(c->accumulator));
        c->bitCount = 0;
        // A stream that ended with a full sub-block needs no empty one
        // before the terminator.
        if (c->block[0] > 0) FlushGifSubBlock(c);
        static const uint8_t kEnd[2] = {0x00, 0x3B};
        WriteFileBytes(c->output, kEnd, 2);
    }
}

void LzwReset(GifLzwCoder* c) {
    LzwClearHashTable(c);
    c->nextCode = 258;
    c->resetWidth = true;
    LzwPutCode(c, 256);
}

void LzwEncodePixel(GifLzwCoder* c, int k) {
    if (k == 257) {
        if (c->pixels > 0) LzwPutCode(c, c->prefix);
        LzwPutCode(c, 257);
        return;
    }
    if (c->pixels++ == 0) {
        LzwPutCode(c, 256);
        c->prefix = k;
        return;
    }
    int i = (k << 4) ^ c->prefix;
    int32_t key = (int32_t(k) << 12) + c->prefix;
    if (c->hashKeys[i] == key) {
        c->prefix = c->hashCodes[i];
        return;
    }
    if (c->hashKeys[i] >= 0) {
        int step = i == 0 ? 1 : 5003 - i;
        do {
            i -= step;
            if (i < 0) i += 5003;
            if (c->hashKeys[i] == key) {
                c->prefix = c->hashCodes[i];
                return;
            }
        } while (c->hashKeys[i] > 0);
    }
    LzwPutCode(c, c->prefix);
    c->prefix = k;
    if (c->nextCode <= 4095) {
        c->hashKeys[i] = key;
        c->hashCodes[i] = int16_t(c->nextCode++);
    } else {
        LzwReset(c);
    }
}

void BuildGifColourTable(const PixelBuffer* image, uint32_t* colours) {
    if (image->bits == 8 && image->channels == 1) std::memcpy(colours, image->palette, 256 * sizeof(uint32_t));
    else
        for (int i = 0; i < 256; i++) colours[i] = uint32_t(i) * 0x010101;
}

uint32_t ReadGif(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName, uint16_t code) {
    if (!AcceptsPixelCode(code, kFileTypeGif) || !file || !target) return 0;
    bool intoItem = (target->tag & kItemKindMask) != 0;
    std::vector<PixelBuffer*> images;
    int count = DecodeGif(file, &images, intoItem);
    if (!count) return 0;
    double size = PixelSizeOfDensity(window, kDefaultImageDensity);
    for (PixelBuffer* image : images) image->resolution = size;
    // PlacePixelImage frees the image it refuses; the ones not reached are
    // freed here. Later images go behind the first, each a PixelArray of its
    // own in the DataFile.
    size_t placed = 0;
    while (placed < images.size() && PlacePixelImage(window, target, images[placed], fileName, 6)) placed++;
    for (size_t i = placed + 1; i < images.size(); i++) FreePixelBuffer(images[i]);
    if (placed == 0) {
        SeekFile(file, 0);
        return 0;
    }
    return KindAndCode(kEditorPixel, kFileTypeGif);
}

uint32_t WriteGif(EditingWindow* window, PixelBuffer* image, BufferedFile* file, const char* fileName,
                  uint16_t code) {
    if (code != kFileTypeGif || !image || !file) return 0;
    // Colour images are reduced to 256 colours first; the colour table is
    // the palette the reduction chose.
    PixelBuffer* reduced = nullptr;
    if (image->channels == 4) {
        PixelBuffer* copy = ClonePixelBuffer(image);
        reduced = copy ? ConvertPixelType(copy, 1, 8, 1) : nullptr;
        if (copy && !reduced) FreePixelBuffer(copy);
        if (!reduced) return 0;
    }
    GifLzwCoder* c = new GifLzwCoder();
    c->output = file;
    c->width = 9;
    c->largestCode = 511;
    c->nextCode = 258;
    LzwClearHashTable(c);

    uint8_t header[792] = {'G', 'I', 'F', '8', '7', 'a'};
    header[6] = uint8_t(image->columns), header[7] = uint8_t(image->columns >> 8);
    header[8] = uint8_t(image->rows), header[9] = uint8_t(image->rows >> 8);
    header[10] = 0xF7;
    uint32_t colours[256];
    BuildGifColourTable(reduced ? reduced : image, colours);
    for (int i = 0; i < 256; i++) {
        header[13 + i * 3] = uint8_t(colours[i] >> 16);
        header[14 + i * 3] = uint8_t(colours[i] >> 8);
        header[15 + i * 3] = uint8_t(colours[i]);
    }
    header[781] = ',';
    header[786] = header[6], header[787] = header[7];
    header[788] = header[8], header[789] = header[9];
    header[791] = 8;
    WriteFileBytes(file, header, sizeof header);

    const PixelBuffer* source = reduced ? reduced : image;
    DisplayMapping* mapping = new DisplayMapping();
    PrepareDisplayMapping(mapping, source);
    std::vector<uint8_t> bytes(size_t(source->columns));
    for (int r = 0; r < source->rows; r++) {
        DisplayRowBytes(mapping, source, r, bytes.data());   // indexes of a palette image as they are
        for (int col = 0; col < source->columns; col++) LzwEncodePixel(c, bytes[size_t(col)]);
    }
    LzwEncodePixel(c, 257);
    delete mapping;
    delete c;
    FreePixelBuffer(reduced);
    return file->failed ? 0 : kFileTypeGif;
}
