// Builders for the pixel editor tests: a PixelArray holding a buffer of any
// pixel type, filled from a picture of characters, and reading it back.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "tests/core/test_items.h"

namespace pixeltools {

// Puts the buffer into a new PixelArray of the document (its own (1,8)
// image is freed); answers the item.
inline Cell* ArrayWith(Cell* doc, PixelBuffer* buffer, double resolution = 0.1) {
    Cell* item = testitems::AddPixelArray(doc, buffer->columns, buffer->rows, 0, 0, 0, resolution);
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    FreePixelBuffer(static_cast<PixelBuffer*>(cells.currentImage->b.ptr));
    cells.currentImage->b = WordOfPtr(buffer);
    return item;
}

// A (1,8) image from rows of digits and letters: each character is its
// sample value as a hexadecimal digit.
inline PixelBuffer* GreyPicture(const std::vector<std::string>& rows) {
    PixelBuffer* b = NewPixelBuffer(int(rows[0].size()), int(rows.size()), 1, 8);
    for (size_t r = 0; r < rows.size(); r++)
        for (size_t c = 0; c < rows[r].size(); c++) b->rowTable[r][c] = uint8_t(std::stoi(std::string(1, rows[r][c]), nullptr, 16));
    return b;
}

inline std::vector<std::string> GreyRows(const PixelBuffer* b) {
    std::vector<std::string> out;
    for (int r = 0; r < b->rows; r++) {
        std::string s;
        for (int c = 0; c < b->columns; c++) s += "0123456789ABCDEF"[b->rowTable[r][c] & 15];
        out.push_back(s);
    }
    return out;
}

template <typename T>
T& Sample(PixelBuffer* b, int column, int row, int part = 0) {
    return reinterpret_cast<T*>(b->rowTable[row])[column * (b->channels == 4 && sizeof(T) == 4 && b->bits == -32 ? 4 : 1) + part];
}

}  // namespace pixeltools
