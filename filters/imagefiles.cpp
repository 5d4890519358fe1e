// Shared steps of the PNG, JPEG, GIF, TIFF and DICOM readers and writers:
// whole-file copies and rows of colours for the 8-bit writers.
#include "filters/imagefiles.h"

#include <algorithm>

bool ReadWholeImageFile(BufferedFile* file, std::vector<uint8_t>* bytes, int64_t limit) {
    bytes->clear();
    bool whole = file->size >= 0 && file->size <= limit;
    if (whole) {
        bytes->resize(size_t(file->size));
        SeekFile(file, 0);
        int64_t done = 0;
        while (done < file->size) {
            int want = int(std::min<int64_t>(kFileBufferSize, file->size - done));
            int got = ReadFileBytes(file, bytes->data() + done, want);
            if (got <= 0) break;
            done += got;
        }
        whole = done == file->size;
    }
    if (!whole) bytes->clear();
    SeekFile(file, 0);
    return whole;
}

void MapImageRowToRgb(const DisplayMapping* mapping, const PixelBuffer* image, int row, uint8_t* rgb,
                      uint8_t* scratch) {
    const uint8_t* p = image->rowTable[row];
    int columns = image->columns;
    if (image->channels == 4 && image->bits == 8) {   // B, G, R, 0
        for (int c = 0; c < columns; c++, p += 4, rgb += 3) rgb[0] = p[2], rgb[1] = p[1], rgb[2] = p[0];
    } else if (image->bits == 8) {   // palette indexes
        for (int c = 0; c < columns; c++, rgb += 3) {
            uint32_t colour = image->palette[p[c]];
            rgb[0] = uint8_t(colour >> 16), rgb[1] = uint8_t(colour >> 8), rgb[2] = uint8_t(colour);
        }
    } else if (image->channels == 4) {   // float colour: the mapping gives B, G, R
        DisplayRowBytes(mapping, image, row, scratch);
        for (int c = 0; c < columns; c++, rgb += 3)
            rgb[0] = scratch[3 * c + 2], rgb[1] = scratch[3 * c + 1], rgb[2] = scratch[3 * c];
    } else {   // deeper grey: one byte each
        DisplayRowBytes(mapping, image, row, scratch);
        for (int c = 0; c < columns; c++, rgb += 3) rgb[0] = rgb[1] = rgb[2] = scratch[c];
    }
}
