// Tests of the import chains: the table's order and rules (each importer
// asked with 0, its own code, 0xFFFF and another code, on a file of its
// format and on one that is not), the short chain, and the check after an
// import that reads PixelArray pictures only from inside the document's
// folder and drops empty Texts, inside Components too.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "format/chains.h"
#include "format/nativefile.h"
#include "platform/clock.h"
#include "format/options.h"
#include "tests/filters/importtests.h"
#include "tests/testfiles.h"

namespace {

using importtests::ImportDocument;

uint32_t ReadNative(EditingWindow* w, Cell* d, BufferedFile* f, const char* n, uint16_t c) {
    return ReadNativeDataFile(w, d, f, n, c);
}

// A file of each foreign importer's format that its content test takes.
std::map<std::string, std::pair<std::string, std::string>> Samples() {
    std::string gerber = "%FSLAX24Y24*%%ADD10C,0.01*%D10*";
    for (int i = 0; i < 10; i++) gerber += "X" + std::to_string(i * 1000) + "Y0D02*X0Y1000D01*";
    std::string drill = "M48\nT1C0.035\n%\nT1\n";
    for (int i = 0; i < 10; i++) drill += "X0" + std::to_string(10000 + i * 100) + "Y005000\n";
    std::string hpgl = "IN;SP1;PU0,0;";
    for (int i = 0; i < 10; i++) hpgl += "PD" + std::to_string(i * 100) + ",0;PU0,0;";
    std::string gcode = "G00 X0 Y0 Z0.1\nM03 S1000\n";
    for (int i = 0; i < 10; i++) gcode += "G01 X" + std::to_string(i) + " Y1 Z-0.1 F10\n";
    std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n11\n1\n0\nENDSEC\n0\nEOF\n";
    // A shape file of one point.
    std::string shape(100, '\0');
    const unsigned char head[] = {0, 0, 0x27, 0x0A};
    shape.replace(0, 4, reinterpret_cast<const char*>(head), 4);
    shape[24] = 0, shape[27] = 64;                     // file length in words
    shape[28] = char(0xE8), shape[29] = 3, shape[32] = 1;
    shape += std::string("\0\0\0\1\0\0\0\x0A\1\0\0\0", 12) + std::string(16, '\0');
    // A PEC file of one stitch, and a DST file of one stitch record.
    std::string pec = "#PEC0001LA:";
    pec.resize(8 + 48, ' ');
    pec += std::string("\0\1", 2);
    pec.resize(8 + 528, '\0');
    pec += "\x05\x05\xFF";
    pec += '\0';
    std::string dst = "LA:x\rST:1\rCO:0\r+X:1\r-X:1\r+Y:1\r-Y:1\r";
    dst.resize(512, ' ');
    dst += std::string("\x01\0\x03", 3);
    return {
        {"ImportPecStitches", {"design.pec", pec}},
        {"ImportDstStitches", {"design.dst", dst}},
        {"ImportCircuitMakerText", {"s.txt", "CircuitMaker Text\n\n1\n2\n3\n4\n5\n6\n3 R1\n0 0 0\n"}},
        {"ImportApertureStatusText", {"s.txt", "*STATUS\n*END_STATUS\n*PADS 1\n0 0 0 1\n"}},
        {"ImportShapeFile", {"map.shp", shape}},
        {"ImportNBodyDataset", {"run.txt", "Dataset:\r\nNewtonian n-body simulation.\r\nTime: 0\r\n|1|1|0|0|0|0\r\n"}},
        {"ImportDxf", {"drawing.txt", dxf}},
        {"ImportGcode", {"board.nc", gcode}},
        {"ImportHpgl", {"plot.plt", hpgl}},
        {"ImportGerber", {"board.gbr", gerber}},
        {"ImportExcellon", {"board.drl", drill}},
        {"ImportTangoPcb", {"board.pcb", "VERSION 1\r\nBOARD\r\nLINE 10 0 0 0 100 0 0 0\r\n"}},
        {"ImportTangoSchematic", {"sheet.sch", "TANGO_SCHEMATIC\nWIRE 0 0 100 0\n"}},
        {"ImportProtelPcb", {"board.pcb", "PCB FILE 4\r\nFT\r\n0 0 1000 0 10 1\r\n"}},
        {"ImportGenCad", {"board.cad", "$HEADER\r\nGENCAD 1.4\r\n$ENDHEADER\r\n$BOARD\r\nLINE 0 0 1 0\r\n$ENDBOARD\r\n"}},
        {"ImportPadsPcb", {"board.asc", "!PADS-POWERPCB-V5.0-BASIC!\n*LINES*\nOPEN 2 0 0\n0 0\n1000000 0\n"}},
    };
}

TEST(ImportChain, OrderOfTheTable) {
    const char* expected[] = {"ReadNativeDataFile", "ReadLegacyV4File", "ReadLegacyV3File", "ReadLegacyV2File",
                              "ImportProtelPcb", "ImportGcode", "ImportGerber", "ImportExcellon", "ImportHpgl",
                              "ImportDxf", "ImportTangoPcb", "ImportTangoSchematic", "ImportGenCad",
                              "ImportPadsPcb", "ImportCircuitMakerText", "ImportApertureStatusText",
                              "ImportNBodyDataset", "ImportPecStitches", "ImportDstStitches",
                              "ImportShapeFile"};
    size_t count = 0;
    const ImporterRow* rows = ImportChainRows(&count);
    ASSERT_EQ(count, std::size(expected));
    for (size_t i = 0; i < count; i++) EXPECT_STREQ(rows[i].name, expected[i]);
}

TEST(ImportChain, EveryForeignImporterFollowsItsRule) {
    auto samples = Samples();
    size_t count = 0;
    const ImporterRow* rows = ImportChainRows(&count);
    const std::string notOurs = "This is a plain text, of no format the importers read.\n";
    for (size_t i = 0; i < count; i++) {
        const ImporterRow& row = rows[i];
        if (row.rule == kRuleA && i < 4) continue;   // the native readers have their own tests
        auto sample = samples.find(row.name);
        ASSERT_NE(sample, samples.end()) << row.name << " has no sample file";
        const uint16_t other = row.ownCode == 0x1234 ? 0x1235 : 0x1234;
        for (uint16_t code : {uint16_t(0), row.ownCode, uint16_t(0xFFFF), other}) {
            ImportStep step = ImportStepFor(row.rule, row.ownCode, code);
            {
                ImportDocument doc(kEditorPcb);
                uint32_t answer = doc.ReadBytes(row.reader, sample->second.first, sample->second.second, code);
                EXPECT_EQ(answer != 0, step != kImportRefuse) << row.name << " code " << code;
            }
            {
                ImportDocument doc(kEditorPcb);
                int64_t position = -1;
                uint32_t answer = doc.ReadBytes(row.reader, "x.txt", notOurs, code, &position);
                EXPECT_EQ(answer != 0, step == kImportTake) << row.name << " code " << code << " on text";
                if (!answer) EXPECT_EQ(position, 0) << row.name;
            }
        }
    }
}

TEST(ImportChain, ShortChainAddsOnlyWhatABoardOrDrawingTakesIn) {
    auto samples = Samples();
    struct Case {
        const char* importer;
        uint32_t answer;   // of the short chain; the full chain takes them all
    };
    const Case cases[] = {
        {"ImportGerber", 0x24750}, {"ImportExcellon", 0x24544}, {"ImportHpgl", 0x44850},
        {"ImportShapeFile", 0x45346}, {"ImportDxf", 0}, {"ImportGcode", 0}, {"ImportPecStitches", 0},
        {"ImportDstStitches", 0},
    };
    for (const Case& c : cases) {
        for (bool shortChain : {true, false}) {
            ImportDocument doc(kEditorPcb);
            std::string path = importtests::WriteFile(samples[c.importer].first, samples[c.importer].second);
            BufferedFile* file = NewBufferedFile();
            ASSERT_TRUE(OpenReadFile(file, path.c_str()));
            ReadFileBlock(file);
            uint32_t answer = shortChain ? RunShortImportChain(nullptr, doc.head, file, path.c_str(), 0)
                                         : RunImportChain(nullptr, doc.head, file, path.c_str(), 0);
            FreeBufferedFile(file);
            EXPECT_EQ(answer != 0, !shortChain || c.answer != 0) << c.importer;
            if (shortChain) EXPECT_EQ(answer, c.answer) << c.importer;
        }
    }
}

// A reload passes the stored answer's code back into the chain: each
// document, changed on disk, is read again by the importer that made it,
// though a DST document's code ED is also the one the Excellon reader takes
// untested, and a Tango board's TB is taken untested by its own reader.
TEST(ImportChain, ReloadAfterAChangeOnDiskReachesTheSameImporter) {
    auto samples = Samples();
    std::string dst = samples["ImportDstStitches"].second;
    std::string pec = samples["ImportPecStitches"].second;
    pec.insert(pec.size() - 2, "\x07\x07");
    const std::pair<const char*, std::string> changes[] = {
        {"ImportPecStitches", pec},
        {"ImportDstStitches", dst + std::string("\x01\0\x03", 3)},
        {"ImportExcellon", samples["ImportExcellon"].second + "X020000Y005000\n"},
        {"ImportGerber", samples["ImportGerber"].second + "X9000Y9000D02*X0Y0D01*"},
        {"ImportShapeFile", samples["ImportShapeFile"].second},
        {"ImportDxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n11\n2\n0\nENDSEC\n0\nEOF\n"},
        {"ImportTangoPcb", samples["ImportTangoPcb"].second + "LINE 10 0 0 0 0 100 0 0\r\n"},
        {"ImportTangoSchematic", samples["ImportTangoSchematic"].second + "WIRE 0 0 0 100\n"},
        {"ImportProtelPcb", samples["ImportProtelPcb"].second + "FV\r\n0 0 50 25\r\n"},
        {"ImportGenCad", samples["ImportGenCad"].second + "$BOARD\r\nLINE 0 0 0 1\r\n$ENDBOARD\r\n"},
        {"ImportPadsPcb", samples["ImportPadsPcb"].second + "OPEN 2 0 0\n0 0\n0 1000000\n"},
    };
    for (const auto& [importer, changed] : changes) {
        const auto& [name, bytes] = samples[importer];
        ImportDocument first(kEditorPcb);
        std::string path = importtests::WriteFile(name, bytes);
        uint32_t answer = first.Read(RunImportChain, path);
        ASSERT_NE(answer, 0u) << importer;
        importtests::WriteFile(name, changed);
        ImportDocument reloaded(kEditorPcb), fresh(kEditorPcb);
        EXPECT_EQ(reloaded.Read(RunImportChain, path, uint16_t(answer)), answer) << importer;
        EXPECT_EQ(fresh.Read(RunImportChain, path), answer) << importer;
        EXPECT_EQ(importtests::Items(reloaded.head), importtests::Items(fresh.head)) << importer;
        if (std::string(importer) != "ImportShapeFile")
            EXPECT_NE(importtests::Items(reloaded.head), importtests::Items(first.head)) << importer << " unchanged";
    }
}

// A PixelArray item named `name`, appended to the ring.
Cell* AddPixelArray(Cell* ring, const char* name) {
    Cell* item = ListAppendTagged(ring, MakeItemTagWord(kItemPixelArray, 0, 1));
    StoreTextChunks(item, name);
    return item;
}

int CountKind(Cell* ring, uint8_t kind) {
    int n = 0;
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) n += m->tag == kind;
    return n;
}

TEST(ImportCheck, PicturesOnlyFromInsideTheFolderAndNoEmptyTexts) {
    // Pictures inside the document's folder and, to be found by a name
    // that leaves it, beside that folder.
    std::string document = importtests::WriteFile("inside/doc.pcb", "");
    std::filesystem::path folder = std::filesystem::path(document).parent_path();
    importtests::WriteFile("inside/pic.bmp", testfiles::GreyBmp(4, 3));
    importtests::WriteFile("inside/sub/inner.bmp", testfiles::GreyBmp(2, 2));
    importtests::WriteFile("inside/not-a-picture.bmp", "just text");
    importtests::WriteFile("pic.bmp", testfiles::GreyBmp(4, 3));

    const std::string rooted = (folder / "pic.bmp").string();
    struct Case {
        const char* name;
        bool kept;
    };
    const Case cases[] = {
        {"pic.bmp", true},
        {"sub/inner.bmp", true},
        {" pic.bmp", false},                  // a blank first: no file is looked at
        {"../pic.bmp", false},               // leaves the folder
        {"sub/../../pic.bmp", false},
        {"..\\pic.bmp", false},
        {rooted.c_str(), false},             // rooted
        {"C:pic.bmp", false},                // drive
        {"NUL.bmp", false},                  // device
        {"missing.bmp", false},
        {"not-a-picture.bmp", false},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorPcb);
        AddPixelArray(doc.head, c.name);
        CheckImportedItems(nullptr, doc.head, document.c_str());
        EXPECT_EQ(CountKind(doc.head, kItemPixelArray), c.kept ? 1 : 0) << c.name;
    }

    // Inside a Component: an empty Text goes, a Text with its text stays, a
    // picture loads.
    ImportDocument doc(kEditorPcb);
    Cell* component = ListAppendTagged(doc.head, MakeItemTagWord(kItemComponent, 0, 0));
    Cell* inner = AllocCell();
    MakeRingOfOne(inner);
    component->link = inner;
    inner->link = component;
    NewTextItem(inner, 1, 0, 3, 0.1, 0.05, 0, 0, 0, 0, "");
    NewTextItem(inner, 1, 0, 3, 0.1, 0.05, 0, 0, 0, 0, "R1");
    AddPixelArray(inner, "pic.bmp");
    AddPixelArray(inner, "../pic.bmp");
    NewTextItem(doc.head, 1, 0, 3, 0.1, 0.05, 0, 0, 0, 0, "");
    CheckImportedItems(nullptr, doc.head, document.c_str());
    EXPECT_EQ(CountKind(inner, kItemText), 1);
    EXPECT_EQ(CountKind(inner, kItemPixelArray), 1);
    EXPECT_EQ(CountKind(doc.head, kItemText), 0);
    EXPECT_EQ(CountKind(doc.head, kItemComponent), 1);
}

}  // namespace

namespace {

// Saved as a version 6 file and opened again: the same items and layers.
// (An HPGL plot is left out: its document's inch has three decimals, which
// plotter units of 1/1016 inch do not keep.)
TEST(ImportChain, ImportedDocumentsSaveAndReopenTheSame) {
    auto samples = Samples();
    const std::string dxfWithBlock =
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nPIN\n10\n0\n20\n0\n0\nLINE\n11\n1\n0\nCIRCLE\n40\n0.5\n0\nENDBLK\n"
        "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nPIN\n10\n3\n20\n4\n50\n90\n0\nTEXT\n8\nNotes\n40\n0.2\n"
        "1\nHi\n0\nENDSEC\n0\nEOF\n";
    const std::pair<std::string, std::string> files[] = {
        samples["ImportGerber"], samples["ImportExcellon"], samples["ImportShapeFile"],
        {"part.dxf", dxfWithBlock}, samples["ImportApertureStatusText"],
    };
    for (const auto& [name, bytes] : files) {
        ImportDocument imported(kEditorPcb);
        std::string path = importtests::WriteFile(name, bytes);
        uint32_t answer = imported.Read(RunImportChain, path);
        ASSERT_NE(answer, 0u) << name;
        std::string saved = importtests::WriteFile("saved.pcb", "");
        BufferedFile* file = NewBufferedFile();
        ASSERT_TRUE(OpenWriteFile(file, saved.c_str()));
        LocalTime now = {2026, 12, 0, 15, 12, 0, 0, 0};
        imported.window->ActiveDataFile = imported.head;
        EXPECT_NE(WriteNativeDataFile(imported.window, file, answer & 0xF0000, now), 0u) << name;
        EXPECT_EQ(CloseFile(file), 1) << name;
        FreeBufferedFile(file);
        ImportDocument reopened(kEditorPcb);
        EXPECT_NE(reopened.Read(ReadNative, saved), 0u) << name;
        EXPECT_EQ(importtests::Items(reopened.head), importtests::Items(imported.head)) << name;
        EXPECT_EQ(importtests::Layers(reopened.head), importtests::Layers(imported.head)) << name;
    }
}

}  // namespace
