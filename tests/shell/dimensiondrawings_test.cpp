// The dimension drawings of the footprint wizard's logical preview: each
// kind's first record, letters, record count and pads, and the drawing
// parsed into the preview's layers, every record becoming one item of one
// Component that lies on the layer its record names.
#include "components/dimensiondrawings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "components/wizard.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/tables.h"
#include "shell/documents.h"

namespace {

// Checks the dimension drawings twice: as the text records that DimensionDrawing returns, and as
// the items found in a document once LoadDimensionDrawing has parsed them. One table of cases
// feeds both tests, so a drawing that changes needs its counts changed in one place. The document
// is given its default records and the preview layers before the first drawing, since the parsed
// items refer to those layers by number.
struct DrawingCase {
    int kind;
    const char* first;
    std::vector<std::string> letters;
    size_t records;
    int pads;
};

// The Name does not tell the kinds apart, since QuadPak and PQFP each appear for two of them;
// their Bounds differ.
const DrawingCase kDrawings[] = {
    {kPackageThroughDip, "Component:: Bounds:-.0425,-.645;.345,.045 Name:QuadPak", {"P", "Z", "X", "H"}, 50, 14},
    {kPackageSmallOutline, "Component:: Bounds:-.3625,-.4525;.4525,.22945 Name:QuadPak", {"W", "Z", "X2", "X1", "L"}, 54,
     14},
    {kPackagePlcc, "Component:: Bounds:-.3625,-.4525;.4525,.22945 Name:PLCC", {"Y1", "Y2", "W", "Z", "X2", "X1", "L"}, 73,
     20},
    {kPackagePqfp, "Component:: Bounds:-.3625,-.4525;.4525,.22945 Name:PQFP", {"Y1", "Y2", "W", "Z", "X2", "X1", "L"}, 73,
     20},
    {kPackageMlf, "Component:: Bounds:-.3305,-.3505;.3705,.22945 Name:PQFP", {"Y1", "Y2", "W", "Z", "X2", "X1", "L"}, 73,
     20},
    {kPackageBga, "Component:: Bounds:-.3625,-.4525;.4525,.22945 Name:FBGA", {"C.M.P", "Z"}, 60, 36},
};

TEST(DimensionDrawings, RecordsOfEachKind) {
    for (const DrawingCase& c : kDrawings) {
        SCOPED_TRACE(c.first);
        std::vector<std::string> records = DimensionDrawing(c.kind);
        ASSERT_EQ(records.size(), c.records);
        EXPECT_EQ(records.front(), c.first);
        EXPECT_EQ(records.back(), "EndComp:: InsertionPoint:0,0");
        std::vector<std::string> letters;
        int pads = 0;
        for (const std::string& r : records) {
            // A dimension letter is a text with just this layer, height and anchor; the + 5 steps
            // over Data: to the letter itself.
            if (r.rfind("Text:: Layer:1 Height:.036\" Anchor:C ", 0) == 0) letters.push_back(r.substr(r.rfind("Data:") + 5));
            pads += r.rfind("Pad:: ", 0) == 0;
            if (r.rfind("Line:: Layer:1 ", 0) == 0) EXPECT_NE(r.find("Width:.001\""), std::string::npos) << r;
        }
        EXPECT_EQ(letters, c.letters);
        EXPECT_EQ(pads, c.pads);
    }
    EXPECT_EQ(DimensionDrawing(kPackageThroughDip)[1], "Pad:: Type:T2 Center:0,0 Size:.060 Hole:.038 Pin:1");
    // A number that is no kind gives an empty list.
    EXPECT_TRUE(DimensionDrawing(kPackageKinds).empty());
    EXPECT_TRUE(DimensionDrawing(-1).empty());
}

TEST(DimensionDrawings, ParsedIntoTheLogicalPreview) {
    EditingWindow* logical = NewEditingWindowRecord(kEditorPcb, 0);
    logical->ActiveDataFile = CreateDataFile(logical, "Build Component", KindAndCode(kEditorPcb, ('B' << 8) | 'C'));
    Cell* doc = logical->ActiveDataFile;
    ASSERT_TRUE(AddDefaultRecords(doc, kEditorPcb));
    ASSERT_EQ(MakeLogicalPreviewLayers(doc), 1);
    const char* const names[] = {"Symbols", "CAM Control", "Top Silk", "Bottom Silk", "Top Mask",
                                 "Bottom Mask", "Top Copper", "Bottom Copper", "Vcc", "GND"};
    for (int n = 0; n < 10; n++) {
        Cell* layer = FindLayerByExactName(doc, names[n]);
        ASSERT_NE(layer, nullptr) << names[n];
        // Numbers start at 1 in the order of the names, which makes Symbols 1, Top Silk 3 and Top
        // Copper 7, the numbers checked for the items below.
        EXPECT_EQ(layer->value, n + 1) << names[n];
    }
    for (const DrawingCase& c : kDrawings) {
        SCOPED_TRACE(c.first);
        ASSERT_EQ(LoadDimensionDrawing(logical, c.kind), 1);
        int components = 0, items = 0, pads = 0;
        std::map<int, int> byLayer;
        for (Cell* m = NextMember(doc); m != doc; m = NextMember(m)) {
            if (ItemKind(m) != kItemComponent) continue;
            components++;
            // A Component's link leads to a ring of its own, walked like the document's until it
            // comes back to its head.
            for (Cell* i = NextMember(m->link); i != m->link; i = NextMember(i)) {
                const int kind = ItemKind(i);
                if (kind != kItemLine && kind != kItemArc && kind != kItemPad && kind != kItemText) continue;
                items++;
                pads += ItemKind(i) == kItemPad;
                byLayer[ItemLayer(i)]++;
            }
        }
        EXPECT_EQ(components, 1);   // the drawing of the tab before is gone
        // The first record opens the Component and the last closes it, so neither becomes an item:
        // 50 records leave 48.
        EXPECT_EQ(items, int(c.records) - 2);
        EXPECT_EQ(pads, c.pads);
        // Layer 0 is allowed besides; it is none of the ten made above.
        for (const auto& [layer, count] : byLayer) EXPECT_TRUE(layer == 0 || layer == 1 || layer == 3 || layer == 7) << layer;
        EXPECT_GT(byLayer[1], 0);
        EXPECT_GT(byLayer[3], 0);
        EXPECT_EQ(logical->Zoom, 0);
        // Extents holds the low corner before the high one; a strict less on both axes means that
        // the drawing was measured and is not flat.
        EXPECT_LT(logical->Extents[0], logical->Extents[2]);
        EXPECT_LT(logical->Extents[1], logical->Extents[3]);
    }
    EXPECT_EQ(LoadDimensionDrawing(nullptr, kPackagePlcc), 0);
    EXPECT_EQ(MakeLogicalPreviewLayers(nullptr), 0);
    // The ring is reached through the window record, so it goes first.
    ReleaseCellTree(WindowRing(logical));
    FreeEditingWindowRecord(logical);
}

}  // namespace
