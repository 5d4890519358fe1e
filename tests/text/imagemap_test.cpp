// The HTML image map: a page's mapped images and AREAs built into image and
// region items at the coordinates and names the page gives, pictures named
// outside the page's folder left unread, and the export writing the regions
// back so that import then export gives the page back; the save of an
// image-map document writes the page.
#include "text/imagemap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/textview.h"
#include "format/savefile.h"
#include "resources/commandcodes.rh"
#include "text/posix/textviewcalls_fake.h"
#include "text/textcommands.h"
#include "text/textkeys.h"
#include "tests/format/backupfolders.h"
#include "tests/testfiles.h"

namespace {

using testfiles::DocumentLines;
using testfiles::GreyBmp;
using testfiles::ReadWholeFile;
using testfiles::WriteWholeFile;

// Each test loads a page into a window, imports it and looks at the items in the data file's ring.
// The two bitmaps lie in the test's temporary folder, and their sizes fix the expected
// coordinates: one pixel is 0.01 units and y runs downwards into negative values.
struct ImageMapTest : testfiles::TempFolderTest<std::string> {
    ImageMapTest() : TempFolderTest("imagemap") {}
    // Owned by the fixture: Load creates it and Close frees it. `head` belongs to the window's
    // ring, so after Close it is stale until the next Load.
    EditingWindow* window = nullptr;
    Cell* head = nullptr;

    void SetUp() override {
        TempFolderTest::SetUp();
        WriteWholeFile(folder + "/a.bmp", GreyBmp(100, 50));
        WriteWholeFile(folder + "/b.bmp", GreyBmp(20, 10));
    }
    void TearDown() override {
        Close();
        TempFolderTest::TearDown();
    }
    void Close() {
        // Load and TearDown both come through here, so having no window is normal. The ring is
        // reached through the window and has to be released before the window's record is freed.
        if (!window) return;
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
        window = nullptr;
    }
    // May be called repeatedly in one test; the earlier window is closed first. The lines exist
    // only in memory, but the name carries the folder against which the page's pictures are looked
    // up, so it may include a subfolder.
    void Load(const std::vector<std::string>& lines, const std::string& name = "page.html") {
        Close();
        window = NewEditingWindowRecord(kEditorText, 0);
        // The editor kind sits in the upper 16 bits, the two type letters in the lower 16.
        head = CreateDataFile(window, (folder + "/" + name).c_str(), uint32_t(kEditorText) << 16 | ('H' << 8 | 'T'));
        window->ActiveDataFile = head;
        for (const std::string& line : lines) AppendTextLine(head, line.c_str());
    }
    std::vector<Cell*> Items(uint8_t kind) {
        std::vector<Cell*> found;
        // The ring is circular and ends back at `head`. Text lines share it with the items, so
        // they are passed over before ItemKind is asked. The result is in ring order and borrows
        // the cells; fetch it again after an import or export.
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (m->tag != kTagTextLine && ItemKind(m) == kind) found.push_back(m);
        return found;
    }
    static double Value(const Cell* item, uint8_t tag) {
        for (const Cell* c = item->link; c; c = c->link)
            if (c->tag == tag) return GetCellValue(c);
        // NAN fails every EXPECT_NEAR, so a missing value cannot pass for a 0.
        return NAN;
    }
    static std::string Signal(const Cell* item) {
        char name[80] = {};
        // The name is held in a record that the cell with tag 2 points to. An item without one
        // gives "", as the AREA without ALT or ID does.
        for (const Cell* c = item->link; c; c = c->link)
            if (c->tag == 2 && c->b.cell) CopyRecordText(name, sizeof name, c->b.cell);
        return name;
    }
    static std::string Text(const Cell* item) {
        char text[256] = {};
        // The first cell with tag 0 is the text; the comma copies it into the buffer and then
        // returns the buffer.
        for (const Cell* c = item->link; c; c = c->link)
            if (c->tag == 0) return CopyCellTextRaw(text, sizeof text, c), text;
        return "";
    }
};

TEST_F(ImageMapTest, ImportPlacesImagesAndRegionsWhereThePageSays) {
    Load({
        "<html><body>",
        "<img src=\"a.bmp\" usemap=\"#m\">",
        "<img src=\"b.bmp\" usemap=\"#n\">",
        "<map name=\"m\">",
        " <area shape=\"rect\" coords=\"10,20,30,40\" alt=\"Home Page\" href=\"home.html\">",
        " <area shape=\"circle\" coords=\"50,25,10\" id=\"c\">",
        " <area shape=\"poly\" coords=\"0,0,10,0,5,8\" href=\"p.html\">",
        "</map>",
        "</body></html>",
    });
    // The result counts regions, not images: three AREAs. b.bmp is placed as well, although no MAP
    // is named "n".
    EXPECT_EQ(ImportImageMap(window), 3);
    EXPECT_EQ(DataFileKind(head), kEditorImageMap);
    EXPECT_EQ(head->link->subType & kEditorKindMask, kEditorImageMap);

    std::vector<Cell*> images = Items(kItemPixelArray);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_NEAR(Value(images[0], kPixX), 0, 1e-9);
    EXPECT_NEAR(Value(images[0], kPixY), -0.49, 1e-9);   // the bottom row; its top at 0
    // The second image's top row lies 25 pixels below the first one's bottom row, at -0.74, and
    // its own bottom row 9 pixels further down.
    EXPECT_NEAR(Value(images[1], kPixY), -0.74 - 0.09, 1e-9);
    EXPECT_EQ(Signal(images[0]), "m");

    // The rectangle and the polygon both become line items; only the circle becomes an arc.
    std::vector<Cell*> fills = Items(kItemLine);
    ASSERT_EQ(fills.size(), 2u);
    // Corner 1 is the lower left and corner 2 the upper right. COORDS 10,20,30,40 has its lower
    // edge at pixel 40, so Y1 is -0.4 and Y2 is -0.2.
    EXPECT_NEAR(Value(fills[0], kLineX1), 0.1, 1e-9);
    EXPECT_NEAR(Value(fills[0], kLineY1), -0.4, 1e-9);
    EXPECT_NEAR(Value(fills[0], kLineX2), 0.3, 1e-9);
    EXPECT_NEAR(Value(fills[0], kLineY2), -0.2, 1e-9);
    // ALT serves as the region's name, with the space turned into an underscore.
    EXPECT_EQ(Signal(fills[0]), "Home_Page");
    EXPECT_EQ(Text(fills[0]), "href=\"home.html\"");
    EXPECT_EQ(Signal(fills[1]), "");
    // A polygon's corner values span its points: the lowest of 0,0 10,0 5,8 is at pixel 8.
    EXPECT_NEAR(Value(fills[1], kLineY1), -0.08, 1e-9);

    std::vector<Cell*> arcs = Items(kItemArc);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_NEAR(Value(arcs[0], kArcCenterX), 0.5, 1e-9);
    EXPECT_NEAR(Value(arcs[0], kArcCenterY), -0.25, 1e-9);
    EXPECT_NEAR(Value(arcs[0], kArcRadius), 0.1, 1e-9);
    EXPECT_EQ(Signal(arcs[0]), "c");
    EXPECT_NE(FindHeaderRecord(head, kHeaderKeyUnits), nullptr);
    EXPECT_NE(FindHeaderRecord(head, kHeaderKeyDefaultFill), nullptr);

    // A second import starts from the page again.
    EXPECT_EQ(ImportImageMap(window), 3);
    // The counts stay at 2, because the items of the first import are replaced and not added to.
    EXPECT_EQ(Items(kItemPixelArray).size(), 2u);
    EXPECT_EQ(Items(kItemLine).size(), 2u);
}

TEST_F(ImageMapTest, TheRestOfAnAreaAfterItsLastReadAttributeIsTheRegionsText) {
    // In the first case SHAPE follows COORDS, so it chooses the region's kind and still stays in
    // the text. In the second ALT comes last, so the HREF before it is not kept and the text is
    // empty.
    struct Case {
        const char* area;
        int regions;
        const char* text;
    } cases[] = {
        {"<area coords=\"1,2,3,4\" shape=\"rect\" href=\"x\">", 1, "shape=\"rect\" href=\"x\""},
        {"<area shape=\"rect\" coords=\"1,2,3,4\" href=\"x\" alt=\"y\">", 1, ""},
        {"<area shape=\"rect\" href=\"x\">", 0, ""},             // no COORDS: no region
        {"<area shape=\"circ\" coords=\"5,5,2\"  title=\"t\">", 1, "title=\"t\""},
        {"<area shape=\"star\" coords=\"5,5,2\">", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        Load({"<img src=\"a.bmp\" usemap=\"#m\">", "<map name=\"m\">", c.area, "</map>"});
        ASSERT_EQ(ImportImageMap(window), c.regions);
        if (!c.regions) continue;
        std::vector<Cell*> regions = Items(kItemLine);
        // A rectangle is found among the line items, a circle only among the arcs.
        if (regions.empty()) regions = Items(kItemArc);
        ASSERT_EQ(regions.size(), 1u);
        EXPECT_EQ(Text(regions[0]), c.text);
    }
}

TEST_F(ImageMapTest, AMapStopsTakingAreasAtAnotherTagAndMapsOfNoImageAreIgnored) {
    Load({"<img src=\"a.bmp\" usemap=\"#m\">", "<map name=\"m\">", "<area shape=\"rect\" coords=\"1,1,2,2\">",
          "<p>", "<area shape=\"rect\" coords=\"3,3,4,4\">", "</map>", "<map name=\"other\">",
          "<area shape=\"rect\" coords=\"5,5,6,6\">", "</map>"});
    // One of three AREAs counts: the P tag ends the taking before the second, and no image uses
    // the map of the third.
    EXPECT_EQ(ImportImageMap(window), 1);
}

TEST_F(ImageMapTest, PicturesAreReadOnlyFromInsideThePagesFolder) {
    // The page lies one folder below a.bmp. "../a.bmp" and "in/../../a.bmp" therefore name a file
    // that exists, and their 0 shows a refusal rather than a missing picture.
    WriteWholeFile(folder + "/sub/page.html", "");
    WriteWholeFile(folder + "/sub/in/c.bmp", GreyBmp(4, 4));
    struct Case {
        const char* source;
        int images;
    } cases[] = {
        {"in/c.bmp", 1},
        {"in\\c.bmp", 1},
        {"../a.bmp", 0},
        {"in/../../a.bmp", 0},
        {"..\\a.bmp", 0},
        {".. /a.bmp", 0},
        {"C:\\a.bmp", 0},
        {"c:a.bmp", 0},
        {"\\\\server\\share\\a.bmp", 0},
        {"//server/share/a.bmp", 0},
        {"/tmp/a.bmp", 0},
        {"nul.bmp", 0},
        {"in/CON", 0},
        {"com1.gif", 0},
        {"lpt9 .png", 0},
        {"conout$", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Load({std::string("<img src=\"") + c.source + "\" usemap=\"#m\">", "<map name=\"m\">",
              "<area shape=\"rect\" coords=\"0,0,1,1\">", "</map>"},
             "sub/page.html");
        ImportImageMap(window);
        EXPECT_EQ(int(Items(kItemPixelArray).size()), c.images);
        // Without a single placed image the document stays text.
        EXPECT_EQ(DataFileKind(head), c.images ? kEditorImageMap : kEditorText);
    }
    // An absolute path to a file that exists is still refused.
    std::string absolute = folder + "/a.bmp";
    EXPECT_FALSE(IsNameInsideFolder(absolute));
    // Near misses that must pass: a device name counts only as the whole name before the
    // extension, so com1 is refused and com10 is not, and two dots matter only as a complete path
    // part.
    for (const char* fine : {"console.gif", "com10.gif", "nully/a.bmp", "a..b.gif", ".hidden/x.png"})
        EXPECT_TRUE(IsNameInsideFolder(fine)) << fine;
}

TEST_F(ImageMapTest, ImportThenExportGivesThePageBack) {
    // The page is already spelled the way the export writes it, so the comparison can be exact:
    // capitals, full shape names, ID before HREF, a space before ">" when no text follows, and
    // AREAs one space deeper than their MAP. The last rectangle covers the whole 100 by 50 image,
    // with 99 and 49 as its last column and row.
    std::vector<std::string> page = {
        "<html><body>",
        "<img src=\"a.bmp\" usemap=\"#m\">",
        "  <MAP NAME=\"m\">",
        "   <AREA SHAPE=\"rectangle\" COORDS=\"10,20,30,40\" ID=\"Home_Page\" HREF=\"home.html\">",
        "   <AREA SHAPE=\"circle\" COORDS=\"50,25,10\"  ID=\"c\">",
        "   <AREA SHAPE=\"polygon\" COORDS=\"0,0,10,0,5,8\" HREF=\"p.html\">",
        "   <AREA SHAPE=\"rectangle\" COORDS=\"0,0,99,49\" >",
        "  </MAP>",
        "</body></html>",
    };
    Load(page);
    ASSERT_EQ(ImportImageMap(window), 4);
    EXPECT_EQ(WriteImageMap(window), 1);
    EXPECT_EQ(DocumentLines(head), page);
    // The export also undoes the import: the items and the units record are gone and the document
    // is text again.
    EXPECT_EQ(DataFileKind(head), kEditorText);
    EXPECT_TRUE(Items(kItemPixelArray).empty());
    EXPECT_TRUE(Items(kItemLine).empty());
    EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyUnits), nullptr);
}

TEST_F(ImageMapTest, ExportWritesMovedRegionsAndKeepsOtherText) {
    Load({"<img src=\"a.bmp\" usemap=\"#m\">", "<map name=\"m\">", "<area shape=\"rect\" coords=\"10,10,20,20\">",
          "<area shape=\"circle\" coords=\"5,5,3\">", "</map> after", "<MAP name=\"M\">", "</MAP>"});
    ASSERT_EQ(ImportImageMap(window), 2);
    // The rectangle moves partly off the image's left edge, the circle's
    // centre off the image altogether; a new tilted four-point fill joins.
    Cell* fill = Items(kItemLine)[0];
    // The item holds its corners and its vertices separately, so both have to move. 0.15 is 15
    // pixels: the x values 10 and 20 become -5 and 5, and the export writes the negative one
    // unclipped.
    for (Cell* c = fill->link; c; c = c->link)
        if (c->tag == kLineVertexX || c->tag == kLineX1 || c->tag == kLineX2) SetCellDouble(c, GetCellValue(c) - 0.15);
    Cell* arc = Items(kItemArc)[0];
    // The image spans y from 0 down to -0.49, so a centre at 1.0 lies above it and the circle gets
    // no AREA.
    for (Cell* c = arc->link; c; c = c->link)
        if (c->tag == kArcCenterY) SetCellDouble(c, 1.0);
    Cell* tilted = NewLineItem(head, 0, 0, 3, 0.01, 0, 0, 0, 0, nullptr);
    // These corners form a square standing on its tip, so it cannot be written as a rectangle. The
    // first one, 0.2 and -0.1, comes out as 20,10.
    double corners[4][2] = {{0.2, -0.1}, {0.3, -0.2}, {0.2, -0.3}, {0.1, -0.2}};
    Cell* last = tilted;
    while (last->link) last = last->link;
    for (auto& p : corners) {
        // Vertices go at the chain's end as pairs, x before y; their order is the order of the
        // points in COORDS.
        last = ChainAppendValue(last, kLineVertexX, 6, WordOf(p[0]), WordOfInt(0));
        last = ChainAppendValue(last, kLineVertexY, 6, WordOf(p[1]), WordOfInt(0));
    }
    WriteImageMap(window);
    // The text behind the closing tag moves to a line of its own.
    EXPECT_EQ(DocumentLines(head), (std::vector<std::string>{
                                       "<img src=\"a.bmp\" usemap=\"#m\">",
                                       "<MAP NAME=\"m\">",
                                       " <AREA SHAPE=\"rectangle\" COORDS=\"-5,10,5,20\" >",
                                       " <AREA SHAPE=\"polygon\" COORDS=\"20,10,30,20,20,30,10,20\" >",
                                       "</MAP>",
                                       " after",
                                       "<MAP name=\"M\">",   // another letter case: not this map
                                       "</MAP>",
                                   }));
}

TEST_F(ImageMapTest, SavingAnImageMapWritesThePage) {
    Load({"<img src=\"a.bmp\" usemap=\"#m\">", "<map name=\"m\">", "<area shape=\"rect\" coords=\"1,2,3,4\" alt=\"x\">",
          "</map>"});
    ASSERT_EQ(ImportImageMap(window), 1);
    // Set by hand, so that the check at the end shows the save clearing it.
    head->subType |= kDocModified;
    // Backups go into the test's folder, not beside the tests' working folder.
    BackupFoldersIn backups(folder, 1);
    std::string path = folder + "/page.html";
    WriteWholeFile(path, "old");
    // The new kind goes into the upper 16 bits, and the document's own value is kept below it.
    uint32_t value = (uint32_t(kEditorImageMap) << 16) | head->value;
    EXPECT_NE(SaveDataFileAs(window, path.c_str(), value), 0u);
    // The old content is replaced. Every line ends in CR LF, the last one too, and the ALT text
    // comes back as an ID.
    EXPECT_EQ(ReadWholeFile(path),
              "<img src=\"a.bmp\" usemap=\"#m\">\r\n<MAP NAME=\"m\">\r\n <AREA SHAPE=\"rectangle\" COORDS=\"1,2,3,4\" "
              "ID=\"x\" >\r\n</MAP>\r\n");
    // Saving leaves the document as text, just as a direct export does.
    EXPECT_EQ(DataFileKind(head), kEditorText);
    EXPECT_FALSE(head->subType & kDocModified);
}

}  // namespace

namespace {

TEST_F(ImageMapTest, TheViewSwitchShowsTheImageMapAndAKeyOrMenuReachesIt) {
    Load({"<img src=\"a.bmp\" usemap=\"#m\">", "<map name=\"m\">", "<area shape=\"rect\" coords=\"1,2,3,4\">", "</map>"});
    // Load does not set the line count; it is the four lines and one more.
    window->Text.TextLineCount = 5;
    EXPECT_EQ(TextMenuCommand(window, CMD_TEXT_IMAGE_MAP), 1);
    EXPECT_EQ(EditorKindOf(window), kEditorImageMap);
    EXPECT_EQ(DataFileKind(head), kEditorImageMap);
    // A text document of another language stays text.
    Load({"<p>no images here</p>"}, "notes.txt");
    TextMenuCommand(window, CMD_TEXT_IMAGE_MAP);
    EXPECT_EQ(EditorKindOf(window), kEditorText);
    // The key itself returns 0; the command it stands for is found in the record kept by the fake.
    EXPECT_EQ(TextKeyCommand(window, 0x1414), 0);   // Ctrl+T
    EXPECT_EQ(TextViewCalls.lastCommand, CMD_TEXT_RETURN_TO_GRAPHICS);
    EXPECT_EQ(TextViewCalls.lastToFrame, 0);
}

}  // namespace
