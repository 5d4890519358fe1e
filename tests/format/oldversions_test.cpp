// Tests of the readers of version 4, 3 and 2 files: each fixture opens
// through the import chain into the document its hand-written version 6
// equivalent gives (both written as version 6 text, read back and written
// again, so that the order of an item's cells does not count); the heads
// each reader takes or leaves; and the cases where the old formats differ:
// fills grown vertex by vertex, scales and import units, angles in 1/256
// turn, pad types holding their layer, component fields, option lines and
// the binary image blocks after the text, damaged ones included.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "core/pixelbuffer.h"
#include "core/settings.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "core/units.h"
#include "filters/chains.h"
#include "format/nativefile.h"
#include "format/version2.h"
#include "format/version3.h"
#include "format/version4.h"
#include "shell/editwindow.h"
#include "shell/options.h"
#include "shell/quicklaunch.h"
#include "shell/sound.h"

namespace {

struct FileDeleter {
    void operator()(BufferedFile* file) const { FreeBufferedFile(file); }
};
using FilePtr = std::unique_ptr<BufferedFile, FileDeleter>;

const LocalTime kStamp = {2004, 3, 0, 7, 0, 5, 0, 0};

using Reader = uint32_t (*)(EditingWindow*, Cell*, BufferedFile*, const char*, uint32_t);

std::string DataPath(const char* name) { return std::string(QV_TEST_DATA) + "/native/" + name; }

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string TempPath(const char* name) {
    return testing::TempDir() + "qv-oldver-" + std::to_string(getpid()) + "-" + name;
}

uint32_t ImportChain(EditingWindow* window, Cell* head, BufferedFile* file, const char* name, uint32_t code) {
    return RunImportChain(window, head, file, name, uint16_t(code));
}

// A PCB window with one new document, as the open sequence makes it.
struct Document {
    Document() {
        window = NewEditingWindowRecord(kEditorPcb, 0);
        head = CreateDataFile(window, "C:\\boards\\board.pcb", (uint32_t(kEditorPcb) << 16) | kFileTypeNative6);
        window->ActiveDataFile = head;
    }
    ~Document() {
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Reads the bytes as a file with the reader; `position` gets where the
    // file was left.
    uint32_t Read(const std::string& bytes, Reader reader = ImportChain, uint32_t requested = 0,
                  int* position = nullptr) {
        std::string path = TempPath("in.txt");
        {
            std::ofstream out(path, std::ios::binary);
            out << bytes;
        }
        FilePtr file(NewBufferedFile());
        if (!OpenReadFile(file.get(), path.c_str())) return 0xDEAD;
        ReadFileBlock(file.get());
        uint32_t answer = reader(nullptr, head, file.get(), path.c_str(), requested);
        if (position) *position = file->position;
        CloseFile(file.get());
        std::remove(path.c_str());
        return answer;
    }

    std::string Write() {
        std::string path = TempPath("out.txt");
        FilePtr file(NewBufferedFile());
        if (!OpenWriteFile(file.get(), path.c_str())) return "cannot create";
        uint32_t kind = DataFileKind(head) ? uint32_t(DataFileKind(head)) : uint32_t(kEditorPcb);
        WriteNativeDataFile(window, file.get(), kind << 16, kStamp);
        CloseFile(file.get());
        std::string bytes = ReadBytes(path);
        std::remove(path.c_str());
        return bytes;
    }

    // The document as version 6 text read back and written again, so that
    // two documents holding the same things in another cell order agree.
    std::string Settled() {
        Document again;
        again.Read(Write(), ReadNativeDataFile);
        return again.Write();
    }

    // The top-level items and component members, in list order.
    std::vector<Cell*> Items() {
        std::vector<Cell*> items;
        for (Cell* m = head; NextItem(m);)
            if (m->tag != 0 && m->tag != kTagHeaderRecord) items.push_back(m);
        return items;
    }
    Cell* First(uint8_t kind) {
        for (Cell* m : Items())
            if (ItemKind(m) == kind) return m;
        return nullptr;
    }

    EditingWindow* window;
    Cell* head;
};

// The first line where two texts differ, or an empty text.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string p, q;
    for (int line = 1;; line++) {
        bool more = bool(std::getline(x, p)), also = bool(std::getline(y, q));
        if (!more && !also) return "";
        if (p != q || more != also) return "line " + std::to_string(line) + ": \"" + p + "\" against \"" + q + "\"";
    }
}

double Value(Cell* item, uint8_t tag) { return GetCellValue(FindSubCell(item, tag)); }
int Precision(Cell* item, uint8_t tag) { return FindSubCell(item, tag)->subType & 0x0F; }

std::string Text(const Cell* first) {
    char text[256];
    CopyCellText(text, sizeof text, first);
    return text;
}

// The texts of a component's parameter records by key, "key=text;...".
std::string Parameters(Cell* component) {
    std::string out;
    for (Cell* m = NextMember(component->link); m != component->link; m = NextMember(m))
        if (m->tag == kTagHeaderRecord && m->subType != 0) {
            char key[16];
            std::snprintf(key, sizeof key, "%04X=", CellKey(m));
            out += key + Text(m->link) + ";";
        }
    return out;
}

std::vector<std::pair<double, double>> Vertices(Cell* line) {
    std::vector<std::pair<double, double>> points;
    for (Cell* v = FirstFillVertex(line); v; v = NextFillVertex(v)) points.push_back({v->a.d, v->link->a.d});
    return points;
}

std::string VisualSound() {
    char text[32];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendVisualSound(out);
    return std::string(text, size_t(out.at - text));
}

// ---- The fixtures against their version 6 equivalents

TEST(OldVersions, FilesOpenAsTheirVersion6Equivalents) {
    struct Case {
        const char* file;
        const char* equivalent;
        uint32_t answer;
    } cases[] = {
        {"version4.txt", "version4_as6.txt", (2u << 16) | kFileTypeLegacy4},
        {"version3.txt", "version3_as6.txt", (2u << 16) | kFileTypeLegacy3},
        {"version2.txt", "version2_as6.txt", (2u << 16) | kFileTypeLegacy2},
    };
    for (const Case& c : cases) {
        Document old;
        EXPECT_EQ(old.Read(ReadBytes(DataPath(c.file))), c.answer) << c.file;
        Document six;
        EXPECT_EQ(six.Read(ReadBytes(DataPath(c.equivalent))), (2u << 16) | kFileTypeNative6) << c.equivalent;
        EXPECT_EQ(FirstDifference(old.Settled(), six.Settled()), "") << c.file;
    }
}


// ---- Heads

TEST(OldVersions, EachReaderTakesOnlyItsOwnHead) {
    const std::string schematic4 = "-y0:FFFFFF,000000,0,Frame\r\n-y1:FF0000,00FFFF,4,Symbols\r\n-y2:00FF00,FF00FF,6,Wires\r\n";
    const std::string schematic3 = "-y0:15,0,Frame\r\n-y1:4,4,Symbols\r\n-y2:2,6,Wires\r\n";
    struct Case {
        const char* name;
        Reader reader;
        std::string text;
        uint32_t requested;
        uint32_t answer;
    } cases[] = {
        {"v4 PCB", ReadLegacyV4File, "Tavrel Version 4.0\r\n", 0, 0x24334},
        {"v4 schematic", ReadLegacyV4File, "Tavrel Version 4.1\r\n" + schematic4, 0, 0x34334},
        {"v4 asked for", ReadLegacyV4File, "Tavrel Version 4.", 0x4334, 0x24334},
        {"v4 with kind bits", ReadLegacyV4File, "Tavrel Version 4.", (3u << 16) | 0x4334, 0x24334},
        {"v4 other code", ReadLegacyV4File, "Tavrel Version 4.0\r\n", 0x4336, 0},
        {"v4 without the point", ReadLegacyV4File, "Tavrel Version 4\r\n", 0, 0},
        {"v4 lower case", ReadLegacyV4File, "tavrel Version 4.0\r\n", 0, 0},
        {"v4 given a v3 file", ReadLegacyV4File, "Tavrel Version 3.0\r\n", 0, 0},
        {"v3 PCB", ReadLegacyV3File, "Tavrel Version 3.2\r\n", 0, 0x24333},
        {"v3 schematic", ReadLegacyV3File, "Tavrel Version 3.0\r\n" + schematic3, 0x4333, 0x34333},
        {"v3 other code", ReadLegacyV3File, "Tavrel Version 3.0\r\n", 0x4332, 0},
        {"v3 given a v2 file", ReadLegacyV3File, "Tavrel Version 2.0\r\n", 0, 0},
        {"v2", ReadLegacyV2File, "Tavrel Version 2.9\r\n", 0, 0x24332},
        {"v2 is always a PCB", ReadLegacyV2File, "Tavrel Version 2.0\r\n" + schematic3, 0x4332, 0x24332},
        {"v2 other code", ReadLegacyV2File, "Tavrel Version 2.0\r\n", 0x4334, 0},
        {"v2 given a v6 file", ReadLegacyV2File, "Contents: Tavrel Version 6.0\r\n", 0, 0},
        {"empty", ReadLegacyV2File, "", 0, 0},
        {"chain: v4", ImportChain, "Tavrel Version 4.0\r\n", 0, 0x24334},
        {"chain: v3", ImportChain, "Tavrel Version 3.0\r\n", 0, 0x24333},
        {"chain: v2", ImportChain, "Tavrel Version 2.0\r\n", 0, 0x24332},
        {"chain: v2 asked as v4", ImportChain, "Tavrel Version 2.0\r\n", 0x4334, 0},
    };
    for (const Case& c : cases) {
        Document d;
        Cell* first = NextMember(d.head);
        int position = -1;
        EXPECT_EQ(d.Read(c.text, c.reader, c.requested, &position), c.answer) << c.name;
        if (c.answer) continue;
        EXPECT_EQ(position, 0) << c.name;   // untouched: the next reader tests the same bytes
        EXPECT_EQ(NextMember(first), d.head) << c.name;
    }
}

// ---- Version 4

TEST(OldVersions, Version4VertexLinesGrowTheFillBeforeThem) {
    Document d;
    d.Read("Tavrel Version 4.0\r\n"
           "1 3 0 0 0 1 1\r\n1 3 .5 1 0\r\n1 3 0 1 1\r\n"   // a fill: width 0, then two vertices
           "1 4 0 0 0 1 1\r\n1 3 0 5 5\r\n"                 // another layer: dropped
           "2 3 0 0 0 1 0 90 0 0\r\n1 3 0 5 5\r\n"          // after an arc: dropped
           "1 3 .01 0 0 1 1\r\n1 3 0 5 5\r\n",              // a line with a width: dropped
           ReadLegacyV4File);
    std::vector<Cell*> items = d.Items();
    ASSERT_EQ(items.size(), 4u);
    Cell* fill = items[0];
    EXPECT_EQ(fill->value, 3);
    using Points = std::vector<std::pair<double, double>>;
    EXPECT_EQ(Vertices(fill), (Points{{1, 0}, {1, 1}}));
    EXPECT_EQ(Value(fill, kLineX1), 1.0);
    EXPECT_EQ(Value(fill, kLineX2), 1.0);
    EXPECT_EQ(Value(fill, kLineY1), 0.0);
    EXPECT_EQ(Value(fill, kLineY2), 1.0);
    for (size_t i = 1; i < items.size(); i++) EXPECT_TRUE(Vertices(items[i]).empty()) << i;
}

TEST(OldVersions, Version4ScaleLineSetsMetresAndScalesGrids) {
    Document d;
    d.Read("Tavrel Version 4.0\r\n-gb39.37007874\r\n1 1 .001 1 2 3 4\r\n", ReadLegacyV4File);
    Cell* line = d.First(kItemLine);
    ASSERT_NE(line, nullptr);
    EXPECT_DOUBLE_EQ(Value(line, kLineX1), 39.37007874);
    EXPECT_DOUBLE_EQ(Value(line, kLineY2), 4 * 39.37007874);
    EXPECT_DOUBLE_EQ(Value(line, kLineWidth), .03937007874);
    EXPECT_EQ(GetUnitIndex(d.head, "m"), 0);   // the default unit
    EXPECT_EQ(GetUnitIndex(d.head, "mm"), 1);
    Cell* grid = FindHeaderRecord(d.head, kHeaderKeyGridsnaps);
    ASSERT_NE(grid, nullptr);
    EXPECT_DOUBLE_EQ(grid->link->a.d, .025 * 39.37007874);

    Document unscaled;   // "-GB" is no scale line; the grid stays as typed
    unscaled.Read("Tavrel Version 4.0\r\n-GB2\r\n1 1 .001 1 2 3 4\r\n", ReadLegacyV4File);
    EXPECT_EQ(Value(unscaled.First(kItemLine), kLineX1), 1.0);
    EXPECT_EQ(FindHeaderRecord(unscaled.head, kHeaderKeyGridsnaps)->link->a.d, .025);
}

TEST(OldVersions, ComponentFieldsGoUnderTheirKeys) {
    struct Case {
        const char* name;
        Reader reader;
        const char* head;
        const char* fields;
        const char* keys;
    } cases[] = {
        {"v4 three", ReadLegacyV4File, "Tavrel Version 4.0", "a\x7F" "b\x7F" "c", "010E=a;020E=b;030E=c;"},
        {"v4 four: the fourth is P9", ReadLegacyV4File, "Tavrel Version 4.0", "a\x7F" "b\x7F" "c\x7F" "d",
         "010E=a;020E=b;030E=c;090E=d;"},
        {"v4 five", ReadLegacyV4File, "Tavrel Version 4.0", "a\x7F" "b\x7F" "c\x7F" "d\x7F" "e",
         "010E=a;020E=b;030E=c;040E=d;050E=e;"},
        {"v4 eleven: nine kept", ReadLegacyV4File, "Tavrel Version 4.0", "1\x7F" "2\x7F" "3\x7F" "4\x7F" "5\x7F"
         "6\x7F" "7\x7F" "8\x7F" "9\x7F" "10\x7F" "11", "010E=1;020E=2;030E=3;040E=4;050E=5;060E=6;070E=7;080E=8;090E=9;"},
        {"v4 an empty field keeps its place", ReadLegacyV4File, "Tavrel Version 4.0", "a\x7F\x7F" "c",
         "010E=a;030E=c;"},
        {"v3 four", ReadLegacyV3File, "Tavrel Version 3.0", "a\x7F" "b\x7F" "c\x7F" "d\x7F", "010E=a;020E=b;030E=c;090E=d;"},
        {"v2 three", ReadLegacyV2File, "Tavrel Version 2.0", "a\x7F" "b\x7F" "c", "010E=a;020E=b;030E=c;"},
        {"v2 four: no P9", ReadLegacyV2File, "Tavrel Version 2.0", "a\x7F" "b\x7F" "c\x7F" "d",
         "010E=a;020E=b;030E=c;040E=d;"},
        {"v2 ten", ReadLegacyV2File, "Tavrel Version 2.0", "1\x7F" "2\x7F" "3\x7F" "4\x7F" "5\x7F" "6\x7F" "7\x7F"
         "8\x7F" "9\x7F" "10", "010E=1;020E=2;030E=3;040E=4;050E=5;060E=6;070E=7;080E=8;090E=9;0A0E=10;"},
    };
    for (const Case& c : cases) {
        Document d;
        std::string text = std::string(c.head) + "\r\n6 0 0 0 0 1 1 NAME\x7F" + c.fields +
                           "\r\n3 0 0 1 1 60 60 30 1\r\n0 0 0 5 5\r\n";
        d.Read(text, c.reader);
        Cell* component = d.First(kItemComponent);
        ASSERT_NE(component, nullptr) << c.name;
        EXPECT_EQ(Parameters(component), c.keys) << c.name;
        EXPECT_EQ(Text(NextMember(component->link)->link ? FindSubCell(NextMember(component->link), 0) : nullptr),
                  "NAME")
            << c.name;
    }
}

TEST(OldVersions, ComponentEndsAreReadLikeTheNativeReadersDo) {
    for (Reader reader : {ReadLegacyV4File, ReadLegacyV3File, ReadLegacyV2File}) {
        Document d;
        const char* head = reader == ReadLegacyV4File ? "Tavrel Version 4.0" : reader == ReadLegacyV3File
                                                                               ? "Tavrel Version 3.0"
                                                                               : "Tavrel Version 2.0";
        // A version 4 pad has a rotation before its pin.
        auto pad = [reader](const char* x, const char* pin) {
            return std::string("3 0 0 ") + x + " 1 60 60 30 " + (reader == ReadLegacyV4File ? "0 " : "") + pin + "\r\n";
        };
        d.Read(std::string(head) + "\r\n0 0 0 5 5\r\n" +   // nothing open: ignored
                   "6 0 0 0 0 1 1 R2\x7FR2\r\n" + pad("1", "B") + pad("2", "A") + "0 0 0 7 8\r\n" +
                   "6 0 0 0 0 1 1 EMPTY\x7F" "E1\r\n0 0 0 5 5\r\n" +   // no members: dropped
                   "6 0 0 0 0 1 1 R1\x7FR1\r\n" + pad("1", "1") + "0 0 0 5 5\r\n",   // sorts before R2
               reader);
        std::vector<std::string> order;
        for (Cell* m = NextMember(d.head); m != d.head; m = NextMember(m))
            if (ItemKind(m) == kItemComponent) order.push_back(Parameters(m));
        EXPECT_EQ(order, (std::vector<std::string>{"010E=R1;", "010E=R2;"}));
        Cell* r2 = nullptr;
        for (Cell* m : d.Items())
            if (ItemKind(m) == kItemComponent && Parameters(m) == "010E=R2;") r2 = m;
        ASSERT_NE(r2, nullptr);
        // Pads in pin order, the insertion point in front of the header's cells.
        Cell* first = NextMember(r2->link);
        while (first != r2->link && ItemKind(first) != kItemPad) first = NextMember(first);
        ASSERT_NE(first, r2->link);
        char pin[16];
        CopyRecordText(pin, sizeof pin, FindSubCell(first, kPadPin)->b.cell);
        EXPECT_STREQ(pin, "A");
        Cell* header = NextMember(r2->link);
        EXPECT_EQ(header->link->tag, kCompX);
        EXPECT_EQ(header->link->link->tag, kCompY);
        double scale = reader == ReadLegacyV4File ? 1.0 : .001;
        EXPECT_DOUBLE_EQ(header->link->a.d, 7 * scale);
        EXPECT_DOUBLE_EQ(header->link->link->a.d, 8 * scale);
    }
}


// ---- Image blocks

void PutLittle(std::string& bytes, size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; i++) bytes[at + size_t(i)] = char(value >> (8 * i));
}

// A PIX98a block: its header, then `rows` rows of `rowLength` pixels whose
// bytes count up from 1 (three a pixel unless the bits are 8).
std::string Pix98a(int width, int rows, int rowLength, uint32_t perUnit, int bits, const char* name = "",
                   int32_t x = 0, int32_t y = 0) {
    std::string block(1408, '\0');
    block.replace(0, 6, "PIX98a");
    PutLittle(block, 8, uint32_t(rowLength), 4);
    PutLittle(block, 12, uint32_t(width), 4);
    PutLittle(block, 16, uint32_t(rows), 4);
    PutLittle(block, 20, perUnit, 4);
    PutLittle(block, 24, uint32_t(bits), 4);
    PutLittle(block, 32, uint32_t(x), 4);
    PutLittle(block, 36, uint32_t(y), 4);
    std::string padded = std::string(name) + std::string(64 - std::strlen(name), ' ');
    block.replace(64, 64, padded);
    PutLittle(block, 384 + 4 * 7, 0x12345678, 4);   // palette entry 7
    int bytesPerPixel = bits == 8 ? 1 : 3;
    for (int i = 0; i < rows * rowLength * bytesPerPixel; i++) block.push_back(char(i + 1));
    return block;
}

const std::string kV4Images = "Tavrel Version 4.0\r\n1 1 .01 0 0 1 1\r\nPixel image follows EOF\r\n\x1A";
const std::string kV4After = "\r\n1 1 .01 0 0 2 2\r\n";

PixelBuffer* ImageOf(Cell* item) {
    Cell* slot = item ? FindSubCell(item, kSlotCurrentImage) : nullptr;
    return slot ? static_cast<PixelBuffer*>(slot->b.ptr) : nullptr;
}

TEST(OldVersions, Pix98aBlocksBecomePixelArraysBehindTheHeaders) {
    Document d;
    EXPECT_EQ(d.Read(kV4Images + Pix98a(3, 2, 4, 100, 8) + Pix98a(2, 1, 2, 100, 24, "", 3 << 16, 1 << 15) +
                         Pix98a(1, 1, 1, 100, 8, "Named  ") + kV4After,
                     ReadLegacyV4File),
              0x24334u);
    std::vector<Cell*> items = d.Items();
    ASSERT_EQ(items.size(), 5u);
    const char* names[] = {"Pixel Array #1", "Pixel Array #2", "Named"};
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(ItemKind(items[size_t(i)]), kItemPixelArray) << i;
        EXPECT_EQ(Text(FindSubCell(items[size_t(i)], 0)), names[i]) << i;
    }
    EXPECT_EQ(ItemKind(items[3]), kItemLine);   // the text before the images stays behind them
    EXPECT_EQ(ItemKind(items[4]), kItemLine);   // lines after the blocks are still read

    PixelBuffer* grey = ImageOf(items[0]);
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->channels, 1);
    EXPECT_EQ(grey->columns, 3);
    EXPECT_EQ(grey->rows, 2);
    EXPECT_EQ(grey->rowTable[0][0], 1);
    EXPECT_EQ(grey->rowTable[1][0], 5);   // the fourth byte of each row is not the image's
    EXPECT_EQ(grey->rowTable[1][2], 7);
    EXPECT_EQ(grey->palette[7], 0x345678u);
    EXPECT_EQ(FindSubCell(items[0], kSlotCurrentImage)->a.u, 3u | 2u << 16);

    PixelBuffer* colour = ImageOf(items[1]);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->channels, 4);
    const uint8_t pixels[] = {1, 2, 3, 0, 4, 5, 6, 0};   // blue, green, red, and a fourth byte
    EXPECT_EQ(std::memcmp(colour->rowTable[0], pixels, sizeof pixels), 0);
    EXPECT_EQ(Value(items[1], kPixX), 3.0);
    EXPECT_EQ(Value(items[1], kPixY), 0.5);
}

TEST(OldVersions, Pix98aResolutions) {
    struct Case {
        uint32_t perUnit;
        double pixelSize;
    } cases[] = {{100, .01}, {6553600, .01}, {0, .01}, {50, .02}, {65536 * 4 + 32768, 1 / 4.5}};
    for (const Case& c : cases) {
        Document d;
        d.Read(kV4Images + Pix98a(1, 1, 1, c.perUnit, 8) + kV4After, ReadLegacyV4File);
        Cell* image = d.First(kItemPixelArray);
        ASSERT_NE(image, nullptr) << c.perUnit;
        EXPECT_DOUBLE_EQ(Value(image, kPixResolution), c.pixelSize) << c.perUnit;
        EXPECT_DOUBLE_EQ(ImageOf(image)->resolution, c.pixelSize) << c.perUnit;
    }
}

// A damaged block adds no image and costs nothing else: the first one is
// signalled, a later one ends the images.
TEST(OldVersions, DamagedImageBlocks) {
    std::string good = Pix98a(2, 2, 2, 100, 8);
    std::string shortHeader = good.substr(0, 700);
    std::string wrongMagic = good;
    wrongMagic[5] = 'b';
    struct Case {
        const char* name;
        std::string blocks;
        int images;
        bool beop;
    } cases[] = {
        {"header cut short", shortHeader, 0, true},
        {"not PIX98a", wrongMagic, 0, true},
        {"rows missing", Pix98a(2, 2, 2, 100, 8).substr(0, 1408 + 3), 0, true},
        {"rows shorter than the image", Pix98a(4, 1, 2, 100, 8), 0, true},
        {"no width", Pix98a(0, 1, 1, 100, 8), 0, true},
        {"negative height", Pix98a(1, 1, 1, 100, 8).replace(16, 4, "\xFF\xFF\xFF\xFF", 4), 0, true},
        {"too wide", Pix98a(40000, 1, 40000, 100, 8), 0, true},
        {"huge rows", Pix98a(1, 1, 1, 100, 24).replace(8, 4, "\xFF\xFF\xFF\x7F", 4), 0, true},
        {"second one damaged", good + "P" + shortHeader.substr(1), 1, false},
        {"second one not a block", good + "Q", 1, false},
    };
    uint32_t options = OptionFlags;
    OptionFlags &= ~kOptionSoundblasterTones;   // a signal then shows its name
    for (const Case& c : cases) {
        AgeVisualSound();
        AgeVisualSound();
        AgeVisualSound();
        Document d;
        EXPECT_EQ(d.Read(kV4Images + c.blocks, ReadLegacyV4File), 0x24334u) << c.name;
        int images = 0;
        for (Cell* m : d.Items()) images += ItemKind(m) == kItemPixelArray;
        EXPECT_EQ(images, c.images) << c.name;
        EXPECT_EQ(VisualSound() == "BEOP", c.beop) << c.name;
        EXPECT_NE(d.First(kItemLine), nullptr) << c.name;   // the text before is kept
    }
    OptionFlags = options;
}

// A PIX96b block: 16-bit fields, grey pixels, position in pixels.
std::string Pix96b(int width, int rows, int rowLength, int perUnit, int16_t x, int16_t y) {
    std::string block(384, '\0');
    block.replace(0, 6, "PIX96b");
    PutLittle(block, 6, uint32_t(rowLength), 2);
    PutLittle(block, 8, uint32_t(width), 2);
    PutLittle(block, 10, uint32_t(rows), 2);
    PutLittle(block, 12, uint32_t(perUnit), 2);
    PutLittle(block, 16, uint16_t(x), 2);
    PutLittle(block, 18, uint16_t(y), 2);
    for (int i = 0; i < rows * rowLength; i++) block.push_back(char(i + 1));
    return block;
}

TEST(OldVersions, Pix96bBlocksEndTheFile) {
    Document d;
    EXPECT_EQ(d.Read("Tavrel Version 3.0\r\n1 3 10 0 0 100 50\r\nPixel image follows EOF\r\n\x1A" +
                         Pix96b(2, 3, 4, 100, 10, -5) + Pix96b(1, 1, 1, 0, 0, 0) + "\r\n1 3 10 0 0 100 50\r\n",
                     ReadLegacyV3File),
              0x24333u);
    std::vector<Cell*> items = d.Items();
    ASSERT_EQ(items.size(), 3u);   // the line after the blocks is not read
    EXPECT_EQ(Text(FindSubCell(items[0], 0)), "Pixel Array #1");
    EXPECT_EQ(Text(FindSubCell(items[1], 0)), "Pixel Array #2");
    PixelBuffer* image = ImageOf(items[0]);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->columns, 2);
    EXPECT_EQ(image->rows, 3);
    EXPECT_EQ(image->rowTable[2][1], 10);   // rows of four bytes, two used
    EXPECT_EQ(image->palette[200], 0xC8C8C8u);
    EXPECT_DOUBLE_EQ(Value(items[0], kPixX), .1);
    EXPECT_DOUBLE_EQ(Value(items[0], kPixY), (-5 - 2) * .01);
    EXPECT_DOUBLE_EQ(Value(items[1], kPixResolution), .01);
}

}  // namespace
