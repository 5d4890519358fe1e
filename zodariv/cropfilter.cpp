// Crop margins and 3 by 3 neighbourhood filters of a PixelArray's image.
#include "zodariv/cropfilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "core/datafile.h"
#include "core/items.h"
#include "pixel/imageslots.h"
#include "pixel/rotate.h"

namespace {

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
            double sum = 0;
            for (int i = 0; i < count; i++) sum += at(i);
            result = T(sum / count);
        } else {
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
    for (int k = 0; k < parts; k++) {
        const T v = CombineSamples<T>(samples, count, operation, k * sizeof(T));
        std::memcpy(out + k * sizeof(T), &v, sizeof(T));
    }
}

}  // namespace

void Filter3x3(uint8_t* out, const uint8_t* const* samples, int count, int operation, int channels, int bits) {
    if (!out || !samples || count < 1) return;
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
    const int64_t keptColumns = C - std::max(m.left, 0) - std::max(m.right, 0);
    const int64_t keptRows = R - std::max(m.top, 0) - std::max(m.bottom, 0);
    if (keptColumns <= 0 || keptRows <= 0) return 0;
    const int64_t newColumns = C - int64_t(m.left) - m.right, newRows = R - int64_t(m.top) - m.bottom;
    if (newColumns > kPixelSizeLimit || newRows > kPixelSizeLimit) return 0;
    PixelBuffer* made = NewPixelBuffer(int(newColumns), int(newRows), old->channels, old->bits);
    if (!made) return 0;
    CopyPixelHeader(made, old);
    made->state = kBufferStateChanged;
    const size_t b = size_t(PixelBytes(old->channels, old->bits));
    const int fromColumn = std::max(m.left, 0), toColumn = std::max(-m.left, 0);
    const int firstRow = std::max(-m.top, 0);
    for (int i = firstRow; i < firstRow + keptRows; i++)
        std::memcpy(made->rowTable[i] + toColumn * b, old->rowTable[i + m.top] + fromColumn * b, size_t(keptColumns) * b);
    if (!keepOld) FreePixelBuffer(old);
    slot->b = WordOfPtr(made);
    SetSlotSize(slot, made->columns, made->rows);
    // The anchor moves so that the kept pixels keep their world position.
    const double res = cells.resolution && cells.resolution->a.d > 0 ? cells.resolution->a.d : 0.01;
    const int h = slot->subType & 3, v = (slot->subType >> 2) & 3;
    if (cells.x) {
        double& x = cells.x->a.d;
        x += h == 0 ? m.left * res : h == 1 ? (m.left - m.right) * res / 2 : -m.right * res;
    }
    if (cells.y) {
        double& y = cells.y->a.d;
        y += v == 0 ? m.bottom * res : v == 1 ? (m.bottom - m.top) * res / 2 : -m.top * res;
    }
    return 1;
}

int ApplyConvolution3x3(EditingWindow* window, Cell* item, int operation) {
    if (!window || !item) return 0;
    PixelBuffer* image = GetCurrentImage(item);
    if (!image) return 0;
    PixelBuffer* kept = AlternateImageSlot(item, 1);
    if (!kept || kept->rows != image->rows || kept->columns != image->columns) return 0;
    const int W = image->columns, H = image->rows;
    const size_t b = size_t(PixelBytes(image->channels, image->bits));
    const uint8_t* around[9];
    for (int r = 0; r < H; r++) {
        const uint8_t* rows[3] = {kept->rowTable[std::max(r - 1, 0)], kept->rowTable[r], kept->rowTable[std::min(r + 1, H - 1)]};
        for (int c = 0; c < W; c++) {
            const size_t cols[3] = {size_t(std::max(c - 1, 0)) * b, size_t(c) * b, size_t(std::min(c + 1, W - 1)) * b};
            for (int i = 0; i < 3; i++)
                for (int j = 0; j < 3; j++) around[3 * i + j] = rows[i] + cols[j];
            Filter3x3(image->rowTable[r] + c * b, around, 9, operation, image->channels, image->bits);
        }
    }
    image->state = kBufferStateChanged;
    return 1;
}
