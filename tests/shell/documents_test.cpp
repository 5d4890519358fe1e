// New documents with their default records, the view state kept across a
// switch of the shown document, walking the ring, unique names, and bringing
// files in: queued files and loads, where a failed reload keeps the old
// document.
#include "shell/documents.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/docinfo.h"
#include "core/filequeue.h"
#include "core/framehooks.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/textview.h"
#include "core/pixelbuffer.h"
#include "format/headerparts.h"
#include "filters/pixelimage.h"
#include "format/savefile.h"
#include "platform/posix/messagebox_fake.h"
#include "shell/filetabs.h"
#include "shell/posix/documents_fake.h"
#include "shell/posix/filetabs_fake.h"
#include "tests/testfiles.h"

namespace {

namespace fs = std::filesystem;
using testfiles::ProgramPath;
using Texts = std::vector<std::string>;
using testfiles::DocumentLines;

// Runs the document calls against a real temporary folder, with fakes that record what happens to
// the tab bar, the frame and the message box. Each test gets one window whose ring holds the open
// documents; the calls add to that ring, choose ActiveDataFile and keep the tabs in step, and the
// tests compare these with each other. Showing another document stores the view of the one before
// it and takes up its own. Files reach the ring from the queue, one per call, or by a direct load,
// which can also reload a document in its place.
class DocumentsTest : public testfiles::TempFolderTest<> {
protected:
    DocumentsTest() : TempFolderTest("documents") {}

    // The fakes are shared by the tests and keep what they recorded, so both are cleared before
    // the window is made and gets its tab bar.
    void SetUp() override {
        ResetTabBarFake();
        ResetDocumentFrameFake();
        window = NewEditingWindowRecord(1, 0);
        ASSERT_NE(window, nullptr);
        window->FileTabBar = NewFakeTabBar();
        window->SubWindowMark = kSubWindowMark;   // keeps the recall list out of the tests
        // A fatal failure inside a helper only returns from that helper; the macro makes it end
        // this SetUp too.
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
    }
    // The ring is found through the window, so the documents go before the record, and the folder
    // goes last.
    void TearDown() override {
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
        TempFolderTest::TearDown();
    }
    // Binary mode writes the line ends as given. The path comes back in the form that the document
    // calls take.
    std::string Write(const char* name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
        return ProgramPath(folder / name);
    }
    Texts Tabs() { return FakeTabTexts(window->FileTabBar); }

    EditingWindow* window = nullptr;
};

TEST_F(DocumentsTest, NewDocumentsGetTheirKindsDefaults) {
    struct Case { int kind; int units; int layers; uint32_t background; double dotSpacing; };
    const Case cases[] = {
        {kEditorPcb, 5, 1, 0x909090, 0.1},   {kEditorSchematic, 5, 1, 0x909090, 0.1},
        {kEditorDrawing, 5, 1, 0x909090, 0.1}, {kEditorEmbroidery, 5, 1, 0x909090, 0.1},
        {kEditorGisMap, 2, 8, 0x111111, 0.0}, {kEditorPixel, 2, 8, 0x111111, 0.0},
        {kEditorAstro, 2, 8, 0x111111, 0.0},
    };
    for (const Case& c : cases) {
        std::string name = "C:\\new" + std::to_string(c.kind);
        // The kind goes in the upper 16 bits of the last argument.
        Cell* head = NewDataFile(window, name.c_str(), uint32_t(c.kind) << 16);
        ASSERT_NE(head, nullptr) << c.kind;
        EXPECT_EQ(window->ActiveDataFile, head);
        EXPECT_EQ(EditorKindOf(window), c.kind);
        Cell* units = FindHeaderRecord(head, kHeaderKeyUnits);
        ASSERT_NE(units, nullptr);
        int factors = 0;
        // The record's chain mixes several sorts of sub-cell, so just those with tag 3 are counted
        // as factors.
        for (Cell* s = units->link; s; s = s->link) factors += s->tag == 3;
        EXPECT_EQ(factors, c.units) << c.kind;
        EXPECT_EQ(units->link->a.d, 1.0);
        EXPECT_EQ(units->link->subType, 5);
        EXPECT_STREQ(window->UnitsTable[0].name, "\"") << c.kind;
        Cell* grid = FindHeaderRecord(head, kHeaderKeyGridsnaps);
        ASSERT_NE(grid, nullptr);
        std::vector<double> steps;
        for (Cell* s = grid->link; s; s = s->link) steps.push_back(s->a.d);
        EXPECT_EQ(steps, (std::vector<double>{0.001, 0.01, 0.1}));
        int layers = 0;
        // Layers are looked up by number, so 16 numbers are tried and the hits counted.
        for (uint16_t n = 0; n < 16; n++) layers += FindLayer(head, n) != nullptr;
        EXPECT_EQ(layers, c.layers) << c.kind;
        EXPECT_EQ(FindHeaderSubCell(head, kHeaderKeyDisplay, 36)->a.u, c.background) << c.kind;
        EXPECT_EQ(FindHeaderSubCell(head, kHeaderKeyDisplay, 34)->a.d, c.dotSpacing) << c.kind;
        EXPECT_EQ(FindHeaderSubCell(head, kHeaderKeyDisplay, 33)->a.u, 0x30607u);
    }
    // Each new document adds a tab and selects it; tabs count from 0, so the seventh is 6.
    EXPECT_EQ(Tabs().size(), 7u);
    EXPECT_EQ(SelectedTab(window), 6);
    EXPECT_EQ(CellName(FindSubCell(FindHeaderRecord(FindDataFile(window, "C:\\new2"), kHeaderKeyUnits), 15)), "\"");
}

TEST_F(DocumentsTest, PixelLayersAreTheEightColours) {
    Cell* head = NewDataFile(window, "C:\\image.bmp", uint32_t(kEditorPixel) << 16);
    ASSERT_NE(head, nullptr);
    const char* names[] = {"Black", "Red", "Green", "Blue", "Cyan", "Magenta", "Yellow", "White"};
    const uint32_t colours[] = {0, 0xFF0000, 0x00FF00, 0x0000FF, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    for (uint16_t n = 0; n < 8; n++) {
        Cell* layer = FindLayer(head, n);
        ASSERT_NE(layer, nullptr) << n;
        EXPECT_EQ(FindLayerByExactName(head, names[n]), layer) << names[n];
        Cell* screen = FindSubCell(layer, kLayerCodeScreen);
        // The mask drops the top byte, which is not compared; in what is left red is highest, as
        // in 0xFF0000.
        EXPECT_EQ(screen->a.u & 0xFFFFFF, colours[n]) << n;
        EXPECT_EQ(screen->b.i, -1) << n;
        EXPECT_EQ(FindSubCell(layer, kLayerCodePrint)->a.u & 0xFFFFFF, 0xFFFFFFu) << n;
    }
}

TEST_F(DocumentsTest, NewDataFileRefusesAndMakesNothing) {
    ASSERT_NE(NewDataFile(window, "C:\\a.txt", uint32_t(kEditorText) << 16), nullptr);
    // A name counts as open whatever its letter case, so this does not become a second document
    // for the same file.
    EXPECT_EQ(NewDataFile(window, "c:\\A.TXT", uint32_t(kEditorText) << 16), nullptr);
    EXPECT_EQ(NewDataFile(window, "", uint32_t(kEditorText) << 16), nullptr);
    EXPECT_EQ(NewDataFile(nullptr, "C:\\b.txt", uint32_t(kEditorText) << 16), nullptr);
    // One tab shows that the three refused calls left nothing behind; tab numbers start at 0, so 1
    // would be the second.
    EXPECT_EQ(Tabs(), (Texts{"a.txt"}));
    EXPECT_EQ(DataFileNodeOfTab(window, 1), nullptr);
    Cell* text = FindDataFile(window, "C:\\a.txt");
    EXPECT_EQ(DocumentLines(text), (Texts{""}));
}

// The one line of a new text document holds an empty text cell, so that an
// edit can rewrite the line's text in place from the start.
TEST_F(DocumentsTest, ANewTextDocumentIsOneLineHoldingOneEmptyTextCell) {
    Cell* head = NewDataFile(window, "C:\\new.txt", uint32_t(kEditorText) << 16);
    ASSERT_NE(head, nullptr);
    std::vector<Cell*> lines;
    // Header records lie in the same ring as the lines and have to be skipped.
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (m->tag != kTagHeaderRecord) lines.push_back(m);
    ASSERT_EQ(lines.size(), 1u);
    Cell* line = lines[0];
    EXPECT_EQ(line->tag, 13);
    EXPECT_EQ(line->value, 0);
    ASSERT_NE(line->link, nullptr);
    EXPECT_EQ(line->link->tag, 0);
    // Compares all kCellTextSize bytes, since a string made with a length does not stop at the
    // first zero.
    EXPECT_EQ(std::string(CellChars(line->link), kCellTextSize), std::string(kCellTextSize, '\0'));
    EXPECT_EQ(line->link->link, nullptr);

    EXPECT_EQ(ReplaceCellText(line->link, "first words"), 1);
    EXPECT_EQ(DocumentLines(head), (Texts{"first words"}));
}

TEST_F(DocumentsTest, SwitchingKeepsEachDocumentsView) {
    Cell* text = NewDataFile(window, "C:\\a.txt", uint32_t(kEditorText) << 16);
    window->Text.TopLineIndex = 40;
    window->Text.CaretLineIndex = 47;
    window->Text.CaretColumn = 3;
    window->Text.BlockFlags = 2;
    window->Text.BlockEndColumn = 9;
    window->Text.TextClientWidth = 640;   // the view's size, which no document keeps
    window->Text.TextClientHeight = 480;
    int remade = TheDocumentFrameFake().viewsRemade;

    // Making the board also shows it, which stores the text's view with the text document and
    // starts the window afresh.
    Cell* board = NewDataFile(window, "C:\\b.pcb", uint32_t(kEditorPcb) << 16);
    EXPECT_EQ(EditorKindOf(window), kEditorPcb);
    EXPECT_EQ(TheDocumentFrameFake().viewsRemade, remade + 1);   // the view is made for the new kind
    EXPECT_EQ(TheDocumentFrameFake().lastTitle, "C:\\b.pcb");
    EXPECT_EQ(window->Text.CaretLineIndex, 0);
    window->Zoom = 12.5;
    window->ViewOrigin = {1.25, -2.5};
    window->CursorPoint = {0.75, 0.5};

    ActivateDataFile(window, text);
    EXPECT_EQ(EditorKindOf(window), kEditorText);
    // The zoom belongs to the board's stored view; the text never had one, so it reads 0 again.
    EXPECT_EQ(window->Zoom, 0.0);
    EXPECT_EQ(window->Text.TopLineIndex, 40);
    EXPECT_EQ(window->Text.CaretLineIndex, 47);
    EXPECT_EQ(window->Text.CaretColumn, 3);
    EXPECT_EQ(window->Text.BlockFlags, 2);
    EXPECT_EQ(window->Text.BlockEndColumn, 9);
    EXPECT_EQ(window->Text.TextClientWidth, 640);
    EXPECT_EQ(window->Text.TextClientHeight, 480);
    EXPECT_EQ(SelectedTab(window), 0);

    // The board's values were set on the window alone; they come back because activating the text
    // stored them with the board.
    ActivateDataFile(window, board);
    EXPECT_EQ(window->Zoom, 12.5);
    EXPECT_EQ(window->ViewOrigin.x, 1.25);
    EXPECT_EQ(window->ViewOrigin.y, -2.5);
    EXPECT_EQ(window->CursorPoint.x, 0.75);
    EXPECT_EQ(window->CursorPoint.y, 0.5);
    // The record sits right after the file name.
    EXPECT_EQ(CellKey(NextMember(NextMember(board))), kHeaderKeyViewState);
}

// The kind a window shows and the kind of its document are two things. ShowInEditorKind changes
// the first; giving a document to ShowDataFile or ActivateDataFile sets it back to that document's
// own; ShowDataFile without a document leaves it.
TEST_F(DocumentsTest, AViewOfAnotherKindStaysUntilADocumentIsGiven) {
    Cell* text = NewDataFile(window, "C:\\a.txt", uint32_t(kEditorText) << 16);
    Cell* board = NewDataFile(window, "C:\\b.pcb", uint32_t(kEditorPcb) << 16);
    ASSERT_EQ(EditorKindOf(window), kEditorPcb);
    int remade = TheDocumentFrameFake().viewsRemade;

    ShowInEditorKind(window, kEditorText);   // the board as text
    EXPECT_EQ(EditorKindOf(window), kEditorText);
    EXPECT_EQ(window->ActiveDataFile, board);
    EXPECT_EQ(DataFileKind(board), kEditorPcb);   // the document keeps its own kind
    EXPECT_EQ(TheDocumentFrameFake().viewsRemade, remade + 1);
    EXPECT_EQ(TheDocumentFrameFake().lastTitle, "C:\\b.pcb");
    ShowDataFile(window, nullptr);   // none given: the window keeps its kind
    EXPECT_EQ(EditorKindOf(window), kEditorText);
    EXPECT_EQ(window->ActiveDataFile, board);

    ShowInEditorKind(window, kEditorSchematic);   // the board in the schematic editor
    ShowDataFile(window, nullptr);
    EXPECT_EQ(EditorKindOf(window), kEditorSchematic);
    // 0 and the number after kEditorImageMap lie just outside the range of kinds, one on each
    // side.
    ShowInEditorKind(window, 0);   // no editor of that kind: nothing
    ShowInEditorKind(window, kEditorImageMap + 1);
    EXPECT_EQ(EditorKindOf(window), kEditorSchematic);

    ShowDataFile(window, board);   // given: the document's own kind
    EXPECT_EQ(EditorKindOf(window), kEditorPcb);
    ShowInEditorKind(window, kEditorText);
    ActivateDataFile(window, text);
    EXPECT_EQ(EditorKindOf(window), kEditorText);
    ActivateDataFile(window, board);
    EXPECT_EQ(EditorKindOf(window), kEditorPcb);

    // The text view's way back ("Return to Graphics View").
    ShowInEditorKind(window, kEditorText);
    // The window shows the board as text here, so the switch goes back to the kind the board
    // itself has.
    SwitchEditorView(window);
    EXPECT_EQ(EditorKindOf(window), kEditorPcb);
    EXPECT_EQ(window->ActiveDataFile, board);
}

TEST_F(DocumentsTest, TextWithoutViewStateStartsAtTheTopWithItsSize) {
    // CreateDataFile adds no first line, unlike NewDataFile, so the two appended lines are all
    // there are.
    Cell* text = CreateDataFile(window, "C:\\t.txt", uint32_t(kEditorText) << 16);
    AppendTextLine(text, "short");
    AppendTextLine(text, "a much longer line");
    // A caret left over from elsewhere, which showing a document without a stored view must clear.
    window->Text.CaretLineIndex = 5;
    ShowDataFile(window, text);
    EXPECT_EQ(window->Text.CaretLineIndex, 0);
    EXPECT_EQ(window->Text.TopLineIndex, 0);
    EXPECT_EQ(window->Text.TextLineCount, 2);
    // The longer line has 18 characters, and the stored width is 4 more than that.
    EXPECT_EQ(window->Text.WidestLineWidth, 18 + 4);
    ShowDataFile(window, nullptr);   // nothing given: the active one is shown again
    EXPECT_EQ(window->ActiveDataFile, text);
}

TEST_F(DocumentsTest, NextAndPreviousWalkTheRing) {
    Cell* a = NewDataFile(window, "C:\\a", uint32_t(kEditorText) << 16);
    Cell* b = NewDataFile(window, "C:\\b", uint32_t(kEditorText) << 16);
    Cell* c = NewDataFile(window, "C:\\c", uint32_t(kEditorText) << 16);
    struct Case { int forwards; int noWrap; Cell* from; Cell* to; int answer; };
    const Case cases[] = {
        {1, 0, a, b, 1}, {1, 0, c, a, 1}, {1, 1, c, c, 0}, {0, 0, a, c, 1},
        {0, 1, a, a, 0}, {0, 0, c, b, 1}, {1, 0, nullptr, a, 1}, {0, 0, nullptr, c, 1},
    };
    // With noWrap set, an end of the ring answers 0 and the document stays: c forwards, a
    // backwards. Without it c leads on to a. From no document, forwards gives the first and
    // backwards the last.
    for (const Case& k : cases) {
        window->ActiveDataFile = k.from;
        int answer = k.forwards ? NextDataFile(window, k.noWrap) : PreviousDataFile(window, k.noWrap);
        EXPECT_EQ(answer, k.answer);
        EXPECT_EQ(window->ActiveDataFile, k.to);
    }
}

TEST_F(DocumentsTest, NextWithOneDocument) {
    Cell* only = NewDataFile(window, "C:\\only", uint32_t(kEditorText) << 16);
    EXPECT_EQ(NextDataFile(window, 0), 1);   // wraps to the same document
    EXPECT_EQ(window->ActiveDataFile, only);
    EXPECT_EQ(NextDataFile(window, 1), 0);
    ReleaseCellTree(only->link);
    // Without this the pointer would still lead to the released document.
    window->ActiveDataFile = nullptr;
    EXPECT_EQ(NextDataFile(window, 0), 0);   // no document: two ends met
}

TEST_F(DocumentsTest, UniqueNames) {
    // These count as open and are what the names below collide with. CreateDataFile is enough, as
    // only their names matter.
    for (const char* open : {"C:\\board.pcb", "C:\\x_9.txt", "C:\\x_19.txt", "C:\\noext", "C:\\y_99.txt",
                             "C:\\z_1", "C:\\z_2", "C:\\d.v1\\name", "C:\\w_09.txt"})
        CreateDataFile(window, open, uint32_t(kEditorText) << 16);
    struct Case { const char* name; const char* made; int changes; };
    const Case cases[] = {
        {"C:\\board.pcb", "C:\\board_1.pcb", 1}, {"C:\\x_9.txt", "C:\\x_10.txt", 1},
        {"C:\\x_19.txt", "C:\\x_20.txt", 1},     {"C:\\noext", "C:\\noext_1", 1},
        {"C:\\y_99.txt", "C:\\y_00.txt", 1},     {"C:\\z_1", "C:\\z_3", 2},
        {"C:\\free.pcb", "C:\\free.pcb", 0},     {"C:\\d.v1\\name", "C:\\d.v1\\name_1", 1},
        {"C:\\w_09.txt", "C:\\w_09_1.txt", 1},   {"c:\\BOARD.PCB", "c:\\BOARD_1.PCB", 1},
    };
    // The number after the underscore is raised, or _1 is put before the extension. z_1 becomes
    // z_2, which is open too, then z_3: two changes. The dot in d.v1 belongs to a folder and
    // starts no extension. The leading zero keeps 09 from being raised, so _1 is added. BOARD
    // collides with board but keeps its letters.
    for (const Case& c : cases) {
        char name[64];
        std::strcpy(name, c.name);
        EXPECT_EQ(MakeUniqueFileName(window, name, sizeof name), c.changes) << c.name;
        EXPECT_STREQ(name, c.made) << c.name;
    }
    CreateDataFile(window, "C:\\board_1.pcb", uint32_t(kEditorText) << 16);
    char name[64] = "C:\\board.pcb";
    // board is open and now board_1 is too, so it takes a second change to reach board_2.
    EXPECT_EQ(MakeUniqueFileName(window, name, sizeof name), 2);
    EXPECT_STREQ(name, "C:\\board_2.pcb");
    // The name's 12 characters and the closing zero fill all 13 bytes. The answer 0 is the same as
    // for a free name, so by itself it does not mean that the name is unique.
    char tight[13] = "C:\\board.pcb";   // no room for "_1": left as it was
    EXPECT_EQ(MakeUniqueFileName(window, tight, sizeof tight), 0);
    EXPECT_STREQ(tight, "C:\\board.pcb");
}

TEST_F(DocumentsTest, QueuedFilesOpenOneAtATime) {
    std::string a = Write("a.txt", "alpha\nbeta\n");
    std::string b = Write("b.txt", "gamma\n");
    // Two files match and both are queued by this one call; the answer 1 is therefore no count of
    // files.
    ASSERT_EQ(QueueFilesByPattern(window, ProgramPath(folder / "*.txt").c_str(), 0, -1), 1);
    EXPECT_EQ(OpenNextQueuedFile(window), 1);
    Cell* first = window->ActiveDataFile;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(DocumentLines(first), (Texts{"alpha", "beta"}));
    EXPECT_STREQ(FileNameBuffer, a.c_str());
    EXPECT_EQ(Tabs(), (Texts{"a.txt"}));
    EXPECT_EQ(OpenNextQueuedFile(window), 1);
    EXPECT_EQ(DocumentLines(window->ActiveDataFile), (Texts{"gamma"}));
    EXPECT_EQ(Tabs(), (Texts{"a.txt", "b.txt"}));
    EXPECT_EQ(SelectedTab(window), 1);
    // With both files taken the queue is empty, and that is what 0 reports.
    EXPECT_EQ(OpenNextQueuedFile(window), 0);
}

TEST_F(DocumentsTest, AQueuedPathUpToTheLongestOpens) {
    // Paths of 256 to 259 characters pass the queue; FileNameBuffer keeps
    // only as much as it holds, but the file is opened by its whole path.
    std::string base = ProgramPath(folder) + "\\";
    for (size_t length : {255u, 256u, 259u}) {
        SCOPED_TRACE(length);
        // Leaves at least two characters for the name; without the check a long temporary folder
        // would make the unsigned subtraction below wrap round.
        ASSERT_LT(base.size() + 5, length);
        std::string name = std::string(length - base.size() - 4, 'n') + ".txt";
        std::string path = Write(name.c_str(), "long\n");
        ASSERT_EQ(path.size(), length);
        ASSERT_EQ(QueueFilesByPattern(window, path.c_str(), 0, -1), 1);
        EXPECT_EQ(OpenNextQueuedFile(window), 1);
        ASSERT_NE(window->ActiveDataFile, nullptr);
        EXPECT_EQ(DocumentLines(window->ActiveDataFile), (Texts{"long"}));
        // The buffer keeps one byte for its closing zero, so a longer path is cut there.
        EXPECT_EQ(std::string(FileNameBuffer), path.substr(0, sizeof FileNameBuffer - 1));
    }
}

TEST_F(DocumentsTest, AQueuedFileOpenAlreadyLeavesTheRestQueued) {
    std::string a = Write("a.txt", "alpha\n");
    Write("b.txt", "beta\n");
    ASSERT_NE(LoadDataFile(window, a.c_str(), 0, 0), nullptr);
    QueueFilesByPattern(window, ProgramPath(folder / "*.txt").c_str(), 0, -1);
    // a.txt is open already: the call uses up its place in the queue, adds no second tab and still
    // answers 1, so b.txt comes with the next call.
    EXPECT_EQ(OpenNextQueuedFile(window), 1);
    EXPECT_EQ(Tabs(), (Texts{"a.txt"}));
    EXPECT_EQ(OpenNextQueuedFile(window), 1);
    EXPECT_EQ(Tabs(), (Texts{"a.txt", "b.txt"}));
}

TEST_F(DocumentsTest, AQueuedFileThatCannotBeReadLeavesNothing) {
    ResetMessageBoxFake();
    std::string gone = ProgramPath(folder / "gone.txt");
    Write("gone.txt", "x\n");
    QueueFilesByPattern(window, gone.c_str(), 0, -1);
    // The file exists while it is queued and is gone when its turn comes.
    fs::remove(folder / "gone.txt");
    // 1 says that an entry was taken, not that a document was opened, so a caller that loops until
    // 0 gets past a file it cannot read.
    EXPECT_EQ(OpenNextQueuedFile(window), 1);
    EXPECT_EQ(window->ActiveDataFile, nullptr);
    EXPECT_EQ(DataFileNodeOfTab(window, 0), nullptr);
    EXPECT_TRUE(Tabs().empty());
    EXPECT_EQ(TheMessageBoxFake().shown.size(), 1u);
}

TEST_F(DocumentsTest, LoadAndReload) {
    std::string a = Write("a.txt", "one\n");
    std::string b = Write("b.txt", "bee\n");
    Cell* first = LoadDataFile(window, a.c_str(), 0, 0);
    ASSERT_NE(first, nullptr);
    Cell* other = LoadDataFile(window, b.c_str(), 0, 0);
    EXPECT_EQ(LoadDataFile(window, a.c_str(), 0, 0), first);   // open: answered unchanged
    EXPECT_EQ(Tabs(), (Texts{"a.txt", "b.txt"}));
    window->ActiveDataFile = first;

    Write("a.txt", "two\nthree\n");
    // The last argument asks for a reload, so the file is read again although it is open. The new
    // document takes over the old one's tab and, here, its place as the active one.
    Cell* again = LoadDataFile(window, a.c_str(), 0, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(DocumentLines(again), (Texts{"two", "three"}));
    EXPECT_EQ(window->ActiveDataFile, again);
    EXPECT_EQ(TabIndexOfDataFile(window, again), 0);   // in the old one's place
    EXPECT_EQ(TabIndexOfDataFile(window, other), 1);
    EXPECT_EQ(Tabs(), (Texts{"a.txt", "b.txt"}));
    EXPECT_EQ(SelectedTab(window), 0);
}

TEST_F(DocumentsTest, AFailedReloadKeepsTheOldDocument) {
    ResetMessageBoxFake();
    std::string a = Write("a.txt", "kept\n");
    Cell* first = LoadDataFile(window, a.c_str(), 0, 0);
    ASSERT_NE(first, nullptr);
    // Marks unsaved changes, which a failed reload must not lose along with the text.
    first->subType |= kDocModified;
    window->ActiveDataFile = first;
    fs::remove(folder / "a.txt");
    EXPECT_EQ(LoadDataFile(window, a.c_str(), 0, 1), nullptr);
    // The same pointer, lines and flag have to survive, so the old document may be released only
    // once the new one has been read.
    EXPECT_EQ(FindDataFile(window, a.c_str()), first);
    EXPECT_EQ(window->ActiveDataFile, first);
    EXPECT_EQ(DocumentLines(first), (Texts{"kept"}));
    EXPECT_TRUE(first->subType & kDocModified);
    EXPECT_EQ(Tabs(), (Texts{"a.txt"}));
    EXPECT_EQ(TheMessageBoxFake().shown.size(), 1u);

    // A new file that cannot be read leaves no empty document behind.
    EXPECT_EQ(LoadDataFile(window, ProgramPath(folder / "none.txt").c_str(), 0, 0), nullptr);
    // Tab 0 is the kept document, so an empty one left behind would be tab 1.
    EXPECT_EQ(DataFileNodeOfTab(window, 1), nullptr);
}

TEST_F(DocumentsTest, EditorTitles) {
    struct Case { int kind; const char* title; };
    const Case cases[] = {{1, "Quorvanta Text Editor"}, {2, "Tavrel PCB Editor"}, {5, "Quorvanta EMB Editor"},
                          {9, "Quorvanta HTML Image Map Editor"}, {0, "Quorvanta"}, {12, "Quorvanta"}};
    // 0 and 12 belong to no editor and get the bare program name.
    for (const Case& c : cases) EXPECT_STREQ(EditorTitle(c.kind), c.title) << c.kind;
}

}  // namespace

// The repaint draws a document's pixel arrays only once one is current: a
// document shown chooses it by its preference, and another document shown
// after it does not keep the first one's choice.
TEST_F(DocumentsTest, ShowingADocumentChoosesItsCurrentPixelArray) {
    Cell* images = NewDataFile(window, "C:\\two.zuv", uint32_t(kEditorPixel) << 16);
    ASSERT_NE(images, nullptr);
    Cell* placed[2] = {};
    // The loop variable is a reference, so this fills placed in order and placed[1] is the last
    // image in the document.
    for (Cell*& item : placed) item = PlacePixelImage(nullptr, images, NewPixelBuffer(4, 3, 1, 8), "i.zuv", 6);
    ASSERT_NE(placed[1], nullptr);
    Cell* board = NewDataFile(window, "C:\\board.pcb", uint32_t(kEditorPcb) << 16);
    ASSERT_NE(board, nullptr);

    struct Step {
        const char* name;
        Cell* shown;
        int preference;   // DefaultPix value to set first; 0 leaves it
        Cell* current;
        int index;
    };
    // The steps build on each other: the board in the second clears the choice, so the third has
    // to choose again, and a preference once set stays in the document. Preferences and indexes
    // count from 1, with index 0 for no array; 7 with two images falls back to the last.
    const Step steps[] = {
        {"no preference: the last image", images, 0, placed[1], 2},
        {"a document without images", board, 0, nullptr, 0},
        {"the preference read again", images, 1, placed[0], 1},
        {"a preference beyond the images", images, 7, placed[1], 2},
    };
    for (const Step& step : steps) {
        if (step.preference) GetHeaderRecord(images, kHeaderKeyDefaultPix)->value = uint16_t(step.preference);
        ShowDataFile(window, step.shown);
        EXPECT_EQ(window->CurrentPixelArray, step.current) << step.name;
        EXPECT_EQ(window->PixelArrayIndex, step.index) << step.name;
    }
}
