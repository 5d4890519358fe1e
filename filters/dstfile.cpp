// The Tajima DST embroidery importer: a 512-byte text header whose CO: field
// gives the number of colour changes, then 3-byte stitch records whose
// moves are sums of ternary weights. Every record, the end record included,
// makes one Line item on its thread layer.
#include <cstring>

#include "core/datafile.h"
#include "core/items.h"
#include "filters/embroidery.h"
#include "filters/importparts.h"

namespace {

const char* const kDstSetup[] = {
    "-gu1.0000mm,1000.0\xB5m,0.1cm,0.001m,0.03937007874\"", "-gd.1,FFFFFF,909090,FFFFFF,FFFF00",
    "-gc.011,.013,.008,.008,.01,.002,.011", "-gm3,6,3,4", "-gp1,0,1.0,0,0,0,0,24",
    "-gs0.1,1,0.1,1.0,10.0,0.025\"", "-y0", "-y0:000000,FFFFFF,0,Master", "-dp.01,.005,.03,.03,.002", "-dy",
    "-b",
};

constexpr int kDstHeaderSize = 512;
constexpr int kDstFieldSearch = 256;   // a field's CR is looked for no further than this offset
constexpr double kStitchUnit = 0.1;    // mm per record unit
constexpr int64_t kDstThreadLayerLimit = 1024;   // layers the header's CO: may ask for
constexpr double kStitchWidth = 0.08;  // mm

// Weight of each bit (7 down to 0) of b0, b1 and b2 for x and for y.
const int kWeightX[3][8] = {
    {0, 0, 0, 0, -9, 9, -1, 1}, {0, 0, 0, 0, -27, 27, -3, 3}, {0, 0, 0, 0, -81, 81, 0, 0}};
const int kWeightY[3][8] = {
    {1, -1, 9, -9, 0, 0, 0, 0}, {3, -3, 27, -27, 0, 0, 0, 0}, {0, 0, 81, -81, 0, 0, 0, 0}};

int SumWeights(const int (*weights)[8], uint8_t b0, uint8_t b1, uint8_t b2) {
    const uint8_t bytes[3] = {b0, b1, b2};
    int sum = 0;
    for (int i = 0; i < 3; i++)
        for (int bit = 7; bit >= 0; bit--) sum += DstBit(bytes[i], bit) * weights[i][7 - bit];
    return sum;
}

}  // namespace

int DstBit(uint8_t byte, int n) { return byte >> n & 1; }

int DstDeltaX(uint8_t b0, uint8_t b1, uint8_t b2) { return SumWeights(kWeightX, b0, b1, b2); }

int DstDeltaY(uint8_t b0, uint8_t b1, uint8_t b2) { return SumWeights(kWeightY, b0, b1, b2); }

int DstRecordKind(uint8_t b2) {
    if (b2 == 0xF3) return 4;
    switch (b2 & 0xC3) {
    case 0x03: return 0;   // stitch
    case 0x83: return 2;   // jump
    case 0xC3: return 3;   // colour change
    default: return 1;     // other
    }
}

int LooksLikeDstHeader(const unsigned char* bytes, int count, int64_t* colourChanges) {
    static const char* const kFields[] = {"LA:", "ST:", "CO:", "+X:", "-X:", "+Y:", "-Y:"};
    int at = 0;
    for (int f = 0; f < 7; f++) {
        if (at + 3 > count || std::memcmp(bytes + at, kFields[f], 3) != 0) return 0;
        if (f == 2 && colourChanges) {
            int p = at + 3;
            while (p < count && bytes[p] == ' ') p++;
            bool negative = p < count && bytes[p] == '-';
            if (negative || (p < count && bytes[p] == '+')) p++;
            int64_t n = 0;
            while (p < count && bytes[p] >= '0' && bytes[p] <= '9' && n < 1000000000) n = n * 10 + (bytes[p++] - '0');
            *colourChanges = negative ? -n : n;
        }
        if (f == 6) break;
        while (at < count && at <= kDstFieldSearch && bytes[at] != 0x0D) at++;
        if (at >= count || bytes[at] != 0x0D) return 0;
        at++;
    }
    return 1;
}

int DefineDstThreadLayers(Cell* dataFile, int count) {
    for (int i = 0; i < count; i++) DefineThreadLayer(dataFile, i, i & 63);
    return count;
}

uint32_t ImportDstStitches(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                           uint16_t code) {
    (void)window, (void)fileName;
    if (ImportStepFor(kRuleA, kFileTypeDst, code) == kImportRefuse || !dataFile || !file) return 0;
    int64_t changes = 0;
    if (!LooksLikeDstHeader(file->buffer + file->position, file->count - file->position, &changes)) return 0;
    ApplyImportOptions(dataFile, kDstSetup, std::size(kDstSetup));
    // A colour change is a record: the file cannot announce more than it holds.
    int64_t records = file->size > kDstHeaderSize ? (file->size - kDstHeaderSize) / 3 : 0;
    int64_t colours = changes + 1;
    if (colours > records + 1) colours = records + 1;
    // Each layer made looks up the ones before it by name: past this many the
    // header's count would cost a time growing with its square.
    if (colours > kDstThreadLayerLimit) colours = kDstThreadLayerLimit;
    if (colours < 0) colours = 0;
    DefineDstThreadLayers(dataFile, int(colours));

    ImportTally tally = StartImportTally(file);
    unsigned char header[kDstHeaderSize];
    ReadFileBytes(file, header, kDstHeaderSize);
    int64_t x = 0, y = 0;
    uint16_t layer = 1;
    const uint8_t widthSub = ValueSubType(2, 0);
    unsigned char r[3];
    while (!tally.failed && ReadFileBytes(file, r, 3) == 3) {
        // Past the last layer number the changes stay there: never layer 0 or the Ratnest.
        if (DstRecordKind(r[2]) == 3 && layer < kImportSharedLayer) layer++;
        int64_t nx = x + DstDeltaX(r[0], r[1], r[2]), ny = y + DstDeltaY(r[0], r[1], r[2]);
        ImportMade(&tally, NewLineItem(dataFile, layer, 0, widthSub, kStitchWidth, x * kStitchUnit, y * kStitchUnit,
                                       nx * kStitchUnit, ny * kStitchUnit, nullptr));
        x = nx, y = ny;
    }
    // A read error or a stitch not made: not the whole design, so refused.
    if (!ImportWhole(&tally, file)) return 0;
    return KindAndCode(kEditorEmbroidery, kFileTypeDst);
}
