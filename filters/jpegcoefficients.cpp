// The coefficient arrays of a multi-scan JPEG decode, laid into the rows of
// the image being decoded. The library keeps every coefficient of the frame
// (two bytes each) until its last scan has been read; in memory of their own
// they would add three bytes a pixel (4:2:0) to the image's four. The
// library asks its memory manager for these arrays through three methods
// (request, realise, access) that a program may replace; this file replaces
// them and leaves every other allocation to the library.
//
// Why the rows can share memory: the output pass reads the coefficients one
// band (iMCU row) at a time from the top, and before it decodes band m it
// has written only image rows above band m. Block smoothing of a partly
// coded progressive image reads two bands behind and two ahead, so band k is
// read for the last time when band k + 2 is decoded. A band's coefficients
// therefore stay intact in image rows from band k + 3 on (one band of
// margin); they are placed from the bottom of the image upwards, and what
// does not fit goes into the library's image pool.
#include "filters/jpegcoefficients.h"

#include <jerror.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kRowAlign = 32;   // the library's SIMD code expects blocks aligned like its own
constexpr int kBandsAhead = 3;     // bands between a band and the first image row it may lie in

// One component's coefficient array as the library asked for it. The
// library sees it only as an opaque jvirt_barray_ptr.
struct CoefficientArray {
    JDIMENSION blocksPerRow;
    JDIMENSION rows;        // rows of blocks
    JDIMENSION maxAccess;   // rows of blocks the library reads or writes at once
    JBLOCKARRAY rowTable;   // start of each row of blocks; null until realised
    CoefficientArray* next;
};

// Hands out the image's memory from the bottom row upwards, one run of
// contiguous rows at a time (a PixelBuffer packs its rows in blocks).
struct ImageSpace {
    const PixelBuffer* image;
    int runStart, runEnd;   // rows of the current run; runEnd 0: nothing left
    size_t top;             // bytes of the run still free, from its first row
};

struct CoefficientStore {
    PixelBuffer* image;
    ImageSpace space;           // what is left of the image's rows
    CoefficientArray* arrays;   // in the order asked for; lives in the image pool
    size_t bytesOutside;        // coefficient bytes in the library's pool
    void (*realizeLibraryArrays)(j_common_ptr);
};

CoefficientStore* StoreOf(j_common_ptr info) { return static_cast<CoefficientStore*>(info->client_data); }

jvirt_barray_ptr RequestCoefficientArray(j_common_ptr info, int pool, boolean, JDIMENSION blocksPerRow,
                                         JDIMENSION rows, JDIMENSION maxAccess) {
    if (pool != JPOOL_IMAGE) ERREXIT1(info, JERR_BAD_POOL_ID, pool);
    CoefficientArray* a = static_cast<CoefficientArray*>(info->mem->alloc_small(info, pool, sizeof(CoefficientArray)));
    *a = CoefficientArray{blocksPerRow, rows, maxAccess, nullptr, nullptr};
    CoefficientArray** end = &StoreOf(info)->arrays;
    while (*end) end = &(*end)->next;
    *end = a;
    return reinterpret_cast<jvirt_barray_ptr>(a);
}

JBLOCKARRAY AccessCoefficientRows(j_common_ptr info, jvirt_barray_ptr array, JDIMENSION first, JDIMENSION count,
                                  boolean) {
    CoefficientArray* a = reinterpret_cast<CoefficientArray*>(array);
    if (!a->rowTable || first > a->rows || count > a->rows - first || count > a->maxAccess)
        ERREXIT(info, JERR_BAD_VIRTUAL_ACCESS);
    return a->rowTable + first;
}

void StartRun(ImageSpace* s, int end) {
    s->runEnd = end;
    if (end == 0) return;
    int start = end - 1;
    uint8_t* const* rows = s->image->rowTable;
    size_t rowBytes = size_t(s->image->rowBytes);
    while (start > 0 && rows[start - 1] + rowBytes == rows[start]) start--;
    s->runStart = start;
    s->top = size_t(end - start) * rowBytes;
}

// Room for `bytes` that begins in image row `lowestRow` or below it, aligned;
// null when the image has no such room left.
uint8_t* TakeImageSpace(ImageSpace* s, size_t bytes, int lowestRow) {
    size_t rowBytes = size_t(s->image->rowBytes);
    while (s->runEnd > 0) {
        uint8_t* base = s->image->rowTable[s->runStart];
        if (s->top >= bytes) {
            size_t at = s->top - bytes;
            size_t misalign = (reinterpret_cast<uintptr_t>(base) + at) % kRowAlign;
            if (at >= misalign) {
                at -= misalign;
                if (s->runStart + int64_t(at / rowBytes) < lowestRow) return nullptr;
                s->top = at;
                return base + at;
            }
        }
        StartRun(s, s->runStart);
    }
    return nullptr;
}

// Bytes of one row of blocks, rounded up so the next row stays aligned.
size_t RowBytes(const CoefficientArray* a) {
    return (size_t(a->blocksPerRow) * sizeof(JBLOCK) + kRowAlign - 1) & ~(kRowAlign - 1);
}

// Gives every row of the band that found no room in the image its part of
// one block of the library's image pool.
void PlaceBandOutside(j_common_ptr info, CoefficientArray* const* arrays, const JDIMENSION* perBand, int count,
                      JDIMENSION band) {
    size_t bytes = 0;
    for (int i = 0; i < count; i++)
        for (JDIMENSION r = band * perBand[i]; r < (band + 1) * perBand[i]; r++)
            if (!arrays[i]->rowTable[r]) bytes += RowBytes(arrays[i]);
    if (bytes == 0) return;
    uint8_t* block = static_cast<uint8_t*>(info->mem->alloc_large(info, JPOOL_IMAGE, bytes));
    StoreOf(info)->bytesOutside += bytes;
    for (int i = 0; i < count; i++)
        for (JDIMENSION r = band * perBand[i]; r < (band + 1) * perBand[i]; r++)
            if (!arrays[i]->rowTable[r]) {
                arrays[i]->rowTable[r] = reinterpret_cast<JBLOCKROW>(block);
                block += RowBytes(arrays[i]);
            }
}

// The entropy decoders add to coefficients that must start at zero.
void ZeroBand(CoefficientArray* const* arrays, const JDIMENSION* perBand, int count, JDIMENSION band) {
    for (int i = 0; i < count; i++)
        for (JDIMENSION r = band * perBand[i]; r < (band + 1) * perBand[i]; r++)
            std::memset(arrays[i]->rowTable[r], 0, size_t(arrays[i]->blocksPerRow) * sizeof(JBLOCK));
}

void RealizeCoefficientArrays(j_common_ptr info) {
    CoefficientStore* store = StoreOf(info);
    store->realizeLibraryArrays(info);
    if (!info->is_decompressor) return;
    j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(info);

    // The arrays still to realise, each with its rows of blocks per band.
    // An array whose rows do not divide into the frame's bands goes wholly
    // into the pool.
    CoefficientArray* arrays[MAX_COMPONENTS];
    JDIMENSION perBand[MAX_COMPONENTS];
    int count = 0;
    JDIMENSION bands = d->total_iMCU_rows;
    for (CoefficientArray* a = store->arrays; a; a = a->next) {
        if (a->rowTable) continue;
        size_t tableBytes = size_t(a->rows) * sizeof(JBLOCKROW);
        a->rowTable = static_cast<JBLOCKARRAY>(info->mem->alloc_small(info, JPOOL_IMAGE, tableBytes));
        std::memset(a->rowTable, 0, tableBytes);
        if (count < MAX_COMPONENTS && bands > 0 && a->rows % bands == 0) {
            arrays[count] = a;
            perBand[count++] = a->rows / bands;
        } else {
            PlaceBandOutside(info, &a, &a->rows, 1, 0);
            ZeroBand(&a, &a->rows, 1, 0);
        }
    }

    // From the last band to the first, the last array's last row first, so
    // that the image fills from its bottom row upwards.
    int64_t bandRows = int64_t(d->max_v_samp_factor) * d->min_DCT_scaled_size;
    for (JDIMENSION band = bands; band-- > 0;) {
        int64_t lowest = (int64_t(band) + kBandsAhead) * bandRows;
        int lowestRow = lowest > store->image->rows ? store->image->rows : int(lowest);
        for (int i = count; i-- > 0;)
            for (JDIMENSION r = (band + 1) * perBand[i]; r-- > band * perBand[i];)
                arrays[i]->rowTable[r] =
                    reinterpret_cast<JBLOCKROW>(TakeImageSpace(&store->space, RowBytes(arrays[i]), lowestRow));
        PlaceBandOutside(info, arrays, perBand, count, band);
        ZeroBand(arrays, perBand, count, band);
    }
}

}  // namespace

void KeepJpegCoefficientsInImage(j_decompress_ptr info, PixelBuffer* image) {
    j_common_ptr common = reinterpret_cast<j_common_ptr>(info);
    CoefficientStore* store =
        static_cast<CoefficientStore*>(info->mem->alloc_small(common, JPOOL_PERMANENT, sizeof(CoefficientStore)));
    *store = CoefficientStore{image, ImageSpace{image, 0, 0, 0}, nullptr, 0, info->mem->realize_virt_arrays};
    StartRun(&store->space, image->rows);
    info->client_data = store;
    info->mem->request_virt_barray = RequestCoefficientArray;
    info->mem->realize_virt_arrays = RealizeCoefficientArrays;
    info->mem->access_virt_barray = AccessCoefficientRows;
}

size_t JpegCoefficientBytesOutsideImage(j_decompress_ptr info) {
    const CoefficientStore* store = static_cast<const CoefficientStore*>(info->client_data);
    return store ? store->bytesOutside : 0;
}
