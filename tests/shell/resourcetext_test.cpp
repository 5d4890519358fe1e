// The resource text loaders against their own parsing rules and against the
// very resources the program carries (read through the resource script):
// lines, help entries and their pictures, templates by file or resource,
// libraries, font files in the program folder and the lexicon.
#include "shell/resourcetext.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/componentfields.h"
#include "core/datafile.h"
#include "core/fonttable.h"
#include "core/items.h"
#include "core/pixelbuffer.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "format/nativefile.h"
#include "format/recordparts.h"
#include "format/textreaders.h"
#include "platform/resource.h"
#include "render/strokefont.h"
#include "shell/startup.h"
#include "tests/testfiles.h"
#include "tests/testpaths.h"

namespace fs = std::filesystem;

namespace {

// The size is passed apart from the text so that a case can hold a nul byte.
std::vector<std::string> Lines(const char* text, size_t size) {
    ResourceLineReader reader = ResourceBytesReader(text, size);
    std::vector<std::string> lines;
    while (NextResourceLine(&reader)) lines.push_back(reader.text);
    return lines;
}

// The text lines of a ring ("<pic:name>" for a picture item).
std::vector<std::string> RingLines(Cell* ring) {
    std::vector<std::string> lines;
    // The walk starts behind the head and ends on reaching it again, so the head is not listed and
    // an empty ring gives no lines.
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) {
        // The buffer has to stay larger than kHelpParagraphLimit, or the test of that limit would
        // measure this copy instead of the parser.
        char text[5000];
        CopyCellTextRaw(text, sizeof text, m->link);
        lines.push_back(m->tag == kTagPixelArray ? "<pic:" + std::string(text) + ">" : std::string(text));
    }
    return lines;
}

// Parses help source into a list of its own, leaving the program's ContextHelpList alone. The
// texts are copied out before the cells are released.
std::vector<std::string> ParseHelp(const std::string& source) {
    Cell list = {};
    // The zeroed head has to be linked into a ring first, since both the parser and the walk in
    // RingLines expect one.
    MakeRingOfOne(&list);
    ResourceLineReader reader = ResourceBytesReader(source.data(), source.size());
    ParseContextHelp(&reader, &list);
    std::vector<std::string> lines = RingLines(&list);
    ReleaseCellTree(&list);
    return lines;
}

// The second argument is the folder of the source tree, given along with the script found inside
// it.
void UseSourceResources() {
    SetResourceScript(TestData("/../../resources/quorvanta.rc").c_str(), TestData("/../..").c_str());
}

// A program folder of its own for each test.
class ProgramFolder : public testfiles::TempFolderTest<> {
protected:
    ProgramFolder() : TempFolderTest("res") {}

    void SetUp() override {
        // A fatal failure in the base class returns only from the base's SetUp. Without this check
        // the test would go on without its folder.
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        // The loaders look beside the program for files with its stem, so this path makes them
        // find Quorvanta.pth and Quorvanta.lex in the test's folder.
        SetProgramPathStem((folder / "Quorvanta.exe").string().c_str());
        UseSourceResources();
        ReleaseCellTree(&ContextHelpList);   // what an earlier test loaded
    }
    void TearDown() override {
        ReleaseCellTree(&ContextHelpList);
        // The stem is global. Putting back the bare name keeps later tests from pointing into a
        // folder that is gone.
        SetProgramPathStem("Quorvanta.exe");
        TempFolderTest::TearDown();
    }
    // Binary mode keeps the line ends exactly as the test spells them. The stream is a temporary,
    // so the file is closed and complete when the statement ends.
    void Write(const char* name, const std::string& text) { std::ofstream(folder / name, std::ios::binary) << text; }
};

}  // namespace

TEST(ResourceLines, LinesEndAtEveryLineEndAndLongLinesContinue) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    // CR LF is one line end, but LF CR is two, which gives the empty line between "a" and "b". A
    // line holds at most 255 characters and the rest goes on as the next line: 300 become 255 and
    // 45. A nul byte is skipped without ending the line.
    const Case cases[] = {
        {"crlf", "a\r\nb\r\n", {"a", "b"}},
        {"lone cr and lf", "a\rb\nc", {"a", "b", "c"}},
        {"empty lines count", "\r\n\r\nx", {"", "", "x"}},
        {"lf cr is two ends", "a\n\rb", {"a", "", "b"}},
        {"nul kept out", std::string("a\0b\n", 4), {"ab"}},
        {"long line", std::string(300, 'x') + "\n", {std::string(255, 'x'), std::string(45, 'x')}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(c.text.data(), c.text.size()), c.lines) << c.name;
    // A null source counts as empty, even with a size of 10.
    ResourceLineReader none = ResourceBytesReader(nullptr, 10);
    EXPECT_EQ(NextResourceLine(&none), 0);
}

TEST(ContextHelp, TitlesEndInTheirIdAsFourHexDigits) {
    struct Case {
        const char* line;
        const char* title;
    };
    // The last word is taken as the id if it is a decimal number, a 0x number or two quoted
    // characters, and is rewritten in hexadecimal: 39320 is 9998, and "FO" is 464F, the first
    // character in the high byte. Larger numbers keep their low 16 bits, so 0x123456 gives 3456. A
    // last word that is none of these, such as 0x12G4 or a single quoted letter, stays in the
    // title and 0000 is added. Blanks at the end are ignored.
    const Case cases[] = {
        {"Setup Layers 39320", "Setup Layers 9998"},
        {"Setup Layers 0x1A2b", "Setup Layers 1A2B"},
        {"Menu \"FO\"", "Menu 464F"},
        {"General", "General 0000"},
        {"Two words", "Two words 0000"},
        {"Big 0x123456", "Big 3456"},
        {"Bad 0x12G4", "Bad 0x12G4 0000"},
        {"Quote \"F\"", "Quote \"F\" 0000"},
        {"Trailing 12  ", "Trailing 000C"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatHelpTitle(c.line), c.title) << c.line;
}

TEST(ContextHelp, BodyLinesJoinIntoOneParagraph) {
    // The source mixes the cases that matter for joining: comment lines outside and inside an
    // entry, an indented line, a \n mark at the end and at the start of a line, a picture, two
    // empty lines in a row, and entries without a title or a text.
    std::string source =
        "// a comment before everything\r\n"
        "\r\n"
        "Dialog 0x10\r\n"
        "Title one\r\n"
        "First sentence.\r\n"
        "   second line\r\n"
        "// a comment inside the body\r\n"
        "ends here\\n\r\n"
        "new line\r\n"
        "\\nstarts a line\r\n"
        "\\X{pic one.bmp}\r\n"
        "\r\n"
        "\r\n"
        "General\r\n"
        "\r\n"
        "Next 2\r\n"
        "Only a title\r\n";
    // Each entry ends in one empty line, the last one too, and two empty lines in the source still
    // give one. Body lines are joined by blanks, except where a \n mark stands at the joint. The
    // mark itself stays in the text as a backslash and an n. The picture becomes an item of its
    // own that holds just the file name.
    std::vector<std::string> expected = {
        "Dialog 0010",
        "Title one",
        "First sentence.  second line ends here\\nnew line\\nstarts a line",
        "pic one.bmp",
        "",
        "General 0000",
        "",
        "Next 0002",
        "Only a title",
        "",
    };
    EXPECT_EQ(ParseHelp(source), expected);
}

TEST(ContextHelp, ParagraphsStopAtTheirLimit) {
    std::string source = "Long 1\nTitle\n";
    // A hundred lines of 60 characters come to more than 6000 once joined, well past the limit.
    for (int i = 0; i < 100; i++) source += std::string(60, 'w') + "\n";
    std::vector<std::string> lines = ParseHelp(source);
    // Key, title, text and the closing empty line: what exceeds the limit is dropped and does not
    // start a second paragraph.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2].size(), size_t(kHelpParagraphLimit));
}

TEST(ContextHelp, APictureWithoutTextIsDropped) {
    // The help windows read an entry's third line as its text.
    EXPECT_EQ(ParseHelp("Key 1\nTitle\n\\X{alone.bmp}\n"), (std::vector<std::string>{"Key 0001", "Title", ""}));
}

TEST_F(ProgramFolder, TheFileBesideTheProgramReplacesTheListAndSharedPicturesComeOnce) {
    // Entries A and B name the same picture in different case, and D has neither title nor text.
    Write("Quorvanta.pth",
          "A 1\nTitle A\nText a.\n\\X{shared.bmp}\n\n"
          "B 2\nTitle B\nText b.\n\\X{SHARED.bmp}\n\n"
          "C 3\nTitle C\nText c.\n\\X{other.bmp}\n\n"
          "D 4\n\n");
    // This line must be gone after the load, which replaces the list and does not add to it.
    AppendTextLine(&ContextHelpList, "stale");
    int lines = LoadContextHelp();
    std::vector<std::string> got = RingLines(&ContextHelpList);
    // The picture items come first, one for each file name compared without regard to case, in the
    // spelling met first. The entries keep their own spelling, so B still says SHARED.bmp.
    std::vector<std::string> expected = {"<pic:shared.bmp>", "<pic:other.bmp>",
                                         "A 0001", "Title A", "Text a.", "shared.bmp", "",
                                         "B 0002", "Title B", "Text b.", "SHARED.bmp", "",
                                         "C 0003", "Title C", "Text c.", "other.bmp", "",
                                         "D 0004", ""};
    EXPECT_EQ(got, expected);
    // The answer counts the help lines but not the two picture items in front: 17 out of 19.
    EXPECT_EQ(lines, int(expected.size()) - 2);
}

TEST_F(ProgramFolder, WithoutAFileTheBuiltInHelpIsLoaded) {
    int lines = LoadContextHelp();
    EXPECT_GT(lines, 20);
    std::vector<std::string> got = RingLines(&ContextHelpList);
    // Every entry is a key ending in four hexadecimal digits, a title and
    // its text, each not empty.
    for (size_t i = 0; i + 2 < got.size(); i++) {
        // An entry begins at the start of the list or right after an empty line, so other lines
        // are passed over.
        if (i > 0 && !got[i - 1].empty()) continue;
        const std::string& key = got[i];
        // A blank and four digits need five characters. A shorter key would make the index in the
        // next check wrap around.
        ASSERT_GE(key.size(), 5u) << key;
        EXPECT_EQ(key[key.size() - 5], ' ') << key;
        // The search starts at the last four characters, so only the id is tested and not the
        // words before it.
        EXPECT_EQ(key.find_first_not_of("0123456789ABCDEF", key.size() - 4), std::string::npos) << key;
        EXPECT_FALSE(got[i + 1].empty()) << key;
        EXPECT_FALSE(got[i + 2].empty()) << key;
    }
    EXPECT_NE(std::find(got.begin(), got.end(), "Setup Layers 0FA3"), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), "General 0000"), got.end());
}

TEST_F(ProgramFolder, NoHelpAnywhereGivesNoLines) {
    // Taking away the resource script removes the built-in help, and the test's folder holds no
    // help file, so both sources are missing.
    SetResourceScript(nullptr, nullptr);
    EXPECT_EQ(LoadContextHelp(), 0);
    // The script is a global setting, so it is put back for whatever runs next.
    UseSourceResources();
}

// ---- Templates and libraries

TEST(ResourceNames, BlanksAndDotsBecomeUnderscores) {
    // The folder is cut off at either kind of slash. After that each blank and each dot is
    // replaced, the one before the extension included.
    EXPECT_EQ(ResourceNameOfFile("C:\\Quorvanta\\Template\\Size A.pcb"), "Size_A_pcb");
    EXPECT_EQ(ResourceNameOfFile("Empty.zuv"), "Empty_zuv");
    EXPECT_EQ(ResourceNameOfFile("dir/a b.c.d"), "a_b_c_d");
    EXPECT_EQ(ResourceNameOfFile(""), "");
}

TEST_F(ProgramFolder, EveryBuiltInTemplateLoadsWithItsKind) {
    struct Case {
        const char* file;
        int kind;
    };
    // The kind expected here has to come out of the template itself, because the document is
    // created with a kind of 0.
    const Case cases[] = {
        {"Size A.pcb", kEditorPcb},          {"Size_B.pcb", kEditorPcb},          {"Size C.pcb", kEditorPcb},
        {"Size D.pcb", kEditorPcb},          {"Size A.sch", kEditorSchematic},    {"Size B.sch", kEditorSchematic},
        {"Size C.sch", kEditorSchematic},    {"Size D.sch", kEditorSchematic},    {"Size A.dwg", kEditorDrawing},
        {"Size B.dwg", kEditorDrawing},      {"Size C.dwg", kEditorDrawing},      {"Size D.dwg", kEditorDrawing},
        {"Empty.soe", kEditorEmbroidery},    {"Empty.gis", kEditorGisMap},        {"Empty.pix", kEditorPixel},
        {"Empty.zuv", kEditorAstro},
    };
    for (const Case& c : cases) {
        // As no such file exists, the loader falls back to the resource whose name is made from
        // the file name: "Size A.pcb" is looked up as Size_A_pcb.
        std::string path = (folder / "Template" / c.file).string();   // missing on disk
        Cell* head = CreateDataFile(nullptr, path.c_str(), 0);
        ASSERT_TRUE(head);
        EXPECT_EQ(LoadTemplate(head, path.c_str()), 1);
        EXPECT_EQ(DataFileKind(head), c.kind) << c.file;
        EXPECT_EQ(head->value, kFileTypeNative6) << c.file;
        // The cell at head->link holds the kind and the type code a second time, and both places
        // must agree after the load.
        EXPECT_EQ(head->link->subType, c.kind) << c.file;
        EXPECT_EQ(head->link->value, kFileTypeNative6) << c.file;
        EXPECT_TRUE(FindHeaderRecord(head, kHeaderKeyUnits)) << c.file;
        EXPECT_TRUE(FindHeaderRecord(head, kHeaderKeyPrint)) << c.file;
        EXPECT_TRUE(FindLayer(head, 0)) << c.file;
        ReleaseCellTree(head->link);
    }
}

TEST_F(ProgramFolder, ATemplateCarriesImageRowsAndObjectLines) {
    // The rows that start with a bar belong to the PixelArray record above them. The last line has
    // no record name: it is an object line of plain numbers, which the loader has to accept among
    // the records.
    Write("Logo.dwg",
          "Contents: Quorvanta Version 6.0 Data File.\r\n\r\n"
          "Layer:: Type:7 Screen:+FFFFFF Print:-000000 Name:Drawing\r\n"
          "PixelArray:: Resolution:1/10\" InsertionPoint:0,0 Anchor:BL Width:3 Height:2 Name:\"logo\" "
          "SpectralBands:1 BitsPerBand:8\r\n"
          "|1 2 3\r\n|4 5 6\r\n"
          "1 0 .01 0 0 2 2\r\n");
    std::string path = (folder / "Logo.dwg").string();
    Cell* head = CreateDataFile(nullptr, path.c_str(), 0);
    ASSERT_EQ(LoadTemplate(head, path.c_str()), 1);
    Cell* image = nullptr;
    Cell* line = nullptr;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (m->tag == kItemPixelArray) image = m;
        if (m->tag == kItemLine) line = m;
    }
    ASSERT_TRUE(image);
    Cell* slot = FindSubCell(image, kSlotCurrentImage);
    // The pixels hang from a sub-cell of the image item, so both the sub-cell and its pointer are
    // checked before the buffer is read.
    ASSERT_TRUE(slot && slot->b.ptr);
    const PixelBuffer* pixels = static_cast<const PixelBuffer*>(slot->b.ptr);
    ASSERT_EQ(pixels->rows, 2);
    EXPECT_EQ(pixels->rowTable[0][0], 1);
    // Rows and columns count from 0, so the third number of the second row is 6.
    EXPECT_EQ(pixels->rowTable[1][2], 6);
    ASSERT_TRUE(line) << "the object line made a line";
    EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(line, kLineX2)), 2);
    ReleaseCellTree(head->link);
}

// A Line whose ends meet, or meet in the digits a save writes, is dropped
// as a data file's reader drops it, or a document made from the template
// would lose it at its first reopening.
// A Fill of one point is no Line record and stays.
TEST_F(ProgramFolder, ATemplateDropsALineWhoseEndsMeetAsAFileDoes) {
    // Of the three Line records only the second stays, from 0,11 to 0,0. The first has equal ends,
    // and the ends of the third differ by 0.0000001, which the saved digits do not show.
    Write("Dot.dwg",
          "Contents: Quorvanta Version 6.0 Data File.\r\n\r\n"
          "Layer:: Type:0 Screen:+FFFFFF Print:-000000 Name:Border\r\n"
          "Line:: Layer:\"Border\" Width:0\" Vertices:0,0;0,0\r\n"
          "Line:: Layer:\"Border\" Width:.01\" Vertices:0,11;0,0\r\n"
          "Line:: Layer:\"Border\" Width:.01\" Vertices:2,2;2.0000001,2\r\n"
          "Fill:: Layer:\"Border\" Bounds:1,1;1,1 Vertices:1,1;1,1;1,1\r\n");
    std::string path = (folder / "Dot.dwg").string();
    Cell* head = CreateDataFile(nullptr, path.c_str(), 0);
    ASSERT_EQ(LoadTemplate(head, path.c_str()), 1);
    int lines = 0, fills = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (m->tag != kItemLine) continue;
        // A fill carries the same tag as a line, and only its vertices tell the two apart.
        if (FirstFillVertex(m)) fills++;
        else {
            lines++;
            // The start at 11 proves that the line left over is the right one.
            EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(m, kLineY1)), 11);
        }
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(fills, 1);
    ReleaseCellTree(head->link);
}

// A template's components end as a data file's do: their bounds measured
// from their items, an empty one dropped, top-level ones in name order;
// and Units that come after the lines drop those whose ends they write as
// one point, with a component left empty by it, and a component that a
// dropped line kept apart from the others then joins them in name order.
// A document made from the template is then the one its saved file
// reopens as.
TEST_F(ProgramFolder, ATemplateEndsItsComponentsAsAFileDoes) {
    // The Units record comes last, so the first reading keeps "dot" (7 to 7.2) and "short" (3 to
    // 3.4), and both go once the units are known. "long", from 3 to 4, stays. With "short" gone,
    // A1 stands next to U2 and U1 and is sorted with them, while "long" still follows the
    // components.
    Write("Parts.dwg",
          "Contents: Quorvanta Version 6.0 Data File.\r\n\r\n"
          "Component:: Bounds:5,5;6,6 Name:\"U2\"\r\n"
          "Pad:: Type:T1 Center:1,1 Size:.5\r\n"
          "EndComp:: InsertionPoint:1,1\r\n"
          "Component:: Bounds:5,5;6,6 Name:\"U1\"\r\n"
          "Line:: Width:0 Vertices:0,0;0,2\r\n"
          "EndComp:: InsertionPoint:0,0\r\n"
          "Component:: Name:\"empty\"\r\n"
          "EndComp:: InsertionPoint:0,0\r\n"
          "Component:: Name:\"dot\"\r\n"
          "Line:: Width:0 Vertices:7,7;7.2,7\r\n"
          "EndComp:: InsertionPoint:7,7\r\n"
          "Line:: Width:.01 Vertices:3,3;3.4,3 Data:short\r\n"
          "Component:: Name:\"A1\"\r\n"
          "Pad:: Type:T1 Center:1,1 Size:.5\r\n"
          "EndComp:: InsertionPoint:1,1\r\n"
          "Line:: Width:.01 Vertices:3,3;4,3 Data:long\r\n"
          "Units:: Default:1\"\r\n");
    std::string path = (folder / "Parts.dwg").string();
    Cell* head = CreateDataFile(nullptr, path.c_str(), 0);
    ASSERT_EQ(LoadTemplate(head, path.c_str()), 1);
    std::vector<std::string> names;
    std::vector<double> bounds;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        char name[32] = "";
        if (ItemKind(m) == kItemComponent) {
            // Components are listed by their name and lines by their Data text, so a single list
            // shows the order of both.
            GetComponentField(m, name, sizeof name, 0, -1);
            Cell* header = ComponentHeaderOf(m);
            // The four values go in as x1, y1, x2, y2, the order of the expected numbers below.
            for (uint8_t code : {kCompX1, kCompY1, kCompX2, kCompY2}) bounds.push_back(CellDouble(FindSubCell(header, code)));
        } else if (ItemKind(m) == kItemLine) {
            CopyCellText(name, sizeof name, FindSubCell(m, 0));
        } else {
            // Layers, header records and other items would only blur the order under test.
            continue;
        }
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A1", "U1", "U2", "long"}));
    // The pad is .5 wide, so its half side is .25 and its half diagonal is the root of .0625 +
    // .0625, about .354. Around the centre 1,1 that gives bounds from about .646 to 1.354.
    const double corner = std::sqrt(.125);   // a square pad's half diagonal: it may turn
    // The rows are in the sorted order A1, U1, U2. The bounds 5,5;6,6 written in the file appear
    // nowhere, and U1 gets 0,0 to 0,2 from its one line.
    const double expected[] = {1 - corner, 1 - corner, 1 + corner, 1 + corner, 0, 0, 0, 2,
                               1 - corner, 1 - corner, 1 + corner, 1 + corner};
    ASSERT_EQ(bounds.size(), std::size(expected));
    for (size_t i = 0; i < bounds.size(); i++) EXPECT_NEAR(bounds[i], expected[i], 1e-12) << i;
    ReleaseCellTree(head->link);
}

TEST_F(ProgramFolder, ATemplateFileWinsAndTheSchematicLayersDecideWithoutAType) {
    // The file has no File Type line. Its Symbols and Schematic layers make it a schematic
    // although the name ends in .pcb.
    Write("Mine.pcb",
          "Contents: Quorvanta Version 6.0 Data File.\r\n\r\n"
          "Layer:: Type:0 Screen:+FFFFFF Print:-000000 Name:Border\r\n"
          "Layer:: Type:4 Screen:+00FFFF Print:-000000 Name:Symbols\r\n"
          "Layer:: Type:6 Screen:+FFFFFF Print:-000000 Name:Schematic\r\n"
          "Line:: Layer:\"Border\" Width:.01\" Vertices:0,0;1,1\r\n");
    std::string path = (folder / "Mine.pcb").string();
    Cell* head = CreateDataFile(nullptr, path.c_str(), 0);
    EXPECT_EQ(LoadTemplate(head, path.c_str()), 1);
    EXPECT_EQ(DataFileKind(head), kEditorSchematic);
    // Layers are numbered from 0, so 2 is the third and last one.
    EXPECT_TRUE(FindLayer(head, 2));
    // Records the template leaves out are those a new document starts with,
    // as the saved file will have them when it is opened again.
    for (uint16_t key : {kHeaderKeyUnits, kHeaderKeyDisplay, kHeaderKeyGridsnaps})
        EXPECT_TRUE(FindHeaderRecord(head, key)) << std::hex << key;
    ReleaseCellTree(head->link);

    // Found nowhere: the kind by the layer test, the code and a new
    // document's records.
    std::string missing = (folder / "Nowhere.pcb").string();
    head = CreateDataFile(nullptr, missing.c_str(), 0);
    // A template that is found nowhere is no failure: the answer is still 1 and the document can
    // be used, though it has no layers.
    EXPECT_EQ(LoadTemplate(head, missing.c_str()), 1);
    EXPECT_EQ(DataFileKind(head), kEditorPcb);
    EXPECT_EQ(head->value, kFileTypeNative6);
    EXPECT_FALSE(FindLayer(head, 0));
    EXPECT_TRUE(FindHeaderRecord(head, kHeaderKeyUnits));
    ReleaseCellTree(head->link);
}

TEST_F(ProgramFolder, EveryBuiltInLibraryIsASourceLibraryText) {
    for (const char* name : kBuiltInLibraries) {
        // The document has neither window nor path, so its kind and type code can come only from
        // the library load.
        Cell* head = CreateDataFile(nullptr, nullptr, 0);
        ASSERT_EQ(LoadLibraryText(head, name), 1) << name;
        EXPECT_EQ(DataFileKind(head), kEditorText);
        EXPECT_EQ(head->value, kFileTypeText);
        EXPECT_EQ(head->link->value, kFileTypeText);
        std::vector<std::string> lines = RingLines(head);
        ASSERT_GT(lines.size(), 5u) << name;
        EXPECT_EQ(lines[0], "TAVREL VERSION 6.0 -- SOURCE LIBRARY FILE") << name;
        EXPECT_EQ(lines[1], "") << name;
        int titles = 0, references = 0;
        for (const std::string& line : lines) {
            // rfind with position 0 tries the start of the line alone, and the true or false
            // result adds 1 or 0 to the count.
            titles += line.rfind(",*** ", 0) == 0;
            // A line counts as a reference if it starts with $ and has a comma somewhere.
            references += line.rfind("$", 0) == 0 && line.find(',') != std::string::npos;
        }
        EXPECT_EQ(titles, 1) << name;
        EXPECT_GT(references, 0) << name;
        ReleaseCellTree(head->link);
    }
    Cell* head = CreateDataFile(nullptr, nullptr, 0);
    // Unlike a missing template, an unknown library answers 0, and the document's type code stays
    // 0.
    EXPECT_EQ(LoadLibraryText(head, "NONE_LIB"), 0);
    EXPECT_EQ(head->value, 0);
    ReleaseCellTree(head->link);
}

// ---- Font files

namespace {

// A font document with one glyph: a box line on layer 0 and a stroke.
std::string FontFile(const char* glyphName) {
    // A glyph's name is $$ and its character code in hexadecimal, so $$41 is the glyph for 'A'.
    return std::string("Contents: Quorvanta Version 6.0 Data File.\r\n\r\nFile Type: Graphics\r\n\r\n") +
           "Layer:: Type:7 Screen:+FFFFFF Print:-000000 Name:Box\r\n"
           "Layer:: Type:7 Screen:+FFFFFF Print:-000000 Name:Strokes\r\n"
           "Component:: Name:\"" + glyphName + "\"\r\n"
           "Line:: Layer:\"Box\" Width:.01\" Vertices:0,0;.6,1\r\n"
           "Line:: Layer:\"Strokes\" Width:.1\" Vertices:0,0;.3,1\r\n"
           "EndComp:: InsertionPoint:0,0\r\n";
}

}  // namespace

TEST_F(ProgramFolder, FontFilesFillTheSlotsAndTheProgramsOwnReplacesTheDefault) {
    // The font table is global. Emptying it first keeps fonts of earlier tests out of the slots
    // searched below.
    for (int slot = 0; slot < kFontTableSlots; slot++) ReleaseFont(slot);
    // The built-in font has to be in slot 0 beforehand, so that the test can tell replaced glyphs
    // from kept ones.
    BuildDefaultStrokeFont();
    Write("Quorvanta.qvf", FontFile("$$41"));
    // The extension is recognised in capitals too.
    Write("second.QVF", FontFile("$$42"));
    Write("skipped.qvf", "not a data file\r\n");
    // Code 1F lies below the blank, 20. The file itself may load, but it must not bring in a glyph
    // for that code.
    Write("low.qvf", FontFile("$$1F"));
    Write("readme.txt", "no font");
    // The answer equals the number of .qvf files, the unreadable one included. It is therefore not
    // the number of slots filled.
    EXPECT_EQ(LoadFontFiles(), 4);
    // The program's own file changes glyphs in slot 0 but not the name of the slot.
    EXPECT_STREQ(FontTable[0].name, kDefaultFontName);
    // The file's glyph: its box 0.6 wide and 1 high gives an advance of
    // (0.6 + 1/3) / 1.
    Cell* header = GlyphHeader(0, 'A');
    ASSERT_TRUE(header);
    EXPECT_NEAR(GetCellValue(FindSubCell(header, kGlyphRight)), 0.6 + 1.0 / 3, 1e-9);
    EXPECT_TRUE(GlyphHeader(0, 'B'));   // the built-in glyphs it does not replace stay
    // Slots 1 and up in folder order: find the one named "second".
    int second = -1;
    // The order in which a folder lists its files is not fixed, so the slot is found by its name.
    for (int slot = 1; slot < kFontTableSlots; slot++)
        if (std::strcmp(FontTable[slot].name, "second") == 0) second = slot;
    ASSERT_GT(second, 0);
    EXPECT_TRUE(GlyphHeader(second, 'B'));
    for (int slot = 1; slot < kFontTableSlots; slot++) {
        EXPECT_STRNE(FontTable[slot].name, "skipped");
        if (std::strcmp(FontTable[slot].name, "low") == 0) EXPECT_FALSE(GlyphHeader(slot, 0x1F));
    }
    for (int slot = 0; slot < kFontTableSlots; slot++) ReleaseFont(slot);
}

TEST_F(ProgramFolder, NoFontFilesNoSlotsTaken) {
    for (int slot = 0; slot < kFontTableSlots; slot++) ReleaseFont(slot);
    EXPECT_EQ(LoadFontFiles(), 0);
    // Slot 0 stays unnamed as well, so loading font files does not build the default font by
    // itself.
    for (int slot = 0; slot < kFontTableSlots; slot++) EXPECT_STREQ(FontTable[slot].name, "");
}

// ---- The lexicon

TEST(Lexicon, OrderFoldsCaseButKeepsProperNamesExact) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // The two arguments cannot be swapped: a capital in the first word matches a small letter in
    // the second, but a small letter in the first does not match a capital in the second. "Apple"
    // against "apple" is 0, while "apple" against "Apple" is 1.
    const Case cases[] = {
        {"apple", "apple", 0}, {"Apple", "apple", 0}, {"APPLE", "apple", 0}, {"apple", "Apple", 1},
        {"Apple", "Apple", 0}, {"apple", "banana", -1}, {"b", "Apple", 1},  {"app", "apple", -1},
    };
    for (const Case& c : cases) {
        int got = CompareLexiconWords(c.a, c.b);
        // The size of the result is left open, and just its sign is compared.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " against " << c.b;
    }
}

TEST(Lexicon, WordsOutOfOrderAndRepeatsAreDropped) {
    // Four words remain. "apple" is taken without its leading blanks and without the word behind
    // it. "Banana" equals the "banana" before it once case is folded, the second "apple" would
    // step back in the order, and the empty and blank lines hold no word.
    std::string source = "  apple trailing\r\nbanana\r\nBanana\r\n\r\napple\r\ncherry\r\n \r\nDelta\r\n";
    ResourceLineReader reader = ResourceBytesReader(source.data(), source.size());
    std::vector<char> words;
    EXPECT_EQ(ParseLexicon(&reader, words), 4);
    // The list is two nuls, each word with a nul after it, and two more nuls: 2 + 6 + 7 + 7 + 6 +
    // 2 = 30. The length has to be given, because the string would otherwise end at its first nul.
    std::string expected("\0\0apple\0banana\0cherry\0Delta\0\0\0", 30);
    EXPECT_EQ(std::string(words.begin(), words.end()), expected);

    ResourceLineReader empty = ResourceBytesReader(nullptr, 0);
    EXPECT_EQ(ParseLexicon(&empty, words), 0);
    // The vector still held the four words from above, so this also shows that parsing starts
    // afresh. An empty list is just the four nuls around it.
    EXPECT_EQ(words.size(), 4u);
}

TEST_F(ProgramFolder, TheLexiconFileWinsOverTheBuiltInList) {
    // No lexicon file has been written yet, so this loads the built-in list.
    LoadLexicon();
    size_t builtIn = LexiconWords.size();
    EXPECT_GT(builtIn, 500u);
    // The built-in list is in lexicon order already: nothing of it is dropped.
    const char* resource = nullptr;
    size_t size = 0;
    ASSERT_EQ(PlatformFindResource("QVlex", "LEX", &resource, &size), 1);
    // In the resource a word ends in CR LF and in the list in one nul, so the list is shorter by
    // the number of CRs and longer by the four nuls around it. A single dropped word would break
    // the equality.
    EXPECT_EQ(builtIn, size + 4 - std::count(resource, resource + size, '\r'));
    Write("Quorvanta.lex", "one\r\ntwo\r\n");
    // The second load replaces the words of the first. Two words of three letters give 2 + 4 + 4 +
    // 2 = 12 characters.
    LoadLexicon();
    EXPECT_EQ(std::string(LexiconWords.begin(), LexiconWords.end()), std::string("\0\0one\0two\0\0\0", 12));
}
