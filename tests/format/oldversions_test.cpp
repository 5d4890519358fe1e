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
#include <random>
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
#include "format/chains.h"
#include "format/nativefile.h"
#include "format/records.h"
#include "format/version2.h"
#include "format/version3.h"
#include "format/version4.h"
#include "core/editwindow.h"
#include "core/options.h"
#include "platform/clock.h"
#include "core/sound.h"
#include "tests/testfiles.h"
#include "tests/testpaths.h"

namespace oldversions_test {

using testfiles::FilePtr;
using testfiles::FirstDifference;

// One fixed time goes into every save that Write makes, so whatever the writer does with it is the
// same in two saves of one test. With the clock's time instead, byte comparisons such as the one
// in ExpectSameAfterReopen would depend on when each save ran.
const LocalTime kStamp = {2004, 3, 0, 7, 0, 5, 0, 0};

using Reader = uint32_t (*)(EditingWindow*, Cell*, BufferedFile*, const char*, uint32_t);

std::string DataPath(const char* name) { return TestData("/native/") + name; }

// Binary mode keeps the carriage returns and the 0x1A byte of the data as they are, on which the
// byte comparisons rest. A file that cannot be opened gives an empty string and no error of its
// own; the answer check of the test that uses the bytes then fails instead.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The process id keeps test processes that run at the same time from writing over each other's
// files. Within one process Read uses the same name over and over, and so does Write, so a file
// must be closed and removed before the next one of that name is made.
std::string TempPath(const char* name) {
    return testing::TempDir() + "qv-oldver-" + std::to_string(getpid()) + "-" + name;
}

// Gives RunImportChain the signature of a single reader, so that a test table can hold both. The
// code is cut to its low 16 bits, which hold the file type; kind bits in the upper half are lost
// here, while the readers called directly get the whole 32 bits.
uint32_t ImportChain(EditingWindow* window, Cell* head, BufferedFile* file, const char* name, uint32_t code) {
    return RunImportChain(window, head, file, name, uint16_t(code));
}

// A PCB window with one new document, as the open sequence makes it.
struct Document : testfiles::TestDocument {
    Document() : TestDocument(kEditorPcb, "C:\\boards\\board.pcb", kFileTypeNative6) {}

    // Reads the bytes as a file with the reader; `position` gets where the
    // file was left.
    uint32_t Read(const std::string& bytes, Reader reader = ImportChain, uint32_t requested = 0,
                  int* position = nullptr) {
        std::string path = TempPath("in.txt");
        {
            // The inner block ends the stream's life before the file is opened for reading.
            // Without it the last bytes could still sit in the stream's buffer and the reader
            // would see a shorter file, which for the image block tests is a different case.
            std::ofstream out(path, std::ios::binary);
            out << bytes;
        }
        FilePtr file(NewBufferedFile());
        // 0xDEAD is neither the 0 of a reader that refuses a file nor one of the answers in the
        // test tables, so a temporary file that cannot be opened shows as a wrong answer wherever
        // a test compares the answer with an exact value.
        if (!OpenReadFile(file.get(), path.c_str())) return 0xDEAD;
        // The first block is in the buffer before the reader is called, in the order the tests
        // count on: a reader that refuses the head has to leave the position at 0, where the next
        // reader in the chain starts.
        ReadFileBlock(file.get());
        // The reader gets no window, so what it reads can only show in the document's ring behind
        // `head`. The path is passed as the file's name, which means the name the reader sees is
        // that of the temporary file and not the board path the document was made with.
        uint32_t answer = reader(nullptr, head, file.get(), path.c_str(), requested);
        // The position is taken while the file is still open, as CloseFile may change the buffered
        // file's fields.
        if (position) *position = file->position;
        CloseFile(file.get());
        std::remove(path.c_str());
        return answer;
    }

    std::string Write() {
        std::string path = TempPath("out.txt");
        FilePtr file(NewBufferedFile());
        // This text is no file a reader accepts, so a save that could not be created shows up in a
        // comparison with real bytes and in the reopening that follows it.
        if (!OpenWriteFile(file.get(), path.c_str())) return "cannot create";
        // A document whose kind was not set by a reader is saved as a PCB. The kind is then
        // shifted into the upper 16 bits, the half in which the readers' answers carry it too: in
        // 0x24334 the 2 is the kind and 0x4334 the file type.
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
        // A fresh document is needed, since reading into this one would add a second copy of its
        // items. The text goes straight to the native reader and not through the chain, and the
        // second save then lists cells in the order that reader builds them, whichever reader made
        // the first document.
        Document again;
        again.Read(Write(), ReadNativeDataFile);
        return again.Write();
    }

    // The top-level items and component members, in list order.
    std::vector<Cell*> Items() {
        std::vector<Cell*> items;
        // The loop has no step of its own because NextItem moves `m` on and answers whether there
        // was a next one. It goes down into components, so members follow their component in one
        // flat list: a component with two pads gives three entries. Cells with tag 0 and header
        // records are structure, not items, and are left out.
        for (Cell* m = head; NextItem(m);)
            if (m->tag != 0 && m->tag != kTagHeaderRecord) items.push_back(m);
        return items;
    }
    // Searches the flat list of Items, so the answer may be a member inside a component when that
    // comes before a top-level item of the kind. Null means there is none; tests that use the
    // result further assert on it first where a failed read would otherwise end in a null access.
    Cell* First(uint8_t kind) {
        for (Cell* m : Items())
            if (ItemKind(m) == kind) return m;
        return nullptr;
    }
};

double Value(Cell* item, uint8_t tag) { return GetCellValue(FindSubCell(item, tag)); }
// The low four bits of a number cell's subType count its decimals. In the import unit test a width
// of 10 mils has 0 there and the same width as .010 inch has 3. The cell is read without a null
// check, so the item must hold the tag.
int Precision(Cell* item, uint8_t tag) { return FindSubCell(item, tag)->subType & 0x0F; }

// Texts beyond the buffer are cut to fit its 256 bytes. The names and parameters compared through
// this helper are far shorter; the tests with 300-character signals search the saved text instead.
std::string Text(const Cell* first) {
    char text[256];
    CopyCellText(text, sizeof text, first);
    return text;
}

// The texts of a component's parameter records by key, "key=text;...".
std::string Parameters(Cell* component) {
    std::string out;
    // A component's members form a ring whose head is `component->link`, so the walk ends when it
    // comes back to that cell. Header records with subType 0 are passed over: that is the
    // component's own header, which holds its name and placement. The output follows ring order,
    // so comparing it also checks the order of the parameters.
    for (Cell* m = NextMember(component->link); m != component->link; m = NextMember(m))
        if (m->tag == kTagHeaderRecord && m->subType != 0) {
            char key[16];
            // The key is printed as four hex digits with the field number in the upper byte: field
            // 1 gives 010E and field 9 gives 090E, the form the expected strings in the tests use.
            std::snprintf(key, sizeof key, "%04X=", CellKey(m));
            out += key + Text(m->link) + ";";
        }
    return out;
}

std::vector<std::pair<double, double>> Vertices(Cell* line) {
    std::vector<std::pair<double, double>> points;
    // A vertex is a pair of cells: the vertex cell itself has x, and the cell linked behind it has
    // y. A line without an outline has no first vertex, so the result is empty, which the tests
    // use to show that nothing was attached to an item.
    for (Cell* v = FirstFillVertex(line); v; v = NextFillVertex(v)) points.push_back({v->a.d, v->link->a.d});
    return points;
}

std::string VisualSound() {
    char text[32];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendVisualSound(out);
    // The text is taken up to where the cursor stands, so the result does not depend on a closing
    // zero byte. Nothing appended gives an empty string, which is how a test sees that no signal
    // is showing.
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
        // No reader and no file type are named, so the bytes go through the whole import chain.
        // The answer therefore proves two things at once: that the chain picked the right reader
        // for the head, and that this reader took the file as a PCB.
        EXPECT_EQ(old.Read(ReadBytes(DataPath(c.file))), c.answer) << c.file;
        Document six;
        // The hand-written equivalent is opened the same way. Checking its answer first matters,
        // because two documents that both failed to load would settle to the same text and pass
        // the comparison below.
        EXPECT_EQ(six.Read(ReadBytes(DataPath(c.equivalent))), (2u << 16) | kFileTypeNative6) << c.equivalent;
        // FirstDifference gives an empty string for equal texts and otherwise names the place,
        // which reads better in a failure than two whole files. Since both sides have passed
        // through the writer, digits beyond those it writes play no part here.
        EXPECT_EQ(FirstDifference(old.Settled(), six.Settled()), "") << c.file;
    }
}


// ---- Heads

TEST(OldVersions, EachReaderTakesOnlyItsOwnHead) {
    // Layer lines that turn the same head from a PCB into a schematic: without them the version 4
    // reader answers kind 2, with them kind 3. A version 4 line has two hex colours before the
    // type and name, where a version 3 line has a single colour number.
    const std::string schematic4 = "-y0:FFFFFF,000000,0,Frame\r\n-y1:FF0000,00FFFF,4,Symbols\r\n-y2:00FF00,FF00FF,6,Wires\r\n";
    const std::string schematic3 = "-y0:15,0,Frame\r\n-y1:4,4,Symbols\r\n-y2:2,6,Wires\r\n";
    struct Case {
        const char* name;
        Reader reader;
        std::string text;
        uint32_t requested;
        // The answer packs the document kind above the file type. For a request of (3 << 16) |
        // 0x4334 the answer is still 0x24334: the kind comes from the file's content, not from the
        // kind bits of the request. A request for another file type gives 0 even when the head
        // would match.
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
        // Taken before the read, this is the last cell of the new document's ring. After a refusal
        // the cell behind it must still be the head, which shows that the reader added nothing
        // before it gave up.
        Cell* first = NextMember(d.head);
        // Starts at -1 so that a file which never got as far as being opened cannot pass for one
        // that was left at position 0.
        int position = -1;
        EXPECT_EQ(d.Read(c.text, c.reader, c.requested, &position), c.answer) << c.name;
        // The checks below are for refusals only. A reader that takes the file has moved on
        // through it and added items, so neither the position nor the ring is expected to be as
        // before.
        if (c.answer) continue;
        EXPECT_EQ(position, 0) << c.name;   // untouched: the next reader tests the same bytes
        EXPECT_EQ(NextMember(first), d.head) << c.name;
    }
}

// ---- Version 4

TEST(OldVersions, Version4VertexLinesGrowTheFillBeforeThem) {
    Document d;
    // A vertex line has only a point after its third field. It is taken when the item before it is
    // a line of width 0 on the same layer, and its own third field does not matter: the first
    // vertex has .5 there and still joins. The three later groups each break one condition, and
    // their point must then vanish without making an item.
    d.Read("Tavrel Version 4.0\r\n"
           "1 3 0 0 0 1 1\r\n1 3 .5 1 0\r\n1 3 0 1 1\r\n"   // a fill: width 0, then two vertices
           "1 4 0 0 0 1 1\r\n1 3 0 5 5\r\n"                 // another layer: dropped
           "2 3 0 0 0 1 0 90 0 0\r\n1 3 0 5 5\r\n"          // after an arc: dropped
           "1 3 .01 0 0 1 1\r\n1 3 0 5 5\r\n",              // a line with a width: dropped
           ReadLegacyV4File);
    std::vector<Cell*> items = d.Items();
    // Four items for nine lines: the fill, the line on layer 4, the arc and the line with a width.
    // A vertex line that was wrongly read as an item would make the count larger, and the indexes
    // used below would be off.
    ASSERT_EQ(items.size(), 4u);
    Cell* fill = items[0];
    EXPECT_EQ(fill->value, 3);
    using Points = std::vector<std::pair<double, double>>;
    // The ends of the opening line, 0,0 and 1,1, are not vertices themselves: only the points of
    // the two vertex lines are in the outline.
    EXPECT_EQ(Vertices(fill), (Points{{1, 0}, {1, 1}}));
    // Once there is an outline, the line's two ends hold the box around the vertices instead of
    // what was typed. For the points 1,0 and 1,1 that is x from 1 to 1 and y from 0 to 1, so the
    // first x has changed from 0 to 1.
    EXPECT_EQ(Value(fill, kLineX1), 1.0);
    EXPECT_EQ(Value(fill, kLineX2), 1.0);
    EXPECT_EQ(Value(fill, kLineY1), 0.0);
    EXPECT_EQ(Value(fill, kLineY2), 1.0);
    for (size_t i = 1; i < items.size(); i++) EXPECT_TRUE(Vertices(items[i]).empty()) << i;
}

TEST(OldVersions, Version4ScaleLineSetsMetresAndScalesGrids) {
    Document d;
    // The factor is the number of inches in a metre. The object line has its width first and then
    // x and y of both ends, so x1 is 1 and y2 is 4, each multiplied by the factor as it is read.
    d.Read("Tavrel Version 4.0\r\n-gb39.37007874\r\n1 1 .001 1 2 3 4\r\n", ReadLegacyV4File);
    Cell* line = d.First(kItemLine);
    ASSERT_NE(line, nullptr);
    EXPECT_DOUBLE_EQ(Value(line, kLineX1), 39.37007874);
    EXPECT_DOUBLE_EQ(Value(line, kLineY2), 4 * 39.37007874);
    // .001 times the factor is .03937007874, cut to .03937, whereas the coordinates above keep
    // their full value.
    EXPECT_DOUBLE_EQ(Value(line, kLineWidth), .03937);   // to the 5 decimals a save writes of it
    EXPECT_EQ(GetUnitIndex(d.head, "m"), 0);   // the default unit
    EXPECT_EQ(GetUnitIndex(d.head, "mm"), 1);
    Cell* grid = FindHeaderRecord(d.head, kHeaderKeyGridsnaps);
    ASSERT_NE(grid, nullptr);
    // The file has no grid line, so this is the grid the reader sets up by itself, .025, and the
    // scale reaches it as well: .025 * 39.37007874 is about .98425.
    EXPECT_DOUBLE_EQ(grid->link->a.d, .025 * 39.37007874);

    Document unscaled;   // "-GB" is no scale line; the grid stays as typed
    unscaled.Read("Tavrel Version 4.0\r\n-GB2\r\n1 1 .001 1 2 3 4\r\n", ReadLegacyV4File);
    EXPECT_EQ(Value(unscaled.First(kItemLine), kLineX1), 1.0);
    EXPECT_EQ(FindHeaderRecord(unscaled.head, kHeaderKeyGridsnaps)->link->a.d, .025);
}

TEST(OldVersions, ComponentFieldsGoUnderTheirKeys) {
    // In the table the field separator is the byte 0x7F. The literals are split after it because a
    // hex escape in C++ takes all hex digits that follow: "\x7Fb" would be one character made of
    // 7, F and b. When adding a case, close the string after the escape if the next character is a
    // digit or one of a to f.
    struct Case {
        const char* name;
        Reader reader;
        const char* head;
        const char* fields;
        // Field n goes under key n, with two exceptions. In versions 3 and 4 a list of exactly
        // four puts the fourth under 9, while a fifth field brings it back to 4; version 2 has no
        // such rule. Fields after the ninth are dropped. A separator that closes the list, as in
        // the version 3 case, does not count as one more field.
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
        {"v2 ten: nine kept", ReadLegacyV2File, "Tavrel Version 2.0", "1\x7F" "2\x7F" "3\x7F" "4\x7F" "5\x7F" "6\x7F"
         "7\x7F" "8\x7F" "9\x7F" "10", "010E=1;020E=2;030E=3;040E=4;050E=5;060E=6;070E=7;080E=8;090E=9;"},
    };
    for (const Case& c : cases) {
        Document d;
        // The component needs a member, since one without any is dropped at its end line. The pad
        // line has the short form of versions 2 and 3; read as version 4 its last number is the
        // rotation and the pin is empty, which makes no difference to the parameters checked here.
        std::string text = std::string(c.head) + "\r\n6 0 0 0 0 1 1 NAME\x7F" + c.fields +
                           "\r\n3 0 0 1 1 60 60 30 1\r\n0 0 0 5 5\r\n";
        d.Read(text, c.reader);
        Cell* component = d.First(kItemComponent);
        ASSERT_NE(component, nullptr) << c.name;
        EXPECT_EQ(Parameters(component), c.keys) << c.name;
        // The name before the first separator is not a parameter: it is the text cell with tag 0
        // in the header record, the first member of the component's ring. So NAME is looked for
        // there and does not appear in the parameter list above.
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
            // Pads differ only in x and pin. In the version 4 form the extra "0 " is the rotation;
            // without it the pin would be taken for a rotation and the pads could not be sorted by
            // pin.
            return std::string("3 0 0 ") + x + " 1 60 60 30 " + (reader == ReadLegacyV4File ? "0 " : "") + pin + "\r\n";
        };
        d.Read(std::string(head) + "\r\n0 0 0 5 5\r\n" +   // nothing open: ignored
                   "6 0 0 0 0 1 1 R2\x7FR2\r\n" + pad("1", "B") + pad("2", "A") + "0 0 0 7 8\r\n" +
                   "6 0 0 0 0 1 1 EMPTY\x7F" "E1\r\n0 0 0 5 5\r\n" +   // no members: dropped
                   "6 0 0 0 0 1 1 R1\x7FR1\r\n" + pad("1", "1") + "0 0 0 5 5\r\n",   // sorts before R2
               reader);
        std::vector<std::string> order;
        // This walks the top ring directly, since only the order of the components in the document
        // counts here. The file gives R2, an empty one and R1; the result must be R1, R2, so each
        // is sorted in when its end line is read.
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
        // The pin cell does not hold characters itself but points to a record that does. The file
        // has pin B before pin A, so A on the first pad shows that the members were sorted too.
        CopyRecordText(pin, sizeof pin, FindSubCell(first, kPadPin)->b.cell);
        EXPECT_STREQ(pin, "A");
        Cell* header = NextMember(r2->link);
        // The insertion point comes from the end line's last two numbers, known only after the
        // header was made, so its two cells are put in front of those already there, x first.
        // Finding the tags in this order also fails if the end line made no cells at all.
        EXPECT_EQ(header->link->tag, kCompX);
        EXPECT_EQ(header->link->link->tag, kCompY);
        // Version 4 lengths count as typed, while those of versions 2 and 3 are thousandths: the 7
        // of the end line is 7 in the first and .007 in the other two.
        double scale = reader == ReadLegacyV4File ? 1.0 : .001;
        EXPECT_DOUBLE_EQ(header->link->a.d, 7 * scale);
        EXPECT_DOUBLE_EQ(header->link->link->a.d, 8 * scale);
    }
}


// ---- Image blocks

void PutLittle(std::string& bytes, size_t at, uint32_t value, int size) {
    // Writes the low byte first, whatever the byte order of the machine. It overwrites bytes in
    // place, so the block must already reach `at + size`. Bits above `size` bytes are dropped,
    // which is how a negative 16-bit value such as -5 ends up as the bytes FB FF.
    for (int i = 0; i < size; i++) bytes[at + size_t(i)] = char(value >> (8 * i));
}

// A PIX98a block: its header, then `rows` rows of `rowLength` pixels whose
// bytes count up from 1 (three a pixel unless the bits are 8).
std::string Pix98a(int width, int rows, int rowLength, uint32_t perUnit, int bits, const char* name = "",
                   int32_t x = 0, int32_t y = 0) {
    // The header is 1408 bytes: fixed fields at the start, the name at 64, and from 384 a palette
    // of 256 entries of four bytes, since 384 + 1024 = 1408. Fields not set here stay 0. The pixel
    // rows are appended behind it, so setting the fields must not change the block's length.
    std::string block(1408, '\0');
    block.replace(0, 6, "PIX98a");
    PutLittle(block, 8, uint32_t(rowLength), 4);
    PutLittle(block, 12, uint32_t(width), 4);
    PutLittle(block, 16, uint32_t(rows), 4);
    PutLittle(block, 20, perUnit, 4);
    PutLittle(block, 24, uint32_t(bits), 4);
    PutLittle(block, 32, uint32_t(x), 4);
    PutLittle(block, 36, uint32_t(y), 4);
    // The name field is filled up with blanks to 64 characters. The subtraction is unsigned, so a
    // name longer than 64 would wrap to a huge count; the test names must stay within the field.
    std::string padded = std::string(name) + std::string(64 - std::strlen(name), ' ');
    block.replace(64, 64, padded);
    // The top byte is set on purpose: the test expects 0x345678 from this entry, so the reader
    // must keep only the lower three bytes of a palette colour.
    PutLittle(block, 384 + 4 * 7, 0x12345678, 4);   // palette entry 7
    int bytesPerPixel = bits == 8 ? 1 : 3;
    // Each row is written at its full row length, which may be more than the image's width. The
    // counting value tells a test which byte of the block it sees: byte n of the pixels, counted
    // from 0, is n + 1 as long as that is below 256.
    for (int i = 0; i < rows * rowLength * bytesPerPixel; i++) block.push_back(char(i + 1));
    return block;
}

// The marker line and the 0x1A byte close the text, and the blocks begin at the very next byte.
// The line in front of the marker lets a test see that what was read before the images is kept
// whatever happens to them.
const std::string kV4Images = "Tavrel Version 4.0\r\n1 1 .01 0 0 1 1\r\nPixel image follows EOF\r\n\x1A";
// Begins with a line end because it follows binary data directly. Its object line shows whether
// the reader returns to reading text once the blocks are through.
const std::string kV4After = "\r\n1 1 .01 0 0 2 2\r\n";

// Accepts null, so a failed lookup can be passed straight in, and gives null when the item has no
// image slot. The buffer is only lent: callers look at it while the document is alive and do not
// free it.
PixelBuffer* ImageOf(Cell* item) {
    Cell* slot = item ? FindSubCell(item, kSlotCurrentImage) : nullptr;
    return slot ? static_cast<PixelBuffer*>(slot->b.ptr) : nullptr;
}

TEST(OldVersions, Pix98aBlocksBecomePixelArraysBehindTheHeaders) {
    Document d;
    // The three blocks stand one behind the other with nothing between, so each start depends on
    // the reader having worked out the length of the block before from its header. They cover rows
    // wider than the image, 24-bit colour with a position, and a name with trailing blanks.
    EXPECT_EQ(d.Read(kV4Images + Pix98a(3, 2, 4, 100, 8) + Pix98a(2, 1, 2, 100, 24, "", 3 << 16, 1 << 15) +
                         Pix98a(1, 1, 1, 100, 8, "Named  ") + kV4After,
                     ReadLegacyV4File),
              0x24334u);
    std::vector<Cell*> items = d.Items();
    // The images are read after the first line but stand in front of it. That gives three images,
    // then the line before the blocks, then the line after them. An unnamed image is numbered, and
    // the blanks behind a given name are cut off.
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
    // With three columns in rows of four bytes, the first row is bytes 1 to 4 and the second
    // begins at 5.
    EXPECT_EQ(grey->rowTable[0][0], 1);
    EXPECT_EQ(grey->rowTable[1][0], 5);   // the fourth byte of each row is not the image's
    EXPECT_EQ(grey->rowTable[1][2], 7);
    EXPECT_EQ(grey->palette[7], 0x345678u);
    // The slot also keeps the image's size in one number, the width in the low half and the height
    // in the upper half: 3 and 2 give 0x20003.
    EXPECT_EQ(FindSubCell(items[0], kSlotCurrentImage)->a.u, 3u | 2u << 16);

    PixelBuffer* colour = ImageOf(items[1]);
    ASSERT_NE(colour, nullptr);
    // A 24-bit image is kept with four bytes a pixel although the block has three, so the reader
    // widens each row as it copies. The file's bytes 1 2 3 4 5 6 become 1 2 3 0 4 5 6 0.
    EXPECT_EQ(colour->channels, 4);
    const uint8_t pixels[] = {1, 2, 3, 0, 4, 5, 6, 0};   // blue, green, red, and a fourth byte
    EXPECT_EQ(std::memcmp(colour->rowTable[0], pixels, sizeof pixels), 0);
    // The position fields are fixed-point numbers with 16 bits after the point: 3 << 16 reads as
    // 3.0 and 1 << 15 as one half.
    EXPECT_EQ(Value(items[1], kPixX), 3.0);
    EXPECT_EQ(Value(items[1], kPixY), 0.5);
}

TEST(OldVersions, Pix98aResolutions) {
    // The pixels per unit come either as a plain number or as fixed point with 16 fraction bits.
    // 100 and 6553600, which is 100 * 65536, mean the same; 65536 * 4 + 32768 is 4.5. The size of
    // a pixel is the reciprocal, and 0 falls back to .01 instead of a division by zero.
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
        // The pixel size is held twice, in the item and in the image buffer, and both must agree
        // after a read.
        EXPECT_DOUBLE_EQ(ImageOf(image)->resolution, c.pixelSize) << c.perUnit;
    }
}

// A damaged block adds no image and costs nothing else: the first one is
// signalled, a later one ends the images.
TEST(OldVersions, DamagedImageBlocks) {
    std::string good = Pix98a(2, 2, 2, 100, 8);
    // 700 bytes end in the middle of the palette, so the magic and all the fields can be read but
    // the header is not complete.
    std::string shortHeader = good.substr(0, 700);
    std::string wrongMagic = good;
    wrongMagic[5] = 'b';
    struct Case {
        const char* name;
        // The cases change one thing each in a good block. Offset 16 is the row count, so four FF
        // bytes make it -1. Offset 8 is the row length: 0x7FFFFFFF pixels of three bytes each do
        // not fit 32 bits. The "rows missing" case keeps 3 of the 4 pixel bytes that its 2 by 2
        // image needs.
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
    // The option word is global and shared with the other tests in the process, so its value is
    // kept here and put back after the loop.
    uint32_t options = OptionFlags;
    OptionFlags &= ~kOptionSoundblasterTones;   // a signal then shows its name
    for (const Case& c : cases) {
        // Three steps of ageing come before each case so that a signal shown by the case before
        // has run out. Otherwise its text would still be there and a case that expects no signal
        // would fail.
        AgeVisualSound();
        AgeVisualSound();
        AgeVisualSound();
        Document d;
        // Whatever the blocks hold, the file as a whole is taken with the normal answer: a damaged
        // image is not a reason to refuse the document.
        EXPECT_EQ(d.Read(kV4Images + c.blocks, ReadLegacyV4File), 0x24334u) << c.name;
        int images = 0;
        for (Cell* m : d.Items()) images += ItemKind(m) == kItemPixelArray;
        EXPECT_EQ(images, c.images) << c.name;
        // Both directions are compared: the signal must show where the first block is bad and must
        // not where only a later one is, since bytes that are no block there simply end the
        // images.
        EXPECT_EQ(VisualSound() == "BEOP", c.beop) << c.name;
        EXPECT_NE(d.First(kItemLine), nullptr) << c.name;   // the text before is kept
    }
    // The loop above uses EXPECT checks only, so this line is reached even when a case fails. An
    // ASSERT in the loop would return from the test and leave the option changed for the tests
    // after it.
    OptionFlags = options;
}

// A PIX96b block: 16-bit fields, grey pixels, position in pixels.
std::string Pix96b(int width, int rows, int rowLength, int perUnit, int16_t x, int16_t y) {
    // This header is 384 bytes and its 16-bit fields begin at offset 6, right behind the magic. It
    // has no palette part; the pixel bytes follow at once, one byte for each pixel.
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
    // The second block is a single pixel with 0 pixels per unit. It shows both that the block
    // after the first is found and that the missing resolution becomes .01, as it does for the
    // newer blocks.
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
    // Row 2 begins after two rows of four bytes, so its second pixel is byte 2 * 4 + 1 = 9 counted
    // from 0, which holds the value 10.
    EXPECT_EQ(image->rowTable[2][1], 10);   // rows of four bytes, two used
    // As the block brings no palette, the reader makes a grey one in which entry n has n in all
    // three colours: 200 is C8, giving C8C8C8.
    EXPECT_EQ(image->palette[200], 0xC8C8C8u);
    // The position is stored in pixels and scaled by the pixel size: 10 pixels of .01 are .1. The
    // y is not just -5 pixels but two more below, which gives -.07.
    EXPECT_DOUBLE_EQ(Value(items[0], kPixX), .1);
    EXPECT_DOUBLE_EQ(Value(items[0], kPixY), (-5 - 2) * .01);
    EXPECT_DOUBLE_EQ(Value(items[1], kPixResolution), .01);
}


// ---- Versions 3 and 2

TEST(OldVersions, Version3ImportUnit) {
    struct Case {
        const char* setting;
        double width;
        int precision;
        const char* defaultUnit;
    } cases[] = {{"mils", 10, 0, "mil"}, {"MIL", 10, 0, "mil"}, {"", .010, 3, "\""}, {"inches", .010, 3, "\""}};
    for (const Case& c : cases) {
        // The setting decides how the version 3 reader takes lengths. With "mils", or "MIL" in
        // capitals, the typed 10 stays 10 in a document whose default unit is mil. An empty or
        // other value gives inches: the same 10 becomes .010 with three decimals, so that the
        // written digits still show whole thousandths.
        SetSetting(kImportV3UnitsKey, c.setting);
        Document d;
        d.Read("Tavrel Version 3.0\r\n1 3 10 0 0 100 50\r\n", ReadLegacyV3File);
        // The setting is taken away straight after the read and before the checks, because an
        // ASSERT below may leave the test and the setting would then change how later tests read
        // version 3 files.
        DeleteSetting(kImportV3UnitsKey);
        Cell* line = d.First(kItemLine);
        ASSERT_NE(line, nullptr) << c.setting;
        EXPECT_DOUBLE_EQ(Value(line, kLineWidth), c.width) << c.setting;
        EXPECT_EQ(Precision(line, kLineWidth), c.precision) << c.setting;
        EXPECT_EQ(GetUnitIndex(d.head, c.defaultUnit), 0) << c.setting;
        // The unit that belongs to the other choice must not be the default as well: for a mil
        // document the inch sign is tested, for an inch document "mm".
        EXPECT_NE(GetUnitIndex(d.head, c.defaultUnit[0] == 'm' ? "\"" : "mm"), 0) << c.setting;
    }
}

TEST(OldVersions, ArcAnglesOfVersions3And2) {
    // After the radius come the start and the sweep in 256ths of a turn: 64 and 128 are .25 and
    // .5. A negative sweep is turned round so that it runs forward from its other end: start 10
    // with sweep -20 begins at -10, which is 246 within one turn, and sweeps 20.
    struct Case {
        Reader reader;
        const char* line;
        double start, sweep;
        // Version 3 keeps an angle as a ratio so that it can be written without rounding. Quarter
        // turns are reduced, 64 to 1/4 and 192 to 3/4, while other angles stay in 256ths: 100 is
        // 100/256 and not 25/64.
        float startNumerator, startDenominator;   // version 3: ratios
        // Version 2 keeps the angle as a decimal number with as many places as it needs: .25 has
        // two, 246/256 = .9609375 has seven and 1/256 = .00390625 has eight.
        int startDecimals;                          // version 2
    } cases[] = {
        {ReadLegacyV3File, "2 3 10 0 0 50 64 128 0 0", .25, .5, 1, 4, 0},
        {ReadLegacyV3File, "2 3 10 0 0 50 10 -20 0 0", 246 / 256.0, 20 / 256.0, 246, 256, 0},
        {ReadLegacyV3File, "2 3 10 0 0 50 200 -100 0 0", 100 / 256.0, 100 / 256.0, 100, 256, 0},
        {ReadLegacyV3File, "2 3 10 0 0 50 192 0 0 0", .75, 0, 3, 4, 0},
        {ReadLegacyV2File, "2 3 10 0 0 50 10 -20 0 0", 246 / 256.0, 20 / 256.0, 0, 0, 7},
        {ReadLegacyV2File, "2 3 10 0 0 50 64 128 0 0", .25, .5, 0, 0, 2},
        {ReadLegacyV2File, "2 3 10 0 0 50 1 2 0 0", 1 / 256.0, 2 / 256.0, 0, 0, 8},
    };
    for (const Case& c : cases) {
        Document d;
        bool three = c.reader == ReadLegacyV3File;
        d.Read(std::string(three ? "Tavrel Version 3.0\r\n" : "Tavrel Version 2.0\r\n") + c.line, c.reader);
        Cell* arc = d.First(kItemArc);
        ASSERT_NE(arc, nullptr) << c.line;
        EXPECT_DOUBLE_EQ(Value(arc, kArcStart), c.start) << c.line;
        EXPECT_DOUBLE_EQ(Value(arc, kArcSweep), c.sweep) << c.line;
        Cell* start = FindSubCell(arc, kArcStart);
        if (three) {
            EXPECT_TRUE(IsRatioCell(start)) << c.line;
            EXPECT_EQ(RatioNumerator(start), c.startNumerator) << c.line;
            EXPECT_EQ(RatioDenominator(start), c.startDenominator) << c.line;
        } else {
            // Eight decimals write a 256th of a turn whole; the angle keeps
            // the decimals it is written with, as the reopened file has it.
            EXPECT_EQ(Precision(arc, kArcStart), c.startDecimals) << c.line;
        }
    }
}

TEST(OldVersions, PadTypesHoldTheLayerOfThroughHolePads) {
    // For a pad on layer 0 the type number may carry a layer above its low four bits: 35 is 2 * 16
    // + 3, so the pad goes to layer 2 with type 3, and 4 stays type 4 on layer 0. A pad that names
    // its own layer keeps it, and type 1 there comes out as 5.
    struct Case {
        Reader reader;
        const char* line;
        uint16_t layer;
        uint8_t subType;
    } cases[] = {
        {ReadLegacyV3File, "3 0 35 0 0 60 60 30 1", 2, 3},
        {ReadLegacyV3File, "3 5 1 0 0 60 60 30 1", 5, 5},
        {ReadLegacyV2File, "3 0 35 0 0 60 60 30 1", 2, 3},
        {ReadLegacyV2File, "3 5 1 0 0 60 60 30 1", 5, 5},
        {ReadLegacyV2File, "3 0 4 0 0 60 60 30 1", 0, 4},
    };
    for (const Case& c : cases) {
        Document d;
        d.Read(std::string(c.reader == ReadLegacyV3File ? "Tavrel Version 3.0\r\n" : "Tavrel Version 2.0\r\n") +
                   c.line,
               c.reader);
        Cell* pad = d.First(kItemPad);
        ASSERT_NE(pad, nullptr) << c.line;
        EXPECT_EQ(pad->value, c.layer) << c.line;
        EXPECT_EQ(pad->subType, c.subType) << c.line;
    }
}

TEST(OldVersions, Version3LayerReferences) {
    Document d;
    // Layers may be named by letters in these lines. CB finds layer 2, the one called Bottom, and
    // MM finds layer 4, the only one of type 1. CX matches nothing and gives 0, as the negative
    // number does, and 15 stands for the ratsnest layer, 0xFFFF.
    d.Read("Tavrel Version 3.0\r\n-y1:4,2,Top\r\n-y2:1,2,Bottom\r\n-y4:1,1,Mask Top\r\n"
           "1 CB 10 0 0 1 1\r\n1 MM 10 0 0 1 1\r\n1 CX 10 0 0 1 1\r\n1 15 10 0 0 1 1\r\n1 -3 10 0 0 1 1\r\n",
           ReadLegacyV3File);
    std::vector<int> layers;
    for (Cell* m : d.Items()) layers.push_back(m->value);
    EXPECT_EQ(layers, (std::vector<int>{2, 4, 0, 0xFFFF, 0}));
}

TEST(OldVersions, LayerOptionsOfVersions3And2) {
    // The options give a colour number, a type and a name. The print colour is the screen colour's
    // complement: AA0000 gives 55FFFF. Colour 0 sets bit 24 in both, the mark of a hidden layer.
    // Version 3 makes no layer when the name or type is not given or the name is a dash; version 2
    // starts with a full set of layers and its options only change them.
    struct Case {
        const char* name;
        Reader reader;
        const char* option;
        // Layer 15 shows where the versions part. Version 3 makes it the ratsnest layer whatever
        // it is called, with that layer's own colours. Version 2 goes by the name: "Special" stays
        // layer 15, while "Ratnest" becomes layer 0xFFFF and keeps the colour and type of its
        // line.
        int layer;            // -1: no layer made
        const char* text;
        uint8_t type;
        uint32_t screen, print;
    } cases[] = {
        {"v3 top", ReadLegacyV3File, "-y3:4,2,Top", 3, "Top", 2, 0xAA0000, 0x55FFFF},
        {"v3 ratsnest", ReadLegacyV3File, "-y15:14,8,Ratsnest", 0xFFFF, "Ratnest", 8, 0xFFFF00, 0x0000FF},
        {"v3 ratnest in any case", ReadLegacyV3File, "-y271:3,2,RATNEST lines", 0xFFFF, "Ratnest", 8, 0xFFFF00,
         0x0000FF},
        {"v3 special", ReadLegacyV3File, "-y15:1,0,Special", 0xFFFF, "Ratnest", 8, 0xFFFF00, 0x0000FF},
        {"v3 hidden", ReadLegacyV3File, "-y6:0,3,Inner", 6, "Inner", 3, 0x1000000, 0x1FFFFFF},
        {"v3 name a dash", ReadLegacyV3File, "-y6:2,3,-", -1, "", 0, 0, 0},
        {"v3 no name", ReadLegacyV3File, "-y6:2,3,", -1, "", 0, 0, 0},
        {"v3 no type", ReadLegacyV3File, "-y6:2", -1, "", 0, 0, 0},
        {"v2 bottom silk", ReadLegacyV2File, "-y14:14,8,Bottom Silk", 14, "Bottom Silk", 8, 0xFFFF00, 0x0000FF},
        {"v2 ratsnest", ReadLegacyV2File, "-y15:14,8,Ratsnest", 0xFFFF, "Ratnest", 8, 0xFFFF00, 0x0000FF},
        {"v2 special stays", ReadLegacyV2File, "-y15:0,0,Special", 15, "Special", 0, 0x1000000, 0x1FFFFFF},
        {"v2 ratnest of another colour is the ratsnest layer still", ReadLegacyV2File, "-y15:3,0,Ratnest", 0xFFFF,
         "Ratnest", 0, 0x00AAAA, 0xFF5555},
        {"v2 no name", ReadLegacyV2File, "-y6:2,3,", 6, "", 3, 0x00AA00, 0xFF55FF},
        {"v2 no type", ReadLegacyV2File, "-y6:2", 6, "Mid Layer 2", 3, 0x1000000, 0x1FFFFFF},   // the default stays
    };
    for (const Case& c : cases) {
        Document d;
        std::string head = c.reader == ReadLegacyV3File ? "Tavrel Version 3.0\r\n" : "Tavrel Version 2.0\r\n";
        d.Read(head + c.option + "\r\n", c.reader);
        if (c.layer < 0) {
            // All the cases that expect no layer use number 6, so that is the number to look for
            // here.
            EXPECT_EQ(FindLayer(d.head, 6), nullptr) << c.name;
            continue;
        }
        Cell* layer = FindLayer(d.head, uint16_t(c.layer));
        ASSERT_NE(layer, nullptr) << c.name;
        // A layer record holds its screen colour in cell 16 and its print colour in cell 17. The
        // type sits in the subType of the first, and the name hangs behind the second, so both
        // cells must exist before either is used.
        Cell* colour = FindSubCell(layer, 16);
        Cell* print = FindSubCell(layer, 17);
        ASSERT_TRUE(colour && print) << c.name;
        EXPECT_EQ(colour->subType, c.type) << c.name;
        EXPECT_EQ(colour->a.u, c.screen) << c.name;
        EXPECT_EQ(print->a.u, c.print) << c.name;
        EXPECT_EQ(Text(print->link), c.text) << c.name;
    }
}

// The set-up records of a version 2 file, from its defaults and its lines.
TEST(OldVersions, Version2OptionRecords) {
    Document d;
    d.Read("Tavrel Version 2.0\r\n-gr1,25,2,10,25,50\r\n-gz100,-200\r\n-b\r\n-bparts.lib\r\n-dyGTL:1,3\r\n",
           ReadLegacyV2File);
    auto values = [&](uint16_t key) {
        std::vector<double> out;
        Cell* record = FindHeaderRecord(d.head, key);
        // The walk stops at a cell with tag 0, where a text begins, and gives an empty list for a
        // record that is not there. Cells 16 and 17 hold whole numbers and are read as such; the
        // others are rounded to six decimals, so that a value made from thousandths compares equal
        // to the literal in the test.
        for (Cell* c = record ? record->link : nullptr; c && c->tag != 0; c = c->link)
            out.push_back(c->tag == 16 || c->tag == 17 ? double(c->a.u) : std::round(GetCellValue(c) * 1e6) / 1e6);
        return out;
    };
    using Values = std::vector<double>;
    // The first value is the current grid and the others are the choices, all given in thousandths
    // in the file. The record's own value is 2, the place of .025 among the choices counted from
    // 1.
    EXPECT_EQ(values(kHeaderKeyGridsnaps), (Values{.025, .010, .025, .050}));
    EXPECT_EQ(FindHeaderRecord(d.head, kHeaderKeyGridsnaps)->value, 2);
    // Then the hot and cold signals and the target layer a FloodFill line read
    // from a file has.
    EXPECT_EQ(values(kHeaderKeyFloodFill), (Values{.009, .013, .011, .05, 0, 0, 0}));
    // The file has no clearance, output or default size lines, so the records from here to the
    // default text are what the reader sets up by itself. A change to one of those defaults
    // changes how every version 2 file without the matching line opens.
    EXPECT_EQ(values(kHeaderKeyNetScan), (Values{.008, .008, .008, .011}));
    EXPECT_EQ(values(kHeaderKeyGerberOut), (Values{.010, .005, .005, .030, .002}));
    EXPECT_EQ(values(kHeaderKeyDefaultVia), (Values{0, .040, .040, .025}));
    EXPECT_EQ(FindHeaderRecord(d.head, kHeaderKeyDefaultVia)->link->subType, 3);
    EXPECT_EQ(values(kHeaderKeyDefaultPad), (Values{0, .060, .060, .038}));
    EXPECT_EQ(FindHeaderRecord(d.head, kHeaderKeyDefaultPad)->link->subType, 1);
    EXPECT_EQ(values(kHeaderKeyDefaultLine), (Values{.015}));
    EXPECT_EQ(values(kHeaderKeyDefaultText), (Values{.072}));
    // The zero point is given in thousandths as well, and a negative coordinate keeps its sign:
    // 100,-200 becomes .1,-.2.
    EXPECT_EQ(values(kHeaderKeyZeroPoint), (Values{.1, -.2}));
    EXPECT_EQ(GetCellValue(FindHeaderSubCell(d.head, kHeaderKeyDisplay, 34)), .1);
    EXPECT_EQ(FindHeaderSubCell(d.head, kHeaderKeyDisplay, 33)->a.u, 0x30603u);
    // The file has a bare "-b" before the one with a name; the record found must be the named one.
    Cell* library = FindHeaderRecord(d.head, kHeaderKeyLibrary);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(Text(library->link), "parts.lib");
    EXPECT_NE(FindHeaderRecord(d.head, kHeaderKeyGerberFile), nullptr);

    // A via on a layer of its own is a surface via; other pad letters.
    struct Case {
        const char* option;
        uint16_t key;
        uint16_t layer;
        uint8_t type;
    } cases[] = {{"-p50V20,3", kHeaderKeyDefaultVia, 3, 7},
                 {"-p50s20,1", kHeaderKeyDefaultPad, 1, 2},
                 {"-p50x20,0", kHeaderKeyDefaultPad, 0, 0}};
    for (const Case& c : cases) {
        Document p;
        // The number before the letter is the size in thousandths, so 50 gives .05. The letter
        // chooses both the record and the type: a capital V sets the default via, the small
        // letters s and x the default pad. The number after the comma becomes the record's layer.
        p.Read(std::string("Tavrel Version 2.0\r\n") + c.option + "\r\n", ReadLegacyV2File);
        Cell* record = FindHeaderRecord(p.head, c.key);
        ASSERT_NE(record, nullptr) << c.option;
        EXPECT_EQ(record->value, c.layer) << c.option;
        EXPECT_EQ(record->link->subType, c.type) << c.option;
        EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(record, kPadSizeX)), .05) << c.option;
    }
}

// An option line puts its values in front of the ones the defaults made; the
// saved record names each field once, with the value the program reads.
TEST(OldVersions, OptionValuesAreSavedOnce) {
    Document d;
    // The six numbers spread over two records: 9 and 13 are the flood clearances, 7, 6 and 5 the
    // distances between lines and pads, and 11 the rat line. The defaults for the distances are
    // .008, so each value seen below tells the line's number from the default it covers.
    ASSERT_NE(d.Read("Tavrel Version 2.0\r\n-nc9,13,7,6,5,11\r\n", ReadLegacyV2File), 0u);
    std::string saved = d.Write();
    auto line = [&](const char* keyword) {
        size_t at = saved.find(keyword);
        // Cuts one record line out of the save, from the keyword up to its carriage return. A
        // keyword that is not in the save gives an empty string, so a lost record fails the
        // comparison with a clear text.
        return at == std::string::npos ? std::string() : saved.substr(at, saved.find('\r', at) - at);
    };
    EXPECT_EQ(line("NetScan::"), "NetScan:: LineToLine:.007\" LineToPad:.006\" PadToPad:.005\" RatLine:.011\"");
    // HatchGrid and TargetLayer are not in the option line and come from the defaults, so this
    // also shows that putting values in front does not lose the fields that the line leaves out.
    EXPECT_EQ(line("FloodFill::"),
              "FloodFill:: FloodToLine:.009\" FloodToPad:.013\" FloodLine:.011\" HatchGrid:.050\" TargetLayer:0");
}

TEST(OldVersions, Version3GridIndexIsTheCurrentValuesPlace) {
    // After the leading 1 come the current grid and then the choices. The index is the place of
    // the current value among the choices counted from 1: .025 in .01, .025, .05 is 2. A current
    // value that is not among them, such as .02, gives 0. The cell count includes the current
    // value, so three choices make four cells.
    struct Case {
        const char* option;
        double current;
        int index;
        size_t cells;
    } cases[] = {{"-gr1,.025,.01,.025,.05", .025, 2, 4},
                 {"-gr1,.025,.025,.01,.025", .025, 3, 4},   // the last equal one
                 {"-gr1,.02,.01,.05", .02, 0, 3}};
    for (const Case& c : cases) {
        Document d;
        d.Read(std::string("Tavrel Version 3.0\r\n") + c.option + "\r\n", ReadLegacyV3File);
        Cell* grid = FindHeaderRecord(d.head, kHeaderKeyGridsnaps);
        ASSERT_NE(grid, nullptr) << c.option;
        EXPECT_DOUBLE_EQ(grid->link->a.d, c.current) << c.option;
        EXPECT_EQ(grid->value, c.index) << c.option;
        size_t cells = 0;
        for (Cell* cell = grid->link; cell; cell = cell->link) cells++;
        EXPECT_EQ(cells, c.cells) << c.option;
    }
    Document d;   // no comma after the count: no grids
    d.Read("Tavrel Version 3.0\r\n-gr1\r\n", ReadLegacyV3File);
    EXPECT_EQ(FindHeaderRecord(d.head, kHeaderKeyGridsnaps), nullptr);
}

TEST(OldVersions, Version2Texts) {
    // Up to minor version 3 the last two numbers are a width and a height whose signs give the
    // direction: both positive 0, only x negative .25, both negative .5, only y negative .75. The
    // length is the one along the text, so -60,50 has length .050. The height is then .060,
    // whatever the third number says; a negative third number gives no rotation at all.
    struct Case {
        const char* head;
        const char* line;
        // From the 2.5 case on the third number is the text height, 10 giving .010. In the 2.6
        // cases the last two numbers are a length and an angle in 65536ths of a turn: 16384 is a
        // quarter, and -16384 comes out as .75 and not as -.25.
        double height, rotation, length;
    } cases[] = {
        {"Tavrel Version 2.3", "4 3 10 0 0 -60 50 A", .060, .25, .050},
        {"Tavrel Version 2.3", "4 3 -10 0 0 -60 50 A", .060, 0, -.060},
        {"Tavrel Version 2.3", "4 3 10 0 0 60 0 A", .060, 0, .060},
        {"Tavrel Version 2.3", "4 3 10 0 0 -60 -10 A", .060, .5, .060},
        {"Tavrel Version 2.3", "4 3 10 0 0 10 -60 A", .060, .75, .060},
        {"Tavrel Version 2.5", "4 3 10 0 0 -60 50 A", .010, .25, .050},
        {"Tavrel Version 2.6", "4 3 10 0 0 300 16384 A", .010, .25, .300},
        {"Tavrel Version 2.6", "4 3 10 0 0 300 -16384 A", .010, .75, .300},
        {"Tavrel Version 2.9", "4 3 10 0 0 -60 50 A", .060, .25, .050},   // 9 AND 7 is minor 1
    };
    for (const Case& c : cases) {
        Document d;
        d.Read(std::string(c.head) + "\r\n" + c.line + "\r\n", ReadLegacyV2File);
        Cell* text = d.First(kItemText);
        ASSERT_NE(text, nullptr) << c.head << " " << c.line;
        EXPECT_DOUBLE_EQ(Value(text, kTextHeight), c.height) << c.head << " " << c.line;
        EXPECT_DOUBLE_EQ(Value(text, kTextRotation), c.rotation) << c.head << " " << c.line;
        EXPECT_DOUBLE_EQ(Value(text, kTextLength), c.length) << c.head << " " << c.line;
        EXPECT_EQ(Text(FindSubCell(text, 0)), "A");
    }
}

// Version 5 and 6 files still take digit lines among their records: the
// same parser, with lengths as written.
TEST(OldVersions, DigitLinesInsideNativeFiles) {
    Document d;
    // The digit lines here have the version 4 form, a pad with a rotation before its pin, and
    // their lengths are not scaled. They mix with records in both directions: a digit line extends
    // a fill that a record began, and a record puts a pad into a component that a digit line
    // opened and another one closes.
    EXPECT_EQ(d.Read("Contents: Tavrel Version 5.0 Data File.\r\n"
                     "Layer:: Type:2 Screen:+FF0000 Print:+000000 Name:Top\r\n"
                     "Fill:: Layer:0 Bounds:0,0;1,1 Vertices:0,0;1,0\r\n"
                     "1 0 0 1 1\r\n"                                          // one more vertex of that fill
                     "6 0 0 0 0 1 1 U1\x7FU1\r\n"
                     "Pad:: Type:T0 Center:1,1 Size:.06 Hole:.03 Pin:2\r\n"     // a record inside it
                     "3 0 0 2 1 .06 .06 .03 0 1\r\n"
                     "0 0 0 3 4\r\n"
                     "Line:: Layer:0 Width:.01 Vertices:0,0;2,2\r\n"),
              (2u << 16) | kFileTypeNative5);
    std::vector<Cell*> items = d.Items();
    // Five entries in the flat list: the fill, the component, its two pads and the last line. Had
    // the vertex line become an item, or had the component not been closed by its end line, the
    // entries below would stand in other places.
    ASSERT_EQ(items.size(), 5u);
    using Points = std::vector<std::pair<double, double>>;
    EXPECT_EQ(Vertices(items[0]), (Points{{0, 0}, {1, 0}, {1, 1}}));
    ASSERT_EQ(ItemKind(items[1]), kItemComponent);
    EXPECT_EQ(Value(items[2], kPadCenterX), 2.0);   // pin 1 sorted first
    EXPECT_EQ(Value(items[3], kPadCenterX), 1.0);
    EXPECT_EQ(ItemKind(items[4]), kItemLine);       // after the component, at the top level
    // The insertion point of the digit end line, 3,4, arrives in the header just as it does in a
    // version 4 file.
    EXPECT_EQ(FindSubCell(NextMember(items[1]->link), kCompX)->a.d, 3.0);
}

// A component's rotation is written as whole degrees, which reads back the
// same only from 0 to one turn: the old files' negative rotations are kept
// as the same turn within it, so that saving again does not turn them.
TEST(OldVersions, ComponentRotationsLieWithinOneTurn) {
    struct Case {
        Reader reader;
        const char* text;
        // Version 4 gives degrees: -90 is .75 of a turn, and 450 less one turn is 90, or .25.
        // Versions 2 and 3 give 256ths: -60 is 196/256 and -64 is 192/256, again .75.
        double rotation;
    } cases[] = {
        {ReadLegacyV4File, "Tavrel Version 4.0\r\n6 0 -90 0 0 1 1 U\r\n3 0 0 1 1 1 1 1 0 1\r\n0 0 0 0 0\r\n", .75},
        {ReadLegacyV4File, "Tavrel Version 4.0\r\n6 0 450 0 0 1 1 U\r\n3 0 0 1 1 1 1 1 0 1\r\n0 0 0 0 0\r\n", .25},
        {ReadLegacyV3File, "Tavrel Version 3.0\r\n6 0 -60 0 0 1 1 U\r\n3 0 0 1 1 1 1 1 1\r\n0 0 0 0 0\r\n", 196 / 256.0},
        {ReadLegacyV2File, "Tavrel Version 2.0\r\n6 0 -64 0 0 1 1 U\r\n3 0 0 1 1 1 1 1 1\r\n0 0 0 0 0\r\n", .75},
    };
    for (const Case& c : cases) {
        Document d;
        d.Read(c.text, c.reader);
        Cell* component = d.First(kItemComponent);
        ASSERT_NE(component, nullptr) << c.text;
        EXPECT_DOUBLE_EQ(FindSubCell(NextMember(component->link), kCompRotation)->a.d, c.rotation) << c.text;
        // The text is settled once, read again and settled again. A rotation that changed by a
        // turn or by rounding on the way through the writer would make the two texts differ.
        std::string once = d.Settled();
        Document again;
        again.Read(once, ReadNativeDataFile);
        EXPECT_EQ(again.Settled(), once) << c.text;
    }
}

// Vertex lines and "FillMore" lines may take turns on one fill; records
// that make no item between them do not end it.
TEST(OldVersions, VertexLinesAndFillMoreLinesShareAnOutline) {
    Document d;
    // The file alternates between the two ways to go on with an outline. The record with an
    // unknown keyword makes no item, so the fill is still the last one and takes the point behind
    // it.
    d.Read("Contents: Tavrel Version 6.0 Data File.\r\n"
           "Fill:: Layer:0 Bounds:0,0;1,1 Vertices:0,0;1,0\r\n"
           "1 0 0 2 2\r\n"
           "FillMore:: Vertices:3,3;4,4\r\n"
           "1 0 0 5 5\r\n"
           "Unknown:: Code:1\r\n"
           "1 0 0 6 6\r\n"
           "FillMore:: Vertices:7,7\r\n");
    using Points = std::vector<std::pair<double, double>>;
    // The vertices must come in file order, each point once. A reader that kept separate end
    // positions for the two kinds of lines would put some of them in the wrong place.
    EXPECT_EQ(Vertices(d.First(kItemLine)), (Points{{0, 0}, {1, 0}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}));
}

// Lines no file of these versions holds: they may give odd items, never an
// unsafe document.
TEST(OldVersions, HostileLines) {
    std::string nested = "Tavrel Version 4.0\r\n";
    // A hundred components are opened one inside the other, each with a pad so that it is not
    // empty, and none has an end line. The reader must close them all at the end of the file.
    for (int i = 0; i < 100; i++) nested += "6 0 0 0 0 1 1 C\r\n3 0 0 1 1 1 1 1 0 1\r\n";
    std::string fields = "Tavrel Version 2.0\r\n6 0 0 0 0 1 1 C";
    // A thousand fields, far more than the nine a component keeps.
    for (int i = 0; i < 1000; i++) fields += "\x7F" "f";
    fields += "\r\n3 0 0 1 1 1 1 1 1\r\n0 0 0 1 1\r\n";
    std::string vertices = "Tavrel Version 3.0\r\n1 3 0 0 0 1 1\r\n";
    // The first line has width 0, so each of these lines adds one vertex to it. The count is large
    // enough for a reader that walked the outline anew for each point to be noticeably slow.
    for (int i = 0; i < 20000; i++) vertices += "1 3 0 " + std::to_string(i) + " 1\r\n";
    // Lines that stop after their kind, a number too large for a double, options without a value,
    // and a pin and a signal of 5000 characters each. The reader may skip or shorten them but has
    // to come through to the end.
    std::string junk = "Tavrel Version 4.0\r\n1\r\n1 \r\n3 \r\n4 \r\n6 \r\n0 \r\n2 1e999 -\r\n5 1 1 1 1 0 0 x\r\n"
                       "3 0 0 1 1 1 1 1 0 " + std::string(5000, 'P') + " " + std::string(5000, 'S') + "\r\n"
                       "-y\r\n-\r\n-gb\r\n";
    {
        Document d;
        EXPECT_EQ(d.Read(nested, ReadLegacyV4File), 0x24334u);
        int depth = 0;
        // Goes down one level at a time: from a component into its ring of members, then along
        // that ring to the first member that is itself a component. The walk ends at the level
        // whose ring comes back to its head without one.
        for (Cell* c = d.First(kItemComponent); c && ItemKind(c) == kItemComponent;) {
            depth++;
            Cell* inner = c->link;
            c = NextMember(inner);
            while (c != inner && ItemKind(c) != kItemComponent) c = NextMember(c);
            if (c == inner) break;
        }
        // The nesting stops exactly at the limit; components opened beyond it must not go deeper,
        // since code that follows the nesting relies on that bound.
        EXPECT_EQ(depth, kComponentNestingLimit);
        // A document that was read must also survive being written, so the save walks all that the
        // reader built.
        EXPECT_FALSE(d.Write().empty());
    }
    {
        Document d;
        d.Read(fields, ReadLegacyV2File);
        Cell* component = d.First(kItemComponent);
        ASSERT_NE(component, nullptr);
        int records = 0;
        for (Cell* m = NextMember(component->link); m != component->link; m = NextMember(m))
            records += m->tag == kTagHeaderRecord;
        EXPECT_EQ(records, 1 + kPinLabelCount);   // the header and fields 1 to 9
    }
    {
        Document d;
        d.Read(vertices, ReadLegacyV3File);
        // Every vertex line was taken, and the opening line's own ends are not among them, so the
        // count is that of the lines added.
        EXPECT_EQ(Vertices(d.First(kItemLine)).size(), 20000u);
    }
    {
        Document d;
        EXPECT_EQ(d.Read(junk, ReadLegacyV4File), 0x24334u);
        EXPECT_FALSE(d.Write().empty());
        Cell* image = d.First(kItemPixelArray);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Value(image, kPixResolution), .01);   // no pixels per unit: the size of no resolution
    }
}


// The reader places each finished component without walking the components
// before it; the places must be those that one InsertComponentSorted per
// component gives (ParseObjectLine without a run), equal keys, members that
// close the run and nested components included.
TEST(OldVersions, ComponentsArePlacedAsOneByOneInsertionWould) {
    // A fixed seed gives the same names in each run. The generator's sequence is set by the
    // standard, and the remainder is used instead of a distribution class, whose results may
    // differ between libraries.
    std::mt19937 random(7);
    std::string lines;
    for (int i = 0; i < 400; i++) {
        // Only 60 names for 400 components, so many have equal keys and their places depend on how
        // ties are handled.
        std::string name = "R" + std::to_string(random() % 60);
        lines += "6 0 0 0 0 1 1 " + name + "\x7F" + name + "\r\n3 0 0 1 1 .06 .06 .03 0 1\r\n";
        // Puts a component inside the current one for i = 5, 102, 199, 296 and 393. Its end line
        // comes before the outer one, so the inner component must be placed among the members and
        // not disturb the run of the outer list.
        if (i % 97 == 5) lines += "6 0 0 0 0 1 1 X\x7F" "C" + std::to_string(i) + "\r\n3 0 0 1 1 1 1 1 0 1\r\n0 0 0 1 1\r\n";
        lines += "0 0 0 1 1\r\n";
        if (i == 150) lines += "1 1 .01 0 0 1 1\r\n";   // closes the run: later ones stay behind it
    }
    auto order = [](Cell* head) {
        std::vector<std::string> names;
        // Lists the top ring only. An item that is no component appears as "item", so the place of
        // the line that closes the run is compared along with the names.
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (m->tag != kTagHeaderRecord) names.push_back(ItemKind(m) == kItemComponent ? Parameters(m) : "item");
        return names;
    };
    Document fast;
    fast.Read("Tavrel Version 4.0\r\n" + lines, ReadLegacyV4File);
    Document plain;
    // ParseObjectLine answers where the next item goes, and each answer has to be passed to the
    // next call. It moves into a component when one opens and back out at its end line; calling
    // with the document's head each time would put the members at the top level.
    Cell* insertion = plain.head;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        // The lines are split at the line feed, so the carriage return is still at the end and
        // would become part of a pin or a signal.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A scale of 1.0 is what a version 4 file without a scale line has, so both documents hold
        // the same lengths.
        insertion = ParseObjectLine(plain.head, line.c_str(), insertion, 1.0);
    }
    std::vector<std::string> expected = order(plain.head);
    EXPECT_EQ(order(fast.head), expected);
    // Guards the comparison above against passing on two nearly empty lists. 400 components and
    // one line are expected at the top level.
    EXPECT_GT(expected.size(), 300u);
}



// A file read with its reader, saved, opened again and saved again: the
// second save must give the first one's bytes.
struct ReopenCase {
    const char* name;
    std::string text;
    // Used for the first opening only. The saves are version 6 text and are read with the native
    // reader whichever reader is named here.
    Reader reader;
};

// Answers the first save; `again` holds the reopened document.
std::string ExpectSameAfterReopen(const ReopenCase& c, Document* again) {
    // Adds the case's name to the failures of the checks below, which would otherwise all point to
    // the same lines of this helper.
    SCOPED_TRACE(c.name);
    Document d;
    EXPECT_NE(d.Read(c.text, c.reader), 0u);
    std::string first = d.Write();
    // `again` must be a new document, as the read adds to what is there. It is the caller's, so
    // that a test can look at the reopened items after the two saves were compared.
    EXPECT_NE(again->Read(first, ReadNativeDataFile), 0u);
    EXPECT_EQ(testfiles::FirstDifference(again->Write(), first), "");
    return first;
}

// A saved file opened again holds the same document: the second save gives
// the first one's bytes, whatever units the old file named.
TEST(OldVersions, UnitsOfAnOldFileSurviveSaveAndReopen) {
    // Each unit has a factor and a name, the first being the default. 60 digits are more than a
    // float can hold and 400 more than a double, alone or as a part of a ratio, so these cases
    // also cover factors that cannot be kept as typed.
    const ReopenCase cases[] = {
        {"a ratio default unit", "Tavrel Version 4.0\r\n-gu1/1000th\r\n1 1 .012 1 2 3 4\r\n", ReadLegacyV4File},
        {"a unit name with a blank", "Tavrel Version 4.0\r\n-gu1 mm\r\n1 1 .012 1 2 3 4\r\n", ReadLegacyV4File},
        {"a default factor other than 1", "Tavrel Version 4.0\r\n-gu2.5mm,3in\r\n1 1 .012 1 2 3 4\r\n", ReadLegacyV4File},
        {"factors beyond a float and a double",
         "Tavrel Version 4.0\r\n-gu" + std::string(60, '6') + "/8th,1/" + std::string(60, '3') + "mm," + std::string(400, '7') +
             "in," + std::string(400, '7') + "/2ft\r\n1 1 .012 1 2 3 4\r\n",
         ReadLegacyV4File},
        {"a ratio default in version 6",
         "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: x\r\nFile Type: PCB\r\n\r\n"
         "Units:: Default:1/1000th Table:25.4mm\r\nLine:: Width:.012th Vertices:1,2;3,4\r\nEND OF FILE\r\n",
         ReadNativeDataFile},
        // A save writes a ratio's parts with 4 decimals: a finer one is
        // what those read back as, a denominator of 0 making no ratio.
        {"ratio parts finer than a save writes",
         "Tavrel Version 4.0\r\n-gu1/.00002th,1.00004/.00003mm,1.00001/3in\r\n1 1 .012 1 2 3 4\r\n"
         "1 1 .012mm 1 2 3 4\r\n1 1 .012in 1 2 3 4\r\n",
         ReadLegacyV4File},
    };
    for (const ReopenCase& c : cases) {
        Document again;
        std::string first = ExpectSameAfterReopen(c, &again);
        // Two empty documents would also save to equal bytes, so the line itself must still be
        // there after reopening.
        EXPECT_NE(again.First(kItemLine), nullptr) << c.name << "\n" << first;
    }
}

// What the readers build is what the native reader builds from its save:
// a record an old option made has the cells a record line gives, a text's
// cells stand in the native order, and a component the file left open is
// measured as its end line would have it measured.
TEST(OldVersions, OldDocumentsSaveAndReopenUnchanged) {
    const char* kV6 = "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Type: PCB\r\n\r\n";
    // The first three cases are about records and texts whose cells could stand in another order
    // than the native reader gives them. The last two leave a component open at the end of the
    // file, with a bounding box in its opening line that does not fit its pad.
    const ReopenCase cases[] = {
        {"version 2 clearances and a rotated text",
         "Tavrel Version 2.0\r\n-gr1,25\r\n-nc9,13,8,8,8,11\r\n4 3 10 0 300 -60 350 Hello\r\n", ReadLegacyV2File},
        {"version 3 clearances and a rotated text",
         "Tavrel Version 3.0\r\n-gr1,25\r\n-nc9,13,8,8,8,11\r\n4 1 -72 0 300 500 16384 Hi\r\n", ReadLegacyV3File},
        {"version 4 text with an anchor and a rotation",
         "Tavrel Version 4.0\r\n4 1 .05 0 3 .5 90 1 0 Hello\r\n", ReadLegacyV4File},
        {"version 4 component never ended",
         "Tavrel Version 4.0\r\n6 0 0 0 0 1 17874 U1\r\n3 0 1 1 1 .06 .06 .03 0 1 GND\r\n", ReadLegacyV4File},
        {"native component without its EndComp",
         std::string(kV6) + "Component:: Bounds:0,0;1,17874 Name:\"U1\"\r\n"
                            "Pad:: Type:T1 Center:1,1 Size:.06\" Hole:.03\" Pin:1\r\nEND OF FILE\r\n",
         ReadNativeDataFile},
    };
    for (const ReopenCase& c : cases) {
        Document again;
        std::string first = ExpectSameAfterReopen(c, &again);
        // Measured from the pad (its diagonal), not the bounds the file gave.
        if (again.First(kItemComponent)) {
            // The pad is centred on 1,1 and .06 wide and high, so half its diagonal is .03 times
            // the square root of 2, about .04243, and the box begins at 1 - .04243 = .95757. The
            // 0,0 from the opening line would show that the component was never measured.
            EXPECT_NE(first.find("Bounds:.95757"), std::string::npos) << c.name;
        }
    }
}

// What an old file can give that the native format says otherwise: layers
// numbered from 3 or without a record, layers without a name or with the
// name of another, a rotation of less than half a degree, an anchor above
// the sixteen codes, lines whose ends meet, a surface pad with a hole,
// sizes apart by less than their written digits and a signal name longer
// than a record keeps, lines whose ends meet in their written digits and
// a text of blanks or tabs, an image of more pixels per unit than a float
// counts in whole numbers, an arc whose radius makes the digits its
// angles are written with count, and numbers of more digits than a double
// holds (written as "inf", they read back as 0). The first save writes what
// reading it gives, so the second save is the first; `kept` is in the first
// save (the item as the reader has it) and `gone` is not.
TEST(OldVersions, LayersAndItemsAnOldFileGivesSaveAndReopenUnchanged) {
    const std::string kV4 = "Tavrel Version 4.0\r\n";
    // Several rows depend on rounding before measuring. A width of .0178912 is written as .01789,
    // and half of it is the .008945 in the expected bounds; a radius of .33333 and half a width of
    // .01235 make .339505. Bounds worked out from the unrounded numbers would change on the second
    // save.
    const struct {
        ReopenCase file;
        // Guards against a save that is stable only because the item was lost: this text has to be
        // in the first save. In several cases it is not the odd item itself but the one after it,
        // which shows that dropping the odd one did no harm to the rest.
        std::string kept;
        // Null where no single text would show the fault and `kept` says enough. For the rows with
        // hundreds of digits it is "inf", the text an overflowed number would be written as.
        const char* gone;
    } cases[] = {
        {{"an item on a layer without a record joins the first layer",
          kV4 + "-y2:FF0000,00FFFF,2,Top\r\n1 5 .01 0 0 1 1\r\n", ReadLegacyV4File},
         "Line:: Layer:\"Top\" ", "Line:: Layer:0"},
        {{"a layer without a name keeps the numbers of those after it",
          kV4 + "-y0:FF0000,00FFFF,2,\r\n-y1:0000FF,FFFF00,2,Bottom\r\n1 0 .01 0 0 1 1\r\n1 1 .01 0 0 2 2\r\n",
          ReadLegacyV4File},
         "Name:\r\nLayer:: Type:2 Screen:+0000FF Print:+FFFF00 Name:Bottom\r\n", nullptr},
        {{"a layer named as one before it is written by its number",
          kV4 + "-y0:FF0000,00FFFF,2,Top\r\n-y1:0000FF,FFFF00,2,TOP\r\n1 1 .01 0 0 1 1\r\n", ReadLegacyV4File},
         "Line:: Layer:1 ", "Layer:\"TOP\""},
        {{"a default pad, an image and a pad on the first layer numbered 3",
          kV4 + "-y3:FF0000,00FFFF,2,Top\r\n-ip1,3,.06,.06,.03,0\r\n5 3 0 1 1 100 2 photo.bmp\r\n"
                "3 3 1 2 2 .06 .06 .03 0 1\r\n",
          ReadLegacyV4File},
         "PixelArray:: InsertionPoint:1,1", " Layer:\"Top\""},
        {{"a component turned by a fifth of a degree", kV4 + "6 0 .2 0 0 1 1 U1\r\n3 0 1 1 1 .06 .06 .03 0 1\r\n0 0 0 1 1\r\n",
          ReadLegacyV4File},
         "Component:: Bounds:.95757,.95757;1.04243,1.04243 Name:", "Rotation:0"},
        {{"a text anchor above the codes", kV4 + "4 1 .05 0 3 .5 0 90 0 Hello\r\n", ReadLegacyV4File},
         " Anchor:TR ", "Anchor:90"},
        {{"lines whose ends meet, one with a width and two without",
          kV4 + "1 1 .01 1 1 1 1\r\n1 1 0 5 5 5 5\r\n2 1 .01 0 0 .5 0 90 0 0\r\n1 1 0 3 3 3 3\r\n", ReadLegacyV4File},
         "Arc::", "Line::"},
        {{"a line without width whose ends meet and its vertices",
          kV4 + "1 1 0 5 5 5 5\r\n1 1 0 1 0\r\n1 1 0 1 1\r\n", ReadLegacyV4File},
         "Fill:: Layer:1 Bounds:1,0;1,1 Vertices:1,0;1,1", "Line::"},
        {{"a surface pad with a hole", kV4 + "6 0 0 0 0 1 1 U1\r\n3 0 4 1 1 .06 .06 2 0 1\r\n0 0 0 1 1\r\n",
          ReadLegacyV4File},
         "Bounds:.95757,.95757;1.04243,1.04243", "Hole:"},
        {{"pad sizes apart by less than a written digit", kV4 + "3 0 1 1 1 .00001 .00002 .03 0 1\r\n",
          ReadLegacyV4File},
         " Size:.0000\" Hole:", nullptr},
        // A ratio default unit writes the Bounds with 14 decimals, so any
        // digit of a length beyond those its save writes would show there.
        {{"a component's line of a width finer than a save writes, in a ratio default unit",
          kV4 + "-gu1/1000th\r\n6 0 0 0 0 1 1 U1\r\n1 1 .0178912 0 0 1 1\r\n0 0 0 1 1\r\n", ReadLegacyV4File},
         "Bounds:-.008945,-.008945;1.008945,1.008945 ", nullptr},
        {{"a component's arc of a width and radius finer than a save writes, in a ratio default unit",
          kV4 + "-gu1/1000th\r\n6 0 0 0 0 1 1 U1\r\n2 1 .0123456 0 0 .3333333 0 360 0 0\r\n0 0 0 1 1\r\n",
          ReadLegacyV4File},
         "Bounds:-.339505,-.339505;.339505,.339505 ", nullptr},
        {{"a version 4 text of blanks draws nothing", kV4 + "4 1 .05 0 3 .5 0 0 0   \r\n1 1 .01 0 0 1 1\r\n",
          ReadLegacyV4File},
         "Line::", "Text::"},
        {{"version 4 lines whose ends meet in their written digits",
          kV4 + "1 1 .01 0 0 .0000001 0\r\n1 1 0 0 0 0 .0000001\r\n1 1 .01 0 0 1 1\r\n", ReadLegacyV4File},
         "Line:: Layer:1 Width:.01000\" Vertices:0,0;1,1\r\n\r\nEND", "Vertices:0,0;0,0"},
        {{"a unit option after a line whose ends its decimals write as one point",
          kV4 + "1 1 .01 0 0 .001 0\r\n1 1 .01 0 0 1 1\r\n-guTop\r\n", ReadLegacyV4File},
         "Line:: Layer:1 Width:.01000Top Vertices:0,0;1,1\r\n\r\nEND", "Vertices:0,0;0,0"},
        {{"components a later unit option leaves next to each other",
          kV4 + "6 0 0 0 0 1 1 U2\r\n3 0 1 1 1 .06 .06 .03 0 1\r\n0 0 0 1 1\r\n1 1 .01 0 0 .001 0\r\n"
                "6 0 0 0 0 1 1 U1\r\n3 0 1 1 1 .06 .06 .03 0 1\r\n0 0 0 1 1\r\n-guTop\r\n",
          ReadLegacyV4File},
         "EndComp:: InsertionPoint:1,1\r\nComponent:: Bounds:1,1;1,1 Name:\"U2\"", "Line::"},
        {{"a version 2 line whose ends meet in its written digits",
          "Tavrel Version 2.6\r\n-gr1,25\r\n1 3 10 0 0 .123456 0\r\n1 3 10 0 0 100 50\r\n", ReadLegacyV2File},
         "Vertices:0,0;.1,.05\r\n", "Vertices:0,0;0,0"},
        {{"a component field of blanks",
          kV4 + "6 0 0 0 0 1 1 U\x7FU1\x7F  \x7Fy\r\n3 0 1 1 1 .06 .06 .03 0 1\r\n0 0 0 1 1\r\n", ReadLegacyV4File},
         " P1:\"U1\" P3:\"y\"", " P2:"},
        {{"a version 2 text of blanks", "Tavrel Version 2.6\r\n-gr1,25\r\n4 3 10 0 30 300 0   \r\n", ReadLegacyV2File},
         "Text:: Layer:\"Top Side\" InsertionPoint:0,.03 Height:.010\" Length:.3\r\n", " Data:"},
        {{"a version 2 text of tabs and blanks", "Tavrel Version 2.6\r\n-gr1,25\r\n4 3 10 0 30 300 0 \t \t\r\n",
          ReadLegacyV2File},
         "Text:: Layer:\"Top Side\" InsertionPoint:0,.03 Height:.010\" Length:.3\r\n", " Data:"},
        {{"a version 4 text of tabs draws nothing", kV4 + "4 1 .05 0 3 .5 0 0 0 \t\t\r\n1 1 .01 0 0 1 1\r\n",
          ReadLegacyV4File},
         "Line::", "Text::"},
        {{"a signal name longer than a record keeps", kV4 + "1 1 .01 0 0 1 1 " + std::string(300, 'S') + "\r\n",
          ReadLegacyV4File},
         " Signal:" + std::string(254, 'S') + "\r\n", nullptr},
        {{"an image's pixels per unit beyond a float's whole numbers", kV4 + "5 1 0 0 0 76543210 0 photo.bmp\r\n",
          ReadLegacyV4File},
         " Resolution:0.00000001306452\" ", "Resolution:1/"},
        {{"a version 2 arc of a long radius in a component",
          "Tavrel Version 2.6\r\n-gr1,25\r\n6 0 0 0 0 100 100 U1\r\n2 3 10 0 0 555555555555555 30 60 1 0\r\n"
          "0 0 0 100 100\r\n",
          ReadLegacyV2File},
         " Angle:.1171875 Sweep:.234375 Eccentricity:.003906", nullptr},
        {{"an item on a layer whose name is blanks and tabs",
          kV4 + "-y0:FF0000,00FFFF,2, \t \r\n2 0 .01 2 2 .5 0 90 0 0\r\n", ReadLegacyV4File},
         "Arc:: Layer:0 Center:2,2 ", "Layer:\"\""},
        {{"a version 2 component keeps nine of ten fields",
          "Tavrel Version 2.6\r\n-gr1,25\r\n6 0 0 0 0 100 100 U1\x7F" "1\x7F" "2\x7F" "3\x7F" "4\x7F" "5\x7F" "6\x7F" "7\x7F"
          "8\x7F" "9\x7F" "10\r\n3 0 19 0 0 60 60 30 1\r\n0 0 0 100 100\r\n",
          ReadLegacyV2File},
         " P8:\"8\" P9:\"9\"\r\n", " P10:"},
        {{"a version 2 arc of a long radius and a sweep of a fiftieth of its unit",
          "Tavrel Version 2.6\r\n-gr1,25\r\n6 0 0 0 0 100 100 U1\r\n2 3 0 0 0 555555202 6 .02\r\n0 0 0 100 100\r\n",
          ReadLegacyV2File},
         " Angle:.0234375 Sweep:.00007813\r\n", nullptr},
        {{"a version 3 arc of a long radius and an eccentricity",
          "Tavrel Version 3.0\r\n-gr1,25\r\n6 0 0 0 0 1 1 U1\r\n2 3 1 5 0 25712799 0 0 1 0\r\n0 0 0 0 0\r\n",
          ReadLegacyV3File},
         " Eccentricity:.003906\r\n", nullptr},
        {{"a version 3 arc of a long radius and a sweep of a fraction of its unit",
          "Tavrel Version 3.0\r\n-gr1,25\r\n6 0 0 0 0 1 1 U1\r\n2 3 1 0 0 25004172 3 .06172 0 0\r\n0 0 0 0 0\r\n",
          ReadLegacyV3File},
         " Angle:3/256 Sweep:0.0617/256\r\n", nullptr},
        {{"a version 3 text turned by many turns", "Tavrel Version 3.0\r\n-gr1,25\r\n4 1 10 0 300 500 623456789012.146 Hi\r\n",
          ReadLegacyV3File},
         " Data:Hi\r\n", nullptr},
        {{"a version 4 arc of a long radius, a fine sweep and an eccentricity",
          kV4 + "6 0 0 0 0 1 1 U1\r\n2 1 .01 0 0 10000000 0 1.00000044 .0000012345678 0\r\n0 0 0 1 1\r\n",
          ReadLegacyV4File},
         " Angle:0\xB0 Sweep:1\xB0 Eccentricity:.000001\r\n", nullptr},
        {{"version 4 grid ratios with a part beyond a float",
          kV4 + "-gs1/" + std::string(40, '5') + ",0,1/4," + std::string(40, '5') + "/5mm\r\n1 1 .01 0 0 1 1\r\n",
          ReadLegacyV4File},
         "Gridsnaps:: Current:.0000\" Index:1 Table:1/4\",1111111111111111010540023201374943576064.00mm\r\n", "inf"},
        {{"version 4 grid ratios of a negative numerator", kV4 + "-gs-1/4,0,1/-8,-3/2mm\r\n1 1 .01 0 0 1 1\r\n",
          ReadLegacyV4File},
         "Gridsnaps:: Current:-.25\" Index:1 Table:1/-8\",-1.50mm\r\n", nullptr},
        {{"a version 4 grid ratio a negative scale turns", kV4 + "-gs1/4,0,.025\r\n-gb-2\r\n1 1 .01 0 0 1 1\r\n",
          ReadLegacyV4File},
         "Gridsnaps:: Current:-.50m Index:1 Table:-.050m\r\n", nullptr},
        {{"a version 3 arc of a radius beyond a double in a component",
          "Tavrel Version 3.0\r\n-gr1,25\r\n6 0 0 0 0 1 1 U1\r\n2 3 1 5 0 8888 0 64 0 0\r\n2 3 1 5 0 " +
              std::string(400, '8') + " 0 64 0 0\r\n0 0 0 0 0\r\n",
          ReadLegacyV3File},
         "Radius:.000\" Width", "inf"},
        {{"version 4 pad and line numbers beyond a double",
          kV4 + "6 0 0 0 0 1 1 U1\r\n3 0 1 1 1 " + std::string(400, '6') + " .06 .03 0 1\r\n1 1 0 0 0 1 1\r\n1 1 0 " +
              std::string(400, '7') + " 2\r\n0 0 0 " + std::string(400, '9') + " 0\r\n",
          ReadLegacyV4File},
         "EndComp:: InsertionPoint:0,0", "inf"},
        {{"a version 2 pad of a size beyond a double",
          "Tavrel Version 2.6\r\n-gr1,25\r\n3 0 19 0 0 " + std::string(400, '5') + " 60 30 1\r\n", ReadLegacyV2File},
         "Pad::", "inf"},
        {{"version 3 option numbers beyond a double",
          "Tavrel Version 3.0\r\n-gr1,25\r\n-dp" + std::string(400, '8') + "\r\n-gd" + std::string(400, '3') +
              "\r\n1 1 10 0 0 100 100\r\n",
          ReadLegacyV3File},
         "GerberOut:: MaskPadSwell:.000\"", "inf"},
        {{"a version 4 scale beyond a double", kV4 + "-gs1/4,0,.025,1/8\r\n-gb" + std::string(400, '7') + "\r\n1 1 .01 0 0 1 1\r\n",
          ReadLegacyV4File},
         "Gridsnaps:: Current:", "inf"},
        {{"a version 4 scale beyond a float", kV4 + "-gs1/4,0,.025,1/8\r\n-gb" + std::string(40, '7') + "\r\n1 1 .01 0 0 1 1\r\n",
          ReadLegacyV4File},
         "Gridsnaps:: Current:", "inf"},
        {{"an image's pixels per unit whose written reciprocal reads back as a float's whole number",
          kV4 + "5 1 0 1 1 99999990 2 photo.bmp\r\n", ReadLegacyV4File},
         " Resolution:1/100000000\" ", "Resolution:0."},
        {{"version 4 grid values beyond a double", kV4 + "-gs1/4,0,.025," + std::string(400, '7') + "," +
                                                      std::string(400, '7') + ".5,2\r\n1 1 .01 0 0 1 1\r\n",
          ReadLegacyV4File},
         "Gridsnaps:: Current:1/4\" Index:1 Table:.025\",.000\",.0\",.002\"", "inf"},
        {{"version 4 clearances beyond a double", kV4 + "-gC0," + std::string(400, '9') + ",0,0,0,0,0,GND,VCC,2\r\n",
          ReadLegacyV4File},
         " FloodToPad:.000\" ", "inf"},
        {{"version 4 print and display numbers beyond a double",
          kV4 + "-gp0,0," + std::string(400, '7') + ",1,2,3," + std::string(400, '7') + "\r\n-gd" +
              std::string(400, '7') + ",FFFFFF,909090,FFFFFF,FFFF00\r\n1 1 .01 0 0 1 1\r\n",
          ReadLegacyV4File},
         " DotSpacing:0 DotColor:FFFFFF BackgroundColor:909090 HighlightColor:FFFFFF AttentionColor:FFFF00\r\n"
         "Print:: Flags:0 Scaling:0 Bounds:1,2;3,0\r\n",
         "inf"},
        {{"version 3 clearances beyond a double", "Tavrel Version 3.0\r\n-gr1,25\r\n-nc9,13,7," + std::string(400, '8') + ",5,11\r\n",
          ReadLegacyV3File},
         " LineToPad:.000\" ", "inf"},
        {{"a version 4 clearance line's signal longer than a record keeps",
          kV4 + "-gC0,0,0,0,0,0,0," + std::string(300, 'S') + ",VCC,2\r\n", ReadLegacyV4File},
         " HotSignal:" + std::string(254, 'S') + " ColdSignal:VCC", nullptr},
        {{"a layer named Ratnest is the ratsnest layer, as a data file's Layer line of that name is",
          kV4 + "-y3:FFFF00,00FFFF,7,ratnest \r\n1 3 .01 0 0 1 1\r\n", ReadLegacyV4File},
         "Line:: Layer:3 ", "Layer:\"ratnest"},
        {{"the ratsnest layer under another name keeps its name, else it would take the next layer's number",
          kV4 + "-y0:FF0000,00FFFF,2,A\r\n-y1:0000FF,FFFF00,2,B\r\n-y99999999:FFFF00,00FFFF,7,Top\r\n"
                "1 2 .01 0 0 1 1\r\n",
          ReadLegacyV4File},
         "Name:B\r\nLayer:: Type:7 Screen:+FFFF00 Print:+00FFFF Name:Ratnest\r\n", "Name:Top"},
        {{"a grid in millimetres where the units table names none",
          "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Type: PCB\r\n\r\nUnits:: Default:1.000\"\r\n"
          "Gridsnaps:: Current:.1mm Index:0 Table:.1mm,.5mm\r\nEND OF FILE\r\n",
          ReadNativeDataFile},
         "Gridsnaps:: Current:.1mm Index:0 Table:.1mm,.5mm\r\n", nullptr},
    };
    // Both checks are made on the first save, not the second. The helper has already shown the two
    // to be equal, so what holds for one holds for the other.
    for (const auto& c : cases) {
        Document again;
        std::string first = ExpectSameAfterReopen(c.file, &again);
        EXPECT_NE(first.find(c.kept), std::string::npos) << c.file.name << "\n" << first;
        // A null pointer must not reach find, which would read it as a C string.
        if (c.gone) {
            EXPECT_EQ(first.find(c.gone), std::string::npos) << c.file.name << "\n" << first;
        }
    }
}

// A layer an old file names Ratnest is the ratsnest layer, in the options of
// versions 2 and 3 as in those of version 4: an item on that layer's number
// keeps it on reopening, where it named the ratsnest layer before. The
// reopened ratsnest layer takes its own type and colours, so the Layer lines
// are left out of the comparison.
TEST(OldVersions, AnOldLayerNamedRatnestIsTheRatsnestLayer) {
    // Goes through the text line by line and copies each with its line end, so that the remaining
    // text is still exact to the byte. A last line without a line feed is taken up to the end of
    // the text.
    auto withoutLayers = [](const std::string& text) {
        std::string kept;
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end + 1;
            // Eight characters are compared, the keyword with its colons and the blank. Items that
            // name their layer begin with their own keyword and are kept, so a changed layer
            // number still shows.
            if (text.compare(at, 8, "Layer:: ") != 0) kept += text.substr(at, end - at);
            at = end;
        }
        return kept;
    };
    const ReopenCase cases[] = {
        {"version 3, layer 0", "Tavrel Version 3.0\r\n-gr1,25\r\n-l\r\n-y:,8,Ratnest\r\n", ReadLegacyV3File},
        {"version 3, layer 3 and a line on it", "Tavrel Version 3.0\r\n-gr1,25\r\n-y3:2,8,RATNEST\r\n1 3 1 0 0 100 50\r\n",
         ReadLegacyV3File},
        {"version 2, layer 15 of another colour", "Tavrel Version 2.6\r\n-gr1,25\r\n-y15:2,8,Ratnest\r\n1 15 10 0 0 100 50\r\n",
         ReadLegacyV2File},
    };
    for (const ReopenCase& c : cases) {
        // The shared helper is not used here because it compares the whole saves, and the Layer
        // lines are expected to differ.
        Document d, again;
        ASSERT_NE(d.Read(c.text, c.reader), 0u) << c.name;
        std::string first = d.Write();
        // No item may name its layer by a name that begins with R. With the name written, the
        // reopened item would go to the ratsnest layer instead of the number it had.
        EXPECT_EQ(first.find("Layer:\"R"), std::string::npos) << c.name << "\n" << first;
        ASSERT_NE(again.Read(first, ReadNativeDataFile), 0u) << c.name;
        EXPECT_EQ(testfiles::FirstDifference(withoutLayers(again.Write()), withoutLayers(first)), "") << c.name;
    }
}

// A field the save leaves out for a value of 0 is left out too when the
// value is below its written digits or is no number a field can say: written
// as a 0, it would read back as none and the next save would drop it.
TEST(OldVersions, FieldsWrittenAsZeroAreLeftOutOnTheFirstSave) {
    // The version 3 head brings a grid line along, so the cases differ only in the item that
    // follows it.
    const std::string kV4 = "Tavrel Version 4.0\r\n", kV3 = "Tavrel Version 3.0\r\n-gr1,25\r\n";
    const struct {
        ReopenCase file;
        std::string kept;
        // The field that must not be written. A hole of .00001 in a save with four decimals would
        // be .0000, which reads back as no hole. For the sweeps the start angle goes as well,
        // since a full circle has neither. Unlike in the test above, each case has one, so it is
        // used without a null check.
        const char* gone;
    } cases[] = {
        {{"a pad hole below its digits", kV4 + "3 0 1 1 1 .06 .06 .00001 0 1\r\n", ReadLegacyV4File},
         "Pad:: Type:T1 Center:1,1 Size:.0600\" Pin:1", " Hole:"},
        {{"a pad rotation below its digits", kV4 + "3 0 2 1 1 .06 .08 .03 0.0000001 1\r\n", ReadLegacyV4File},
         " Hole:.0300\" Pin:1", " Rotation:"},
        {{"an arc rotation below its digits", kV4 + "2 1 .01 0 0 .5 0 90 0 0.0000001\r\n", ReadLegacyV4File},
         " Sweep:90", " Rotation:"},
        {{"an arc eccentricity below its digits", kV4 + "2 1 .01 0 0 .5 0 90 0.00000001 0\r\n", ReadLegacyV4File},
         " Sweep:90", " Eccentricity:"},
        {{"an arc sweep below its digits takes its start", kV4 + "2 1 .01 0 0 .5 45 0.0000001 0 0\r\n",
          ReadLegacyV4File},
         "Arc:: Layer:1 Center:0,0 Radius:.50000\" Width:.01000\"\r\n", " Angle:"},
        {{"a text rotation below its digits", kV4 + "4 1 .05 0 3 .5 0.0000001 0 0 Hello\r\n", ReadLegacyV4File},
         " Data:Hello", " Rotation:"},
        {{"a version 3 arc rotation beyond a float",
          kV3 + "2 1 10 0 0 100 0 64 0 1" + std::string(40, '0') + "\r\n", ReadLegacyV3File},
         " Sweep:1/4", " Rotation:"},
        {{"a version 3 arc sweep of whole turns beyond a float",
          kV3 + "2 1 10 0 0 100 32 1" + std::string(40, '0') + " 0 0\r\n", ReadLegacyV3File},
         "Arc:: Layer:1 Center:0,0 Radius:.100\" Width:.010\"\r\n", " Angle:"},
    };
    for (const auto& c : cases) {
        Document again;
        // The comparison inside is the main check: a field written as 0 would be in the first save
        // and not in the second.
        std::string first = ExpectSameAfterReopen(c.file, &again);
        EXPECT_NE(first.find(c.kept), std::string::npos) << c.file.name << "\n" << first;
        EXPECT_EQ(first.find(c.gone), std::string::npos) << c.file.name << "\n" << first;
    }
}

// A grid value names its unit by the Units record it was read with; Units
// given after the grid replace that record, and the grid keeps its unit by
// name (the default unit when the new record has none of that name), so
// that the first save names the unit the reopened file gives it.
TEST(OldVersions, GridsKeepTheirUnitsWhenLaterUnitsReplaceTheirs) {
    // Inches are the default, with 25.4 mm and 2.54 cm to the inch. The grid's current value is in
    // cm, the second unit of the table, so a table in another order or without cm tells a unit
    // kept by name from one kept by position.
    const std::string kV4 = "Tavrel Version 4.0\r\n-gu1.000\",25.4mm,2.54cm\r\n-gs.1cm,0,.1cm,.5mm\r\n";
    const std::string kV6 = "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Type: PCB\r\n\r\n"
                            "Units:: Default:1.000\" Table:25.4mm,2.54cm\r\n"
                            "Gridsnaps:: Current:.1cm Index:0 Table:.1cm,.5mm\r\n";
    // When cm is gone the number stays and only the unit changes: .1cm becomes .1", with no
    // conversion. The .5mm beside it keeps its unit, since the new table still has mm. With the
    // order swapped, a unit kept by position would turn .1cm into .1mm.
    const struct {
        ReopenCase file;
        const char* kept;
    } cases[] = {
        {{"version 4 units in another order", kV4 + "-gu1.000\",2.54cm,25.4mm\r\n", ReadLegacyV4File},
         "Current:.1cm Index:1 Table:.1cm,.5mm\r\n"},
        {{"version 4 units without the grid's unit", kV4 + "-gu1.000\",25.4mm\r\n", ReadLegacyV4File},
         "Current:.1\" Index:1 Table:.1\",.5mm\r\n"},
        {{"native units in another order", kV6 + "Units:: Default:1.000\" Table:2.54cm,25.4mm\r\nEND OF FILE\r\n",
          ReadNativeDataFile},
         "Current:.1cm Index:0 Table:.1cm,.5mm\r\n"},
        {{"native units without the grid's unit", kV6 + "Units:: Default:1.000\" Table:25.4mm\r\nEND OF FILE\r\n",
          ReadNativeDataFile},
         "Current:.1\" Index:0 Table:.1\",.5mm\r\n"},
    };
    for (const auto& c : cases) {
        Document again;
        std::string first = ExpectSameAfterReopen(c.file, &again);
        // The text must be in the first save already. Were the unit settled only on reopening, the
        // first save would name one unit and the second another.
        EXPECT_NE(first.find(c.kept), std::string::npos) << c.file.name << "\n" << first;
    }
}

}  // namespace oldversions_test
