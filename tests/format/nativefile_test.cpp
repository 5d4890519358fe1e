// Tests of the native data file: a document holding every item kind and
// header record written, read back into the same Cells and written again
// byte for byte; the heads the reader recognises and the kinds it answers;
// version 5 files; merging into an open document; components finished,
// dropped and sorted as the reader places them; layer renumbering that
// reaches only the text; a writer that owns up to a failed write; a large
// document formatted on several threads written as one thread writes it;
// and a file read in parts on several threads read as line by line.
#include "format/nativefile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/pixelbuffer.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "core/units.h"
#include "format/options.h"
#include "format/records.h"
#include "format/loadthreads.h"
#include "format/savethreads.h"
#include "core/componentfields.h"
#include "platform/clock.h"
#include "platform/posix/messagebox_fake.h"
#include "tests/testfiles.h"
#include "tests/testpaths.h"

namespace {

using testfiles::FilePtr;

const LocalTime kStamp = {2004, 3, 0, 7, 0, 5, 0, 0};   // 7 March 2004, 00:05

std::string DataPath(const char* name) { return TestData("/native/") + name; }

using testfiles::FirstDifference;
using testfiles::ReadWholeFile;
using testfiles::WriteWholeFile;

// ctest runs the tests of this file side by side: each process has its own files.
std::string TempPath(const char* name) {
    return testing::TempDir() + "qv-native-" + std::to_string(getpid()) + "-" + name;
}

// An editing window showing one new document of the kind, as the open
// sequence makes it before a reader runs.
struct Document : testfiles::TestDocument {
    explicit Document(int kind = kEditorPcb, const char* path = "C:\\boards\\test.pcb")
        : TestDocument(kind, path, kFileTypeNative6) {}

    // Reads the text as a file; answers the reader's answer.
    uint32_t Read(const std::string& text, uint32_t requested = 0) {
        std::string path = TempPath("read.txt");
        WriteWholeFile(path, text);
        FilePtr file(NewBufferedFile());
        if (!OpenReadFile(file.get(), path.c_str())) return 0xDEAD;
        ReadFileBlock(file.get());
        uint32_t answer = ReadNativeDataFile(nullptr, head, file.get(), path.c_str(), requested);
        CloseFile(file.get());
        std::remove(path.c_str());
        return answer;
    }

    // Writes the document as the save entry does; the bytes of the file.
    std::string Write(int kind, uint32_t* answer = nullptr, const LocalTime& now = kStamp) {
        std::string path = TempPath("write.txt");
        FilePtr file(NewBufferedFile());
        if (!OpenWriteFile(file.get(), path.c_str())) return "cannot create";
        uint32_t written = WriteNativeDataFile(window, file.get(), (uint32_t(kind) << 16) | kFileTypeNative6, now);
        bool closed = CloseFile(file.get());
        if (answer) *answer = closed ? written : 0;
        std::string bytes = ReadWholeFile(path);
        std::remove(path.c_str());
        return bytes;
    }

    Cell* Parse(const char* line) {
        ParseNativeRecord(head, head, line, 0, 0, 0, 1);
        return PrevMember(head);
    }
};

// ---- A dump of every Cell of a document, so that two documents can be
// compared field by field. Ring and chain pointers are the structure;
// pointers to header records (signals, pins) are written as the record's
// key and text, image buffers as their header and samples.

std::string Hex(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(v));
    return text;
}

struct Dumper {
    std::map<const void*, std::string> records;
    std::string out;

    void Name(Cell* head) {
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
            if (m->tag != kTagHeaderRecord) continue;
            char text[300];
            CopyRecordText(text, sizeof text, m);
            records[m] = "record " + Hex(CellKey(m)) + "/" + Hex(m->value) + " " + text;
        }
    }

    std::string Word(CellWord w) {
        auto found = records.find(w.ptr);
        return found != records.end() ? "@" + found->second : Hex(w.u);
    }

    void Image(const PixelBuffer* b) {
        out += " image " + std::to_string(b->channels) + "," + std::to_string(b->bits) + " " +
               std::to_string(b->columns) + "x" + std::to_string(b->rows) + " state " + std::to_string(b->state) +
               " flags " + Hex(b->flags) + " samples";
        for (int r = 0; r < b->rows; r++)
            for (int i = 0; i < b->rowBytes; i++) out += " " + Hex(b->rowTable[r][i]);
        for (uint32_t colour : b->palette)
            if (colour) out += " p" + Hex(colour);
    }

    void Chain(const Cell* owner) {
        for (const Cell* c = owner->link; c; c = c->link) {
            out += "\n    ";
            if (c->tag == 0) {   // a text cell: its characters
                out += "text '" + std::string(CellChars(c), strnlen(CellChars(c), kCellTextSize)) + "'";
                continue;
            }
            out += Hex(c->tag) + " " + Hex(c->subType) + " " + Hex(c->value) + " " + Word(c->a);
            if (ItemKind(owner) == kItemPixelArray && c->tag >= 12 && c->tag <= 15 && c->b.ptr)
                Image(static_cast<const PixelBuffer*>(c->b.ptr));
            else
                out += " " + Word(c->b);
        }
    }

    void Ring(Cell* head, int depth) {
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
            out += "\n" + std::string(size_t(depth) * 2, ' ') + Hex(m->tag) + " " + Hex(m->subType) + " " +
                   Hex(m->value);
            if (ItemKind(m) == kItemComponent && m->link) {
                Ring(m->link, depth + 1);
                continue;
            }
            if (m->tag != 13) Chain(m);
        }
    }
};

std::string DumpDocument(Cell* head) {
    Dumper d;
    d.Name(head);
    d.Ring(head, 0);
    return d.out;
}

// The document's top-level members after its header records, each as the
// text that tells it apart in a test: a Component's P4 (or its name), an
// item's text.
std::vector<std::string> TopLevelNames(Cell* head) {
    std::vector<std::string> names;
    char text[256];
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (m->tag == kTagHeaderRecord) continue;
        if (ItemKind(m) == kItemComponent) {
            if (!GetComponentField(m, text, sizeof text, 4, -1)) GetComponentField(m, text, sizeof text, 0, -1);
        } else {
            CopyCellText(text, sizeof text, FindSubCell(m, 0));
        }
        names.push_back(text);
    }
    return names;
}

int CountItems(Cell* head, uint8_t kind) {
    int n = 0;
    for (Cell* m = head; NextItem(m);) n += ItemKind(m) == kind && m->tag != 0;
    return n;
}

std::string Head(const char* contents, const char* type = nullptr) {
    std::string text = std::string("Contents: ") + contents + "\r\n\r\nFile Name: x\r\n";
    if (type) text += std::string("File Type:") + type + "\r\n";
    return text + "\r\n";
}

// ---- The document with every item kind and header record

// Compares with the expected file; on a difference writes `<name>.new`
// beside it for review and reports where the texts part.
void ExpectGolden(const std::string& written, const char* name) {
    std::string expected = ReadWholeFile(DataPath(name));
    if (written == expected) return;
    WriteWholeFile(DataPath(name) + ".new", written);
    size_t at = 0;
    while (at < written.size() && at < expected.size() && written[at] == expected[at]) at++;
    ADD_FAILURE() << name << " differs from byte " << at << ": wrote \"" << written.substr(at, 60)
                  << "\", expected \"" << expected.substr(at, 60) << "\"; see " << name << ".new";
}

// The fixture holds every item kind and every header record a PCB file
// writes; it is the writer's own output, so reading it and writing it again
// must give it back byte for byte.
TEST(NativeFile, EveryKindTravelsThroughAFileAndBack) {
    Document source;
    ASSERT_EQ(source.Read(ReadWholeFile(DataPath("every_kind.txt"))), (2u << 16) | kFileTypeNative6);
    uint32_t answer = 0;
    std::string written = source.Write(kEditorPcb, &answer);
    EXPECT_EQ(answer, kFileTypeNative6);
    ExpectGolden(written, "every_kind.txt");

    Document copy;
    ASSERT_EQ(copy.Read(written), (2u << 16) | kFileTypeNative6);
    EXPECT_EQ(FirstDifference(DumpDocument(copy.head), DumpDocument(source.head)), "");
    EXPECT_EQ(copy.Write(kEditorPcb), written);

    // What the document holds, checked where a slip would not show in the
    // text: every kind made, the fill whole, the image filled from its rows.
    for (uint8_t kind : {kItemLine, kItemArc, kItemSpiral, kItemPad, kItemText, kItemPixelArray, kItemComponent})
        EXPECT_GT(CountItems(copy.head, kind), 0) << int(kind);
    int vertices = 0;
    for (Cell* m = copy.head; NextItem(m);)
        if (ItemKind(m) == kItemLine)
            for (Cell* v = FirstFillVertex(m); v; v = NextFillVertex(v)) vertices++;
    EXPECT_EQ(vertices, 300);
    for (Cell* m = copy.head; NextItem(m);) {
        if (ItemKind(m) != kItemPixelArray) continue;
        auto* image = static_cast<PixelBuffer*>(FindSubCell(m, kSlotCurrentImage)->b.ptr);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->rowTable[1][2], 30);
        EXPECT_TRUE(image->flags & kPixelRowsEmbedded);
    }
    EXPECT_NE(written.find("FillMore::"), std::string::npos);
    EXPECT_EQ(written.find("Signal:: "), std::string::npos);   // signals are made again by the items
}

// ---- Heads and answers

TEST(NativeFile, HeadsAndTheAnswersTheyGive) {
    const std::string schematicLayers =
        "Layer:: Type:0 Name:Frame\r\nLayer:: Type:4 Name:Symbols\r\nLayer:: Type:6 Name:Wires\r\n";
    struct Case {
        const char* name;
        std::string text;
        uint32_t requested;
        uint32_t answer;
    } cases[] = {
        {"tavrel 6 with a type", Head("Tavrel Version 6.0 Data File.", " Schematic"), 0, (3u << 16) | 0x4336},
        {"tavrel 6 without a type is a PCB", Head("Tavrel Version 6.0 Data File."), 0, (2u << 16) | 0x4336},
        {"tavrel 6 with schematic layers", Head("Tavrel Version 6.0 Data File.") + schematicLayers, 0,
         (3u << 16) | 0x4336},
        {"tavrel 5", Head("Tavrel Version 5.0 Data File.", " PCB"), 0, (2u << 16) | 0x4335},
        {"quorvanta 5 without a type", Head("Quorvanta Version 5.0 Data File."), 0, (4u << 16) | 0x4335},
        {"quorvanta 6 embroidery", Head("Quorvanta Version 6.0 Data File.", " Embroidery"), 0, (5u << 16) | 0x4336},
        {"blanks after Contents", "Contents:     Tavrel Version 6\r\n", 0, (2u << 16) | 0x4336},
        {"Drawing is read", Head("Tavrel Version 6.0", " Drawing"), 0, (4u << 16) | 0x4336},
        {"any case", Head("Tavrel Version 6.0", " gRaPhIcS"), 0, (4u << 16) | 0x4336},
        {"astro", Head("Tavrel Version 6.0", " astro image"), 0, (8u << 16) | 0x4336},
        {"no blank after the colon", Head("Tavrel Version 6.0", "Schematic"), 0, (2u << 16) | 0x4336},
        {"Unknown is no kind", Head("Quorvanta Version 6.0", " Unknown"), 0, (4u << 16) | 0x4336},
        {"trailing blank is another word", Head("Tavrel Version 6.0", " GIS Map "), 0, (2u << 16) | 0x4336},
        {"GIS map", Head("Tavrel Version 6.0", " GIS Map"), 0x4336, (6u << 16) | 0x4336},
        {"C5 may be asked for", Head("Tavrel Version 6.0", " PCB"), 0x4335, (2u << 16) | 0x4336},
        {"another code is refused", Head("Tavrel Version 6.0", " PCB"), 0x4334, 0},
        {"version 4 is not ours", Head("Tavrel Version 4.0", " PCB"), 0, 0},
        {"contents in lower case", "contents: Tavrel Version 6\r\n", 0, 0},
        {"blank before Contents", " Contents: Tavrel Version 6\r\n", 0, 0},
        {"short", "Contents: Tavrel Vers", 0, 0},
        {"empty", "", 0, 0},
    };
    for (const Case& c : cases) {
        Document d;
        Cell* first = NextMember(d.head);
        EXPECT_EQ(d.Read(c.text, c.requested), c.answer) << c.name;
        if (!c.answer) {   // untouched: the FileNameRecord alone
            EXPECT_EQ(NextMember(d.head), first) << c.name;
            EXPECT_EQ(NextMember(first), d.head) << c.name;
        }
    }
}

TEST(NativeFile, RefusedFileIsLeftWhereItWas) {
    std::string path = TempPath("refused.txt");
    WriteWholeFile(path, "Contents: Something Else\r\nLine:: Vertices:0,0;1,1\r\n");
    FilePtr file(NewBufferedFile());
    ASSERT_TRUE(OpenReadFile(file.get(), path.c_str()));
    ReadFileBlock(file.get());
    Document d;
    EXPECT_EQ(ReadNativeDataFile(nullptr, d.head, file.get(), nullptr, 0), 0u);
    EXPECT_EQ(file->position, 0);
    EXPECT_EQ(ReadFileLine(file.get()), int(std::strlen("Contents: Something Else")) + 1);
    CloseFile(file.get());
    std::remove(path.c_str());
}

TEST(NativeFile, Version5FileLoadsLikeVersion6) {
    Document five;
    EXPECT_EQ(five.Read(ReadWholeFile(DataPath("version5.txt"))), (2u << 16) | kFileTypeNative5);
    std::string text = ReadWholeFile(DataPath("version5.txt"));
    text.replace(text.find("Version 5.0"), 11, "Version 6.0");
    Document six;
    EXPECT_EQ(six.Read(text), (2u << 16) | kFileTypeNative6);
    EXPECT_EQ(DumpDocument(five.head), DumpDocument(six.head));
    EXPECT_EQ(CountItems(five.head, kItemPad), 2);
    EXPECT_EQ(CountItems(five.head, kItemLine), 1);
}

TEST(NativeFile, HeadLinesOfTheWriter) {
    struct Case {
        int kind;
        int hour, minute;
        const char* path;
        const char* head;
    } cases[] = {
        {kEditorDrawing, 0, 5, "C:\\dir\\x.drw",
         "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: x.drw\r\nFile Type: Graphics\r\n"
         "File Date: 03/07/04\r\nFile Time: 12:05 am\r\n\r\n"},
        {kEditorEmbroidery, 12, 30, "/home/a/b.emb",
         "Contents: Quorvanta Version 6.0 Data File.\r\n\r\nFile Name: b.emb\r\nFile Type: Embroidery\r\n"
         "File Date: 03/07/04\r\nFile Time: 12:30 pm\r\n\r\n"},
        {kEditorAstro, 23, 59, "plain",
         "Contents: Quorvanta Version 6.0 Data File.\r\n\r\nFile Name: plain\r\nFile Type: Astro Image\r\n"
         "File Date: 03/07/04\r\nFile Time: 11:59 pm\r\n\r\n"},
        {9, 11, 0, "C:\\a\nLine:: x",
         "Contents: Quorvanta Version 6.0 Data File.\r\n\r\nFile Name: a_Line:: x\r\nFile Type: Unknown\r\n"
         "File Date: 03/07/04\r\nFile Time: 11:00 am\r\n\r\n"},
    };
    for (const Case& c : cases) {
        Document d(c.kind, c.path);
        LocalTime now = kStamp;
        now.hour = c.hour;
        now.minute = c.minute;
        uint32_t answer = 0;
        std::string written = d.Write(c.kind, &answer, now);
        EXPECT_EQ(answer, kFileTypeNative6);
        EXPECT_EQ(written.substr(0, std::strlen(c.head)), c.head) << c.path;
        EXPECT_EQ(written.substr(written.size() - 15), "\r\nEND OF FILE\r\n") << c.path;
    }
}

TEST(NativeFile, NewDocumentTextSettlesAfterOneRound) {
    // A document made from a file with no set-up of its own takes the
    // defaults; what it writes must read back to the same text, Display
    // line and layer colours included.
    Document made;
    ASSERT_EQ(made.Read(Head("Tavrel Version 6.0 Data File.", " PCB") + "Line:: Layer:\"New\" Vertices:0,0;1,1\r\n"),
              (uint32_t(kEditorPcb) << 16) | kFileTypeNative6);
    std::string first = made.Write(kEditorPcb);
    EXPECT_NE(first.find("Display:: Layer:0 DrawModes:00030607 "), std::string::npos) << first;
    Document again;
    again.Read(first);
    std::string second = again.Write(kEditorPcb);
    EXPECT_EQ(second, first) << FirstDifference(first, second);
}

// A document read from a file is one its save carries whole: the saved
// file opened again saves the same bytes. `kept` is in the first save.
TEST(NativeFile, SavedDocumentsReopenUnchanged) {
    const struct {
        const char* name;
        std::string text;
        const char* kept;
    } cases[] = {
        {"component bounds given as ratios are measured",
         Head("Tavrel Version 6.0", " PCB") +
             "Component:: Bounds:/3,1/3;2/3,1\r\nPad:: Type:T1 Center:0,0 Size:.5\r\nEndComp::\r\nEND OF FILE\r\n",
         "Component:: Bounds:-.353553,-.353553;.353553,.353553 "},
        {"a default unit of a ratio without a denominator is a decimal",
         Head("Tavrel Version 6.0", " PCB") + "Units:: Default:0.00000/q000\" Table:25.4mm\r\nEND OF FILE\r\n",
         "Units:: Default:1.00000q000\" Table:25.4mm\r\n"},
        // A save writes a ratio's parts with 4 decimals: a finer one is what
        // those read back as, and the lengths in its unit measure the same.
        {"unit ratios of parts finer than a save writes are what their saved digits read back as",
         Head("Tavrel Version 6.0", " PCB") +
             "Units:: Default:1/.00002th Table:1.00004/.00003mm,1.00001/3in\r\n"
             "Line:: Width:.012th Vertices:1,2;3,4\r\nLine:: Width:.012mm Vertices:1,2;3,4\r\n"
             "Line:: Width:.012in Vertices:1,2;3,4\r\nEND OF FILE\r\n",
         "Units:: Default:1.00000th Table:1.00000mm,1/3in\r\n"},
        // A ratio default unit's precision is no count of decimals: 15 of
        // them do not read back alike, and each save moved the last one.
        {"coordinates in a ratio default unit are written to the decimals that read back alike",
         Head("Tavrel Version 6.0", " PCB") +
             "Units:: Default:1/1\"\r\nLine:: Width:.01 Vertices:0,.777777780000002;1,1\r\nEND OF FILE\r\n",
         " Vertices:0,.77777778;1,1\r\n"},
        {"a spiral holding end points and radii keeps both, its signal and its data",
         Head("Tavrel Version 6.0", " PCB") +
             "Spiral:: Width:.01\" Center:0,0 Radii:.1\",.5\" Angles:.25,.5 Vertices:1,2;3.5,-4 Signal:GND Data:turns\r\n"
             "END OF FILE\r\n",
         " Radii:.1\",.5\" Angles:.25,.5 Vertices:1,2;3.5,-4 Signal:GND Data:turns\r\n"},
        {"a bulge given to more decimals than a save writes measures as the saved one",
         Head("Tavrel Version 6.0", " PCB") +
             "Component::\r\nLine:: Bulge:.4444444567890123456 Vertices:3456789012,0;0,0\r\nEndComp::\r\n"
             "END OF FILE\r\n",
         " Bulge:.44444445678901 "},
        // The saved digits of .44446444444444 read back a step away from
        // that decimal rounded in doubles: the centre lies 1e11 off.
        {"a bulge of more decimals than a save writes keeps what the written digits read as",
         Head("Tavrel Version 6.0", " PCB") +
             "Component::\r\nLine:: Bulge:.444464444444440000000 Vertices:1,123456789012.123456;3.5,3210\r\n"
             "EndComp::\r\nEND OF FILE\r\n",
         " Bulge:.44446444444444 "},
        // A ratio's parts are written with 4 decimals: the bulge's far
        // centre moves with the digits the save cuts.
        {"a bulge ratio of a numerator finer than a save writes measures as the saved one",
         Head("Tavrel Version 6.0", " PCB") +
             "Component::\r\nLine:: Bulge:.0034851733508215/2432 Vertices:1,123456789012.123456;3.5,3210\r\n"
             "EndComp::\r\nEND OF FILE\r\n",
         " Bulge:0.0035/2432 "},
        // Coordinates are measured and drawn as doubles, and written as the
        // number a ratio stands for.
        {"a line end given as a ratio is measured as its number",
         Head("Tavrel Version 6.0", " PCB") +
             "Component::\r\nLine:: Width:.01 Vertices:0,0;1/4,3/-4\r\nEndComp::\r\nEND OF FILE\r\n",
         "Component:: Bounds:-.005,-.755;.255,.005 "},
        {"a pad centre given as a ratio is measured as its number",
         Head("Tavrel Version 6.0", " PCB") +
             "Component::\r\nPad:: Type:T1 Center:-3/2,1/4 Size:.5\r\nEndComp::\r\nEND OF FILE\r\n",
         "Component:: Bounds:-1.853553,-.103553;-1.146447,.603553 "},
        {"a line end of a ratio beyond the largest float over a large denominator is measured",
         Head("Tavrel Version 6.0", " PCB") + "Component::\r\nLine:: Vertices:0,0;1" + std::string(60, '0') +
             "/999999999,0\r\nEndComp::\r\nEND OF FILE\r\n",
         "Component:: Bounds:0,0;340282346638528891680796442624,0 "},
        {"a line whose ends later Units write as one point is dropped",
         Head("Tavrel Version 6.0", " PCB") +
             "Line:: Width:.01\" Vertices:0,0;.1,0 Data:dot\r\nLine:: Width:.01\" Vertices:0,0;1,0\r\n"
             "Units:: Default:1\"\r\nEND OF FILE\r\n",
         "\r\n\r\nLine:: Layer:0 Width:.01\" Vertices:0,0;1,0\r\n\r\nEND OF FILE"},
        // Reading places each top-level component as it ends; a save writes
        // the two as neighbours once the line between them is dropped.
        {"components a dropped line kept apart are placed as their reopened file places them",
         Head("Tavrel Version 6.0", " PCB") +
             "Component:: Name:\"U2\"\r\nPad:: Type:T1 Center:0,0 Size:.05\r\nEndComp::\r\n"
             "Line:: Width:.01\" Vertices:0,0;.1,0\r\n"
             "Component:: Name:\"U1\"\r\nPad:: Type:T1 Center:0,0 Size:.05\r\nEndComp::\r\n"
             "Units:: Default:1\"\r\nEND OF FILE\r\n",
         "Name:\"U1\"\r\nPad:: Type:T1 Center:0,0 Size:.05\"\r\nEndComp:: InsertionPoint:0,0\r\n"
         "Component:: Bounds:0,0;0,0 Name:\"U2\""},
        // A save drops a text's trailing blanks and tabs, which then must
        // not decide where a component sorts.
        {"components whose reference ids end in a tab sort as their saved ids",
         Head("Tavrel Version 6.0", " PCB") +
             "Component:: Name:\"\" P1:\"U1\t\"\r\nPad:: Type:T1 Center:0,0 Size:.05\r\nEndComp::\r\n"
             "Component:: Name:\"\" P1:\"U1\t\\\"\"\r\nPad:: Type:T1 Center:0,0 Size:.05\r\nEndComp::\r\n"
             "END OF FILE\r\n",
         " P1:\"U1\"\r\n"},
        // Lengths keep what they measure, in the unit their written word
        // reads back as under the Units record that replaced theirs.
        {"a length in a unit that later Units leave out is written in the default unit",
         Head("Tavrel Version 6.0", " PCB") +
             "Units:: Default:1.000\" Table:25.4mm,2.54cm\r\nLine:: Width:1.00cm Vertices:0,0;17,0\r\n"
             "Units:: Default:1.000\"\r\nEND OF FILE\r\n",
         " Width:.39\" Vertices:0,0;17,0\r\n"},
        {"a length in a unit that later Units name as an earlier one is written in that one",
         Head("Tavrel Version 6.0", " PCB") +
             "Units:: Default:1.000\" Table:25.4mm,2.54cm\r\nPad:: Type:T1 Center:0,0 Size:1.00cm\r\n"
             "Units:: Default:1.000\" Table:25.4mm,10mm\r\nEND OF FILE\r\n",
         " Size:10.00mm\r\n"},
        // The largest float, in the digits a save writes for it.
        {"a unit ratio whose part a float cannot hold keeps the largest float",
         Head("Tavrel Version 6.0", " PCB") + "Units:: Default:1\" Table:25.4mm,1/1" + std::string(60, '0') +
             "x,1" + std::string(60, '0') + "/2y\r\nEND OF FILE\r\n",
         "Table:25.4mm,1/340282346638528859811704183484516925440x,340282346638528859811704183484516925440/2y\r\n"},
        {"a coordinate ratio whose part a float cannot hold keeps the largest float",
         Head("Tavrel Version 6.0", " PCB") + "Line:: Width:.01 Vertices:0,0;1" + std::string(60, '0') +
             "/3,0\r\nEND OF FILE\r\n",
         " Vertices:0,0;113427448879509619937234727828172308480,0\r\n"},
        // A damaged file's numbers may be far beyond any drawing: their texts
        // are longer than 255 characters and are still written whole.
        {"a width and a coordinate of 300 digits are saved whole",
         Head("Tavrel Version 6.0", " PCB") + "Line:: Width:" + std::string(300, '8') + ".12345 Vertices:0,0;" +
             std::string(300, '8') + ",0\r\nEND OF FILE\r\n",
         " Vertices:0,0;888888888888888"},
        {"a coordinate and a width beyond the largest double keep the largest double",
         Head("Tavrel Version 6.0", " PCB") + "Line:: Width:9" + std::string(320, '9') + " Vertices:0,0;-" +
             std::string(320, '8') + ",0\r\nEND OF FILE\r\n",
         " Vertices:0,0;-1797693134862315708145274237317043567980"},
        // A Graphics document measures a component's texts, a PCB its
        // graphics alone: the kind the text ends with is the one a save
        // writes first.
        {"a component ended before a File Type line is measured by that type",
         Head("Tavrel Version 6.0", " Graphics") +
             "Component::\r\nText:: InsertionPoint:1,1 Height:.5 Length:2 Data:label\r\n"
             "Line:: Width:.01 Vertices:0,0;.5,0\r\nEndComp::\r\nFile Type: PCB\r\nEND OF FILE\r\n",
         "Component:: Bounds:-.005,-.005;.505,.005 "},
        // Object lines end a component as an old file's kinds measure it.
        {"a component of object lines in a Graphics document measures its texts",
         Head("Quorvanta Version 5.0") +
             "6 0 0 0 0\r\nText:: InsertionPoint:1,-1 Height:.1 Length:.5 Data:label\r\n"
             "Line:: Width:.01 Vertices:0,0;.5,0\r\n0 0\r\nEND OF FILE\r\n",
         "Component:: Bounds:-.005,-1.05;1.516667,.005 "},
        // A pad of 1cm with no factor for cm measures an inch; later Units
        // without cm write its size in millimetres to no decimals.
        {"a component whose pad's unit later Units replace is measured as its saved size",
         Head("Tavrel Version 6.0", " PCB") +
             "Units:: Table:cm\r\nComponent::\r\nPad:: Type:T1 Center:0,0 Size:1.cm\r\nEndComp::\r\n"
             "Units:: Default:1.000000\" Table:25.4mm\r\nEND OF FILE\r\n",
         "Component:: Bounds:-.695971,-.695971;.695971,.695971 "},
        // An object line's pad sizes are written to 4 decimals, and its
        // half diagonal moves the bounds by more than their last digit.
        {"a pad object line's size of more decimals than a save writes measures as the saved one",
         Head("Tavrel Version 6.0", " PCB") + "Component::\r\n3 0 0 0 0 .77777 .77777 .55555\r\nEND OF FILE\r\n",
         "Component:: Bounds:-.549988,-.549988;.549988,.549988 "},
        // A save writes a text without its trailing blanks and tabs.
        {"a reference id of blanks alone is none, as its saved text reads back",
         Head("Tavrel Version 6.0", " PCB") +
             "Component:: Name:\"\" P1:\" \" P2:\"U1\"\r\nPad:: Type:T1 Center:0,0 Size:.05\r\nEndComp::\r\n"
             "Component:: Name:\"R\" \"\t \" \"R5\"\r\nPad:: Type:T1 Center:0,0 Size:.05\r\nEndComp::\r\n"
             "END OF FILE\r\n",
         " Name:\"\" P2:\"U1\"\r\n"},
    };
    for (const auto& c : cases) {
        Document first;
        uint32_t answer = first.Read(c.text);
        ASSERT_NE(answer, 0u) << c.name;
        int kind = int(KindOf(answer));
        std::string saved = first.Write(kind);
        EXPECT_NE(saved.find(c.kept), std::string::npos) << c.name << "\n" << saved;
        Document again;
        ASSERT_NE(again.Read(saved), 0u) << c.name;
        EXPECT_EQ(FirstDifference(again.Write(kind), saved), "") << c.name;
    }
}

// ---- What the reader does beyond parsing each line

TEST(NativeFile, ReaderFinishesComponentsAndDropsWhatDrawsNothing) {
    Document d;
    uint32_t answer = d.Read(Head("Tavrel Version 6.0", " PCB") +
                             "Line:: Width:.01 Vertices:1,1;1,1 Data:dot\r\n"
                             "Line:: Width:.01 Vertices:1,1;2,1 Data:line\r\n"
                             "Fill:: Bounds:1,1;1,1 Vertices:1,1 Data:one point fill\r\n"
                             "Fill:: Bounds:2,2;2,2 Data:fill without vertices\r\n"
                             "Component:: Name:\"empty\"\r\n"
                             "EndComp:: InsertionPoint:0,0\r\n"
                             "Component:: Name:\"pads\" Layer:Top\r\n"
                             "Pad:: Type:T1 Center:0,0 Size:.05 Hole:.02 Pin:10\r\n"
                             "Pad:: Type:T1 Center:1,0 Size:.05 Hole:.02 Pin:2\r\n"
                             "Pad:: Type:T1 Center:2,0 Size:.05 Hole:.02 Pin:B1\r\n"
                             "Pad:: Type:T1 Center:3,0 Size:.05 Hole:.02 Pin:a1\r\n"
                             "Text:: Layer:Notes InsertionPoint:0,1 Height:.1 Length:.75 Data:&1\r\n"
                             "EndComp:: InsertionPoint:1.5,0\r\n"
                             "EndComp:: InsertionPoint:9,9\r\n"
                             "END OF FILE\r\n"
                             "Line:: Width:.01 Vertices:0,0;0,3 Data:after the end\r\n");
    EXPECT_EQ(answer, (2u << 16) | 0x4336);
    EXPECT_EQ(TopLevelNames(d.head), (std::vector<std::string>{"line", "one point fill", "pads", "after the end"}));

    Cell* component = nullptr;
    for (Cell* m = NextMember(d.head); m != d.head; m = NextMember(m))
        if (ItemKind(m) == kItemComponent) component = m;
    ASSERT_NE(component, nullptr);
    std::vector<std::string> pins;
    Cell* text = nullptr;
    for (Cell* m = NextMember(component->link); m != component->link; m = NextMember(m)) {
        if (ItemKind(m) == kItemText) text = m;
        if (ItemKind(m) != kItemPad) continue;
        Cell* pin = FindSubCell(m, kPadPin);
        char name[32] = "";
        if (pin->b.cell) CopyRecordText(name, sizeof name, pin->b.cell);
        else std::snprintf(name, sizeof name, "%d", int(pin->a.i));
        pins.push_back(name);
    }
    EXPECT_EQ(pins, (std::vector<std::string>{"2", "10", "a1", "B1"}));
    // Bounds measured from the members; the component's own layer and the
    // text's length as the file gave them; bare layer words are names.
    ComponentCells cells;
    IndexComponentCells(&cells, component);
    EXPECT_GT(GetCellValue(cells.x2), 3.0);
    EXPECT_LT(GetCellValue(cells.x1), 0.0);
    Cell* top = GetLayerByName(d.head, 0, 0, 0, "Top");
    Cell* notes = GetLayerByName(d.head, 0, 0, 0, "Notes");
    ASSERT_TRUE(top && notes);
    EXPECT_EQ(NextMember(component->link)->value, top->value);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->value, notes->value);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(text, kTextLength)), .75);
}

TEST(NativeFile, ItemLayersAsTheFileWritesThem) {
    Document d;
    d.Read(Head("Tavrel Version 6.0", " PCB") +
           "Layer:: Type:2 Name:Top\r\nLayer:: Type:2 Name:CT\r\n"
           "Line:: Layer:300 Vertices:0,0;1,0 Data:number as written\r\n"
           "Line:: Layer:CT Vertices:0,0;1,0 Data:a name, not a letter code\r\n"
           "Line:: Layer:\"Top\" Vertices:0,0;1,0 Data:quoted\r\n"
           "Line:: Layer:-1 Vertices:0,0;1,0 Data:a name too\r\n");
    std::map<std::string, int> layers;
    for (Cell* m = NextMember(d.head); m != d.head; m = NextMember(m)) {
        if (ItemKind(m) != kItemLine) continue;
        char text[64];
        CopyCellText(text, sizeof text, FindSubCell(m, 0));
        layers[text] = m->value;
    }
    EXPECT_EQ(layers["number as written"], 300);
    EXPECT_EQ(layers["a name, not a letter code"], GetLayerByName(d.head, 0, 0, 0, "CT")->value);
    EXPECT_EQ(layers["quoted"], GetLayerByName(d.head, 0, 0, 0, "Top")->value);
    EXPECT_NE(FindLayerByExactName(d.head, "-1"), nullptr);
}

TEST(NativeFile, RowsBelongOnlyToTheRecordBeforeThem) {
    Document d(kEditorPixel);
    d.Read(Head("Quorvanta Version 6.0", " Pixel Array") +
           "|1 2\r\n"
           "PixelArray:: Width:2 Height:2 Name:\"a\" SpectralBands:1 BitsPerBand:8\r\n"
           "|1 2\r\n"
           "Units:: Default:1.000000\"\r\n"
           "|3 4\r\n"
           "PixelArray:: Width:2 Height:1 Name:\"b\" SpectralBands:1 BitsPerBand:8\r\n"
           "|5 6\r\n"
           "|7 8\r\n");
    std::vector<PixelBuffer*> images;
    for (Cell* m = NextMember(d.head); m != d.head; m = NextMember(m))
        if (ItemKind(m) == kItemPixelArray)
            images.push_back(static_cast<PixelBuffer*>(FindSubCell(m, kSlotCurrentImage)->b.ptr));
    ASSERT_EQ(images.size(), 2u);
    ASSERT_TRUE(images[0] && images[1]);
    EXPECT_EQ(images[0]->rowTable[0][1], 2);
    EXPECT_EQ(images[0]->rowTable[1][0], 0);   // the header line ended its rows
    EXPECT_EQ(images[1]->rowTable[0][1], 6);   // a row too many is ignored

    // A pixel document writes its embedded images back as rows although
    // they are unchanged since loading, or they would be lost.
    std::string written = d.Write(kEditorPixel);
    EXPECT_NE(written.find("|5 6\r\n"), std::string::npos);
    EXPECT_NE(written.find("|1 2\r\n|0 0\r\n"), std::string::npos);
}

TEST(NativeFile, UnchangedImageFromItsOwnFileIsNotEmbedded) {
    Document d(kEditorPixel);
    d.Read(Head("Quorvanta Version 6.0", " Pixel Array"));
    Cell* item = d.Parse("PixelArray:: Width:2 Height:1 Name:\"photo.png\"");
    PixelBuffer* image = NewPixelBuffer(2, 1, 1, 8);
    FindSubCell(item, kSlotCurrentImage)->b = WordOfPtr(image);
    EXPECT_EQ(d.Write(kEditorPixel).find("\r\n|"), std::string::npos);
    image->state = kBufferStateChanged;
    EXPECT_NE(d.Write(kEditorPixel).find("\r\n|0 0\r\n"), std::string::npos);
    image->state = kBufferStateNew;
    EXPECT_NE(d.Write(kEditorPcb).find("\r\n|0 0\r\n"), std::string::npos);   // kinds below 5 always embed
}

TEST(NativeFile, PendingTurnIsCarriedOutBeforeTheRecordIsWritten) {
    Document d;
    d.Read(Head("Tavrel Version 6.0", " PCB"));
    Cell* item = d.Parse("PixelArray:: Width:3 Height:2 Name:\"turned\"");
    PixelBuffer* image = NewPixelBuffer(3, 2, 1, 8);
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 3; c++) image->rowTable[r][c] = uint8_t(10 * r + c);
    FindSubCell(item, kSlotCurrentImage)->b = WordOfPtr(image);
    FindSubCell(item, kPixTransform)->a = WordOf(0.25);   // a quarter turn pending
    std::string written = d.Write(kEditorPcb);
    EXPECT_NE(written.find("Width:2 Height:3"), std::string::npos);
    size_t rows = 0;
    for (size_t at = written.find("\r\n|"); at != std::string::npos; at = written.find("\r\n|", at + 1)) rows++;
    EXPECT_EQ(rows, 3u);
}

// ---- Merging into an open document

TEST(NativeFile, MergeAddsItemsAndMissingLayersOnly) {
    Document d;
    d.Read(Head("Tavrel Version 6.0", " PCB") +
           "Units:: Default:1.000000\" Table:25.4mm\r\n"
           "Gridsnaps:: Current:.025\" Index:0 Table:.025\"\r\n"
           "Layer:: Type:2 Screen:+FF0000 Print:-000000 Name:Top\r\n"
           "Layer:: Type:2 Screen:+00FF00 Print:-000000 Name:Bottom\r\n"
           "DefaultLine:: Layer:\"Top\" Width:.010\"\r\n"
           "Line:: Layer:\"Top\" Width:.01 Vertices:0,0;1,0 Data:mine\r\n");
    auto setUp = [&d] {
        std::string text;
        for (uint16_t key : {kHeaderKeyUnits, kHeaderKeyGridsnaps, kHeaderKeyDefaultLine}) {
            Dumper dumper;
            dumper.Chain(FindHeaderRecord(d.head, key));
            text += dumper.out;
        }
        return text;
    };
    std::string before = setUp();
    Cell* bottom = GetLayerByName(d.head, 0, 0, 0, "Bottom");
    uint32_t bottomColour = uint32_t(FindSubCell(bottom, kLayerCodeScreen)->a.u);

    uint32_t answer = d.Read(Head("Tavrel Version 6.0", " PCB") +
                             "Units:: Default:1.000000\" Table:2.54cm\r\n"
                             "Gridsnaps:: Current:.5mm Index:0 Table:.5mm\r\n"
                             "Layer:: Type:0 Screen:+FFFFFF Print:-000000 Name:First\r\n"
                             "Layer:: Type:2 Screen:+0000FF Print:-000000 Name:Bottom\r\n"
                             "Layer:: Type:7 Screen:+123456 Print:-000000 Name:Notes\r\n"
                             "DefaultLine:: Layer:\"Notes\" Width:.5\"\r\n"
                             "Line:: Layer:\"Notes\" Width:.02 Vertices:0,0;2,0 Data:theirs\r\n");
    EXPECT_EQ(answer, (2u << 16) | 0x4336);
    EXPECT_EQ(TopLevelNames(d.head), (std::vector<std::string>{"mine", "theirs"}));
    EXPECT_EQ(FindLayerByExactName(d.head, "First"), nullptr);   // the first layer record is not applied
    Cell* notes = FindLayerByExactName(d.head, "Notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(FindSubCell(notes, kLayerCodeScreen)->a.u, 0x123456u);
    EXPECT_EQ(FindSubCell(bottom, kLayerCodeScreen)->a.u, bottomColour);
    // Units, grids and defaults are the document's own.
    std::string after = setUp();
    EXPECT_EQ(after, before);
    EXPECT_EQ(FindSubCell(FindHeaderRecord(d.head, kHeaderKeyGridsnaps), 4)->subType >> 4, 0);
}

// ---- Components in sort order

// What the reader's placing must come to: each top-level component whose
// key is below the one before it goes where InsertComponentSorted puts it.
// What the reader's placing must come to: after the first `existing`
// entries, which stand as they are, each top-level component whose key is
// below the one before it goes where InsertComponentSorted puts it.
std::vector<std::string> ModelOrder(const std::vector<std::pair<std::string, std::string>>& entries, size_t existing) {
    struct Entry {
        bool component;
        std::string key, id;
    };
    std::vector<Entry> list;
    for (const auto& [key, id] : entries) {
        Entry e{!key.empty(), key, id};
        list.push_back(e);
        size_t n = list.size();
        if (n <= existing || !e.component || n < 2 || !list[n - 2].component || !(e.key < list[n - 2].key)) continue;
        list.pop_back();
        size_t at = 0;
        while (at < list.size() && list[at].component && !(list[at].key > e.key)) at++;
        list.insert(list.begin() + ptrdiff_t(at), e);
    }
    std::vector<std::string> ids;
    for (const Entry& e : list) ids.push_back(e.id);
    return ids;
}

// Every other round reads into a document that holds components already,
// in no order (a merge), so that the reader's run of components starts out
// unsorted.
TEST(NativeFile, ComponentsArePlacedAsOneByOneInsertionWould) {
    std::mt19937 random(12);
    for (int round = 0; round < 400; round++) {
        std::vector<std::pair<std::string, std::string>> entries;
        std::string text = Head("Tavrel Version 6.0", " PCB");
        Document d;
        int existing = round % 2 ? int(random() % 6) : 0;
        if (round % 2) d.Parse("Units:: Default:1.000000\"");
        int count = existing + 1 + int(random() % 24);
        for (int i = 0; i < count; i++) {
            std::string id = "e" + std::to_string(i);
            std::string lines;
            if (i >= existing && random() % 4 == 0) {   // another item ends the run of components
                entries.push_back({"", id});
                lines = "Line:: Width:.01 Vertices:" + std::to_string(i) + ",0;9,9 Data:" + id + "\r\n";
            } else {
                std::string key(1, char('A' + random() % 5));
                entries.push_back({key, id});
                lines = "Component:: Name:\"" + key + "\" P4:\"" + id + "\"\r\n" +
                        "Pad:: Type:T1 Size:.05 Pin:1\r\nEndComp::\r\n";
            }
            if (i >= existing) {
                text += lines;
                continue;
            }
            Cell* cursor = d.head;   // the document's own, as they stand
            std::istringstream in(lines);
            for (std::string line; std::getline(in, line);)
                cursor = ParseNativeRecord(d.head, cursor, line.c_str(), 0, 0, 0, 0);
        }
        std::vector<std::string> expected = ModelOrder(entries, size_t(existing));
        d.Read(text);
        ASSERT_EQ(TopLevelNames(d.head), expected) << "round " << round << "\n" << text;
    }
}

TEST(NativeFile, ComponentsReadInReverseOrderEndInOrder) {
    // Each component sorts just below the one read before it and above all
    // the others: one-by-one insertion would walk the whole run each time.
    std::string text =
        Head("Tavrel Version 6.0", " PCB") + "Component:: Name:\"Z\"\r\nPad:: Type:T1 Size:.05\r\nEndComp::\r\n";
    constexpr int kCount = 20000;
    for (int i = 0; i < kCount; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "A%06d", i);
        text += std::string("Component:: Name:\"") + name + "\"\r\nPad:: Type:T1 Size:.05\r\nEndComp::\r\n";
    }
    Document d;
    d.Read(text);
    std::vector<std::string> names = TopLevelNames(d.head);
    ASSERT_EQ(names.size(), size_t(kCount) + 1);
    EXPECT_EQ(names.front(), "A000000");
    EXPECT_EQ(names[kCount - 1], "A019999");
    EXPECT_EQ(names.back(), "Z");
}

TEST(NativeFile, NestingIsCapped) {
    std::string text = Head("Tavrel Version 6.0", " PCB");
    for (int i = 0; i < 100000; i++) text += "Component:: Name:\"n\"\r\n";
    text += "Line:: Vertices:0,0;1,1 Data:deep\r\n";
    for (int i = 0; i < 100000; i++) text += "EndComp::\r\n";
    Document d;
    EXPECT_EQ(d.Read(text), (2u << 16) | 0x4336);
    int depth = 0, deepest = 0;
    for (Cell* m = d.head; NextItem(m);) {
        if (ItemKind(m) == kItemComponent && m->tag != 0) deepest = std::max(deepest, ++depth);
        else if (m->tag == 0) depth--;
    }
    EXPECT_EQ(deepest, kComponentNestingLimit);
    EXPECT_FALSE(d.Write(kEditorPcb).empty());
}

// ---- Layer renumbering on save

TEST(NativeFile, LayersAreRenumberedInTheTextOnly) {
    Document d;
    d.Read(Head("Tavrel Version 6.0", " PCB"));
    Cell* head = d.head;
    // Layers 1, 2, 5 and the ratsnest; layer 7 has no record.
    for (const char* line : {"Layer:: Type:2 Name:One", "Layer:: Type:2 Name:Two", "Layer:: Type:2 Name:Five"})
        d.Parse(line);
    GetLayerByName(head, 0, 0, 0, "Ratnest");
    GetLayerByName(head, 0, 0, 0, "One")->value = 1;
    GetLayerByName(head, 0, 0, 0, "Two")->value = 2;
    GetLayerByName(head, 0, 0, 0, "Five")->value = 5;
    Cell* display = GetHeaderRecord(head, kHeaderKeyDisplay);
    display->value = 5;
    Cell* onFive = d.Parse("Line:: Layer:5 Vertices:0,0;1,0 Data:five");
    Cell* onSeven = d.Parse("Line:: Layer:7 Vertices:0,0;1,0 Data:seven");
    Cell* onRatnest = d.Parse("Line:: Layer:300 Vertices:0,0;1,0 Data:rat");
    std::string before = DumpDocument(head);

    std::string written = d.Write(kEditorPcb);
    EXPECT_NE(written.find("Line:: Layer:\"Five\""), std::string::npos);
    // No record: it joins layer 0 of the file, written as that layer is.
    EXPECT_NE(written.find("Line:: Layer:\"One\""), std::string::npos);
    EXPECT_NE(written.find("Line:: Layer:\"Ratnest\""), std::string::npos);
    EXPECT_NE(written.find("Display:: Layer:2"), std::string::npos);
    EXPECT_EQ(DumpDocument(head), before);   // the document keeps its numbers
    EXPECT_EQ(onFive->value, 5);
    EXPECT_EQ(onSeven->value, 7);
    EXPECT_EQ(onRatnest->value, 0xFFFF);

    // Read back, the layers are 0, 1, 2 and the ratsnest, and the items
    // stand on the layers they stood on.
    Document copy;
    copy.Read(written);
    std::vector<int> numbers;
    for (Cell* m = FindHeaderRecord(copy.head, kHeaderKeyLayer); m && CellKey(m) == kHeaderKeyLayer; m = NextMember(m))
        numbers.push_back(m->value);
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 0xFFFF}));
    std::map<std::string, int> layers;
    for (Cell* m = NextMember(copy.head); m != copy.head; m = NextMember(m)) {
        if (ItemKind(m) != kItemLine) continue;
        char text[16];
        CopyCellText(text, sizeof text, FindSubCell(m, 0));
        layers[text] = m->value;
    }
    EXPECT_EQ(layers["five"], 2);
    EXPECT_EQ(layers["seven"], 0);
    EXPECT_EQ(layers["rat"], 0xFFFF);
    EXPECT_EQ(FindHeaderRecord(copy.head, kHeaderKeyDisplay)->value, 2);
}

TEST(NativeFile, LayersNumberedInOrderAreWrittenAsTheyAre) {
    Document d;
    d.Read(Head("Tavrel Version 6.0", " PCB") + "Layer:: Type:2 Name:A\r\nLayer:: Type:2 Name:B\r\n");
    d.Parse("Line:: Layer:7 Vertices:0,0;1,0");   // no record, but nothing is renumbered
    EXPECT_NE(d.Write(kEditorPcb).find("Line:: Layer:7 "), std::string::npos);
}

// ---- A writer that cannot write says so

TEST(NativeFile, FailedWritesAreReported) {
    Document d;
    d.Read(ReadWholeFile(DataPath("every_kind.txt")));
    FilePtr file(NewBufferedFile());
    ASSERT_TRUE(testfiles::OpenFullDevice(file.get()));
    EXPECT_EQ(WriteNativeDataFile(d.window, file.get(), 2u << 16, kStamp), 0u);
    CloseFile(file.get());

    // A record line the reader could not take back whole.
    std::string data(kFileLineMaxLength, 'x');
    d.Parse(("Text:: InsertionPoint:0,0 Height:.1 Data:" + data).c_str());
    uint32_t answer = 1;
    d.Write(kEditorPcb, &answer);
    EXPECT_EQ(answer, 0u);

    EXPECT_EQ(WriteNativeDataFile(nullptr, file.get(), 2u << 16, kStamp), 0u);
}

TEST(NativeFile, LongFillIsWrittenInLinesTheReaderTakes) {
    Document d;
    d.Read(Head("Tavrel Version 6.0", " PCB"));
    std::string fill = "Fill:: Width:.01 Vertices:";
    constexpr int kVertices = 20000;
    for (int i = 0; i < kVertices; i++) fill += std::to_string(i) + ".123456,-" + std::to_string(i) + ".654321;";
    d.Parse(fill.c_str());
    uint32_t answer = 0;
    std::string written = d.Write(kEditorPcb, &answer);
    EXPECT_EQ(answer, kFileTypeNative6);
    Document copy;
    copy.Read(written);
    int vertices = 0;
    for (Cell* v = FirstFillVertex(PrevMember(copy.head)); v; v = NextFillVertex(v)) vertices++;
    EXPECT_EQ(vertices, kVertices);
}

// ---- A large document formatted on helper threads

// The fixture's items (all but its image, which is written on the saving
// thread alone) repeated until the document is large enough for helper
// threads, under the fixture's own head and header records.
std::string LargeDocumentText(int copies) {
    std::istringstream in(ReadWholeFile(DataPath("every_kind.txt")));
    std::string head, items, line;
    bool inItems = false;
    while (std::getline(in, line)) {
        if (line.rfind("Component::", 0) == 0) inItems = true;
        if (line.rfind(kEndOfFileLine, 0) == 0 || line.rfind("PixelArray::", 0) == 0 || line.rfind("|", 0) == 0)
            continue;
        (inItems ? items : head) += line + "\n";
    }
    std::string text = head;
    for (int i = 0; i < copies; i++) text += items;
    return text + kEndOfFileLine + "\r\n";
}

int CountMembers(Cell* head) {
    int count = 0;
    for (Cell* m = head; NextItem(m);) count++;
    return count;
}

struct SaveThreads {
    int32_t saved = SaveThreadCount;
    explicit SaveThreads(int32_t n) { SaveThreadCount = n; }
    ~SaveThreads() { SaveThreadCount = saved; }
};

TEST(NativeFile, ThreadsWriteWhatOneThreadWrites) {
    Document d;
    ASSERT_EQ(d.Read(LargeDocumentText(1000)), (2u << 16) | kFileTypeNative6);
    ASSERT_GT(CountMembers(d.head), 20000);   // above what is formatted on threads
    std::string alone;
    {
        SaveThreads one(1);
        uint32_t answer = 0;
        alone = d.Write(kEditorPcb, &answer);
        EXPECT_EQ(answer, kFileTypeNative6);
    }
    for (int32_t threads : {2, 3, 8, 0}) {
        SaveThreads many(threads);
        uint32_t answer = 0;
        EXPECT_EQ(FirstDifference(d.Write(kEditorPcb, &answer), alone), "") << threads << " threads";
        EXPECT_EQ(answer, kFileTypeNative6) << threads << " threads";
    }
    // What was written reads back to the same document.
    Document copy;
    ASSERT_EQ(copy.Read(alone), (2u << 16) | kFileTypeNative6);
    EXPECT_EQ(copy.Write(kEditorPcb), alone);
    EXPECT_EQ(FirstDifference(DumpDocument(copy.head), DumpDocument(d.head)), "");
}

// A PixelArray among many items, its turn pending: the items before it are
// formatted on threads, it and those after it record by record, and the
// file is what one thread writes, its image turned and written as rows.
TEST(NativeFile, ThreadsWriteAPixelArrayAmongItemsAsOneThreadDoes) {
    auto save = [](int32_t threads, uint32_t* answer) {
        Document d;
        EXPECT_EQ(d.Read(LargeDocumentText(1000)), (2u << 16) | kFileTypeNative6);
        Cell* item = d.Parse("PixelArray:: Width:3 Height:2 Name:\"turned\"");
        PixelBuffer* image = NewPixelBuffer(3, 2, 1, 8);
        for (int r = 0; r < 2; r++)
            for (int c = 0; c < 3; c++) image->rowTable[r][c] = uint8_t(10 * r + c);
        FindSubCell(item, kSlotCurrentImage)->b = WordOfPtr(image);
        FindSubCell(item, kPixTransform)->a = WordOf(0.25);
        Cell* middle = d.head;
        for (int i = CountMembers(d.head) * 2 / 3; i > 0; i--) NextItem(middle);
        ListMoveBefore(item, middle);
        SaveThreads many(threads);
        return d.Write(kEditorPcb, answer);
    };
    uint32_t answer = 0;
    const std::string alone = save(1, &answer);
    EXPECT_EQ(answer, kFileTypeNative6);
    const size_t record = alone.find("PixelArray::");
    ASSERT_NE(record, std::string::npos);
    EXPECT_GT(record, alone.size() / 2);
    EXPECT_NE(alone.find("Width:2 Height:3", record), std::string::npos);
    EXPECT_NE(alone.find("\r\n|", record), std::string::npos);
    for (int32_t threads : {2, 8}) {
        answer = 0;
        EXPECT_EQ(FirstDifference(save(threads, &answer), alone), "") << threads << " threads";
        EXPECT_EQ(answer, kFileTypeNative6) << threads << " threads";
    }
}

// A record the reader could not take back among the items: the save fails,
// and the file holds just what one thread writes before it. In the first
// piece the saving thread may be cutting pieces itself when the failure
// comes; in the last, every other piece is cut and written already.
TEST(NativeFile, ThreadsStopWhereOneThreadStops) {
    struct Case {
        const char* name;
        int percent;       // where the record stands among the items
        size_t leastBytes; // written before it
    };
    const Case cases[] = {
        {"first item", 0, 0},
        {"middle", 50, 1000000},
        {"last item", 100, 2000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document d;
        ASSERT_EQ(d.Read(LargeDocumentText(1000)), (2u << 16) | kFileTypeNative6);
        const int members = CountMembers(d.head);
        Cell* at = d.head;
        for (int i = members * c.percent / 100; i > 0; i--) NextItem(at);
        while (at == d.head || at->tag == kTagHeaderRecord) NextItem(at);   // the first item at least
        Cell* bad =
            d.Parse(("Text:: InsertionPoint:0,0 Height:.1 Data:" + std::string(kFileLineMaxLength, 'x')).c_str());
        if (c.percent < 100) ListMoveBefore(bad, at);   // else it stays the last
        std::string alone;
        {
            SaveThreads one(1);
            uint32_t answer = 1;
            alone = d.Write(kEditorPcb, &answer);
            EXPECT_EQ(answer, 0u);
        }
        EXPECT_GE(alone.size(), c.leastBytes);
        EXPECT_EQ(alone.find(kEndOfFileLine), std::string::npos);
        for (int32_t threads : {2, 8}) {
            SaveThreads many(threads);
            uint32_t answer = 1;
            EXPECT_EQ(FirstDifference(d.Write(kEditorPcb, &answer), alone), "") << threads << " threads";
            EXPECT_EQ(answer, 0u) << threads << " threads";
        }
    }
}

// Pieces whose text runs to many times a formatting thread's working
// chunk, records longer than a chunk among them, come out as one thread
// writes them.
TEST(NativeFile, ThreadsWriteLargeRecordsAsOneThreadDoes) {
    Document d;
    d.Read(Head("Tavrel Version 6.0", " PCB"));
    std::string longFill = "Fill:: Width:.01 Vertices:";
    for (int i = 0; i < 9500; i++) longFill += std::to_string(i) + ".12345,-" + std::to_string(i) + ".5432;";
    ASSERT_GT(longFill.size(), 200000u);
    const std::string note(300, 'n');
    for (int i = 0; i < 20000; i++) {
        std::string x = std::to_string(i % 977) + "." + std::to_string(i % 89);
        d.Parse(("Line:: Width:.01 Vertices:" + x + ",1;2," + x + " Data:" + note).c_str());
        if (i % 6000 == 17) d.Parse(longFill.c_str());
    }
    std::string alone;
    {
        SaveThreads one(1);
        uint32_t answer = 0;
        alone = d.Write(kEditorPcb, &answer);
        ASSERT_EQ(answer, kFileTypeNative6);
    }
    EXPECT_GT(alone.size(), 6000000u);
    for (int32_t threads : {2, 8, 0}) {
        SaveThreads many(threads);
        uint32_t answer = 0;
        EXPECT_EQ(FirstDifference(d.Write(kEditorPcb, &answer), alone), "") << threads << " threads";
        EXPECT_EQ(answer, kFileTypeNative6) << threads << " threads";
    }
}

// A Line or an outline-less Fill whose ends a save writes as one point is
// dropped as it is read; every other line stays. The document's default
// unit writes 3 decimals here.
TEST(NativeFile, LinesWhoseEndsMeetAsWrittenAreDropped) {
    struct Case { const char* name; const char* record; bool kept; };
    const Case cases[] = {
        {"ends alike", "Line:: Width:.01\" Vertices:1.5,2;1.5,2", false},
        {"ends alike in the written decimals", "Line:: Width:.01\" Vertices:1.5,2;1.5002,1.9998", false},
        {"x a last decimal apart", "Line:: Width:.01\" Vertices:1.5,2;1.501,2", true},
        {"x alike, y apart", "Line:: Width:.01\" Vertices:1.5,2;1.5,2.25", true},
        {"x far apart", "Line:: Width:.01\" Vertices:1.5,2;9.5,2", true},
        {"x rounding to one text from either side", "Line:: Width:.01\" Vertices:.9996,2;1.0004,2", false},
        {"a Fill without vertices whose ends meet", "Fill:: Width:.01\" Bounds:3,3;3,3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document d;
        std::string text = Head("Tavrel Version 6.0", " PCB") + "Units:: Default:1.000\" Table:25.4mm\r\n\r\n" +
                           c.record + "\r\n" + kEndOfFileLine + "\r\n";
        ASSERT_EQ(d.Read(text), (2u << 16) | kFileTypeNative6);
        int items = 0;
        for (Cell* m = d.head; NextItem(m);) items += m->tag != kTagHeaderRecord;
        EXPECT_EQ(items, c.kept ? 1 : 0);
    }
}

TEST(NativeFile, TypeWords) {
    for (int kind = 0; kind <= 10; kind++) {
        const char* word = NativeFileTypeWord(kind);
        EXPECT_EQ(NativeFileKindOfWord(word), kind >= 2 && kind <= 8 ? kind : 0) << word;
    }
    EXPECT_EQ(NativeFileKindOfWord("drawing"), kEditorDrawing);
    EXPECT_EQ(NativeFileKindOfWord(nullptr), 0);
}


// ---- A large file's item lines read in parts on helper threads

struct LoadParts {
    int32_t savedThreads = LoadThreadCount, savedBytes = LoadPartBytes;
    LoadParts(int32_t threads, int32_t bytes) { LoadThreadCount = threads, LoadPartBytes = bytes; }
    ~LoadParts() { LoadThreadCount = savedThreads, LoadPartBytes = savedBytes; }
};

// What a read makes of the text: the answer, every Cell, the save's bytes
// and the boxes shown (a file without its END OF FILE line is told).
struct ReadResult {
    uint32_t answer;
    std::string dump, saved;
    size_t boxes;
    int partsJoined;
};

ReadResult ReadAndSave(const std::string& text, bool merge) {
    Document d;
    if (merge) ApplyNewDocumentDefaults(d.head);
    ResetMessageBoxFake();
    ReadResult result{d.Read(text), "", "", 0, LoadPartsJoined};
    result.dump = DumpDocument(d.head);
    result.boxes = TheMessageBoxFake().shown.size();
    if (result.answer && result.answer != 0xDEAD) result.saved = d.Write(int(KindOf(result.answer)));
    ResetMessageBoxFake();
    return result;
}

// Reads the text line by line and then in parts of each size, on three
// helper threads, and demands the same document every time; answers how
// many parts were joined in all.
int ExpectPartsReadAsLinesRead(const std::string& text, const std::vector<int32_t>& partBytes) {
    int joined = 0;
    for (bool merge : {false, true}) {
        ReadResult alone;
        {
            LoadParts one(1, 0);
            alone = ReadAndSave(text, merge);
        }
        EXPECT_EQ(alone.partsJoined, 0);
        for (int32_t bytes : partBytes) {
            LoadParts parts(3, bytes);
            ReadResult r = ReadAndSave(text, merge);
            SCOPED_TRACE(std::string(merge ? "merged, " : "") + "parts of " + std::to_string(bytes) + " bytes");
            EXPECT_EQ(r.answer, alone.answer);
            EXPECT_EQ(FirstDifference(r.dump, alone.dump), "");
            EXPECT_EQ(FirstDifference(r.saved, alone.saved), "");
            EXPECT_EQ(r.boxes, alone.boxes);
            joined += r.partsJoined;
        }
    }
    return joined;
}

std::vector<int32_t> SmallPartSizes() {
    std::vector<int32_t> sizes;
    for (int32_t bytes = 40; bytes < 400; bytes += 19) sizes.push_back(bytes);
    for (int32_t bytes : {1000, 5000}) sizes.push_back(bytes);
    return sizes;
}

// Items a part reads alone, with lines a part cannot read alone before and
// among them: cut by every size of part, each such line comes first in a
// part, last, and amid others.
TEST(NativeFile, PartsAroundLinesThatDependOnTheirPlaceReadAsLinesRead) {
    const std::string head = Head("Tavrel Version 6.0", " PCB") +
                             "Units:: Default:1.000\" Table:25.4mm\r\n"
                             "Layer:: Type:2 Screen:+FF0000 Print:-000000 Name:Top\r\n"
                             "Layer:: Type:10 Screen:-00FF00 Print:+00FF00 Name:Bottom\r\n\r\n";
    const std::string plain =
        "Line:: Layer:\"Top\" Width:.01\" Vertices:1,2;3,4\r\n"
        "Pad:: Layer:\"Bottom\" Type:T1 Center:2,2 Size:.05\" Hole:.025\"\r\n"
        "Fill:: Layer:\"Top\" Width:.01\" Vertices:0,0;1,0;1,1\r\n"
        "FillMore:: Vertices:2,2;3,3\r\n"
        "Text:: Layer:\"Top\" InsertionPoint:1,1 Height:.1 Length:.3 Data:R12\r\n"
        "Arc:: Layer:\"Bottom\" Center:2,2 Radius:.5 Width:.01 Angle:0 Sweep:.25\r\n";
    struct Case {
        const char* name;
        const char* lines;   // put amid plain items; "@" stands for a NUL byte
    };
    const Case cases[] = {
        {"a layer the document lacks", "Line:: Layer:\"Late\" Width:.01\" Vertices:5,5;6,6\r\n"},
        {"a font the document lacks", "Text:: Layer:\"Top\" InsertionPoint:1,1 Height:.1 Font:\"Late Font\" Data:F\r\n"},
        {"a signal", "Pad:: Type:T1 Center:2,2 Size:.05\" Hole:.025\" Signal:GND\r\n"},
        {"a named pin", "Pad:: Type:T1 Center:2,2 Size:.05\" Hole:.025\" Pin:\"A 1\"\r\n"},
        {"a Units record after items", "Units:: Default:1.00mm Table:1\"\r\n"},
        {"a Layer record after items", "Layer:: Type:0 Screen:+FFFFFF Print:-000000 Name:Silk\r\n"},
        {"a FillMore after a line dropped", "Line:: Width:.01\" Vertices:7,7;7,7\r\nFillMore:: Vertices:9,9;8,8\r\n"},
        {"a fill continued after empty lines", "Fill:: Width:.01\" Vertices:0,0;1,0;1,1\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
                                               "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
                                               "FillMore:: Vertices:5,5;6,7\r\n"},
        {"a line dropped", "Line:: Width:.01\" Vertices:7,7;7,7\r\n"},
        {"a component", "Component:: Name:\"U1\" P1:\"U1\"\r\nPad:: Type:T1 Center:2,2 Size:.05\" Pin:2\r\n"
                        "Pad:: Type:T1 Center:1,2 Size:.05\" Pin:1\r\nEndComp:: InsertionPoint:1,1\r\n"},
        {"a File Type line", "File Type: Graphics\r\n"},
        {"object lines", "1 1 0 0 1 1 0.01\r\n2 2 2 2\r\n"},
        {"an image and its rows", "PixelArray:: InsertionPoint:4,4 Width:3 Height:2 Name:\"p\" SpectralBands:1 "
                                  "BitsPerBand:8\r\n|0 7 0\r\n|10 20 30\r\n"},
        {"rows without an image", "|0 7 0\r\n"},
        {"the END OF FILE line", "END OF FILE\r\n"},
        {"lone CR, LF, NUL bytes", "Line:: Width:.01\" Vertices:1,1;2,2\rLine:: Width:.0@1\" Vertices:1,3;2,2\n\n"
                                   "Pad:: Type:T1 Center:2,2 Size:.05\"\r\r\n@\r\nFi@llMore:: Vertices:1,1\r\n"},
        {"an unknown record and other lines", "Unknown:: X:1\r\nno colon\r\n\r\n"},
        {"nothing else", ""},
    };
    const std::vector<int32_t> sizes = SmallPartSizes();
    int joined = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string lines = c.lines;
        std::replace(lines.begin(), lines.end(), '@', '\0');
        std::string text = head;
        // Before the first item, where the reader decides on parts, and amid the items.
        for (int i = 0; i < 6; i++) text += (i == 0 ? lines : std::string()) + plain + (i == 2 ? lines : std::string());
        joined += ExpectPartsReadAsLinesRead(text + kEndOfFileLine + "\r\n", sizes);
        if (lines.empty()) joined += ExpectPartsReadAsLinesRead(text, sizes);   // cut short: told
    }
    EXPECT_GT(joined, 0);   // parts were read on the helpers
}

// Every data file of the tests and every seed of the native file's fuzz
// target reads in parts as it reads line by line.
TEST(NativeFile, FixturesAndFuzzSeedsReadInPartsAsLinesRead) {
    std::vector<std::string> paths;
    for (const std::string& folder : {TestData("/native"), FuzzCorpus("/fuzz_nativefile")})
        for (const auto& entry : std::filesystem::directory_iterator(folder)) paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    ASSERT_GT(paths.size(), 20u);
    const std::vector<int32_t> sizes = SmallPartSizes();
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::string text = ReadWholeFile(path);
        // A seed beginning with "#" is read by the fuzz target with a head in front.
        if (!text.empty() && text[0] == '#') text = "Contents: Tavrel Version 6.0 Data File.\r\n" + text;
        ExpectPartsReadAsLinesRead(text, sizes);
    }
}

// A file large enough to be read in parts as it stands: items of every
// kind a part reads alone, on layers by name, fills continued, lines whose
// ends meet among them.
TEST(NativeFile, ALargeFileReadInPartsIsTheFileReadLineByLine) {
    std::string text = Head("Tavrel Version 6.0", " PCB") +
                       "Units:: Default:1.0000\" Table:25.4mm\r\n"
                       "Layer:: Type:2 Screen:+FF0000 Print:-000000 Name:Top\r\n"
                       "Layer:: Type:10 Screen:-00FF00 Print:+00FF00 Name:Bottom\r\n\r\n";
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coordinate(0, 99999), kind(0, 9);
    auto xy = [&] { return std::to_string(coordinate(rng) / 10000.0) + "," + std::to_string(coordinate(rng) / 10000.0); };
    while (text.size() < (size_t(5) << 20)) {
        const char* layer = kind(rng) < 5 ? "\"Top\"" : "\"Bottom\"";
        switch (kind(rng)) {
        case 0: text += std::string("Fill:: Layer:") + layer + " Vertices:" + xy() + ";" + xy() + ";" + xy() + "\r\n";
                text += "FillMore:: Vertices:" + xy() + ";" + xy() + "\r\n"; break;
        case 1: text += std::string("Pad:: Layer:") + layer + " Type:T1 Center:" + xy() + " Size:.06\" Hole:.03\"\r\n"; break;
        case 2: text += std::string("Text:: Layer:") + layer + " InsertionPoint:" + xy() + " Height:.1 Data:R1\r\n"; break;
        case 3: text += "Line:: Width:.01\" Vertices:1,1;1.00001,1\r\n"; break;   // dropped
        case 4: text += std::string("Arc:: Layer:") + layer + " Center:" + xy() + " Radius:.5 Width:.01\r\n"; break;
        default: text += std::string("Line:: Layer:") + layer + " Width:.01\" Vertices:" + xy() + ";" + xy() + "\r\n";
        }
    }
    text += std::string(kEndOfFileLine) + "\r\n";
    ReadResult alone, parts;
    {
        LoadParts one(1, 0);
        alone = ReadAndSave(text, false);
    }
    {
        LoadParts many(4, 0);
        parts = ReadAndSave(text, false);
    }
    ASSERT_EQ(alone.answer, (2u << 16) | kFileTypeNative6);
    EXPECT_EQ(parts.answer, alone.answer);
    EXPECT_GT(parts.partsJoined, 15);
    EXPECT_EQ(FirstDifference(parts.dump, alone.dump), "");
    EXPECT_EQ(FirstDifference(parts.saved, alone.saved), "");
}

}  // namespace
