// Helpers of the image reader and writer tests: reading a file through one
// reader or the chain as the open sequence hands it over, writing an image
// to a named file, images filled with a pattern, pixel comparison, and
// running an outside checker.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/pixelbuffer.h"
#include "filters/pixelimage.h"
#include "format/chains.h"
#include "tests/testfiles.h"

namespace imagetest {

using Reader = uint32_t (*)(EditingWindow*, Cell*, BufferedFile*, const char*, uint16_t);

// Opens the file, fills the first block and calls the reader (the chain
// ReadPixelImage by default). `position` receives the read position after
// the call.
inline uint32_t ReadImageFile(const std::string& path, Cell* target, uint16_t code, EditingWindow* window = nullptr,
                              Reader reader = ReadPixelImage, int64_t* position = nullptr) {
    testfiles::FilePtr file(NewBufferedFile());
    if (!OpenReadFile(file.get(), path.c_str())) return 0;
    ReadFileBlock(file.get());
    uint32_t answer = reader(window, target, file.get(), path.c_str(), code);
    if (position) *position = file->offset - file->count + file->position;
    return answer;
}

// The current image of the last member of the DataFile, or null.
inline PixelBuffer* LastImage(Cell* head) {
    Cell* last = PrevMember(head);
    return last == head ? nullptr : PlacedImage(last);
}

// An image of the type with every sample set from its position, so that a
// row or column out of place shows.
inline PixelBuffer* PatternImage(int columns, int rows, int channels, int bits) {
    PixelBuffer* image = NewPixelBuffer(columns, rows, channels, bits);
    if (!image) return nullptr;
    int pixelBytes = PixelBytes(channels, bits);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) {
            uint8_t* p = image->rowTable[r] + size_t(c) * pixelBytes;
            int v = (r * 131 + c * 7) % 65536;
            switch (channels * 100 + bits) {
            case 108: p[0] = uint8_t(v); break;
            case 116: { uint16_t s = uint16_t(v * 13); std::memcpy(p, &s, 2); break; }
            case 84: { int16_t s = int16_t(v - 30000); std::memcpy(p, &s, 2); break; }
            case 132: { int32_t s = v * 40000 - 1000000000; std::memcpy(p, &s, 4); break; }
            case 68: { float s = float(v) * 0.37f - 100; std::memcpy(p, &s, 4); break; }
            case 408: p[0] = uint8_t(v); p[1] = uint8_t(v >> 3); p[2] = uint8_t(v * 5); p[3] = 0; break;
            default: {   // (4,-32)
                float s[4] = {float(v) * 0.5f, float(v) - 7.25f, -float(v), 0};
                std::memcpy(p, s, 16);
                break;
            }
            }
        }
    SetGreyPalette(image);
    return image;
}

// "" when the pixels agree; else where the first difference is. `carried`
// bytes of each pixel are compared (12 of a float colour pixel, 3 of a
// colour byte pixel: their fourth value is not carried by every format).
inline std::string PixelDifference(const PixelBuffer* a, const PixelBuffer* b, int carried = 0) {
    if (!a || !b) return "missing image";
    if (a->channels != b->channels || a->bits != b->bits)
        return "type (" + std::to_string(a->channels) + "," + std::to_string(a->bits) + ") against (" +
               std::to_string(b->channels) + "," + std::to_string(b->bits) + ")";
    if (a->rows != b->rows || a->columns != b->columns) return "size";
    int pixelBytes = PixelBytes(a->channels, a->bits);
    if (!carried) carried = pixelBytes;
    for (int r = 0; r < a->rows; r++)
        for (int c = 0; c < a->columns; c++)
            if (std::memcmp(a->rowTable[r] + size_t(c) * pixelBytes, b->rowTable[r] + size_t(c) * pixelBytes,
                            size_t(carried)))
                return "row " + std::to_string(r) + " column " + std::to_string(c);
    return "";
}

// Runs the command; its exit status, with stdout and stderr in `output`.
inline int RunCommand(const std::string& command, std::string* output) {
    std::string text;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    int status = pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace imagetest
