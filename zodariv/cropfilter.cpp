// Crop margins and 3 by 3 neighbourhood filters of a PixelArray's image.
#include "zodariv/cropfilter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/datafile.h"
#include "core/items.h"
#include "core/textscan.h"
#include "pixel/brushes.h"
#include "pixel/imageslots.h"
#include "pixel/rotate.h"

namespace {

// Reads one component of type T at a byte offset within each sample; memcpy avoids any demand on
// alignment. The result starts as the first sample, so count must be at least 1, and an unknown
// operation returns that first sample unchanged.
template <typename T>
T CombineSamples(const uint8_t* const* samples, int count, int operation, size_t offset) {
    auto at = [&](int i) {
        T v;
        std::memcpy(&v, samples[i] + offset, sizeof(T));
        return v;
    };
    T result = at(0);
    switch (operation) {
    case kFilterMinimum:
        for (int i = 1; i < count; i++) result = std::min(result, at(i));
        break;
    case kFilterMaximum:
        for (int i = 1; i < count; i++) result = std::max(result, at(i));
        break;
    case kFilterMean:
        if constexpr (std::is_floating_point_v<T>) {
            // Summed in double, so that float samples lose less precision on the way.
            double sum = 0;
            for (int i = 0; i < count; i++) sum += at(i);
            result = T(sum / count);
        } else {
            // 64 bits hold the sum of nine 32-bit samples without overflow. A sum of -17 over 9
            // gives -1, not -2.
            int64_t sum = 0;
            for (int i = 0; i < count; i++) sum += at(i);
            result = T(sum / count);   // truncated toward zero
        }
        break;
    default: break;
    }
    return result;
}

template <typename T>
void CombineInto(uint8_t* out, const uint8_t* const* samples, int count, int operation, int parts) {
    // Each component is combined on its own, so the minimum or maximum of a colour pixel may join
    // blue from one neighbour with red from another.
    for (int k = 0; k < parts; k++) {
        const T v = CombineSamples<T>(samples, count, operation, k * sizeof(T));
        std::memcpy(out + k * sizeof(T), &v, sizeof(T));
    }
}

}  // namespace

void Filter3x3(uint8_t* out, const uint8_t* const* samples, int count, int operation, int channels, int bits) {
    if (!out || !samples || count < 1) return;
    // Same code as channels * 100 + bits elsewhere, with negative bits for signed and float types:
    // (1,-16) gives 84 and (1,-32) gives 68.
    switch (channels * 100 + bits) {
    case 108: CombineInto<uint8_t>(out, samples, count, operation, 1); break;     // palette index
    case 116: CombineInto<uint16_t>(out, samples, count, operation, 1); break;
    case 84: CombineInto<int16_t>(out, samples, count, operation, 1); break;      // (1,-16)
    case 132: CombineInto<int32_t>(out, samples, count, operation, 1); break;
    case 68: CombineInto<float>(out, samples, count, operation, 1); break;        // (1,-32)
    case 408: CombineInto<uint8_t>(out, samples, count, operation, 3); break;     // B, G, R; fourth byte kept
    case 368: CombineInto<float>(out, samples, count, operation, 3); break;       // (4,-32): z kept
    default: break;                                                                // not a pixel type
    }
}

// A positive margin cuts pixels off that side, a negative one adds them. The new buffer is
// complete before the slot is touched, so a return of 0 leaves the item as it was.
int CropPixelArray(Cell* item, const PixelMargins* margins, int keepOld) {
    if (!item || !margins) return 0;
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    Cell* slot = cells.currentImage;
    PixelBuffer* old = slot ? static_cast<PixelBuffer*>(slot->b.ptr) : nullptr;
    if (!old) return 0;
    const PixelMargins m = *margins;
    if (m.left == 0 && m.top == 0 && m.right == 0 && m.bottom == 0) return 0;
    const int64_t C = old->columns, R = old->rows;
    // Only the cuts count here: 100 columns with left 10 and right -5 keep 90 old columns, while
    // the new width is 95. At least one old pixel must survive.
    const int64_t keptColumns = C - std::max(m.left, 0) - std::max(m.right, 0);
    const int64_t keptRows = R - std::max(m.top, 0) - std::max(m.bottom, 0);
    if (keptColumns <= 0 || keptRows <= 0) return 0;
    // Worked out in 64 bits, as large negative margins could overflow int; the limit is tested
    // before the casts back to int.
    const int64_t newColumns = C - int64_t(m.left) - m.right, newRows = R - int64_t(m.top) - m.bottom;
    if (newColumns > kPixelSizeLimit || newRows > kPixelSizeLimit) return 0;
    PixelBuffer* made = NewPixelBuffer(int(newColumns), int(newRows), old->channels, old->bits);
    if (!made) return 0;
    CopyPixelHeader(made, old);
    made->state = kBufferStateChanged;
    const size_t b = size_t(PixelBytes(old->channels, old->bits));
    // One of the two is 0: left = 4 reads from old column 4 into column 0, left = -4 reads from
    // old column 0 into column 4.
    const int fromColumn = std::max(m.left, 0), toColumn = std::max(-m.left, 0);
    const int firstRow = std::max(-m.top, 0);
    // New row i comes from old row i + top: with top = 3 row 0 reads old row 3, with top = -3 the
    // copy starts at row 3 and reads old row 0.
    for (int i = firstRow; i < firstRow + keptRows; i++)
        std::memcpy(made->rowTable[i] + toColumn * b, old->rowTable[i + m.top] + fromColumn * b, size_t(keptColumns) * b);
    // With keepOld the slot still lets go of the old buffer below, so a caller who wants it must
    // already hold its pointer and free it later.
    if (!keepOld) FreePixelBuffer(old);
    slot->b = WordOfPtr(made);
    SetSlotSize(slot, made->columns, made->rows);
    // The anchor moves so that the kept pixels keep their world position.
    const double res = cells.resolution && cells.resolution->a.d > 0 ? cells.resolution->a.d : 0.01;
    // Two bits each for the anchor's horizontal and vertical place: 0 is left or bottom, 1 the
    // centre, and other values right or top.
    const int h = slot->subType & 3, v = (slot->subType >> 2) & 3;
    if (cells.x) {
        double& x = cells.x->a.d;
        // With left 10, right 4 and a resolution of 0.01, x moves by 0.10 for a left anchor, 0.03
        // for a centred one and -0.04 for a right one.
        x += h == 0 ? m.left * res : h == 1 ? (m.left - m.right) * res / 2 : -m.right * res;
    }
    if (cells.y) {
        double& y = cells.y->a.d;
        // World y grows upwards while rows run downwards, so cutting the bottom raises a bottom
        // anchor and cutting the top lowers a top one.
        y += v == 0 ? m.bottom * res : v == 1 ? (m.bottom - m.top) * res / 2 : -m.top * res;
    }
    return 1;
}

int ApplyConvolution3x3(EditingWindow* window, Cell* item, int operation) {
    if (!window || !item) return 0;
    PixelBuffer* image = GetCurrentImage(item);
    if (!image) return 0;
    // The filter reads from this alternate image and writes to the current one. Working in one
    // buffer would feed filtered pixels into their neighbours' results.
    PixelBuffer* kept = AlternateImageSlot(item, kSlotNew);
    if (!kept || kept->rows != image->rows || kept->columns != image->columns) return 0;
    const int W = image->columns, H = image->rows;
    const size_t b = size_t(PixelBytes(image->channels, image->bits));
    const uint8_t* around[9];
    for (int r = 0; r < H; r++) {
        // Rows and columns beyond the edge repeat the edge itself, so there are always nine
        // samples. At a corner the corner pixel counts four times, its two direct neighbours twice
        // each and the diagonal one once.
        const uint8_t* rows[3] = {kept->rowTable[std::max(r - 1, 0)], kept->rowTable[r], kept->rowTable[std::min(r + 1, H - 1)]};
        for (int c = 0; c < W; c++) {
            const size_t cols[3] = {size_t(std::max(c - 1, 0)) * b, size_t(c) * b, size_t(std::min(c + 1, W - 1)) * b};
            // Filled row by row, with the pixel itself at index 4.
            for (int i = 0; i < 3; i++)
                for (int j = 0; j < 3; j++) around[3 * i + j] = rows[i] + cols[j];
            Filter3x3(image->rowTable[r] + c * b, around, 9, operation, image->channels, image->bits);
        }
    }
    image->state = kBufferStateChanged;
    return 1;
}

// Paints a frame of one value over the rim of the buffer, whose size stays the same; negative
// margins count as 0.
int FillBufferMargins(PixelBuffer* buffer, const PixelMargins* margins, const char* text) {
    if (!buffer || !margins || !text) return 0;
    const int left = std::max(margins->left, 0), top = std::max(margins->top, 0);
    const int right = std::max(margins->right, 0), bottom = std::max(margins->bottom, 0);
    if (left + top + right + bottom == 0) return 0;
    const int W = buffer->columns, H = buffer->rows;
    // Margins that meet or overlap are refused: at width 10, left 4 and right 6 leave no pixel
    // inside.
    if (int64_t(left) + right >= W || int64_t(top) + bottom >= H) return 0;
    const int bytes = PixelBytes(buffer->channels, buffer->bits);
    if (bytes == 0) return 0;
    uint32_t words[4] = {0, 0, 0, 0};
    const char* cursor = text;
    if (buffer->channels == 4 && buffer->bits == -32) {
        // Four numbers, each parted from the next by a single character. The cursor stops at the
        // terminator, so numbers left out read as 0.
        for (uint32_t& w : words) {
            char* end = nullptr;
            const float f = float(std::strtod(cursor, &end));
            std::memcpy(&w, &f, 4);
            cursor = *end ? end + 1 : end;
        }
    } else {
        // The pixel takes the word's first bytes, the lowest first on this platform: 0xFF8000 in a
        // (4,8) image means blue 0, green 0x80, red 0xFF.
        words[0] = ReadHex(cursor);
    }
    for (int r = 0; r < H; r++)
        for (int c = 0; c < W; c++)
            if (c < left || c >= W - right || r < top || r >= H - bottom)
                std::memcpy(buffer->rowTable[r] + size_t(c) * size_t(bytes), words, size_t(bytes));
    buffer->state = kBufferStateChanged;
    return 1;
}

PixelBuffer* ResizeBuffer(const PixelBuffer* buffer, int width, int height) {
    if (!buffer) return nullptr;
    const int W = buffer->columns, H = buffer->rows;
    // A side of 0 or less follows from the other by the proportions: 200 by 100 with width 50 and
    // height 0 becomes 50 by 25.
    if (width <= 0 && height > 0) width = int(std::lround(double(W) * height / H));
    if (height <= 0 && width > 0) height = int(std::lround(double(H) * width / W));
    // Also reached when neither side is given or the derived one rounds to 0; the caller still
    // gets a buffer of its own to free.
    if (width <= 0 || height <= 0 || (width == W && height == H)) return DuplicatePixelBuffer(buffer);
    PixelBuffer* out = NewPixelBuffer(width, height, buffer->channels, buffer->bits);
    if (!out) return nullptr;
    CopyPixelHeader(out, buffer);
    // Columns times resolution stays the same, so the picture keeps its width in the world.
    out->resolution = buffer->resolution * W / width;
    out->state = kBufferStateChanged;
    const int bytes = PixelBytes(buffer->channels, buffer->bits);
    // Palette indices are not amounts, and a mix of two could name an unrelated colour, so the
    // nearest pixel is taken instead.
    const bool palette = buffer->channels == 1 && buffer->bits == 8;
    for (int r = 0; r < height; r++) {
        // Pixel centres map onto pixel centres.
        const double y = std::clamp((r + 0.5) * H / height - 0.5, 0.0, H - 1.0);
        // y is not negative, so the cast rounds down. Going from 4 rows to 2, row 0 maps to y =
        // 0.5: rows 0 and 1 with a share of one half each.
        const int y0 = int(y), y1 = std::min(y0 + 1, H - 1);
        const double fy = y - y0;
        for (int c = 0; c < width; c++) {
            const double x = std::clamp((c + 0.5) * W / width - 0.5, 0.0, W - 1.0);
            const int x0 = int(x), x1 = std::min(x0 + 1, W - 1);
            const double fx = x - x0;
            uint8_t* target = out->rowTable[r] + size_t(c) * size_t(bytes);
            if (palette) {
                *target = buffer->rowTable[fy < 0.5 ? y0 : y1][fx < 0.5 ? x0 : x1];
                continue;
            }
            // The weighted four corners through the blend of the brushes.
            const uint8_t* p00 = buffer->rowTable[y0] + size_t(x0) * size_t(bytes);
            const uint8_t* p01 = buffer->rowTable[y0] + size_t(x1) * size_t(bytes);
            const uint8_t* p10 = buffer->rowTable[y1] + size_t(x0) * size_t(bytes);
            const uint8_t* p11 = buffer->rowTable[y1] + size_t(x1) * size_t(bytes);
            // Sixteen bytes hold the largest pixel here, four floats.
            uint8_t top[16], bottom[16];
            std::memcpy(top, p00, size_t(bytes));
            BlendPixel(top, p01, buffer->channels, buffer->bits, fx);
            std::memcpy(bottom, p10, size_t(bytes));
            BlendPixel(bottom, p11, buffer->channels, buffer->bits, fx);
            // The two blends along x are joined along y; copying the whole pixel first gives each
            // of its bytes a value before the blend.
            std::memcpy(target, top, size_t(bytes));
            BlendPixel(target, bottom, buffer->channels, buffer->bits, fy);
        }
    }
    return out;
}

// Draws 1920 by 2880 pixels: three bands, one per colour channel, each of 16 by 16 cells. The
// caller owns the buffer.
PixelBuffer* BuildTestPattern(int scheme) {
    constexpr int kCellW = 120, kCellH = 60, kCells = 16, kBorder = 3;
    PixelBuffer* b = NewPixelBuffer(kCellW * kCells, 3 * kCells * kCellH, 4, 8);
    if (!b) return nullptr;
    b->resolution = 1.0 / 300;
    for (int r = 0; r < b->rows; r++) {
        // Row 1000 lies in band 1, cell row 0, 40 pixels down the cell.
        const int band = r / (kCells * kCellH), k = (r / kCellH) % kCells, inRow = r % kCellH;
        for (int c = 0; c < b->columns; c++) {
            const int m = c / kCellW, inColumn = c % kCellW;
            uint8_t* p = b->rowTable[r] + 4 * c;   // B, G, R
            if (inRow < kBorder || inRow >= kCellH - kBorder || inColumn < kBorder || inColumn >= kCellW - kBorder)
                continue;   // the black border
            // Two neighbouring columns share a level from 0 to 127, and the next line turns one of
            // them into 255 minus it. Columns 4 and 5 in cell row 1 both start at 10 and become
            // 245 and 10, so a band shows each of the 256 values once.
            int level = m / 2 + k * 8;
            if ((m + k) % 2) level = 255 - level;
            const int channel = 2 - band;   // band 0 red, 1 green, 2 blue
            for (int ch = 0; ch < 3; ch++) {
                const bool own = ch == channel;
                uint8_t v = uint8_t(level);
                // Any other scheme leaves all three channels at the level, which makes grey cells,
                // the same in each band.
                switch (scheme) {
                case 0: v = own ? 255 : uint8_t(level); break;   // one channel full
                case 1: v = own ? uint8_t(level) : 255; break;   // two full
                case 2: v = own ? 0 : uint8_t(level); break;     // one zero
                default: break;
                }
                p[ch] = v;
            }
        }
    }
    return b;
}
