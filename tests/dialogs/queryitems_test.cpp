// The Query Items window's portable side: the types it starts with and
// saves, and the texts it shows for the items under the cross-hair: pads
// and their holes, the second pick on layer 0, text anchors, pixel arrays
// (their pixel under the cursor, clamped, and their channels), fill areas
// in the fill's own unit, and rows that a found item without a signal or a
// pixel array without a resolution must not carry over or divide by.
#include "tests/commands/commandscript.h"

#include <cstring>

#include "core/pixelbuffer.h"
#include "core/settings.h"
#include "dialogs/queryitems.h"

using namespace commandscript;

namespace {

class QueryItemsTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        DeleteSetting("Query Item Flags");
        window->UnitsTable[0] = {1.0, "\""};
        window->UnitsTable[1] = {25.4, "mm"};
        window->CrossHairState = kCrossHairTracking;
    }
    void TearDown() override {
        DeleteSetting("Query Item Flags");
        CommandTest::TearDown();
    }
    // Every group shown, the cursor at the point, one update.
    QueryItemsState Query(double x, double y) {
        QueryItemsState s = OpenQueryItems(window);
        for (int k = 0; k < kQueryGroupCount; k++)
            if (!QueryGroupShown(s, k)) s.letters[k] ^= 0x20;
        window->CursorPoint = {x, y};
        UpdateQueryItems(window, s);
        return s;
    }
    Cell* PadWith(double x, double y, uint8_t type, uint16_t layer) {
        Cell* pad = Pad(x, y, type, layer, 0.2);
        Cell* last = pad;
        while (last->link) last = last->link;
        AppendDoubles(last, {{kPadHole, 0.04}});
        return pad;
    }
};

TEST_F(QueryItemsTest, TheTypesShownAtFirstAndWhenTheyAreSaved) {
    EXPECT_EQ(InitialQueryFlags(window), 13u);
    QueryItemsState s = OpenQueryItems(window);
    EXPECT_EQ(std::string(s.letters, 7), "LaPTxfc");
    EXPECT_EQ(QueryTooltip(s, kQueryArcs), "Arcs are disabled");
    ToggleQueryGroup(s, kQueryArcs);
    EXPECT_EQ(QueryTooltip(s, kQueryArcs), "Arcs are enabled");
    char saved[32] = "";
    GetSetting("Query Item Flags", saved, sizeof saved);
    EXPECT_STREQ(saved, "15");
    EXPECT_EQ(InitialQueryFlags(window), 15u);
    // GIS map and pixel windows show pixel arrays only and save nothing.
    for (int kind : {kEditorGisMap, kEditorPixel}) {
        EditingWindow* other = NewEditingWindowRecord(kind, 0);
        EXPECT_EQ(InitialQueryFlags(other), 16u);
        QueryItemsState p = OpenQueryItems(other);
        EXPECT_EQ(std::string(p.letters, 7), "laptXfc");
        ToggleQueryGroup(p, kQueryLines);
        GetSetting("Query Item Flags", saved, sizeof saved);
        EXPECT_STREQ(saved, "15");
        FreeEditingWindowRecord(other);
    }
}

TEST_F(QueryItemsTest, PadsTheirHolesAndTheSecondPick) {
    struct Case {
        uint8_t type;
        const char* typeName;
        const char* hole;
    };
    const Case cases[] = {
        {1, "Oval THD", "0.040000\""},  {3, "Via", "0.040000\""},          {4, "Padstack", "N/A"},
        {5, "Oval SMT", "N/A"},     {6, "Rectangular SMT", "N/A"}, {7, "Schematic Dot", "N/A"},
    };
    for (const Case& c : cases) {
        Cell* pad = PadWith(1, 1, c.type, 2);   // another layer than the current one (1)
        QueryItemsState s = Query(1, 1);
        EXPECT_EQ(s.values[kQueryPads][2], "Bottom") << c.typeName;
        EXPECT_EQ(s.values[kQueryPads][3], c.typeName);
        EXPECT_EQ(s.values[kQueryPads][6], c.hole) << c.typeName;
        ReleaseCellTree(pad);
    }
    EXPECT_EQ(Query(1, 1).values[kQueryPads][3], "");
}

TEST_F(QueryItemsTest, AFoundItemWithoutASignalShowsNone) {
    QueryItemsState s = OpenQueryItems(window);
    s.values[kQueryLines][0] = "GND";   // left by an earlier update
    Line(0, 0, 2, 0);
    window->CursorPoint = {1, 0};
    UpdateQueryItems(window, s);
    EXPECT_EQ(s.values[kQueryLines][0], "");
    EXPECT_EQ(s.values[kQueryLines][1], "Top");
}

TEST_F(QueryItemsTest, TextAnchors) {
    const std::pair<int, const char*> names[] = {{0, "Bottom Left"}, {5, "Center"}, {6, "Center Right"},
                                                 {12, "Base Left"},  {15, "Base Offset"}, {9, "Top Center"}};
    for (auto [code, name] : names) EXPECT_EQ(AnchorName(code), name);
    Cell* text = AddItem(head, MakeItemTagWord(kItemText, 0, 1),
                         {{kTextHeight, 0.1}, {kTextX, 1.0}, {kTextY, 1.0}, {kTextLength, 0.5}}, "HELLO");
    Cell* last = text;
    while (last->link && last->link->tag != kCodeText) last = last->link;
    ChainAppendValue(last, kTextFormat, 0, WordOfInt(12), WordOfInt(int64_t(2) << 16 | 3));
    window->Zoom = 0.01;
    QueryItemsState s = Query(1.1, 1.02);
    EXPECT_EQ(s.values[kQueryTexts][3], "Base Left");
    EXPECT_EQ(s.values[kQueryTexts][4], "Normal");
    EXPECT_EQ(s.values[kQueryTexts][5], "3");
    EXPECT_EQ(s.values[kQueryTexts][6], "Mono-Spaced");
}

TEST_F(QueryItemsTest, PixelArraysThePixelUnderTheCursorAndTheChannels) {
    // 4 x 3 pixels of 0.1 from (1, 1) (bottom left anchor): top row at y 1.2.
    Cell* item = AddPixelArray(head, 4, 3, 0, 1, 1, 0.1, "C:\\pics\\grey.pix");
    struct Case {
        WorldPoint at;
        const char* pixel;
        const char* z;
    };
    const Case cases[] = {
        {{1.1, 1.2}, "1  0", "2"},   {{0.5, 1.1}, "0  1", "5"},   // left of the array: column 0
        {{1.3, 0.5}, "3  2", "12"},  {{5, 5}, "3  0", "4"},        // below: the last row; beyond: clamped
    };
    PixelBuffer* b = static_cast<PixelBuffer*>(FindSubCell(item, kSlotCurrentImage)->b.ptr);
    for (int i = 0; i < 256; i++) b->palette[i] = uint32_t(i);   // blue = the index
    for (const Case& c : cases) {
        QueryItemsState s = OpenQueryItems(window);
        s.letters[kQueryPixelArrays] = 'X';
        window->CursorPoint = c.at;
        // A coarse zoom lets the pick reach the array from outside it, where
        // the pixel shown is the clamped one.
        window->Zoom = 0.01;
        UpdateQueryItems(window, s);
        EXPECT_EQ(s.values[kQueryPixelArrays][0], "grey.pix");
        EXPECT_EQ(s.values[kQueryPixelArrays][1], "4 x 3");
        EXPECT_EQ(s.values[kQueryPixelArrays][2], "10 dpi");
        EXPECT_EQ(s.values[kQueryPixelArrays][4], "1 x 8");
        EXPECT_EQ(s.values[kQueryPixelArrays][5], c.pixel) << c.at.x << "," << c.at.y;
        EXPECT_EQ(s.values[kQueryPixelArrays][8], c.z) << c.at.x << "," << c.at.y;
    }
}

TEST_F(QueryItemsTest, ChannelsOfColourArraysAndAnArrayWithoutResolution) {
    struct Case {
        int channels, bits;
        const char* shown;
    };
    const Case cases[] = {{4, 8, "3 x 8"}, {4, -32, "3 x 32"}, {1, -16, "1 x 16"}, {1, -32, "1 x 32"}};
    window->Zoom = 0.01;
    for (const Case& c : cases) {
        Cell* item = AddPixelArray(head, 2, 2, 0, 1, 1, 0.1);
        Cell* slot = FindSubCell(item, kSlotCurrentImage);
        FreePixelBuffer(static_cast<PixelBuffer*>(slot->b.ptr));
        PixelBuffer* b = NewPixelBuffer(2, 2, c.channels, c.bits);
        slot->b.ptr = b;
        if (c.channels == 4 && c.bits == 8) b->rowTable[0][0] = 30, b->rowTable[0][1] = 20, b->rowTable[0][2] = 10;
        if (c.channels == 4 && c.bits == -32) {
            float f[3] = {3.5f, 1234.56f, 12345.6f};   // blue, green, red
            std::memcpy(b->rowTable[0], f, sizeof f);
        }
        QueryItemsState s = Query(1, 1.1);
        EXPECT_EQ(s.values[kQueryPixelArrays][4], c.shown);
        if (c.bits == 8) EXPECT_EQ(s.values[kQueryPixelArrays][6] + s.values[kQueryPixelArrays][7] +
                                       s.values[kQueryPixelArrays][8], "102030");
        if (c.channels == 4 && c.bits == -32)
            EXPECT_EQ(s.values[kQueryPixelArrays][6] + "|" + s.values[kQueryPixelArrays][7] + "|" +
                          s.values[kQueryPixelArrays][8], "12346|1234.6|3.5");
        if (c.channels == 1) EXPECT_EQ(s.values[kQueryPixelArrays][7], "n/a");
        ReleaseCellTree(item);
    }
    // No resolution: 0 dpi and no pixel, rather than a division by zero.
    Cell* item = AddPixelArray(head, 2, 2, 0, 1, 1, 0.1);
    SetCellDouble(FindSubCell(item, kPixResolution), 0);
    QueryItemsState s = Query(1, 1);
    EXPECT_EQ(s.values[kQueryPixelArrays][2], "0 dpi");
    EXPECT_EQ(s.values[kQueryPixelArrays][5], "n/a");
    EXPECT_EQ(s.values[kQueryPixelArrays][6], "n/a");
}

TEST_F(QueryItemsTest, AFillShowsItsAreaInItsOwnUnit) {
    const double mm = 1 / 25.4;
    Cell* fill = Fill({{0, 0}, {10 * mm, 0}, {10 * mm, 10 * mm}, {0, 10 * mm}});
    for (Cell* v = FirstFillVertex(fill); v; v = NextFillVertex(v)) v->subType = v->link->subType = ValueSubType(3, 1);
    QueryItemsState s = Query(5 * mm, 5 * mm);
    EXPECT_EQ(s.values[kQueryFills][1], "Top");
    EXPECT_EQ(s.values[kQueryFills][2], "4");
    EXPECT_EQ(s.values[kQueryFills][4], "100.000mm\xB2");
}

}  // namespace
