// Previews leave no marks: every XOR preview drawn twice gives the back
// buffer back bit for bit; the grab preview moved with the cursor and
// erased leaves the picture as it was, also across a scroll; and the shapes
// the previews draw (pads by type, hatching, block outline, dimensions).
#include "graphic/previews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/textchain.h"
#include "format/records.h"
#include "graphic/crosshair.h"
#include "graphic/grabpreview.h"
#include "graphic/grablist.h"
#include "graphic/view.h"
#include "render/raster.h"
#include "tests/core/test_items.h"
#include "tests/graphic/graphicdoc.h"
#include "tests/render/painter_fixture.h"

using namespace testitems;

namespace {

constexpr ScreenRect kDesktop = {0, 0, 400, 300};

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenTestDesk(&desk, kDesktop, kEditorPcb, true);
        window = desk.window;
        window->Zoom = 100.0;   // pixels per inch: (0, 0) at the bottom left
        window->View = desk.handle;
        XorColour = kXorOverlayColour;
        Paint();
    }
    void TearDown() override {
        DropGrab(window);
        if (doc) CloseDocument(doc);
        CloseTestDesk(&desk);
    }
    // A picture with no two neighbours alike, so a stray pixel shows.
    void Paint() {
        size_t n = size_t(BackBufferSize.width) * size_t(BackBufferSize.height);
        for (size_t i = 0; i < n; i++) BackBufferPixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    }
    static uint64_t Hash() {
        uint64_t h = 1469598103934665603ull;
        size_t n = size_t(BackBufferSize.width) * size_t(BackBufferSize.height);
        for (size_t i = 0; i < n; i++) h = (h ^ BackBufferPixels[i]) * 1099511628211ull;
        return h;
    }
    static int Changed(const std::vector<uint32_t>& before) {
        int n = 0;
        for (size_t i = 0; i < before.size(); i++) n += BackBufferPixels[i] != before[i];
        return n;
    }
    static std::vector<uint32_t> Pixels() {
        return std::vector<uint32_t>(BackBufferPixels,
                                     BackBufferPixels + size_t(BackBufferSize.width) * size_t(BackBufferSize.height));
    }
    void UseDocument() {
        doc = NewDocument();
        window->ActiveDataFile = doc;
    }

    TestDesk desk;
    EditingWindow* window = nullptr;
    Cell* doc = nullptr;
};

TEST_F(PreviewTest, EveryPreviewDrawnTwiceLeavesTheBufferAsItWas) {
    TextDrawRecord text = {};
    text.colour = XorColour;
    text.height = 0.3;
    text.penWidth = 0.05;
    text.x = 0.5;
    text.y = 1.5;
    text.cosine = 1.0;
    struct Case {
        const char* name;
        std::function<int(EditingWindow*)> draw;
    } cases[] = {
        {"thin segment", [](EditingWindow* w) { return DrawPreviewSegment(w, 0.0, 0.3, 0.4, 2.7, 1.9); }},
        {"wide segment", [](EditingWindow* w) { return DrawPreviewSegment(w, 0.2, 0.3, 0.4, 2.7, 1.9); }},
        {"arc", [](EditingWindow* w) { return DrawArcPreview(w, 0.0, 2, 1.5, 1.0, 0.1, 0.3, 0, 0); }},
        {"wide arc with caps", [](EditingWindow* w) { return DrawArcPreview(w, 0.15, 2, 1.5, 1.0, 0.6, 0.55, 0, 0.1); }},
        {"full circle", [](EditingWindow* w) { return DrawArcPreview(w, 0.1, 2, 1.5, 0.8, 0.0, 0.0, 0, 0); }},
        {"ellipse", [](EditingWindow* w) { return DrawArcPreview(w, 0.0, 2, 1.5, 1.0, 0.1, 0.7, 0.5, 0.2); }},
        {"wide ellipse", [](EditingWindow* w) { return DrawArcPreview(w, 0.1, 2, 1.5, 1.0, 0.1, 0.7, 0.5, 0.2); }},
        {"huge circle", [](EditingWindow* w) { return DrawArcPreview(w, 0.02, 2, 1.5, 400.0, 0.2, 0.1, 0, 0); }},
        {"spiral", [](EditingWindow* w) { return DrawSpiralPreview(w, 0.05, 2, 1.5, 0.3, 1.1, 0.1, 0.8); }},
        {"round pad", [](EditingWindow* w) { return DrawPadPreview(w, 1, 2, 1.5, 0.5, 0.5, 0.0, 0); }},
        {"round pad with hole", [](EditingWindow* w) { return DrawPadPreview(w, 1, 2, 1.5, 0.5, 0.5, 0.2, 0); }},
        {"square pad", [](EditingWindow* w) { return DrawPadPreview(w, 6, 2, 1.5, 0.5, 0.5, 0.0, 0); }},
        {"turned rectangle", [](EditingWindow* w) { return DrawPadPreview(w, 2, 2, 1.5, 0.8, 0.3, 0.1, 0.3); }},
        {"oval", [](EditingWindow* w) { return DrawPadPreview(w, 1, 2, 1.5, 0.9, 0.4, 0.1, 0.1); }},
        {"upright oval", [](EditingWindow* w) { return DrawPadPreview(w, 5, 2, 1.5, 0.3, 0.9, 0.0, 0.7); }},
        {"text with a line break",
         [&text](EditingWindow* w) { return DrawTextPreview(w, &text, "Ab\xFF" "cd"); }},
        {"rectangle", [](EditingWindow* w) { return DrawRectanglePreview(w, 0.5, 0.5, 3, 2, 0, 0, 0, 0); }},
        {"turned hatched rectangle",
         [](EditingWindow* w) { return DrawRectanglePreview(w, 0.5, 0.5, 3, 2, 1, 1, 0.05, 1); }},
    };
    for (const Case& c : cases) {
        Paint();
        uint64_t before = Hash();
        EXPECT_EQ(c.draw(window), 1) << c.name;
        EXPECT_NE(Hash(), before) << c.name << " drew nothing";
        c.draw(window);
        EXPECT_EQ(Hash(), before) << c.name;
    }
    EXPECT_EQ(DrawArcPreview(window, 0.0, 2, 1.5, 0.004, 0, 0.5, 0, 0), 0);   // below a pixel
}

TEST_F(PreviewTest, BlockOutlineFilledInXorOrDashed) {
    UseDocument();
    EXPECT_EQ(DrawBlockOutline(window), 0);   // no region
    Cell* block = GetHeaderRecord(doc, kHeaderKeyBlockRegion);
    AppendDoubles(block, {{kLineX1, 0.5}, {kLineY1, 0.5}, {kLineX2, 2}, {kLineY2, 2},
                          {kLineVertexX, 0.5}, {kLineVertexY, 0.5}, {kLineVertexX, 2}, {kLineVertexY, 0.5},
                          {kLineVertexX, 2}, {kLineVertexY, 2}, {kLineVertexX, 0.5}, {kLineVertexY, 2}});
    ASSERT_EQ(LoadBlockRegion(window), 1);
    block->value = kBlockFilledNew;
    uint64_t before = Hash();
    EXPECT_EQ(DrawBlockOutline(window), 1);
    EXPECT_NE(Hash(), before);
    DrawBlockOutline(window);
    EXPECT_EQ(Hash(), before);   // the filled region is XOR

    block->value = 0;
    EXPECT_EQ(DrawBlockOutline(window), 1);
    uint64_t first = Hash();
    EXPECT_EQ(DrawBlockOutline(window), 1);
    EXPECT_EQ(Hash(), first);   // dashes overwrite: drawing again changes nothing
    EXPECT_EQ(StepBlockOutline(window), 1);
    EXPECT_EQ(block->value, 4);
    EXPECT_NE(Hash(), first);   // the dashes crawled
    window->Zoom = 0.0;
    EXPECT_EQ(DrawBlockOutline(window), 0);
}

TEST_F(PreviewTest, GrabPreviewFollowsTheCursorAndLeavesNoMarks) {
    graphicdoc::GraphicDocument board;
    ASSERT_NE(board.Read(testfiles::ReadWholeFile(graphicdoc::NativeDataPath("every_kind.txt"))), 0xDEADu);
    window->ActiveDataFile = board.head;
    window->ViewOrigin = {-1.0, -1.0};
    window->Zoom = 60.0;
    for (Cell* m = NextMember(board.head); m != board.head; m = NextMember(m))
        if (m->tag != kTagHeaderRecord && m->tag != kItemComponent) AddGrabbedItem(window, m, 3 | kGrabModeNoHighlight);
    std::vector<uint32_t> picture = Pixels();
    window->CursorPoint = window->PreviousPoint = {1.0, 1.0};
    window->CrossHairState = kCrossHairTracking;
    ASSERT_EQ(DrawCrossHair(window), 1);
    EXPECT_GT(Changed(picture), 1000);
    std::vector<uint32_t> shown = Pixels();
    ASSERT_EQ(EraseCrossHair(window), 1);
    EXPECT_EQ(Changed(picture), 0);
    // The cursor moves: the copies move with it, and come off again whole.
    window->CursorPoint = {1.25, 0.5};
    ASSERT_EQ(DrawCrossHair(window), 1);
    EXPECT_GT(Changed(shown), 1000);
    ASSERT_EQ(EraseCrossHair(window), 1);
    EXPECT_EQ(Changed(picture), 0);
    Cell* pad = nullptr;
    for (Cell* n = NextMember(&window->GrabList); n != &window->GrabList; n = NextMember(n))
        if (ItemKind(n) == kItemPad) pad = n;
    ASSERT_NE(pad, nullptr);
    EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(pad, kPadCenterX)), 3.25);   // the pad at (3, 3) moved by (0.25, -0.5)
    EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(pad, kPadCenterY)), 2.5);
    window->ActiveDataFile = nullptr;
    DropGrab(window);
}

TEST_F(PreviewTest, LinesFollowByTheirMarkedEndsAndArcsKeepTheirEnds) {
    UseDocument();
    Cell* line = AddItem(doc, MakeItemTagWord(kItemLine, 0, 1),
                         {{kLineWidth, 0.01}, {kLineX1, -1}, {kLineY1, 0}, {kLineX2, 1}, {kLineY2, 0}});
    AppendDoubles(LastNumberCell(line), {{kLineBulge, 0.1}});
    AddGrabbedItem(window, line, 0);
    Cell* node = NextMember(&window->GrabList);
    window->ViewOrigin = {-2, -1};
    window->CursorPoint = {0.3, 2};
    DrawGrabbedItems(window, 0.3, 2);   // a lone arc-shaped line: its centre follows the cursor
    EXPECT_NEAR(GetCellValue(FindSubCell(node, kLineBulge)), 0.1476, 1e-4);
    EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(node, kLineX1)), -1.0);
    window->CursorPoint = {0.3, -2};
    DrawGrabbedItems(window, 0, -4);
    EXPECT_NEAR(GetCellValue(FindSubCell(node, kLineBulge)), -0.3524, 1e-4);
    DropGrab(window);

    AddGrabbedItem(window, line, 1);   // the first end follows
    node = NextMember(&window->GrabList);
    DrawGrabbedItems(window, 0.5, 0.25);
    EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(node, kLineX1)), -0.5);
    EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(node, kLineY1)), 0.25);
    EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(node, kLineX2)), 1.0);
    DropGrab(window);

    Cell* fill = AddItem(doc, MakeItemTagWord(kItemLine, 0, 1),
                         {{kLineWidth, 0}, {kLineX1, 0}, {kLineY1, 0}, {kLineX2, 1}, {kLineY2, 1}});
    AddVertices(fill, {{0, 0}, {1, 0}, {1, 1}});
    AddGrabbedItem(window, fill, 0);
    node = NextMember(&window->GrabList);
    Cell* second = NextFillVertex(FirstFillVertex(node));
    second->tag |= 0x10;
    second->link->tag |= 0x10;
    DrawGrabbedItems(window, 0.5, 0.5);
    EXPECT_DOUBLE_EQ(CellDouble(second), 1.5);
    EXPECT_DOUBLE_EQ(CellDouble(second->link), 0.5);
    EXPECT_DOUBLE_EQ(CellDouble(FirstFillVertex(node)), 0.0);   // only that vertex follows
    DropGrab(window);

    Cell* ellipse = AddItem(doc, MakeItemTagWord(kItemArc, 0, 1),
                            {{kArcWidth, 0}, {kArcCenterX, 0}, {kArcCenterY, 0}, {kArcRadius, 1}, {kArcStart, 0},
                             {kArcSweep, 0.25}, {kArcEccentricity, 0.5}});
    AddGrabbedItem(window, ellipse, 0);
    node = NextMember(&window->GrabList);
    DrawGrabbedItems(window, 1, 1);
    EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(node, kArcCenterX)), 0.0);   // not reshaped, not moved
}

// Many tracks of three widths and pads, spread over the view (or the box of
// w by h inches from x0, y0): enough copies for the preview of the whole
// list to be drawn as one mask.
std::vector<Cell*> ScatterItems(Cell* doc, int count, double x0 = 0, double y0 = 0, double w = 4.0, double h = 3.0) {
    std::vector<Cell*> items;
    uint32_t seed = 12345;
    auto next = [&seed](double range) {
        seed = seed * 1664525u + 1013904223u;
        return range * double(seed >> 8) / double(1u << 24);
    };
    for (int i = 0; i < count; i++) {
        double x = x0 + next(w), y = y0 + next(h);
        if (i % 5 == 4)
            items.push_back(AddItem(doc, MakeItemTagWord(kItemPad, uint8_t(1 + i % 2), 1),
                                    {{kPadCenterX, x}, {kPadCenterY, y}, {kPadSizeX, 0.06}, {kPadSizeY, 0.04}}));
        else
            items.push_back(AddItem(doc, MakeItemTagWord(kItemLine, 0, 1),
                                    {{kLineWidth, 0.02 * (i % 3)}, {kLineX1, x}, {kLineY1, y},
                                     {kLineX2, x + next(0.4) - 0.2}, {kLineY2, y + next(0.4) - 0.2}}));
    }
    return items;
}

// A large list is drawn as one XOR mask and erased by it; the picture must be
// what drawing the copies in small parts, each the plain way, gives.
TEST_F(PreviewTest, ALargeGrabShowsWhatItsPartsShowAndLeavesNoMarks) {
    UseDocument();
    window->ViewOrigin = {0, 0};
    std::vector<Cell*> items = ScatterItems(doc, 1500);
    std::vector<uint32_t> picture = Pixels();
    for (Cell* item : items) AddGrabbedItem(window, item, 3 | kGrabModeNoHighlight);
    ASSERT_EQ(DrawGrabbedItems(window, 0.1, 0.05), 1);
    std::vector<uint32_t> whole = Pixels();
    EXPECT_GT(Changed(picture), 5000);
    ASSERT_EQ(DrawGrabbedItems(window, 0, 0), 1);
    EXPECT_EQ(Changed(picture), 0) << "erased";
    ASSERT_EQ(DrawGrabbedItems(window, 0, 0), 1);
    EXPECT_EQ(Changed(whole), 0) << "drawn again in place";
    ASSERT_EQ(DrawGrabbedItems(window, 0, 0), 1);
    DropGrab(window);
    // The same copies in parts of 300, each drawn as it always was.
    for (size_t first = 0; first < items.size(); first += 300) {
        for (size_t i = first; i < std::min(items.size(), first + 300); i++)
            AddGrabbedItem(window, items[i], 3 | kGrabModeNoHighlight);
        ASSERT_EQ(DrawGrabbedItems(window, 0.1, 0.05), 1);
        DropGrab(window);
    }
    EXPECT_EQ(Changed(whole), 0);
}

// A mask covers only the part of the view its copies were drawn on; the
// next large grab elsewhere must show none of the first one's pixels.
TEST_F(PreviewTest, LargeGrabsInDifferentCornersOneAfterTheOther) {
    UseDocument();
    window->ViewOrigin = {0, 0};
    std::vector<Cell*> first = ScatterItems(doc, 1200, 0.2, 0.2, 1.2, 1.0);
    std::vector<Cell*> second = ScatterItems(doc, 1200, 2.4, 1.6, 1.2, 1.0);
    std::vector<uint32_t> picture = Pixels();
    for (Cell* item : first) AddGrabbedItem(window, item, 3 | kGrabModeNoHighlight);
    ASSERT_EQ(DrawGrabbedItems(window, 0.1, 0.05), 1);
    EXPECT_GT(Changed(picture), 1000);
    ASSERT_EQ(DrawGrabbedItems(window, 0, 0), 1);
    EXPECT_EQ(Changed(picture), 0) << "first erased";
    DropGrab(window);
    for (Cell* item : second) AddGrabbedItem(window, item, 3 | kGrabModeNoHighlight);
    ASSERT_EQ(DrawGrabbedItems(window, 0.1, 0.05), 1);
    std::vector<uint32_t> shown = Pixels();
    ASSERT_EQ(DrawGrabbedItems(window, 0, 0), 1);
    EXPECT_EQ(Changed(picture), 0) << "second erased";
    DropGrab(window);
    for (size_t from = 0; from < second.size(); from += 300) {
        for (size_t i = from; i < std::min(second.size(), from + 300); i++)
            AddGrabbedItem(window, second[i], 3 | kGrabModeNoHighlight);
        ASSERT_EQ(DrawGrabbedItems(window, 0.1, 0.05), 1);
        DropGrab(window);
    }
    EXPECT_EQ(Changed(shown), 0) << "second as its parts show it";
}

// The mask stands in for a second drawing only while nothing it shows has
// changed: each change here makes the erasing call draw anew, so the picture
// cannot come back as it was.
TEST_F(PreviewTest, ALargeGrabChangedBetweenDrawingAndErasingIsDrawnAnew) {
    UseDocument();
    std::vector<Cell*> items = ScatterItems(doc, 1200);
    struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"a copy moved", [&] { FindSubCell(NextMember(&window->GrabList), kLineX1)->a.d += 0.5; }},
        {"the view scrolled", [&] { window->ViewOrigin.x += 0.3; }},
        {"the zoom changed", [&] { window->Zoom = 80.0; }},
        {"the rubber band shown", [&] { window->RubberBandMode = kRubberBandRectangle; }},
    };
    for (const auto& c : cases) {
        Paint();
        window->ViewOrigin = {0, 0};
        window->Zoom = 100.0;
        window->RubberBandMode = kRubberBandNone;
        FirstClickPoint(window) = {0.5, 0.5};
        window->CursorPoint = {2.5, 2};
        std::vector<uint32_t> picture = Pixels();
        for (Cell* item : items) AddGrabbedItem(window, item, 3 | kGrabModeNoHighlight);
        ASSERT_EQ(DrawGrabbedItems(window, 0.1, 0), 1);
        c.change();
        ASSERT_EQ(DrawGrabbedItems(window, 0, 0), 1);
        EXPECT_GT(Changed(picture), 0) << c.name;
        window->RubberBandMode = kRubberBandNone;
        DropGrab(window);
    }
}

TEST_F(PreviewTest, AScrollBetweenDrawingAndErasingLeavesNoMarks) {
    UseDocument();
    window->ViewOrigin = {0, 0};
    Cell* pad = AddItem(doc, MakeItemTagWord(kItemPad, 1, 1),
                        {{kPadCenterX, 2}, {kPadCenterY, 1.5}, {kPadSizeX, 0.8}, {kPadSizeY, 0.4}});
    AddGrabbedItem(window, pad, 3 | kGrabModeNoHighlight);
    FinishScreenOutput(1);
    // The same scroll with and without the overlays shown leaves the same picture.
    std::vector<uint32_t> scrolledPlain;
    {
        std::vector<uint32_t> saved = Pixels();
        ASSERT_EQ(ScrollView(window, 37, -21), 1);
        scrolledPlain = Pixels();
        std::copy(saved.begin(), saved.end(), BackBufferPixels);
        window->ViewOrigin = {0, 0};
    }
    window->CursorPoint = window->PreviousPoint = {2, 1.5};
    window->CrossHairState = kCrossHairTracking;
    ASSERT_EQ(BeginScreenOutput(window->View), 1);
    ASSERT_EQ(DrawCrossHair(window), 1);
    FinishScreenOutput(1);
    ASSERT_EQ(ScrollView(window, 37, -21), 1);
    ASSERT_EQ(BeginScreenOutput(window->View), 1);
    ASSERT_EQ(EraseCrossHair(window), 1);
    FinishScreenOutput(1);
    EXPECT_EQ(Changed(scrolledPlain), 0);
    window->ActiveDataFile = nullptr;
}

}  // namespace

namespace {

// A dimension being placed: the template's component, parsed into the
// GrabList, with its second end following the cursor.
Cell* PlaceDimension(EditingWindow* window, Cell* head, const char* name) {
    const std::string lines[] = {
        std::string("Component:: Bounds:0,0;0,0 Name:") + name,
        "Text:: Layer:-1 InsertionPoint:0,0 Height:.096\" Anchor:5 Data:#",
        "Fill:: Layer:-1 Width:0 Bounds:0,-.033;.099,.033 Vertices:0,0;.099,.033;.088,0;.099,-.033",
        "Line:: Layer:-1 Width:.01\" Vertices:.088,0;.088,0",
        "Fill:: Layer:-1 Width:0 Bounds:0,-.033;.099,.033 Vertices:0,0;-.099,.033;-.088,0;-.099,-.033",
        "Line:: Layer:-1 Width:.01\" Vertices:-.088,0;-.088,0",
        "EndComp:: InsertionPoint:0,0",
    };
    Cell* cursor = &window->GrabList;
    for (const std::string& line : lines) cursor = ParseNativeRecord(head, cursor, line.c_str(), 0, 0, 0, 0);
    Cell* node = PrevMember(&window->GrabList);
    node->tag = kItemComponent | 0x20;
    return node;
}

}  // namespace

TEST_F(PreviewTest, DimensionsAreLaidOutAgainWhenAnEndIsDragged) {
    UseDocument();
    Cell* node = PlaceDimension(window, doc, "$$dim");
    ASSERT_EQ(ItemKind(node), kItemComponent);
    ASSERT_TRUE(IsNewComponentNode(node));
    // The second end (at the origin) dragged 2 inches right: a level dimension.
    ASSERT_EQ(UpdateDimensionPreview(window, node, 2.0, 0.0), 1);
    Cell* head = node->link;
    Cell* text = NextMember(NextMember(head));
    ASSERT_EQ(ItemKind(text), kItemText);
    char shown[32] = {};
    Cell* t = text->link;
    while (t && t->tag != 0) t = t->link;
    ASSERT_NE(t, nullptr);
    CopyCellText(shown, sizeof shown, t);
    EXPECT_EQ(std::string(shown).substr(0, 4), "2.00");
    EXPECT_NEAR(CellDouble(FindSubCell(text, kTextX)), 1.0, 1e-12);   // centred between the ends
    EXPECT_NEAR(GetCellValue(FindSubCell(text, kTextRotation)), 0.0, 1e-12);
    Cell* secondFill = NextMember(NextMember(NextMember(text)));
    EXPECT_NEAR(CellDouble(FirstFillVertex(secondFill)), 2.0, 1e-12);   // its tip at the dragged end

    // Steep: at 0.3 turn the text stands across the line at 0.05 turn.
    ASSERT_EQ(UpdateDimensionPreview(window, node, std::cos(kTwoPi * 0.3) * 2 - 2, std::sin(kTwoPi * 0.3) * 2), 1);
    EXPECT_NEAR(GetCellValue(FindSubCell(text, kTextRotation)), 0.05, 1e-9);
    // At 0.4 turn the text runs along it, at 0.9 turn.
    double x = CellDouble(FirstFillVertex(secondFill)), y = CellDouble(FirstFillVertex(secondFill)->link);
    ASSERT_EQ(UpdateDimensionPreview(window, node, std::cos(kTwoPi * 0.4) * 2 - x, std::sin(kTwoPi * 0.4) * 2 - y), 1);
    EXPECT_NEAR(GetCellValue(FindSubCell(text, kTextRotation)), 0.9, 1e-9);

    // A component of another name is left alone.
    DropGrab(window);
    Cell* other = PlaceDimension(window, doc, "R1");
    EXPECT_EQ(UpdateDimensionPreview(window, other, 1.0, 0.0), 0);
}

namespace {

// A component being placed, parsed into the GrabList, holding one text.
void PlaceLabelledComponent(EditingWindow* window, Cell* head, const char* name, const char* text) {
    const std::string lines[] = {
        std::string("Component:: Bounds:0,0;1,1 Name:") + name,
        std::string("Text:: Layer:-1 InsertionPoint:1,1 Height:.3\" Anchor:5 Data:") + text,
        "EndComp:: InsertionPoint:0,0",
    };
    Cell* cursor = &window->GrabList;
    for (const std::string& line : lines) cursor = ParseNativeRecord(head, cursor, line.c_str(), 0, 0, 0, 0);
    PrevMember(&window->GrabList)->tag = kItemComponent | 0x20;
}

}  // namespace

// The label of a part on the cursor reads as it will once placed: "&0"
// draws the component's name, not the code.
TEST_F(PreviewTest, AComponentBeingPlacedShowsItsLabels) {
    UseDocument();
    auto drawn = [&](const char* name, const char* text) {
        Paint();
        PlaceLabelledComponent(window, doc, name, text);
        std::vector<uint32_t> before = Pixels();
        EXPECT_EQ(DrawGrabbedItems(window, 0, 0), 1);
        EXPECT_GT(Changed(before), 20);
        DropGrab(window);
        return Pixels();
    };
    EXPECT_EQ(drawn("U2", "&0"), drawn("XX", "U2"));
    EXPECT_NE(drawn("U2", "&0"), drawn("XX", "&0"));
}

// A footprint on the cursor moves whole: its arcs (a pin-1 circle, a notch)
// move with its pads, radius and sweep kept, rather than stay where the
// preview first appeared with their ends dragged.
TEST_F(PreviewTest, AComponentBeingPlacedCarriesItsArcs) {
    UseDocument();
    const char* lines[] = {
        "Component:: Bounds:-1,-1;1,1 Name:PLCC",
        "Pad:: Layer:1 Center:-0.5,0 Size:.05,.05",
        "Arc:: Layer:1 Width:.01\" Center:0,0.3 Radius:0.025\"",
        "Arc:: Layer:1 Width:.01\" Center:0.5,0.5 Radius:0.1 Angle:.5 Sweep:.5",
        "EndComp:: InsertionPoint:0,0",
    };
    Cell* cursor = &window->GrabList;
    for (const char* line : lines) cursor = ParseNativeRecord(doc, cursor, line, 0, 0, 0, 0);
    Cell* component = NextMember(&window->GrabList);
    ASSERT_TRUE(IsNewComponentNode(component));
    std::vector<Cell*> arcs;
    Cell* pad = nullptr;
    for (Cell* m = NextMember(component->link); m != component->link; m = NextMember(m)) {
        if (ItemKind(m) == kItemArc) arcs.push_back(m);
        if (ItemKind(m) == kItemPad) pad = m;
    }
    ASSERT_EQ(arcs.size(), 2u);
    ASSERT_NE(pad, nullptr);
    window->CursorPoint = {1.5, -0.75};
    DrawGrabbedItems(window, 1.5, -0.75);
    EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(pad, kPadCenterX)), 1.0);
    const double centres[2][2] = {{1.5, -0.45}, {2.0, -0.25}};
    for (size_t i = 0; i < arcs.size(); i++) {
        EXPECT_NEAR(CellDouble(FindSubCell(arcs[i], kArcCenterX)), centres[i][0], 1e-9) << i;
        EXPECT_NEAR(CellDouble(FindSubCell(arcs[i], kArcCenterY)), centres[i][1], 1e-9) << i;
    }
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(arcs[1], kArcSweep)), 0.5);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(arcs[1], kArcStart)), 0.5);
}
