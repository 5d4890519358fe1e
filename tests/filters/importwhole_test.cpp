// The foreign importers answer their code only for a file they read whole:
// a read error part-way is not the end of the file, and a file whose
// repeated definitions would make more items than an import may is
// refused. Also the inputs that once took many seconds (net blocks between
// Protel components, thousands of Tango nets, DXF blocks nested ten times
// over, GenCAD shapes placed again and again), each read or refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/datafile.h"
#include "core/items.h"
#include "core/tables.h"
#include "filters/boardimport.h"
#include "filters/camimport.h"
#include "filters/dvifile.h"
#include "filters/dxfimport.h"
#include "filters/embroidery.h"
#include "filters/hpglimport.h"
#include "filters/importparts.h"
#include "filters/pixelimage.h"
#include "filters/shapeimport.h"
#include "filters/textimport.h"
#include "format/chains.h"
#include "importtests.h"

namespace {

using importtests::ImportDocument;
using importtests::Items;
using importtests::WriteFile;

// `body` repeated until the text passes `bytes`, after `head`, before `tail`.
std::string Repeated(const std::string& head, const std::string& body, size_t bytes, const std::string& tail = "") {
    std::string text = head;
    while (text.size() < bytes) text += body;
    return text + tail;
}

// Runs the reader on the file with every read after the first block
// failing, as a disk or network error would: the file's descriptor is
// replaced by one of a folder, which the system refuses to read.
uint32_t ReadWithBrokenReads(ImportDocument& doc, ImportReader reader, const std::string& path) {
    BufferedFile* file = NewBufferedFile();
    uint32_t answer = 0;
    if (OpenReadFile(file, path.c_str()) && ReadFileBlock(file) > 0) {
        int folder = open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
        int fd = int(reinterpret_cast<intptr_t>(file->handle) - 1);
        EXPECT_GE(dup2(folder, fd), 0);
        close(folder);
        answer = reader(doc.asked, doc.head, file, path.c_str(), 0);
    } else {
        ADD_FAILURE() << "cannot open " << path;
    }
    FreeBufferedFile(file);
    return answer;
}

std::string BigEndian32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
std::string LittleEndian32(uint32_t v) {
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// A shape file of point records, all of record number 1.
std::string PointShapeFile(size_t bytes) {
    std::string header(100, '\0');
    header.replace(0, 4, BigEndian32(9994));
    header.replace(28, 4, LittleEndian32(1000));
    header[32] = 1;
    std::string point = BigEndian32(1) + BigEndian32(10) + LittleEndian32(1);
    double x = 1.5, y = 2.5;
    point.append(reinterpret_cast<const char*>(&x), 8);
    point.append(reinterpret_cast<const char*>(&y), 8);
    std::string text = Repeated(header, point, bytes);
    text.replace(24, 4, BigEndian32(uint32_t(text.size() / 2)));
    return text;
}

std::string LittleEndian16(uint16_t v) { return {char(v), char(v >> 8)}; }

// An 8-bit run-length BMP of 1000 columns, each pixel a run of its own,
// whose rows are counted by the file's size: the read error of the test
// comes in its last row, and the zeros after it end that row as an
// end-of-line escape would.
std::string RunLengthBmp() {
    const int width = 1000, height = 131;
    std::string data;
    for (int i = 0; i < width * height; i++) data += std::string{1, char(i & 0x7F)};
    data += std::string{0, 1};   // end of bitmap
    std::string info = LittleEndian32(40) + LittleEndian32(width) + LittleEndian32(height) + LittleEndian16(1) +
                       LittleEndian16(8) + LittleEndian32(1) + LittleEndian32(uint32_t(data.size())) +
                       LittleEndian32(3780) + LittleEndian32(3780) + LittleEndian32(256) + LittleEndian32(0);
    std::string palette;
    for (int i = 0; i < 256; i++) palette += std::string{char(i), char(i), char(i), 0};
    const uint32_t offset = uint32_t(14 + info.size() + palette.size());
    return "BM" + LittleEndian32(uint32_t(offset + data.size())) + LittleEndian32(0) + LittleEndian32(offset) + info +
           palette + data;
}

// An 8-bit PCX of one plane, 1000 by 1000, whose bytes are all literal
// samples, with its palette at the end.
std::string LiteralPcx() {
    std::string header(128, '\0');
    header[0] = 10, header[1] = 5, header[2] = 1, header[3] = 8;
    header.replace(8, 2, LittleEndian16(999));
    header.replace(10, 2, LittleEndian16(999));
    header.replace(12, 2, LittleEndian16(300));
    header.replace(14, 2, LittleEndian16(300));
    header[65] = 1;
    header.replace(66, 2, LittleEndian16(1000));
    std::string palette(768, '\x40');
    return header + std::string(1000 * 1000, '\x11') + '\x0C' + palette;
}

// A DVI file of one page that is nothing but pushes and pops, well over
// one block long.
std::string PushPopDvi() {
    std::string pre = {char(247), 2};
    pre += BigEndian32(25400000) + BigEndian32(473628672) + BigEndian32(1000) + '\0';
    std::string bop = {char(139)};
    bop += std::string(40, '\0') + BigEndian32(0xFFFFFFFF);
    std::string body;
    while (body.size() < 700000) body += {char(141), char(142)};
    return pre + bop + body + char(140) + char(248);
}

TEST(ImportWhole, AReadErrorPartWayIsNotTheEndOfTheFile) {
    // Each file well over one 256 KB block, so that the read error comes
    // in its middle; each is read whole when nothing fails.
    const size_t kBytes = 700000;
    struct Case {
        const char* name;
        ImportReader reader;
        uint32_t answer;
        std::string bytes;
    } cases[] = {
        {"Protel File 4", ImportProtelPcb, 0x25041,
         Repeated("PCB FILE 4\r\n", "FT\r\n100 100 200 200 10 1\r\n", kBytes)},
        {"Protel version 6", ImportProtelPcb, 0x25041,
         Repeated("PCB FILE 6\n", "FT\n0 0 100 100 200 200 10 1 0 0\n", kBytes)},
        {"Protel records", ImportProtelPcb, 0x25041,
         Repeated("|RECORD=Board|\n", "|RECORD=Track|LAYER=TOP|X1=0|Y1=0|X2=10|Y2=10|WIDTH=1\n", kBytes)},
        {"Tango PCB", ImportTangoPcb, 0x25442, Repeated(";Tango-PCB\n", "LINE 10 0 0 0 100 100 0 0\n", kBytes)},
        {"Tango schematic", ImportTangoSchematic, 0x35453,
         Repeated(";Tango-Schematic\n", "LINE 0 0 100 100\n", kBytes)},
        {"GenCAD", ImportGenCad, 0x24743,
         Repeated("$HEADER\nGENCAD 1.4\n$ENDHEADER\n$BOARD\n", "LINE 0 0 1 1\n", kBytes, "$ENDBOARD\n")},
        {"PADS", ImportPadsPcb, 0x25050,
         Repeated("!PADS-POWERPCB-V5.0-BASIC!\n*LINES*\n", "OPEN\n0 0\n100 100\n", kBytes)},
        {"CircuitMaker", ImportCircuitMakerText, 0x3434B,
         Repeated("CircuitMaker Text\n", "\n1\n2\n3\n4\n5\n6\n1 NAME\n0 10 20\n", kBytes)},
        {"aperture status", ImportApertureStatusText, 0x2544E,
         Repeated("*STATUS\n*END_STATUS\n", "LINE 2 0 0 100 100\n", kBytes)},
        {"n-body data set", ImportNBodyDataset, 0x44141,
         Repeated("Starting random seed: 1\n", "Energy: 1\n0 1 0 1 2 3\n\n", kBytes)},
        {"DXF", ImportDxf, 0x44458,
         Repeated("0\nSECTION\n2\nENTITIES\n", "0\nLINE\n8\n0\n10\n1\n20\n1\n11\n2\n21\n2\n", kBytes,
                  "0\nENDSEC\n0\nEOF\n")},
        {"shape file", ImportShapeFile, 0x45346, PointShapeFile(kBytes)},
        {"Gerber", ImportGerber, 0x24750,
         Repeated("%FSLAX24Y24*%\n%ADD10C,0.010*%\nD10*\n", "X0Y0D02*\nX1000Y1000D01*\n", kBytes)},
        {"Excellon", ImportExcellon, 0x24544, Repeated("M48\nT1C0.035\n%\nT1\n", "X0100Y0100\nX0200Y0200\n", kBytes)},
        {"G-code", ImportGcode, 0x44E43,
         Repeated("M03 S1000\nG00 Z1\n", "G01 X1 Y1 Z-1\nG01 X2 Y2 Z-1\n", kBytes)},
        {"HPGL", ImportHpgl, 0x44850, Repeated("IN;SP1;PU0,0;", "PD100,100,200,200;PU0,0;\n", kBytes)},
        {"BMP run lengths", ReadBmp, KindAndCode(kEditorPixel, kFileTypeBmp), RunLengthBmp()},
        {"PCX", ReadPcx, KindAndCode(kEditorPixel, kFileTypePcx), LiteralPcx()},
        {"pixel text", ReadPixelText, KindAndCode(kEditorPixel, kFileTypePixelText),
         Repeated("Contents: Pixel image\nHeight: 1000\nWidth: 200\n", "|" + Repeated("", "17|", 597) + "17\n",
                  kBytes)},
        {"DVI", ReadDviPages, KindAndCode(kEditorPixel, kFileTypeDvi), PushPopDvi()},
        {"header raster", ReadHeaderRaster, KindAndCode(kEditorAstro, kFileTypeFits),
         Repeated("NROWS 2\nNCOLS 2\nNBITS 8\n", "XDIM 0.5\n", kBytes, "ULXMAP 10\n")},
    };
    // The header raster's samples, in the file beside its header.
    WriteFile("whole-header raster.dem", "ABCD");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = WriteFile(std::string("whole-") + c.name + ".txt", c.bytes);
        {
            ImportDocument doc(kEditorPcb);
            EXPECT_EQ(doc.Read(c.reader, path), c.answer) << "the file itself is read";
        }
        ImportDocument doc(kEditorPcb);
        EXPECT_EQ(ReadWithBrokenReads(doc, c.reader, path), 0u) << "a board with half its items is not the file";
    }
}

TEST(ImportWhole, AReaderThatFailsPartWayEndsTheChain) {
    // Taken by the Protel importer and refused after its read error: no
    // later importer is offered the rest of the file.
    std::string path = WriteFile("chain.pcb", Repeated("PCB FILE 4\r\n", "FT\r\n100 100 200 200 10 1\r\n", 700000));
    ImportDocument doc(kEditorPcb);
    auto chain = [](EditingWindow* w, Cell* d, BufferedFile* f, const char* n, uint16_t c) {
        return RunImportChain(w, d, f, n, c);
    };
    EXPECT_EQ(ReadWithBrokenReads(doc, chain, path), 0u);
}

TEST(ImportWhole, TheTallyRefusesWhatItCannotHold) {
    BufferedFile* file = NewBufferedFile();
    ImportTally tally = StartImportTally(file, 10);
    Cell made{};
    EXPECT_EQ(ImportMade(&tally, &made), &made);
    EXPECT_TRUE(ImportRoomFor(&tally, 10));
    EXPECT_TRUE(ImportWhole(&tally, file));
    EXPECT_FALSE(ImportRoomFor(&tally, 1)) << "one past the limit";
    EXPECT_FALSE(ImportWhole(&tally, file));

    ImportTally pool = StartImportTally(file);
    EXPECT_EQ(ImportMade(&pool, nullptr), nullptr) << "the pool gave out";
    EXPECT_FALSE(ImportWhole(&pool, file));
    FreeBufferedFile(file);
}

// ---- GenCAD: every SHAPE line copies its whole shape

// A shape of `lines` outline lines placed by `components` components.
std::string GenCadPlacements(int lines, int components) {
    std::string text = "$HEADER\nGENCAD 1.4\n$ENDHEADER\n$SHAPES\nSHAPE BOX\n";
    for (int i = 0; i < lines; i++) text += "LINE 0 0 " + std::to_string(i) + " 1\n";
    text += "$ENDSHAPES\n$COMPONENTS\n";
    for (int c = 0; c < components; c++)
        text += "COMPONENT U" + std::to_string(c) + "\nPLACE " + std::to_string(c) + " 0\nSHAPE BOX 0 0\n";
    return text + "$ENDCOMPONENTS\n";
}

TEST(ImportWhole, GenCadShapesCopiedPastTheBoundAreRefused) {
    auto bounded = [](EditingWindow* w, Cell* d, BufferedFile* f, const char* n, uint16_t c) {
        return ImportGenCadBounded(w, d, f, n, c, 1000);
    };
    {   // Ten components of a hundred lines: the bound exactly.
        ImportDocument doc(kEditorPcb);
        EXPECT_EQ(doc.ReadBytes(bounded, "fits.cad", GenCadPlacements(100, 10)), 0x24743u);
        EXPECT_EQ(Items(doc.head).size(), 10u + 1000u);
    }
    {   // One component more passes it.
        ImportDocument doc(kEditorPcb);
        EXPECT_EQ(doc.ReadBytes(bounded, "past.cad", GenCadPlacements(100, 11)), 0u);
    }
    {   // Some forty kilobytes asking for four million items.
        ImportDocument doc(kEditorPcb);
        EXPECT_EQ(doc.ReadBytes(ImportGenCad, "many.cad", GenCadPlacements(1000, 4000)), 0u);
    }
}

// ---- Protel File 4: net blocks between components

TEST(ImportWhole, ProtelNetsBetweenComponentsFindTheirPins) {
    // Each component is followed by the net of its one pin, so every net
    // block comes after a component the index had not seen.
    const int kComponents = 5000;
    std::string text = "PCB FILE 4\r\n";
    for (int c = 0; c < kComponents; c++) {
        std::string n = std::to_string(c);
        text += "COMP\r\nR" + n + "\r\nRES\r\n10K\r\n0 0 60 0 0 7\r\n0 0 60 0 0 7\r\n" + n + " 0 0 0\r\n";
        text += "CP\r\n" + n + " 0 60 60 1 30 0 0\r\n1\r\nENDCOMP\r\n";
        text += "NETDEF\r\nN" + n + "\r\n(\r\n)\r\nR" + n + "-1\r\n)\r\n";
    }
    ImportDocument doc(kEditorPcb);
    ASSERT_EQ(doc.ReadBytes(ImportProtelPcb, "interleaved.pcb", text), 0x25041u);
    int pads = 0, named = 0;
    for (Cell* m = NextMember(doc.head); m != doc.head; m = NextMember(m)) {
        if (ItemKind(m) != kItemComponent) continue;
        for (Cell* i = NextMember(m->link); i != m->link; i = NextMember(i)) {
            if (ItemKind(i) != kItemPad) continue;
            pads++;
            PadCells cells;
            IndexPadCells(&cells, i);
            char name[32] = "";
            if (cells.signal && cells.signal->b.cell) GetRecordText(cells.signal->b.cell, name, sizeof name);
            named += std::string(name) == "N" + std::to_string(pads - 1);
        }
    }
    EXPECT_EQ(pads, kComponents);
    EXPECT_EQ(named, kComponents);
}

// ---- Tango PCB: thousands of nets

TEST(ImportWhole, TangoNetsAreFoundByNameAndNumber) {
    const int kNets = 20000;
    std::string text = ";Tango-PCB\n";
    for (int n = 1; n <= kNets; n++) text += "NET \"N" + std::to_string(n) + "\" " + std::to_string(n) + " 0\n";
    text += "LINE 10 0 0 0 100 100 " + std::to_string(kNets) + " 0\n";
    ImportDocument doc(kEditorPcb);
    ASSERT_EQ(doc.ReadBytes(ImportTangoPcb, "nets.pcb", text), 0x25442u);
    Cell* line = PrevMember(doc.head);
    ASSERT_EQ(ItemKind(line), kItemLine);
    LineCells cells;
    IndexLineCells(&cells, line);
    ASSERT_TRUE(cells.signal && cells.signal->b.cell);
    char name[32] = "";
    GetRecordText(cells.signal->b.cell, name, sizeof name);
    EXPECT_STREQ(name, ("N" + std::to_string(kNets)).c_str());
}

// ---- DXF: blocks that insert one another ten times over

std::string DxfGroups(std::initializer_list<std::pair<int, std::string>> groups) {
    std::string text;
    for (const auto& [code, value] : groups) text += std::to_string(code) + "\n" + value + "\n";
    return text;
}

// Block L0 holds a line; each further level inserts the one below ten times.
std::string NestedBlocks(int levels) {
    std::string blocks = DxfGroups({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "L0"}, {10, "0"}, {20, "0"}}) +
                         DxfGroups({{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}, {0, "ENDBLK"}});
    for (int level = 1; level <= levels; level++) {
        blocks += DxfGroups({{0, "BLOCK"}, {2, "L" + std::to_string(level)}, {10, "0"}, {20, "0"}});
        for (int k = 0; k < 10; k++)
            blocks += DxfGroups({{0, "INSERT"}, {2, "L" + std::to_string(level - 1)}, {10, std::to_string(k)}, {20, "0"}});
        blocks += DxfGroups({{0, "ENDBLK"}});
    }
    blocks += DxfGroups({{0, "ENDSEC"}});
    return blocks + DxfGroups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {2, "L" + std::to_string(levels)},
                               {10, "0"}, {20, "0"}, {0, "ENDSEC"}, {0, "EOF"}});
}

TEST(ImportWhole, DxfBlocksNestedPastTheBoundAreRefusedBeforeAnyCopy) {
    {   // Ten to the ninth lines asked for by ten kilobytes.
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportDxf, "nested.dxf", NestedBlocks(9)), 0u);
        EXPECT_TRUE(Items(doc.head).empty()) << "nothing was copied before the refusal";
    }
    {   // A thousand lines fit.
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportDxf, "three.dxf", NestedBlocks(3)), 0x44458u);
        EXPECT_EQ(Items(doc.head).size(), 1u + 1000u);
    }
}

}  // namespace
