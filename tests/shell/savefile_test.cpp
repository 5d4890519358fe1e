// The save entry: the writer and answer of every FileTypeCode, the export
// loss warnings, the font table, and the safe save: a target that cannot be
// made, a disk that fills up mid-file and a writer that gives up mid-file
// all leave the old file, its backups and the auto-save copy as they were
// and the document modified.
#include "format/savefile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/settings.h"
#include "core/textchain.h"
#include "format/exportloss.h"
#include "format/fontsource.h"
#include "format/nativefile.h"
#include "format/opensequence.h"
#include "format/textreaders.h"
#include "platform/messagebox.h"
#include "platform/posix/messagebox_fake.h"
#include "shell/backups.h"
#include "shell/optionsettings.h"
#include "tests/core/test_items.h"
#include "tests/format/textdocument_support.h"
#include "tests/testfiles.h"

namespace savefile_test {

using namespace textdoc;
using Lines = std::vector<std::string>;

constexpr uint16_t Code(char a, char b) { return FileTypeCodeOf(a, b); }

using Document = testfiles::TestDocument;
using testfiles::ReadWholeFile;
using testfiles::SystemPath;

// Only appends to the chain at document.head; the tests call Modify() themselves afterwards,
// because what they check is the modified flag and what a save does to it.
void AddLines(Document& document, const Lines& lines) {
    for (const std::string& line : lines) AppendTextLine(document.head, line.c_str());
}

// The lines of a warning after its heading.
Lines LostLines(const std::string& text) {
    // A text without the heading gives an empty list, so a box with the wrong wording fails the
    // comparison instead of crashing the test.
    Lines lines;
    size_t at = text.find("lost:\n\n");
    if (at == std::string::npos) return lines;
    // Steps over the heading just found: the five characters of "lost:" and two newlines make 7.
    at += 7;
    // Each pass takes one line up to its newline and starts again one past it, so
    // "Spirals.\nElements with special colors.\n" gives two entries. Text after the last newline
    // would be dropped.
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// Fixture that keeps everything a save touches inside one test folder. Backups and auto-save
// copies are directed to subfolders of it, so a single walk over the folder shows each file that a
// save made, changed or removed.
class SaveTest : public FileFolderTest {
protected:
    void SetUp() override {
        FileFolderTest::SetUp();
        // The fake collects boxes in one shared list, so boxes left by an earlier test would spoil
        // the counts here.
        ResetMessageBoxFake();
        ApplyOptionSetting(nullptr, "Backup Path", (folder / "Backup").c_str());
        ApplyOptionSetting(nullptr, "Autosave Path", (folder / "AutoSave").c_str());
        // One level is enough for the plain save tests; PrepareHistory raises it to three where
        // rotation matters.
        ApplyOptionSetting(nullptr, "Backup Levels", "1");
    }
    // Undoes the settings even when an ASSERT has left the test early. The administrator flags are
    // deleted here for the same reason, though just the lock test sets them.
    void TearDown() override {
        DeleteSetting(kAdministratorFlagsKey);
        ResetOptionSettings();
        ResetMessageBoxFake();
        FileFolderTest::TearDown();
    }
    std::string Path(const std::string& name) { return (folder / name).string(); }
    // Level 1 lies directly in Backup, and deeper levels each have a folder of their own: level 2
    // of a file is Backup/Backup_2/ plus the same keyed name.
    std::string BackupOf(const std::string& path, int level) {
        std::string name = KeyedCopyName(path.c_str());
        return level == 1 ? Path("Backup/" + name) : Path("Backup/Backup_" + std::to_string(level) + "/" + name);
    }
    void PutAt(const std::string& at, const std::string& bytes) { testfiles::WriteWholeFile(at, bytes); }
    // Returns the live list, not a copy, so it grows with later saves and is emptied by
    // ResetMessageBoxFake().
    const std::vector<ShownMessageBox>& Boxes() { return TheMessageBoxFake().shown; }
    // Every file under the test's folder, for "nothing else changed".
    std::vector<std::string> Tree() {
        std::vector<std::string> files;
        for (auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file()) files.push_back(entry.path().string() + "=" + ReadWholeFile(entry.path().string()));
        // Directory iteration has no fixed order; without the sort two equal trees could compare
        // as different.
        std::sort(files.begin(), files.end());
        return files;
    }
};

// ---- Writers and answers

TEST_F(SaveTest, EveryCodeGoesToItsWriter) {
    // One row is one save of a one-line document. The font table row carries the same code as the
    // native 6 row but expects another answer, so the code alone does not settle which writer
    // runs.
    struct Case {
        const char* name;
        int kind;
        uint16_t code;
        const char* file;
        // A text save answers with kind 1 in the upper 16 bits and the code in the lower; the
        // drawing rows answer kFileTypeNative6 whatever code was asked for.
        uint32_t answer;
        const char* starts;   // the file's first bytes
    } cases[] = {
        {"text", 1, Code('A', 'T'), "a.txt", 0x10000 | Code('A', 'T'), "one\r\n"},
        {"csv", 1, Code('C', 'S'), "a.csv", 0x10000 | Code('C', 'S'), ""},
        {"native 6", 2, Code('C', '6'), "a.pcb", kFileTypeNative6, "Contents:"},
        {"native 5", 2, Code('C', '5'), "b.pcb", kFileTypeNative6, "Contents:"},
        {"version 4", 3, Code('C', '4'), "c.sch", kFileTypeNative6, "Contents:"},
        {"version 3", 3, Code('C', '3'), "d.sch", kFileTypeNative6, "Contents:"},
        {"Tango", 2, Code('T', 'B'), "e.pcb", kFileTypeNative6, "Contents:"},
        {"PADS", 2, Code('P', 'A'), "f.asc", kFileTypeNative6, "Contents:"},
        {"DXF", 4, Code('D', 'X'), "g.dxf", kFileTypeNative6, "Contents:"},
        {"plot", 4, Code('G', 'P'), "h.plt", kFileTypeNative6, "Contents:"},
        {"PDF", 4, Code('P', 'D'), "i.pdf", kFileTypeNative6, "Contents:"},
        {"unknown", 5, Code('Z', 'Z'), "j.emb", kFileTypeNative6, "Contents:"},
        {"GIS", 6, Code('C', '6'), "k.gis", kFileTypeNative6, "Contents:"},
        {"pixel image", 7, Code('P', 'N'), "l.png", kFileTypeNative6, "Contents:"},
        {"astro image", 8, Code('C', '6'), "m.fts", kFileTypeNative6, "Contents:"},
        {"font table", 4, Code('C', '6'), "glyphs.FONT", kFontSourceAnswer, "\r\nEnd of file."},
    };
    for (const Case& c : cases) {
        std::string path = Path(c.file);
        Document document(c.kind, path, c.code);
        AddLines(document, {"one"});
        document.Modify();
        // The request packs the editor kind into the upper 16 bits and the file type code into the
        // lower. The cast makes the shift unsigned.
        EXPECT_EQ(SaveDataFileAs(document.window, path.c_str(), (uint32_t(c.kind) << 16) | c.code), c.answer)
            << c.name;
        // rfind with position 0 can match only at the very start, which makes this a prefix test
        // that does not search the rest of the file.
        EXPECT_EQ(ReadWholeFile(path).rfind(c.starts, 0), 0u) << c.name;
        // The mask holds both flags, so the check fails if either the modified or the auto-save
        // mark survives the save.
        EXPECT_FALSE(document.head->subType & (kDocModified | kDocAutosaveDirty)) << c.name;
        EXPECT_TRUE(document.head->subType & kDocBackupMade) << c.name;
        EXPECT_NE(FindHeaderSubCell(document.head, kHeaderKeyFileName, 1), nullptr) << c.name;
        // A finished save must leave no temporary file beside its target. The targets lie directly
        // in the folder, so a walk that does not descend is enough.
        for (auto& entry : fs::directory_iterator(folder))
            EXPECT_FALSE(IsTemporarySaveName(entry.path().c_str())) << c.name << ": " << entry.path();
    }
    // The list is not reset inside the loop, so this one check covers every row.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SaveTest, DumpsAndTablesAreSavedAsTextOnly) {
    for (uint16_t code : {kFileTypeHexDump, kFileTypeDbase}) {
        std::string path = Path("table.dbf");
        PutAt(path, std::string("\x03\x7A\x01\x01binary", 10));
        Document document(kEditorText, path, code);
        AddLines(document, {"|Seq|Name", "|    1|x"});
        document.Modify();
        // The loop runs once per code and expects exactly one box each time, so the box of the
        // first pass has to go.
        ResetMessageBoxFake();
        EXPECT_EQ(SaveDataFileAs(document.window, path.c_str(), (1u << 16) | code), 0u);
        // The refusal must come before the target is touched: the old bytes are still there and
        // the document still counts as modified.
        EXPECT_EQ(ReadWholeFile(path), std::string("\x03\x7A\x01\x01binary", 10));
        EXPECT_TRUE(document.Modified());
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, kTextOnlyText);
        // Save As text is the road.
        std::string text = Path("table.txt");
        // The same document, refused a moment ago under its own code, is accepted under the text
        // code, and its lines are written unchanged with CR LF ends.
        EXPECT_EQ(SaveDataFileAs(document.window, text.c_str(), (1u << 16) | kFileTypeText), 0x10000u | kFileTypeText);
        EXPECT_EQ(ReadWholeFile(text), "|Seq|Name\r\n|    1|x\r\n");
    }
}

TEST_F(SaveTest, AnImageMapIsWrittenAsItsPage) {
    std::string path = Path("map.htm");
    PutAt(path, "old");
    Document document(kEditorImageMap, path, Code('H', 'T'));
    AppendTextLine(document.head, "<p>page</p>");
    document.Modify();
    EXPECT_NE(SaveDataFileAs(document.window, path.c_str(), (9u << 16) | Code('H', 'T')), 0u);
    EXPECT_EQ(ReadWholeFile(path), "<p>page</p>\r\n");
    // The save also changes the kind held in the document, from image map to text, so code that
    // asks DataFileKind afterwards sees a text document.
    EXPECT_EQ(DataFileKind(document.head), kEditorText);
    EXPECT_FALSE(document.Modified());
}

// ---- Export loss warnings

TEST_F(SaveTest, ExportWarningsNameWhatTheFormatLoses) {
    using namespace testitems;
    // Each row builds its items in a fresh document and saves it in one format. Rows come in pairs
    // around a limit: five vertices warn as DXF and four do not, while PADS warns for a fill of
    // three. The long parameter has 23 characters against a limit of 15.
    struct Case {
        const char* name;
        int kind;
        uint16_t code;
        // A plain function pointer, so the builders below must be lambdas without captures.
        void (*build)(Cell* head);
        // Compared as a whole, so the order of the warning lines counts as well as their wording.
        Lines lost;   // empty: no box
    } cases[] = {
        {"five-vertex fill as DXF", 2, Code('D', 'X'),
         [](Cell* h) { AddVertices(NewLineItem(h, 1, 0, 0, 0.01, 0, 0, 1, 1, nullptr), {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 2}}); },
         {"Filled solids with more than 4 vertices."}},
        {"four-vertex fill as DXF", 2, Code('D', 'X'),
         [](Cell* h) { AddVertices(NewLineItem(h, 1, 0, 0, 0.01, 0, 0, 1, 1, nullptr), {{0, 0}, {1, 0}, {1, 1}, {0, 1}}); },
         {}},
        {"same fill as native 6", 2, Code('C', '6'),
         [](Cell* h) { AddVertices(NewLineItem(h, 1, 0, 0, 0.01, 0, 0, 1, 1, nullptr), {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 2}}); },
         {}},
        {"any fill as PADS", 2, Code('P', 'A'),
         [](Cell* h) { AddVertices(NewLineItem(h, 1, 0, 0, 0.01, 0, 0, 1, 1, nullptr), {{0, 0}, {1, 0}, {1, 1}}); },
         {"Filled solids."}},
        {"schematic as plot file", 3, Code('G', 'P'),
         [](Cell* h) {
             // The line, arc, pad and text bring no warning of their own as a plot file; only the
             // component added last does.
             NewLineItem(h, 1, 0, 0, 0.01, 0, 0, 1, 1, nullptr);
             NewArcItem(h, 1, 0, 0, 0.01, 0, 0, 0, 1, 0, 0.5, 0, 0, nullptr);
             NewPadItem(h, 1, 1, 0, .05, .05, 0, 0, 0, 0, 1, nullptr, nullptr);
             NewTextItem(h, 1, 0, 0, 1, 0.1, 0, 0, 0, 0, "label");
             AddPinLabel(AddComponent(h, "R1"), 1, "R1");
         },
         {"Components and their parameters."}},
        {"schematic as Tango", 3, Code('T', 'B'),
         [](Cell* h) {
             NewLineItem(h, 1, 0, 0, 0.01, 0, 0, 1, 1, nullptr);
             NewPadItem(h, 1, 1, 0, .05, .05, 0, 0, 0, 0, 1, nullptr, nullptr);
             Component c = AddComponent(h, "R1");
             AddPinLabel(c, 1, "R1");
             // Parameter 5 falls in the range 4 ~ 8 that the warning names. The component itself
             // and its label 1 pass without one.
             AddPinLabel(c, 5, "Digikey");
         },
         {"Component parameters 4 ~ 8."}},
        {"ellipse, spiral and colour as unknown", 4, Code('Z', 'Z'),
         [](Cell* h) {
             // This is the same elliptical arc as in the DXF row below, where it is reported; for
             // the unknown code only the spiral and the colour are.
             NewArcItem(h, 1, 0, 0, 0.01, 0, 0, 0, 1, 0, 0.5, 0, 0.5, nullptr);
             AddItem(h, MakeItemTagWord(kItemSpiral, 0, 1), {{kSpiralCenterX, 0}, {kSpiralCenterY, 0}});
             Cell* line = NewLineItem(h, 1, 0, 0, 0.01, 0, 0, 1, 1, nullptr);
             ChainAppendValue(line, kLineColor, 0, WordOfInt(0xFF0000), WordOfInt(0));
         },
         {"Spirals.", "Elements with special colors."}},
        {"ellipse as DXF", 4, Code('D', 'X'),
         [](Cell* h) { NewArcItem(h, 1, 0, 0, 0.01, 0, 0, 0, 1, 0, 0.5, 0, 0.5, nullptr); },
         {"Ellipses and elliptical arcs."}},
        {"long parameter as version 3", 3, Code('C', '3'),
         [](Cell* h) { AddPinLabel(AddComponent(h, "R1"), 2, "a value of twenty-three"); },
         {"Component parameters longer than 15 bytes."}},
        {"filed picture as version 3", 7, Code('C', '3'),
         [](Cell* h) { AddPixelArray(h, 2, 2, 0, 0, 0, 1, "scan.png"); },
         {}},   // pixel kinds are not checked
        {"filed picture in a drawing as version 3", 4, Code('C', '3'),
         [](Cell* h) { AddPixelArray(h, 2, 2, 0, 0, 0, 1, "scan.png"); },
         {"Pixel Arrays."}},
        {"filed picture as version 4", 4, Code('C', '4'),
         [](Cell* h) { AddPixelArray(h, 2, 2, 0, 0, 0, 1, "scan.png"); },
         {}},
        {"edited picture as version 4", 4, Code('C', '4'),
         [](Cell* h) {
             Cell* item = AddPixelArray(h, 2, 2, 0, 0, 0, 1, "scan.png");
             // Marks the picture as edited in memory. It still has its file name, but is now
             // reported as embedded, where the untouched picture of the row above gives no
             // warning.
             static_cast<PixelBuffer*>(FindSubCell(item, kSlotCurrentImage)->b.ptr)->state = kBufferStateChanged;
         },
         {"Embedded Pixel Arrays."}},
        {"unnamed picture as version 4", 4, Code('C', '4'),
         [](Cell* h) { AddPixelArray(h, 2, 2, 0, 0, 0, 1, " "); },
         {"Embedded Pixel Arrays."}},
    };
    for (const Case& c : cases) {
        std::string path = Path("lossy.out");
        Document document(c.kind, path, c.code);
        c.build(document.head);
        ResetMessageBoxFake();
        // The warning does not stop the save: the answer is nonzero for the rows with losses too.
        EXPECT_NE(SaveDataFileAs(document.window, path.c_str(), (uint32_t(c.kind) << 16) | c.code), 0u) << c.name;
        if (c.lost.empty()) {
            EXPECT_TRUE(Boxes().empty()) << c.name;
            continue;
        }
        // ASSERT, not EXPECT, because the lines below index the first box and an empty list would
        // make that undefined.
        ASSERT_EQ(Boxes().size(), 1u) << c.name;
        EXPECT_EQ(Boxes()[0].caption, "Export Filter Warning") << c.name;
        EXPECT_EQ(LostLines(Boxes()[0].text), c.lost) << c.name;
    }
}

TEST_F(SaveTest, TheWarningNamesTheFileWithoutItsFolder) {
    // The 4 is the vertex limit that appears in the message's last line.
    LossReport report = {kLossBigFills, 4, 0, 0, 0};
    // The folder is cut off at the backslash, even though the tests run on a POSIX system.
    EXPECT_EQ(ExportLossMessage("C:\\boards\\main.dxf", report),
              "The file \"main.dxf\" contains data elements that exceed the\n"
              "capabilities of the file format to which it is being written.\n\n"
              "The following information will be lost:\n\n"
              "Filled solids with more than 4 vertices.\n");
    // A report with nothing set gives an empty text rather than a heading with no lines under it.
    EXPECT_EQ(ExportLossMessage("x.dxf", LossReport{}), "");
}

// ---- The font table

TEST(FontSource, GlyphsBecomeTheNumberTable) {
    using namespace testitems;
    Cell* head = CreateDataFile(nullptr, nullptr, 4u << 16);
    // The digits after $$ are the character code in hexadecimal: 41 becomes 65 in the table, the
    // letter A.
    Component a = AddComponent(head, "$$41");
    // These layer 0 lines get no records of their own. Their extent of 0.6 by 1.0 supplies the 600
    // and 1000 in the glyph's header; the minus below has none and gets 0,0.
    for (auto [x1, y1, x2, y2] : {std::array<double, 4>{0, 0, 0.6, 0}, {0.6, 0, 0.6, 1.0}, {0.6, 1.0, 0, 1.0}})
        NewLineItem(a.head, 0, 0, 0, 0, x1, y1, x2, y2, nullptr);
    NewLineItem(a.head, 1, 0, 0, 0.01, 0.1, 0.2, 0.3, 0.4, nullptr);
    // Arcs start from 20000, so a width of 0.02 gives 20020, followed by the centre 300,500 and
    // the radius 100.
    NewArcItem(a.head, 1, 0, 0, 0.02, 0.3, 0.5, 0, 0.1, 0.25, 0.5, 0.75, 0, nullptr);
    // A pad has no record in the table, so it must leave no trace in the expected text.
    NewPadItem(a.head, 1, 1, 0, .05, .05, 0, 0, 0, 0, 1, nullptr, nullptr);
    AddComponent(head, "$$1F");    // a control character
    AddComponent(head, "$$4G");    // not hexadecimal
    AddComponent(head, "$$041");   // too long
    // Placed at y = 2.0 to show that coordinates are taken relative to the component: the line at
    // y = 2.5 is written as 500.
    Component minus = AddComponent(head, "$$2D", 0.0, 2.0);
    // -0.0625 is -62.5 thousandths and comes out as -63, so halves round away from zero. Layer 2
    // still gives 10005, so the layer does not enter the first number.
    NewLineItem(minus.head, 2, 0, 0, 0.005, -0.0625, 2.5, 1.2, 2.5, nullptr);

    EXPECT_EQ(FontSourceText(head),
              "\r\n 65,600,1000,\t\t\t\t// 0x41 [A].\r\n"
              " 10010,100,200,300,400,\r\n"
              " 20020,300,500,100,9000,9000,\r\n"
              "\r\n 45,0,0,\t\t\t\t// 0x2D [-].\r\n"
              " 10005,-63,500,1200,500,\r\n"
              "\r\nEnd of file.\r\n");
    ReleaseCellTree(head->link);
}

// ---- The safe save

TEST_F(SaveTest, ATargetThatCannotBeMadeChangesNothing) {
    struct Case {
        const char* name;
        std::string target;
        // Runs after the old file is in place, so it can lock that file or replace it with a
        // folder.
        void (*prepare)(const std::string& target);
    } cases[] = {
        {"missing folder", Path("nowhere/a.txt"), [](const std::string&) {}},
        {"read-only file", Path("locked.txt"),
         [](const std::string& t) { fs::permissions(t, fs::perms::owner_read, fs::perm_options::replace); }},
        {"a folder", Path("folder.txt"), [](const std::string& t) { fs::remove(t); fs::create_directory(t); }},
    };
    for (const Case& c : cases) {
        // The missing folder must stay missing, so no old file is written where the parent does
        // not exist.
        if (fs::exists(fs::path(c.target).parent_path())) PutAt(c.target, "old");
        c.prepare(c.target);
        // Taken after the preparation, so only what the save itself does can make a difference.
        // Files of earlier rows are in both snapshots.
        std::vector<std::string> before = Tree();
        Document document(kEditorText, c.target, kFileTypeText);
        AddLines(document, {"new"});
        document.Modify();
        ResetMessageBoxFake();
        // The lower half of the request is zero here; the successful saves further down show that
        // such a request still answers with kFileTypeText for a text document.
        EXPECT_EQ(SaveDataFileAs(document.window, c.target.c_str(), 1u << 16), 0u) << c.name;
        EXPECT_TRUE(document.Modified()) << c.name;
        EXPECT_EQ(Tree(), before) << c.name;
        ASSERT_EQ(Boxes().size(), 1u) << c.name;
        EXPECT_EQ(Boxes()[0].text, "Unable to open target data file.") << c.name;
        EXPECT_EQ(Boxes()[0].caption, "Quorvanta") << c.name;
        EXPECT_EQ(Boxes()[0].owner, nullptr) << c.name;
    }
}

// Files may grow only to `bytes` while it lives: writes past that fail as
// on a full disk.
struct FileSizeLimit {
    // Going over the limit raises SIGXFSZ, whose default action ends the process. With the signal
    // ignored the write call returns an error instead, which is what the save has to handle.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        // Only the soft limit is lowered. The hard limit keeps its value, so the destructor can
        // raise the soft one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes back before the handler; the other way round, a large write in between
        // could kill the process.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }
    rlimit saved;
    void (*oldHandler)(int);
};

// Starts from a full history, so that a save which rotates backups or deletes the auto-save copy
// too early shows up as a changed tree.
class SaveFailureTest : public SaveTest {
protected:
    // A text document of `path` with an old file, three levels of backups
    // and an auto-save copy; big enough to pass any small size limit.
    void PrepareHistory(const std::string& path, Document& document) {
        ApplyOptionSetting(nullptr, "Backup Levels", "3");
        PutAt(path, "old");
        // The contents b1, b2 and b3 name the level each file started at, so a rotation can be
        // followed by reading them.
        for (int level = 1; level <= 3; level++) PutAt(BackupOf(path, level), "b" + std::to_string(level));
        PutAt(AutoSavePathOf(path.c_str()), "copy");
        // 1000 lines of 100 characters with CR LF make 102,000 bytes. Other kinds get no text
        // lines; the board test adds its own item.
        if (DataFileKind(document.head) == kEditorText)
            for (int i = 0; i < 1000; i++) AddLines(document, {std::string(100, char('a' + i % 26))});
        document.Modify();
    }
};

TEST_F(SaveFailureTest, ADiskThatFillsUpMidFileChangesNothing) {
    std::string path = Path("doc.txt");
    Document document(kEditorText, path, kFileTypeText);
    PrepareHistory(path, document);
    std::vector<std::string> before = Tree();
    // Declared outside the block so the checks run once the limit is gone: it applies to the whole
    // process, including any file the test runner writes.
    uint32_t answer;
    {
        FileSizeLimit limit(4096);
        answer = SaveDataFileAs(document.window, path.c_str(), 1u << 16);
    }
    EXPECT_EQ(answer, 0u);
    EXPECT_EQ(Tree(), before);
    EXPECT_TRUE(document.Modified());
    // The mark must stay clear after a failure, or the next save could take the backup as already
    // made and skip the rotation checked below.
    EXPECT_FALSE(document.head->subType & kDocBackupMade);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kCannotWriteTargetText);

    // The same save with room to spare rotates the history once.
    EXPECT_EQ(SaveDataFileAs(document.window, path.c_str(), 1u << 16), 0x10000u | kFileTypeText);
    // Every level moves down by one: the old file becomes level 1, b1 level 2 and b2 level 3,
    // while b3 drops out.
    EXPECT_EQ(ReadWholeFile(BackupOf(path, 1)), "old");
    EXPECT_EQ(ReadWholeFile(BackupOf(path, 2)), "b1");
    EXPECT_EQ(ReadWholeFile(BackupOf(path, 3)), "b2");
    // The auto-save copy goes only once the real file has been saved; after the failed attempt
    // above it was still there.
    EXPECT_FALSE(fs::exists(SystemPath(AutoSavePathOf(path.c_str()))));
    EXPECT_FALSE(document.Modified());
    // Looks through the backup and auto-save folders too, for temporary files left by either the
    // failed or the successful save.
    for (const std::string& file : Tree()) EXPECT_EQ(file.find(".~qv"), std::string::npos) << file;
}

TEST_F(SaveFailureTest, AWriterThatGivesUpMidFileChangesNothing) {
    std::string path = Path("board.pcb");
    Document document(kEditorPcb, path, kFileTypeNative6);
    PrepareHistory(path, document);
    // A text longer than a record line the reader can take back whole.
    NewTextItem(document.head, 1, 0, 0, 1, 0.1, 0, 0, 0, 0, std::string(300000, 'x').c_str());
    std::vector<std::string> before = Tree();
    // No size limit is in force here, so the failure comes from the writer itself, yet the answer
    // and the message are the same as for a full disk.
    EXPECT_EQ(SaveDataFileAs(document.window, path.c_str(), (2u << 16) | kFileTypeNative6), 0u);
    EXPECT_EQ(Tree(), before);
    EXPECT_TRUE(document.Modified());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kCannotWriteTargetText);
}

TEST_F(SaveTest, TheLockIsTakenAgainAfterTheSave) {
    SetSetting(kAdministratorFlagsKey, "10");
    std::string path = Path("locked.txt");
    PutAt(path, "old");
    Document document(kEditorText, path, kFileTypeText);
    AddLines(document, {"new"});
    // Without a lock to begin with, the check after the save would prove nothing, so the test
    // stops here.
    ASSERT_EQ(LockDataFile(document.head), 1);
    EXPECT_EQ(SaveDataFileAs(document.window, path.c_str(), 1u << 16), 0x10000u | kFileTypeText);
    EXPECT_EQ(ReadWholeFile(path), "new\r\n");
    // The save has put new contents in place, and the document must hold the lock on that file
    // just as it did before.
    EXPECT_EQ(IsDataFileLocked(document.head), 1);
    Cell* stamp = FindHeaderSubCell(document.head, kHeaderKeyFileName, 1);
    ASSERT_NE(stamp, nullptr);
    // The stamp keeps the write time in two halves, the low 32 bits in a and the high 32 bits in
    // b. It must match the file as just written, not the old one.
    EXPECT_EQ(stamp->a.u | stamp->b.u << 32, GetFileWriteTime(path.c_str()));
}

}  // namespace savefile_test
