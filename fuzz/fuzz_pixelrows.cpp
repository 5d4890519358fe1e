// Fuzz target for the pixel rows of native text: the input's first line is
// the fields of a PixelArray record, the other lines are row lines (and
// whatever else), read into a PixelArray as the data file reader reads them.
// An image that was made is written back in measure and keep mode, and the
// text written must read back to the same pixels. Nothing may crash, hang or
// touch memory it does not own; everything is freed.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "format/pixelrows.h"
#include "format/records.h"
#include "pixel/rotate.h"

namespace {

std::vector<std::string> SplitLines(const char* text, size_t size) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; i++) {
        if (text[i] == '\n') lines.emplace_back();
        else if (text[i] != '\r' && text[i]) lines.back().push_back(text[i]);
    }
    return lines;
}

// Reads the lines into a new PixelArray at the end of the document;
// answers its image, or null.
PixelBuffer* ReadImage(Cell* head, const std::vector<std::string>& lines, int64_t textBytes) {
    Cell* before = PrevMember(head);
    ParseNativeRecord(head, head, lines[0].c_str(), 0, 0, 0, 0);
    Cell* item = PrevMember(head);
    if (item == before) return nullptr;
    PixelRowReader reader = {};
    ReadPixelImageHeader(&reader, item, lines[0].c_str(), textBytes);
    for (size_t i = 1; i < lines.size(); i++) ReadPixelRow(&reader, lines[i].c_str());
    return GetCurrentImage(item);
}

bool SameCarriedPixels(const PixelBuffer* a, const PixelBuffer* b) {
    if (a->channels != b->channels || a->bits != b->bits || a->rows != b->rows || a->columns != b->columns)
        return false;
    int pixelBytes = PixelBytes(a->channels, a->bits);
    // The fourth byte of a colour pixel and the fourth float of a float
    // colour pixel are not written.
    int carried = a->channels == 4 ? pixelBytes * 3 / 4 : pixelBytes;
    for (int r = 0; r < a->rows; r++)
        for (int c = 0; c < a->columns; c++)
            if (std::memcmp(a->rowTable[r] + size_t(c) * pixelBytes, b->rowTable[r] + size_t(c) * pixelBytes,
                            size_t(carried)))
                return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Cell* head = CreateDataFile(nullptr, nullptr, KindAndCode(kEditorPixel, 0x4336));
    if (!head) return 0;
    std::string text = "PixelArray:: " + std::string(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines = SplitLines(text.data(), text.size());
    PixelBuffer* image = ReadImage(head, lines, int64_t(size));

    if (image) {
        std::string record = "PixelArray:: Width:" + std::to_string(image->columns) +
                             " Height:" + std::to_string(image->rows);
        std::vector<char> line(262146);
        std::memcpy(line.data(), record.c_str(), record.size() + 1);
        int64_t count = FormatPixelRows(image, line.data(), line.size(), {kPixelRowsMeasure, nullptr, nullptr});
        if (count > 0) {   // 0: a row too wide for a file line
            std::vector<char> whole(record.size() + size_t(count) + 1);
            std::memcpy(whole.data(), record.c_str(), record.size() + 1);
            if (FormatPixelRows(image, whole.data(), whole.size(), {kPixelRowsKeep, nullptr, nullptr}) != count)
                std::abort();
            PixelBuffer* again = ReadImage(head, SplitLines(whole.data(), whole.size() - 1), int64_t(whole.size()));
            if (!again || !SameCarriedPixels(image, again)) std::abort();
        }
    }
    ReleaseCellTree(head->link);
    return 0;
}
