// The ESRI shape file importer: points, polylines and polygons become Pads,
// Lines and Fills, each record on a layer of its own named by its record
// number, in a cycle of colours. The attribute (.dbf) and index (.shx)
// files are not read. Every count and part start is checked against the
// record's length before use; a record that does not fit ends the import.
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "core/textchain.h"
#include "filters/importparts.h"
#include "filters/shapeimport.h"
#include "format/options.h"

namespace {

const char* const kShapeSetup[] = {
    "-gu1.00000\",25.40000000000mm", "-gs0.01,1,0.001,0.01,0.10", "-gm7,6,3,0",
    "-gd.1,FFFFFF,222222,FFFFFF,FFFF00",
};

// Screen colours of the record layers by colour index (1-6, 9-14).
const uint32_t kShapeColours[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAAAA00, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF00, 0xFFFFFF,
};

uint32_t LittleEndian32(const unsigned char* b) { return b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24; }
double LittleEndianDouble(const unsigned char* b) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; i--) v = v << 8 | b[i];
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

bool LooksLikeShapeFile(const unsigned char* b, int n) {
    static const unsigned char kCode[4] = {0, 0, 0x27, 0x0A};
    static const unsigned char kVersion[4] = {0xE8, 0x03, 0, 0};
    if (n < 100) return false;
    return std::memcmp(b, kCode, 4) == 0 && std::memcmp(b + 28, kVersion, 4) == 0 &&
           (b[32] == 1 || b[32] == 3 || b[32] == 5) && b[33] == 0 && b[34] == 0 && b[35] == 0;
}

// The record layers of one import: found by name in a table built once, new
// ones made after the last layer record without a walk of the layers.
struct ShapeLayers {
    Cell* head;
    std::unordered_map<std::string, uint16_t> byName;
    uint32_t next;     // the next free number
    Cell* last;        // the layer record the next one follows

    void Start(Cell* dataFile) {
        head = dataFile;
        next = 0;
        last = nullptr;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
            if (m->tag != kTagHeaderRecord || CellKey(m) != kHeaderKeyLayer) continue;
            char name[64] = "";
            if (Cell* print = FindSubCell(m, kLayerCodePrint)) {
                Cell start{};
                start.link = print->link;
                CopyRecordText(name, sizeof name, &start);
            }
            byName.emplace(name, m->value);
            if (m->value != kRatnestLayer) {
                if (m->value + 1u > next) next = m->value + 1u;
                last = m;
            }
        }
    }

    uint16_t Get(const std::string& name, uint32_t screen) {
        auto found = byName.find(name);
        if (found != byName.end()) return found->second;
        if (next >= kImportSharedLayer) return kImportSharedLayer;
        uint16_t number = uint16_t(next);
        Cell* record = nullptr;
        if (!last) {
            // The first layer of the document: where the tables place it.
            if (!SetImportLayer(head, number, kLayerDrawing, screen, screen ^ 0xFFFFFF, name.c_str()))
                return kImportSharedLayer;
            record = FindLayer(head, number);
        } else {
            record = AllocTaggedCell(MakeItemTagWord(kTagHeaderRecord, uint8_t(kHeaderKeyLayer >> 8), number));
            if (!record) return kImportSharedLayer;
            CellWord s, p;
            s.u = screen;
            p.u = screen ^ 0xFFFFFF;
            Cell* colour = ChainAppendValue(record, kLayerCodeScreen, kLayerDrawing, s, WordOfInt(-1));
            Cell* print = colour ? ChainAppendValue(colour, kLayerCodePrint, 0, p, WordOfInt(0)) : nullptr;
            if (print) StoreTextChunks(print, name.c_str());
            ListInsertBefore(record, NextMember(last));
        }
        last = record;
        next++;
        byName.emplace(name, number);
        return number;
    }
};

// One polyline or polygon record's content after its shape type. False
// when its counts or part starts do not fit its length, or an item could
// not be made (the tally then says so).
bool ReadParts(ImportTally* tally, Cell* head, uint16_t layer, int type, const unsigned char* c, size_t length) {
    if (length < 40) return false;
    uint32_t parts = LittleEndian32(c + 32), points = LittleEndian32(c + 36);
    size_t at = 40;
    if (parts == 0 || parts > (length - at) / 4) return false;
    size_t pointsAt = at + size_t(parts) * 4;
    if (points > (length - pointsAt) / 16) return false;
    std::vector<uint32_t> starts(parts + 1);
    for (uint32_t i = 0; i < parts; i++) {
        starts[i] = LittleEndian32(c + at + 4 * i);
        if (starts[i] >= points || (i > 0 && starts[i] < starts[i - 1])) return false;
    }
    starts[parts] = points;
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (uint32_t part = 0; part < parts; part++) {
        Cell* fill = nullptr;
        Cell* last = nullptr;
        double px = 0, py = 0;
        for (uint32_t k = starts[part]; k < starts[part + 1]; k++) {
            double x = LittleEndianDouble(c + pointsAt + 16 * size_t(k));
            double y = LittleEndianDouble(c + pointsAt + 16 * size_t(k) + 8);
            if (!std::isfinite(x) || !std::isfinite(y)) continue;
            minX = std::fmin(minX, x), maxX = std::fmax(maxX, x), minY = std::fmin(minY, y), maxY = std::fmax(maxY, y);
            if (type == kShapePolyline) {
                if (k > starts[part] &&
                    !ImportMade(tally, NewLineItem(head, layer, 0, ValueSubType(6, 0), 0.01, px, py, x, y, nullptr)))
                    return false;
            } else {
                if (!fill) {
                    fill = ImportMade(tally, NewLineItem(head, layer, 0, ValueSubType(6, 0), 0.008333, 0, 0, 0, 0, nullptr));
                    if (!fill) return false;
                    if (Cell* width = FindSubCell(fill, 3)) width->value = 1;
                    for (last = fill; last->link;) last = last->link;
                }
                last = last ? ChainAppendValue(last, 7, kCoordinateSubType, WordOf(x), WordOfInt(0)) : nullptr;
                last = last ? ChainAppendValue(last, 11, kCoordinateSubType, WordOf(y), WordOfInt(0)) : nullptr;
                if (!ImportMade(tally, last)) return false;
            }
            px = x, py = y;
        }
        if (fill) {
            // The bounds cover every point of the record read so far.
            const uint8_t tags[] = {5, 9, 6, 10};
            const double bounds[] = {minX, minY, maxX, maxY};
            for (int i = 0; i < 4; i++)
                if (Cell* b = FindSubCell(fill, tags[i])) SetCellDouble(b, bounds[i]);
        }
    }
    return true;
}

int64_t BytesLeft(BufferedFile* file) { return file->size - (file->offset - file->count + file->position); }

}  // namespace

uint32_t* ReadBigEndian32(uint32_t* word) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(word);
    *word = uint32_t(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
    return word;
}

uint32_t ImportShapeFile(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                         uint16_t code) {
    if (!dataFile || !file || !LooksLikeShapeFile(file->buffer + file->position, file->count - file->position))
        return 0;
    // A document the file is added into keeps its settings and its layers.
    if (!HasUnitsRecord(dataFile)) ApplyImportOptions(dataFile, kShapeSetup, std::size(kShapeSetup));
    GetLayerByName(dataFile, kLayerSilk, 0x000000, 0xFFFFFF, "Zero");
    ImportTally tally = StartImportTally(file);
    unsigned char header[100];
    ReadFileBytes(file, header, sizeof header);
    ShapeLayers layers;
    layers.Start(dataFile);
    int colourIndex = 0;
    std::vector<unsigned char> content;
    for (;;) {
        unsigned char record[12];
        if (ReadFileBytes(file, record, 12) < 12) break;
        uint32_t number, words;
        std::memcpy(&number, record, 4);
        std::memcpy(&words, record + 4, 4);
        ReadBigEndian32(&number);
        ReadBigEndian32(&words);
        uint32_t type = LittleEndian32(record + 8);
        if (type == kShapeNull) break;
        colourIndex++;
        if (colourIndex % 8 == 0) colourIndex++;
        if (colourIndex % 8 == 7) colourIndex += 2;
        if (words < 2 || int64_t(words) * 2 - 4 > BytesLeft(file)) break;   // runs past the end of the file
        size_t length = size_t(words) * 2 - 4;
        content.resize(length);
        if (length && ReadFileDirect(file, content.data(), int64_t(length)) != int64_t(length)) break;
        if (type != kShapePoint && type != kShapePolyline && type != kShapePolygon) continue;
        uint16_t layer = layers.Get(std::to_string(number), kShapeColours[colourIndex % 16]);
        if (type == kShapePoint) {
            if (length < 16) break;
            double x = LittleEndianDouble(content.data()), y = LittleEndianDouble(content.data() + 8);
            if (std::isfinite(x) && std::isfinite(y) &&
                !ImportMade(&tally, NewPadItem(dataFile, layer, 7, ValueSubType(3, 0), 0.01, 0.01, 0, x, y, 0, 0, nullptr,
                                               nullptr)))
                break;
        } else if (!ReadParts(&tally, dataFile, layer, int(type), content.data(), length)) {
            break;
        }
    }
    // A read error or an item not made: refused, and the caller takes back
    // what was added, rather than a drawing with shapes missing.
    if (!ImportWhole(&tally, file)) return 0;
    return KindAndCode(kEditorDrawing, kFileTypeShape);
}
