// Raw rasters described by a header file, such as elevation models: the
// file given is a text header of keyword lines; the samples, one band of 8,
// 16 or 32-bit integers, lie in a file of the same name with the extension
// "dem", "hgt" or "img". The image opens as an astro document placed at the
// header's map position.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "filters/importparts.h"
#include "filters/pixelimage.h"
#include "format/chains.h"
#include "format/savefile.h"

namespace {

constexpr int kMaxOtherLines = 15;   // header lines that are none of the keywords
constexpr long kMaxRows = 8191;
constexpr long kMaxColumns = 16383;
constexpr long kMaxGapBytes = 1L << 30;   // past any file of 8191 rows the gaps could fit

struct RasterHeader {
    bool bigEndian;
    long rows, columns, bands, bits, gap;
    double ulx, uly, pixelSize;
};

// Takes a keyword line into the header; false when the line is none of them.
bool ReadKeywordLine(RasterHeader& h, const char* line) {
    static const char* const kKeywords[] = {"BYTEORDER", "LAYOUT", "NROWS", "NCOLS", "NBANDS", "NBITS", "BANDROWBYTES",
                                            "TOTALROWBYTES", "BANDGAPBYTES", "NODATA", "ULXMAP", "ULYMAP", "XDIM", "YDIM"};
    for (int k = 0; k < int(std::size(kKeywords)); k++) {
        size_t n = std::strlen(kKeywords[k]);
        if (std::strncmp(line, kKeywords[k], n) != 0) continue;
        const char* v = line + n;
        while (*v == ' ' || *v == '\t') v++;
        switch (k) {
        case 0: h.bigEndian = *v == 'M' || *v == 'm'; break;   // BYTEORDER
        case 2: h.rows = std::strtol(v, nullptr, 10); break;
        case 3: h.columns = std::strtol(v, nullptr, 10); break;
        case 4: h.bands = std::strtol(v, nullptr, 10); break;
        case 5: h.bits = std::strtol(v, nullptr, 10); break;
        case 8: h.gap = std::strtol(v, nullptr, 10); break;
        case 10: h.ulx = std::strtod(v, nullptr); break;
        case 11: h.uly = std::strtod(v, nullptr); break;
        case 12:   // XDIM and YDIM: the later one wins
        case 13: h.pixelSize = std::strtod(v, nullptr); break;
        default: break;   // read, not used
        }
        return true;
    }
    return false;
}

// The header's name with the extension put in place of its last one.
std::string DataFileName(const std::string& header, const char* extension) {
    size_t dot = header.rfind('.');
    size_t slash = header.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return header + "." + extension;
    return header.substr(0, dot + 1) + extension;
}

}  // namespace

uint32_t ReadHeaderRaster(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName,
                          uint16_t code) {
    if (!AcceptsPixelCode(code, kFileTypeHeaderRaster) || !file || !target || !fileName) return 0;
    RasterHeader h = {};
    h.bands = 1;
    int others = 0;
    ImportTally tally = StartImportTally(file);
    while (ReadFileLine(file)) {
        if (ReadKeywordLine(h, file->line)) continue;
        if (++others > kMaxOtherLines) {
            SeekFile(file, 0);
            return 0;
        }
    }
    // A read error ends the lines as the header's end would, without the
    // keywords that were still to come.
    bool accepted = ImportWhole(&tally, file) && h.bands == 1 && (h.bits == 8 || h.bits == 16 || h.bits == 32) &&
                    h.rows >= 1 && h.rows <= kMaxRows && h.columns >= 1 && h.columns <= kMaxColumns && h.gap >= 0 &&
                    h.gap <= kMaxGapBytes;
    SeekFile(file, 0);
    if (!accepted) return 0;

    // The data file beside the header; a bare name lies in the document's folder.
    std::string name = fileName;
    if (name.find('\\') == std::string::npos) {
        Cell* head = target;
        while ((head->tag & kItemKindMask) != 0 && PrevMember(head) && PrevMember(head) != target) head = PrevMember(head);
        std::string path = DocumentPath(head);
        size_t slash = path.rfind('\\');
        if (slash != std::string::npos) name = path.substr(0, slash + 1) + name;
    }
    BufferedFile* data = NewBufferedFile();
    if (!data) return 0;
    bool opened = false;
    for (const char* extension : {"dem", "hgt", "img"})
        if ((opened = OpenReadFile(data, DataFileName(name, extension).c_str()) != 0)) break;
    int sampleBytes = int(h.bits / 8);
    int64_t rowBytes = int64_t(h.columns) * sampleBytes;
    if (!opened || data->size < h.rows * rowBytes + (h.rows - 1) * int64_t(h.gap)) {
        FreeBufferedFile(data);
        return 0;
    }

    int bits = h.bits == 8 ? 8 : h.bits == 16 ? -16 : 32;
    PixelBuffer* image = NewPixelBuffer(int(h.columns), int(h.rows), 1, bits);
    if (!image) {
        FreeBufferedFile(data);
        return 0;
    }
    std::vector<uint8_t> skip(4096);
    bool whole = true;
    for (long r = 0; r < h.rows && whole; r++) {
        uint8_t* row = image->rowTable[r];
        whole = ReadFileBytes(data, row, int(rowBytes)) == rowBytes;
        if (h.bigEndian && sampleBytes > 1)
            for (int64_t i = 0; i < rowBytes; i += sampleBytes)
                for (int a = 0, b = sampleBytes - 1; a < b; a++, b--) std::swap(row[i + a], row[i + b]);
        for (long left = r + 1 < h.rows ? h.gap : 0; left > 0 && whole;) {
            int piece = left > 4096 ? 4096 : int(left);
            whole = ReadFileBytes(data, skip.data(), piece) == piece;
            left -= piece;
        }
    }
    FreeBufferedFile(data);
    if (!whole) {
        FreePixelBuffer(image);
        return 0;
    }
    double pixelSize = h.pixelSize > 0 ? h.pixelSize : 0.01;
    image->resolution = pixelSize;
    if (bits == 8) SetGreyPalette(image);
    for (DisplayLevels& levels : image->levels) levels = {-2.0f, 0.0f, 6000.0f};
    bool newItem = (target->tag & kItemKindMask) == 0;
    Cell* item = PlacePixelImage(nullptr, target, image, fileName, 6);
    if (!item) return 0;
    if (newItem) {
        // Placed by its lower-left pixel.
        PixelArrayCells cells;
        IndexPixelArrayCells(&cells, item);
        if (cells.x) cells.x->a.d = h.ulx;
        if (cells.y) cells.y->a.d = h.uly - double(h.rows - 1) * pixelSize;
    }
    return KindAndCode(kEditorAstro, kFileTypeFits);
}
