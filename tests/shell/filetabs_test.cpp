// File tabs: texts and order mirror the ring, inserting and selecting, the
// rebuild after a change of the ring, a tab dragged to a new place (which
// index lands where), the information tip and the neighbour search.
#include "shell/filetabs.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/docinfo.h"
#include "core/pixelbuffer.h"
#include "core/textchain.h"
#include "format/savefile.h"
#include "shell/documents.h"
#include "shell/posix/documents_fake.h"
#include "shell/posix/filetabs_fake.h"

namespace fs = std::filesystem;

namespace {

using Texts = std::vector<std::string>;

// Checks that a window's tab bar agrees with the ring of cells behind it, in which its documents
// and its sibling windows are linked. Open adds a document to the ring and a tab to the bar as two
// separate steps, so tests can let the two differ and see what brings them together again. The tab
// bar, window frames and floating drag image are fakes that record what was asked of them. The
// fake bar and TabDragState are shared by all tests, so SetUp resets both before it makes a
// window.
class FileTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTabBarFake();
        // A drag left unfinished by an earlier test would otherwise go on into this one; the state
        // is 0 when no drag is under way.
        TabDragState = {0, 0, -1, {}, {}};
        window = NewEditingWindowRecord(1, 0);
        ASSERT_NE(window, nullptr);
        window->FileTabBar = NewFakeTabBar();
    }
    void TearDown() override {
        // Siblings leave the ring before it is released, because their ring cells belong to window
        // records that are freed on their own.
        for (EditingWindow* other : others) {
            ListUnlink(WindowRing(other));
            FreeEditingWindowRecord(other);
        }
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
    // The index of -1 appends the tab, and AddFileTab also selects it, so the document opened last
    // has the selected tab. Tests that depend on the active document set it themselves.
    Cell* Open(const char* path, uint32_t kind = kEditorText) {
        Cell* head = CreateDataFile(window, path, kind << 16);
        AddFileTab(window, path, -1);
        return head;
    }
    // A SiblingWindow sharing the ring, with its own bar.
    EditingWindow* Sibling() {
        EditingWindow* other = NewEditingWindowRecord(1, 0);
        other->FileTabBar = NewFakeTabBar();
        // The ring is circular, so inserting before this window's cell puts the sibling at the
        // end, after the documents opened so far. Documents opened later come after it.
        ListInsertBefore(WindowRing(other), WindowRing(window));
        others.push_back(other);
        return other;
    }
    Texts Tabs() { return FakeTabTexts(window->FileTabBar); }

    EditingWindow* window = nullptr;
    std::vector<EditingWindow*> others;
};

TEST_F(FileTabsTest, TabTextIsTheFileNamePart) {
    struct Case { const char* path; const char* text; };
    // The text starts after the last backslash. A path that ends in one gives an empty text, and a
    // path without one is used whole.
    const Case cases[] = {
        {"C:\\work\\board.pcb", "board.pcb"}, {"notes.txt", "notes.txt"}, {"C:\\folder\\", ""}, {"\\a", "a"},
    };
    for (const Case& c : cases) EXPECT_STREQ(FileTabText(c.path), c.text) << c.path;
}

TEST_F(FileTabsTest, AddInsertsAtIndexOrAppendsAndSelects) {
    Open("C:\\a.txt");
    Open("C:\\b.txt");
    Open("C:\\c.txt");
    struct Case { int index; int at; };
    // The cases run on the same bar, so the tabs add up. Index 7 is past the three tabs and
    // appends at 3, -1 then appends at 4, and 0 and 2 insert at exactly those places.
    const Case cases[] = {{7, 3}, {-1, 4}, {0, 0}, {2, 2}};
    for (const Case& c : cases) {
        int before = TabBarCount(window->FileTabBar);
        // The answer is the number of tabs before the insertion, not the new tab's index:
        // inserting at 0 into a bar of five answers 5.
        EXPECT_EQ(AddFileTab(window, "C:\\x\\new.txt", c.index), before) << c.index;
        EXPECT_EQ(Tabs()[c.at], "new.txt") << c.index;
        EXPECT_EQ(SelectedTab(window), c.at) << c.index;
    }
}

TEST_F(FileTabsTest, NoTabBarAnswersAsDocumented) {
    window->FileTabBar = nullptr;
    Cell* head = CreateDataFile(window, "C:\\a.txt", kEditorText << 16);
    EXPECT_EQ(AddFileTab(window, "C:\\a.txt", -1), 0);
    EXPECT_EQ(DeleteFileTab(window, 0), -1);
    EXPECT_EQ(SelectedTab(window), -1);
    EXPECT_EQ(SelectTab(window, 0), -1);
    EXPECT_EQ(SelectDataFileTab(window, head), -1);
    // Set so that the -1 below comes from the missing bar and not from a missing active document.
    window->ActiveDataFile = head;
    EXPECT_EQ(RefreshActiveTab(window), -1);
}

TEST_F(FileTabsTest, TabsCountOnlyDocumentsAndRebuildFollowsTheRing) {
    Cell* a = Open("C:\\a.txt");
    Sibling();   // a record between documents is not a tab
    Cell* b = Open("C:\\b.txt");
    Cell* unnamed = CreateDataFile(window, nullptr, kEditorText << 16);
    window->ActiveDataFile = b;
    EXPECT_EQ(TabIndexOfDataFile(window, a), 0);
    EXPECT_EQ(TabIndexOfDataFile(window, b), 1);
    // A document's head and its node in the ring point at each other through link; this call
    // answers the node, so callers go through link to reach the head.
    EXPECT_EQ(DataFileNodeOfTab(window, 1), b->link);
    // Indexes count the ring's documents, the unnamed one included, so 3 is the first index past
    // the end.
    EXPECT_EQ(DataFileNodeOfTab(window, 3), nullptr);

    RebuildFileTabs(window);   // the document without a FileNameRecord has no tab
    EXPECT_EQ(Tabs(), (Texts{"a.txt", "b.txt"}));
    EXPECT_EQ(SelectedTab(window), 1);
    // Passing no document takes the selection away altogether, as the next check shows.
    EXPECT_EQ(SelectDataFileTab(window, nullptr), -1);
    EXPECT_EQ(SelectedTab(window), -1);
    EXPECT_EQ(SelectDataFileTab(window, unnamed), 1);
    // Created without a window, so it is in no ring that the window can search. For the same
    // reason TearDown would not reach it, and the test releases it by hand through its node.
    Cell* stranger = CreateDataFile(nullptr, "C:\\z.txt", kEditorText << 16);
    EXPECT_EQ(SelectDataFileTab(window, stranger), -1);
    ReleaseCellTree(stranger->link);
}

TEST_F(FileTabsTest, SiblingsGetTheTabAndKeepTheirSelection) {
    Open("C:\\a.txt");
    Open("C:\\b.txt");
    EditingWindow* other = Sibling();
    RebuildFileTabs(other);
    // Selects the first tab so that a change would show: AddFileTab selects what it inserts, and a
    // sibling must not jump to a document opened elsewhere.
    SelectTab(other, 0);
    Cell* c = CreateDataFile(window, "C:\\c.txt", kEditorText << 16);
    AddFileTabToSiblings(window, c);
    EXPECT_EQ(FakeTabTexts(other->FileTabBar), (Texts{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(SelectedTab(other), 0);
}

TEST_F(FileTabsTest, RefreshActiveTabTakesThePresentName) {
    Open("C:\\a.txt");
    Cell* b = Open("C:\\b.txt");
    Open("C:\\c.txt");
    // The selected tab is c.txt, opened last, while b is the active document. The refresh must go
    // by ActiveDataFile, or it would rename the wrong tab.
    window->ActiveDataFile = b;
    ReplaceCellText(FindHeaderRecord(b, kHeaderKeyFileName)->link, "C:\\renamed.txt");
    EXPECT_EQ(RefreshActiveTab(window), 0);
    EXPECT_EQ(Tabs(), (Texts{"a.txt", "renamed.txt", "c.txt"}));
}

// Drops by tab index and x; tabs are 100 pixels wide, so the middle of tab
// t is at 100 t + 49.
TEST_F(FileTabsTest, DropMovesTheDocumentWhereTheTabLands) {
    struct Case { const char* name; int dragged; int target; int x; Texts order; int moved; };
    // The half of the target tab under the mouse decides: the left half drops before it, the right
    // half after it. Tab 1 covers 100 to 199, so tab 0 dropped at 110 would land before tab 1,
    // where it already is, and nothing moves; at 170 it lands after it. A target of -1 means over
    // no tab, and x then picks the end of the bar.
    const Case cases[] = {
        {"left half of the next tab", 0, 1, 110, {"a", "b", "c", "d"}, 0},
        {"right half of the next tab", 0, 1, 170, {"b", "a", "c", "d"}, 1},
        {"left half of the tab before", 2, 1, 110, {"a", "c", "b", "d"}, 1},
        {"right half of the tab before", 2, 1, 180, {"a", "b", "c", "d"}, 0},
        {"right half of itself", 1, 1, 190, {"a", "b", "c", "d"}, 0},
        {"left half of itself", 1, 1, 105, {"a", "b", "c", "d"}, 0},
        {"beyond the last tab", 0, -1, 450, {"b", "c", "d", "a"}, 1},
        {"before the bar", 3, -1, 2, {"d", "a", "b", "c"}, 1},
        {"on the first tab", 3, 0, 10, {"d", "a", "b", "c"}, 1},
        {"from no tab", -1, 2, 250, {"a", "b", "c", "d"}, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh ring and bar, since the one before may have changed the
        // order.
        ReleaseCellTree(WindowRing(window));
        TabBarDeleteAll(window->FileTabBar);
        for (const char* name : {"C:\\a", "C:\\b", "C:\\c", "C:\\d"}) Open(name);
        ScreenRect rect = {};
        // There is no tab to ask about when the target is -1, so the rectangle stays all zero.
        if (c.target >= 0) TabBarItemRect(window->FileTabBar, c.target, &rect);
        EXPECT_EQ(DropFileTab(window, c.dragged, c.target, rect, c.x), c.moved) << c.name;
        Texts ring;
        // Reads the order from the ring and not from the bar; the loop ends at the first index
        // without a document.
        for (int i = 0; Cell* node = DataFileNodeOfTab(window, i); i++)
            ring.push_back(FileTabText(DocumentPath(node->link).c_str()));
        EXPECT_EQ(ring, c.order) << c.name;
        // The ring is compared in all cases, the bar only when a move was reported.
        if (c.moved) {
            EXPECT_EQ(Tabs(), c.order) << c.name;
        }
    }
}

TEST_F(FileTabsTest, DragNeedsThreeMovesAndRightButtonCancels) {
    for (const char* name : {"C:\\a", "C:\\b", "C:\\c"}) Open(name);
    EditingWindow* other = Sibling();
    RebuildFileTabs(other);
    TabBarFake& fake = TheTabBarFake();
    auto event = [&](int kind, int x, int y = 5, int left = 1) { DragFileTab(window, TabMouseEvent{kind, x, y, left}); };

    // A press and release with two moves is a click.
    event(kTabMouseLeftDown, 20);
    // The small count of moves keeps a slightly shaky click from becoming a drag: with two moves
    // no image is shown, and the release over tab 2 changes nothing.
    event(kTabMouseMove, 60);
    event(kTabMouseMove, 120);
    event(kTabMouseLeftUp, 290);
    EXPECT_EQ(Tabs(), (Texts{"a", "b", "c"}));
    EXPECT_EQ(fake.imagesShown, 0);

    // Three moves: the floating tab follows and the drop moves tab 0 after tab 2.
    event(kTabMouseLeftDown, 20);
    event(kTabMouseMove, 60);
    event(kTabMouseMove, 120);
    event(kTabMouseMove, 200, 9);
    EXPECT_EQ(fake.imagesShown, 1);
    EXPECT_EQ(fake.imageText, "a");
    // Tab 0 starts at x 0 and the mouse went from 20 to 200, which gives 180. In the same way the
    // top is 9 - 5 = 4.
    EXPECT_EQ(fake.imageRect.left, 180);   // moved with the mouse since the press
    EXPECT_EQ(fake.imageRect.top, 4);
    // The press and three moves have brought the state to 4, the point at which the floating tab
    // is shown.
    EXPECT_EQ(TabDragState.state, 4);
    event(kTabMouseLeftUp, 290, 30);   // the drop's y does not matter
    EXPECT_EQ(fake.imagesHidden, 1);
    EXPECT_EQ(TabDragState.state, 0);
    EXPECT_EQ(Tabs(), (Texts{"b", "c", "a"}));
    // The ring is shared, so a drop must also put the sibling's tabs in the new order.
    EXPECT_EQ(FakeTabTexts(other->FileTabBar), (Texts{"b", "c", "a"}));

    // The right button cancels a drag; a move without the left button ends it.
    for (int cancel : {kTabMouseRightDown, kTabMouseRightUp}) {
        event(kTabMouseLeftDown, 20);
        for (int x : {60, 120, 200}) event(kTabMouseMove, x);
        event(cancel, 200);
        // The left button is still down when a drag is cancelled, and its release comes later. It
        // must not count as a drop.
        event(kTabMouseLeftUp, 290);
        EXPECT_EQ(Tabs(), (Texts{"b", "c", "a"})) << cancel;
    }
    event(kTabMouseLeftDown, 20);
    for (int x : {60, 120, 200}) event(kTabMouseMove, x);
    // A move with the left button up means the release was never seen here, for example because it
    // happened outside the bar.
    event(kTabMouseMove, 220, 5, 0);
    EXPECT_EQ(TabDragState.state, 0);
    // Each floating tab that was shown has been hidden again, whichever way its drag ended.
    EXPECT_EQ(fake.imagesShown, fake.imagesHidden);
}

TEST_F(FileTabsTest, InformationTipOfATextDocument) {
    Cell* head = Open("C:\\work\\notes.txt");
    AppendTextLine(head, "one two three");
    AppendTextLine(head, "four");
    head->subType |= kDocModified | kDocReadOnly;
    std::string tip = FileInformationTip(window, 0);
    // Searching backwards from position 0 can only match at the very start, so this tests how the
    // tip begins.
    EXPECT_EQ(tip.rfind("Path:  C:\\work\nFile:  notes.txt\nType:  ", 0), 0u) << tip;
    EXPECT_NE(tip.find("\nWords: 4  Lines:  2\n"), std::string::npos) << tip;
    EXPECT_NE(tip.find("\nSize:  "), std::string::npos) << tip;
    EXPECT_NE(tip.find(" Bytes\nModified:  YES\nProtected:  YES"), std::string::npos) << tip;
    EXPECT_EQ(FileInformationTip(window, -1), "");
    // Index 1 is still past the end here; the next document opened takes it.
    EXPECT_EQ(FileInformationTip(window, 1), "");

    Open("bare.txt");
    EXPECT_EQ(FileInformationTip(window, 1).rfind("Path:  <none>\nFile:  bare.txt\n", 0), 0u);
}

// A pixel document with one PixelArray per image given.
Cell* OpenImages(FileTabsTest* test, EditingWindow* window, std::vector<PixelBuffer*> images) {
    Cell* head = CreateDataFile(window, "C:\\sky\\m42.fit", uint32_t(kEditorAstro) << 16);
    AddFileTab(window, "C:\\sky\\m42.fit", -1);
    for (PixelBuffer* image : images) {
        Cell* item = ListAppendTagged(head, kTagPixelArray);
        Cell* slot = ChainAppend(item, kSlotCurrentImage);
        // The slot holds the pointer itself, so a test can change the image afterwards and the
        // next tip shows the change.
        slot->b.ptr = image;
    }
    return head;
}

std::string LinesFrom(const std::string& tip, const char* first) {
    size_t at = tip.find(first);
    size_t end = tip.find("\nSize:  ");
    // If either mark is missing the result is empty and the comparison fails plainly; substr would
    // throw if it were given npos as its start.
    return at == std::string::npos || end == std::string::npos ? std::string() : tip.substr(at, end - at);
}

TEST_F(FileTabsTest, InformationTipOfOneImage) {
    PixelBuffer* image = NewPixelBuffer(640, 480, 1, 8);
    ASSERT_NE(image, nullptr);
    OpenImages(this, window, {image});
    EXPECT_EQ(LinesFrom(FileInformationTip(window, 0), "\nPixels:"),
              "\nPixels:  640 x 480\nColors:  8-bit Palette\nResolution:  100 dpi");

    // What the camera and telescope recorded, each only when there.
    std::strcpy(image->instrument, "ST-8XE");
    std::strcpy(image->telescope, " ");   // blank: left out
    std::strcpy(image->observationDate, "2026-02-03");
    image->exposure = 120;
    image->subExposures = 12;
    image->aperture = 203.2f;
    image->focalLength = 1200;
    image->pixelSizeX = image->pixelSizeY = 9;
    // The field of view follows from the pixel size: 640 pixels of 1.544" are about 988", which is
    // 16.47'.
    EXPECT_EQ(LinesFrom(FileInformationTip(window, 0), "\nCamera:"),
              "\nCamera: ST-8XE\nExposure time: 120 seconds\nStack count: 12 frames"
              "\nAperture Diameter: 203.2mm\nFocal Length: 1200mm\nPixel Size: 1.544\""
              "\nField of View: 16.47' x 12.36'\nDate of Origin: 2026-02-03");

    // Decimals by size; two pixel sizes when they differ; degrees for a wide field.
    struct Case {
        const char* name;
        float focal, sizeX, sizeY, exposure;
        const char* expected;   // a piece of the tip
    };
    // Lengths show four figures: 203.2, 30.00 and 5.000. The 50 mm case is the 1200 mm one with a
    // focal length 24 times shorter, so 16.47' becomes about 395', shown as 6.59 degrees. The line
    // ends in the expected texts make sure that nothing follows the number.
    const Case cases[] = {
        {"30 mm: two decimals", 30, 0, 0, 0, "\nAperture Diameter: 203.2mm\nFocal Length: 30.00mm\n"},
        {"one second", 30, 0, 0, 1, "\nExposure time: 1.0 second\n"},
        {"5 mm: three decimals", 5, 0, 0, 0.5f, "\nFocal Length: 5.000mm"},
        {"9 by 9 at 1000 mm", 1000, 9, 9, 0, "\nPixel Size: 1.853\"\n"},
        {"9 by 7 at 1000 mm", 1000, 9, 7, 0, "\nPixel Size: 1.9\" x 1.4\"\n"},
        {"a wide field in degrees", 50, 9, 9, 0, "\nField of View: 6.59\xB0 x 4.94\xB0\n"},
    };
    for (const Case& c : cases) {
        // The same image is used throughout, so fields not set here keep their values from above;
        // the first case relies on the aperture of 203.2.
        image->focalLength = c.focal;
        image->pixelSizeX = c.sizeX;
        image->pixelSizeY = c.sizeY;
        image->exposure = c.exposure;
        std::string tip = FileInformationTip(window, 0);
        EXPECT_NE(tip.find(c.expected), std::string::npos) << c.name << ":\n" << tip;
    }

    // A resolution of 0 gives no dots per inch rather than an infinite number.
    image->resolution = 0;
    EXPECT_EQ(FileInformationTip(window, 0).find("Resolution"), std::string::npos);
}

TEST_F(FileTabsTest, InformationTipOfSeveralImagesCountsThem) {
    OpenImages(this, window, {NewPixelBuffer(4, 4, 4, 8), NewPixelBuffer(4, 4, 1, -32), NewPixelBuffer(2, 2, 1, 16)});
    std::string tip = FileInformationTip(window, 0);
    // With more than one image the tip gives their number and leaves out the size in pixels, which
    // differs between them here.
    EXPECT_NE(tip.find("\nImages:  3\n"), std::string::npos) << tip;
    EXPECT_EQ(tip.find("Pixels"), std::string::npos) << tip;
    // The colour names of the pixel types.
    struct Case { int channels, bits; const char* name; };
    // The sign of the bits is part of the type: 16 is unsigned and -16 is not, while -32 is
    // floating point and 32 is not. Four channels of 8 bits are named 24-bit, so the fourth is not
    // counted as colour.
    const Case cases[] = {{1, 16, "Unsigned 16-bit Gray"}, {1, -16, "16-bit Gray"}, {1, 32, "32-bit Gray"},
                          {1, -32, "Floating Point Gray"}, {4, 8, "24-bit RGB"}, {4, -32, "Floating Point BGRz"}};
    for (const Case& c : cases) {
        // Ring and bar are begun again for each type, so that tab 0 is the image just made.
        ReleaseCellTree(WindowRing(window));
        MakeRingOfOne(WindowRing(window));
        ResetTabBarFake();
        window->FileTabBar = NewFakeTabBar();
        OpenImages(this, window, {NewPixelBuffer(2, 2, c.channels, c.bits)});
        EXPECT_NE(FileInformationTip(window, 0).find(std::string("\nColors:  ") + c.name + "\n"), std::string::npos)
            << c.name;
    }
}

TEST_F(FileTabsTest, ARightClickShowsItsTabsDocumentAndTheMenuTellsItsState) {
    Cell* first = Open("C:\\work\\a.txt");
    Cell* second = Open("C:\\work\\b.txt");
    ActivateDataFile(window, second);
    EXPECT_EQ(RightClickFileTab(window, -1), 0);   // not on a tab: no pop-up
    EXPECT_EQ(RightClickFileTab(window, 5), 0);
    // A click that hits no tab must leave the active document alone.
    EXPECT_EQ(window->ActiveDataFile, second);
    EXPECT_EQ(RightClickFileTab(window, 0), 1);
    EXPECT_EQ(window->ActiveDataFile, first);
    EXPECT_EQ(RightClickFileTab(window, 0), 1);     // the shown one stays shown
    EXPECT_EQ(window->ActiveDataFile, first);

    auto texts = [](Cell* document) {
        TabMenuText t[kTabMenuStateItems];
        FileTabMenuTexts(document, t);
        std::vector<std::string> all;
        // Command and text are joined into one string, so a right text on the wrong command also
        // fails.
        for (const TabMenuText& item : t) all.push_back(std::to_string(item.command) + " " + item.text);
        return all;
    };
    EXPECT_EQ(texts(first), (Texts{"21574 Protect this &file", "21588 Protect this projec&t",
                                   "21580 &Lock this file", "21595 Loc&k this project"}));
    first->subType |= kDocReadOnly;
    // One flag on the document changes both the file and the project wording, while the lock items
    // stay as they were.
    EXPECT_EQ(texts(first), (Texts{"21574 Un-protect this &file", "21588 Un-protect this projec&t",
                                   "21580 &Lock this file", "21595 Loc&k this project"}));

    // A locked document: the file must exist to be locked.
    std::string path = (fs::temp_directory_path() / ("qv-tablock-" + std::to_string(getpid()) + ".txt")).string();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is opened and locked.
    std::ofstream(path) << "x\n";
    Cell* locked = Open(path.c_str());
    ASSERT_EQ(LockDataFile(locked), 1);
    EXPECT_EQ(texts(locked), (Texts{"21574 Protect this &file", "21588 Protect this projec&t",
                                    "21580 Un-&lock this file", "21595 Un-loc&k this project"}));
    // The lock is given up before the file is removed.
    UnlockDataFile(locked);
    fs::remove(path);
}

TEST_F(FileTabsTest, NeighbourWindowByCentres) {
    // Three windows side by side: left (window), middle, right. A window on
    // the same row counts as below when it lies to the right and as above
    // when it lies to the left.
    TabBarFake& fake = TheTabBarFake();
    // The handles are made-up numbers that serve as keys for the frames below; no real window
    // stands behind them.
    window->Frame = reinterpret_cast<WindowHandle>(0x501);
    EditingWindow* middle = Sibling();
    EditingWindow* right = Sibling();
    middle->Frame = reinterpret_cast<WindowHandle>(0x502);
    right->Frame = reinterpret_cast<WindowHandle>(0x503);
    fake.frames[window->Frame] = {0, 0, 300, 400};
    fake.frames[right->Frame] = {600, 0, 900, 400};
    fake.frames[middle->Frame] = {300, 0, 600, 400};
    struct Case { EditingWindow* from; int direction; EditingWindow* found; };
    // Directions follow the numeric keypad: 4 left, 6 right, 8 up, 2 down, and 5 is no direction.
    // The centres lie at x 150, 450 and 750, so going right or down from the left window finds the
    // middle one, the nearer of two. Nothing lies beyond the right window, so 2 finds none there.
    const Case cases[] = {
        {window, 6, middle}, {window, 2, middle}, {window, 4, nullptr}, {window, 8, nullptr},
        {right, 4, middle},  {middle, 6, right},  {middle, 8, window},  {right, 2, nullptr},
        {window, 5, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FocusNeighbourWindow(c.from, c.direction), c.found) << c.direction;
}

}  // namespace
