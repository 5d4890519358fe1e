// The Brother embroidery importer: a PEC file, or the PEC block inside a PES
// file (the rest of a PES file is not read). It also holds the thread colour
// table and the thread layers that the DST importer shares. Offsets read
// from the file are checked against its size before they are followed.
#include <cstdio>
#include <cstring>

#include "core/datafile.h"
#include "core/items.h"
#include "filters/embroidery.h"
#include "filters/importparts.h"
#include "format/records.h"

const ThreadColour kThreadColours[kThreadColourCount] = {
    {"Prussian Blue", 14, 31, 124},    {"Blue", 10, 85, 163},              {"Teal Green", 48, 135, 119},
    {"Cornflower Blue", 75, 107, 175}, {"Red", 237, 23, 31},               {"Reddish Brown", 209, 92, 0},
    {"Magenta", 145, 54, 151},         {"Light Lilac", 228, 154, 203},     {"Lilac", 145, 95, 172},
    {"Mint Green", 157, 214, 125},     {"Deep Gold", 232, 169, 0},         {"Orange", 254, 186, 53},
    {"Yellow", 255, 255, 0},           {"Lime Green", 112, 188, 31},       {"Brass", 192, 148, 0},
    {"Silver", 168, 168, 168},         {"Russet Brown", 123, 111, 0},      {"Cream Brown", 255, 255, 179},
    {"Pewter", 79, 85, 86},            {"Black", 0, 0, 0},                 {"Ultramarine", 11, 61, 145},
    {"Royal Purple", 119, 1, 118},     {"Dark Gray", 41, 49, 51},          {"Dark Brown", 42, 19, 1},
    {"Deep Rose", 246, 74, 138},       {"Light Brown", 178, 118, 36},      {"Salmon Pink", 252, 187, 196},
    {"Vermillion", 254, 55, 15},       {"White", 240, 240, 240},           {"Violet", 106, 28, 138},
    {"Seacrest", 168, 221, 196},       {"Sky Blue", 37, 132, 187},         {"Pumpkin", 254, 179, 67},
    {"Cream Yellow", 255, 240, 141},   {"Khaki", 208, 166, 96},            {"Clay Brown", 209, 84, 0},
    {"Leaf Green", 102, 186, 73},      {"Peacock Blue", 19, 74, 70},       {"Gray", 135, 135, 135},
    {"Warm Gray", 216, 202, 198},      {"Dark Olive", 67, 86, 7},          {"Flesh Pink", 254, 227, 197},
    {"Pink", 249, 147, 188},           {"Deep Green", 0, 56, 34},          {"Lavender", 178, 175, 212},
    {"Wisteria Violet", 104, 106, 176}, {"Beige", 239, 227, 185},          {"Carmine", 247, 56, 102},
    {"Amber Red", 181, 76, 100},       {"Olive Green", 19, 43, 26},        {"Dark Fuschia", 199, 1, 85},
    {"Tangerine", 254, 158, 50},       {"Light Blue", 168, 222, 235},      {"Emerald Green", 0, 103, 26},
    {"Purple", 78, 41, 144},           {"Moss Green", 47, 126, 32},        {"Flesh Pink", 253, 217, 222},
    {"Harvest Gold", 255, 217, 17},    {"Electric Blue", 9, 91, 166},      {"Lemon Yellow", 240, 249, 112},
    {"Fresh Green", 227, 243, 91},     {"Orange", 255, 200, 100},          {"Cream Yellow", 255, 200, 150},
    {"Applique", 255, 200, 200},
};

namespace {

const char* const kPecSetup[] = {
    "-gu1.0000mm,1000.0\xB5m,0.1cm,0.001m,0.03937007874\"", "-gd.1,FFFFFF,909090,FFFFFF,FFFF00",
    "-gc0,0,0,0,0,0,0,,,0", "-gm15,6,3,4", "-gp1,0,.03937,0,0,0,0,24", "-gs0.1,1,0.1,1.0,10.0,0.025\"",
    "-gz0,0", "-y0", "-y0:000000,FFFFFF,0,Master", "-dp.01,.005,.03,.03,.002", "-dy", "-b",
};

// The hoop: its inner and outer frame and a centre mark, as one component.
const char* const kHoopRecords[] = {
    "Component:: Flags:4 Bounds:-104.675,-158.65;104.675,158.65 Name:$$LGH",
    "Line:: Layer:0 Width:.01 Vertices:-80,-130;80,-130",
    "Line:: Layer:0 Width:.01 Vertices:80,-130;80,130",
    "Line:: Layer:0 Width:.01 Vertices:80,130;-80,130",
    "Line:: Layer:0 Width:.01 Vertices:-80,130;-80,-130",
    "Line:: Layer:0 Width:12.5 Vertices:98.425,-152.4;98.425,152.4",
    "Line:: Layer:0 Width:12.5 Vertices:98.425,152.4;-98.425,152.4",
    "Line:: Layer:0 Width:12.5 Vertices:-98.425,152.4;-98.425,-152.4",
    "Line:: Layer:0 Width:12.5 Vertices:-98.425,-152.4;98.425,-152.4",
    "Line:: Layer:0 Width:.010 Vertices:0,5;0,-5",
    "Line:: Layer:0 Width:.010 Vertices:-5,0;5,0",
    "Arc:: Layer:0 Center:0,0 Radius:1 Width:.01",
    "EndComp:: InsertionPoint:0,0",
};

constexpr int64_t kPecStitchStart = 528;   // block offset of the stitch stream
constexpr double kStitchUnit = 0.1;        // mm per stream unit
constexpr double kStitchWidth = 0.08;      // mm

bool NextByte(BufferedFile* file, int* byte) {
    if (!MoreFileBytes(file)) return false;
    *byte = ReadFileByte(file);
    return true;
}

// The PEC block's file offset, or -1 when the bytes are not a PEC or PES
// file whose block (up to its stitches) lies inside the file. A PES file's
// label is looked at by seeking there; the position is put back at 0.
int64_t FindPecBlock(BufferedFile* file) {
    const unsigned char* b = file->buffer + file->position;
    int n = file->count - file->position;
    int64_t block = -1;
    if (n >= 11 && std::memcmp(b, "#PEC0001LA:", 11) == 0) {
        block = 8;
    } else if (n >= 12 && std::memcmp(b, "#PES00", 6) == 0) {
        block = int64_t(b[8]) | int64_t(b[9]) << 8 | int64_t(b[10]) << 16 | int64_t(b[11]) << 24;
        if (block >= file->size - 20) return -1;
        if (block + kPecStitchStart > file->size) return -1;
        unsigned char label[3] = {};
        bool labelled = SeekFile(file, block) && ReadFileBytes(file, label, 3) == 3 && std::memcmp(label, "LA:", 3) == 0;
        SeekFile(file, 0);
        if (!labelled) return -1;
    } else {
        return -1;
    }
    return block + kPecStitchStart <= file->size ? block : -1;
}

// A move in its short form (one byte, bit 7 clear).
int ShortPecMove(int b) { return b & 0x40 ? b - 128 : b; }

// A move in its long form: 12 bits of two's complement; bit 5 of the first
// byte marks a jump.
int LongPecMove(int first, int second, bool* jump) {
    int value = (first & 0x0F) << 8 | second;
    if (first & 0x20) *jump = true;
    return first & 0x08 ? value - 4096 : value;
}

void ReadPecStitches(ImportTally* tally, Cell* head, BufferedFile* file, int64_t block) {
    unsigned char graphic[16] = {};
    SeekFile(file, block + 512);
    ReadFileBytes(file, graphic, 16);
    int64_t x = int16_t(graphic[8] | graphic[9] << 8);
    int64_t y = -int64_t(int16_t(graphic[10] | graphic[11] << 8));
    uint16_t layer = 1;
    const uint8_t widthSub = ValueSubType(2, 0);
    while (!tally->failed) {
        int b1, b2;
        if (!NextByte(file, &b1) || !NextByte(file, &b2)) return;
        if (b1 == 0xFF && b2 == 0x00) return;
        if (b1 == 0xFE && b2 == 0xB0) {
            if (layer < kImportSharedLayer) layer++;   // never onto layer 0 or the Ratnest
            int dropped;
            NextByte(file, &dropped);
            continue;
        }
        // The pair holds the x move's long form, or its short form and the
        // y move's first byte.
        bool jump = false;
        int dx, dy, y1 = b2;
        if (b1 & 0x80) {
            dx = LongPecMove(b1, b2, &jump);
            if (!NextByte(file, &y1)) return;
        } else {
            dx = ShortPecMove(b1);
        }
        if (y1 & 0x80) {
            int y2;
            if (!NextByte(file, &y2)) return;
            dy = LongPecMove(y1, y2, &jump);
        } else {
            dy = ShortPecMove(y1);
        }
        int64_t nx = x + dx, ny = y - dy;
        ImportMade(tally, NewLineItem(head, layer, jump ? 1 : 0, widthSub, kStitchWidth, x * kStitchUnit, y * kStitchUnit,
                                      nx * kStitchUnit, ny * kStitchUnit, nullptr));
        x = nx, y = ny;
    }
}

}  // namespace

int DefineThreadLayer(Cell* dataFile, int block, int index) {
    if (index < 0) index = 0;
    if (index > kThreadColourCount - 1) index = kThreadColourCount - 1;
    const ThreadColour& c = kThreadColours[index];
    char name[64];
    std::snprintf(name, sizeof name, "B%d-C%d %s", block + 1, index + 1, c.name);
    uint32_t colour = uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
    ImportLayerByName(dataFile, 4, colour, colour ^ 0xFFFFFF, name);
    return 1;
}

int ReadPecColourList(Cell* dataFile, BufferedFile* file, int64_t blockOffset) {
    int count = 0;
    SeekFile(file, blockOffset + 48);
    NextByte(file, &count);
    for (int i = 0; i <= count; i++) {
        int thread = 0;
        NextByte(file, &thread);
        DefineThreadLayer(dataFile, i, thread - 1);
    }
    return count;
}

uint32_t ImportPecStitches(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                           uint16_t code) {
    (void)window, (void)fileName;
    if (ImportStepFor(kRuleA, kFileTypePec, code) == kImportRefuse || !dataFile || !file) return 0;
    int64_t block = FindPecBlock(file);
    if (block < 0) return 0;
    ImportTally tally = StartImportTally(file);
    ApplyImportOptions(dataFile, kPecSetup, std::size(kPecSetup));
    ReadPecColourList(dataFile, file, block);
    Cell* cursor = dataFile;
    for (const char* record : kHoopRecords)
        if (cursor) cursor = ImportMade(&tally, ParseNativeRecord(dataFile, cursor, record, 0, 0, 0, 0));
    if (!tally.failed) ReadPecStitches(&tally, dataFile, file, block);
    // A read error or a stitch not made: not the whole design, so refused.
    if (!ImportWhole(&tally, file)) return 0;
    return KindAndCode(kEditorEmbroidery, kFileTypePec);
}
