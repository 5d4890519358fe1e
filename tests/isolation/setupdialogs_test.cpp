// The Flood Fill and Track Isolation settings dialogs without their windows:
// opening completes the records, confirming stores what was typed and
// chosen, and the engine reads it back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dialogs/fieldtext.h"
#include "dialogs/fillers.h"
#include "isolation/setupdialogs.h"
#include "tests/isolation/isofixture.h"
#include "tests/testfiles.h"

namespace {

using isofixture::IsolationTest;

// Gives the dialogs a board with layers and signals to list. The helpers stand in for the user by
// changing the selection in a ListFill, and read the result back from the record's cells.
class SetupDialogs : public IsolationTest {
public:
    void SetUp() override {
        IsolationTest::SetUp();
        // The numbers have gaps, so a layer number does not run in step with its place in a list.
        for (uint16_t n : {2, 5, 9}) testfiles::AddLayer(head, n, kLayerCopper, ("L" + std::to_string(n)).c_str());
        Signal("GND");
        Signal("VCC");
    }
    // Selects the entries of these layers (in the order given) in a list.
    static void SelectLayers(ListFill& fill, std::initializer_list<int> layers) {
        // Replaces the old selection. The outer loop runs over the wanted layers, so the indices
        // land in the caller's order and not in list order. An entry without a record is passed
        // over even when its number matches.
        fill.selected.clear();
        for (int layer : layers)
            for (int i = 0; i < int(fill.entries.size()); i++)
                if (fill.entries[size_t(i)].data == layer && fill.entries[size_t(i)].record) fill.selected.push_back(i);
    }
    // Works by the shown text. If nothing matches, the old selection stays and no failure is
    // raised here; the checks after the store have to catch it.
    static void Choose(ListFill& fill, const std::string& text) {
        for (int i = 0; i < int(fill.entries.size()); i++)
            if (fill.entries[size_t(i)].text == text) fill.selection = i;
    }
    // Walks the record's chain and returns the layers in stored order, duplicates included, so
    // tests can check order as well as content.
    static std::vector<int> Sources(Cell* record, uint8_t tag) {
        std::vector<int> layers;
        for (Cell* c = record->link; c; c = c->link)
            if (c->tag == tag) layers.push_back(int(c->a.i));
        return layers;
    }
    static std::vector<std::string> SelectedTexts(const ListFill& fill) {
        std::vector<std::string> texts;
        for (int i : fill.selected) texts.push_back(fill.entries[size_t(i)].text);
        return texts;
    }
};

TEST_F(SetupDialogs, FloodFillOnANewBoardStoresZerosThatTheEngineReadsAsDefaults) {
    ASSERT_EQ(FindHeaderRecord(head, kHeaderKeyFloodFill), nullptr);
    FloodFillFields f;
    ASSERT_EQ(OpenFloodFillDialog(window, &f), 1);
    Cell* record = FindHeaderRecord(head, kHeaderKeyFloodFill);
    ASSERT_NE(record, nullptr) << "opening makes the record";
    // The loop counts through the tag values, so it needs the tags from kFloodToLine to
    // kFloodTargetLayer to be consecutive, each with a cell made by opening.
    for (uint8_t tag = kFloodToLine; tag <= kFloodTargetLayer; tag++) EXPECT_NE(FindSubCell(record, tag), nullptr) << int(tag);
    // The texts are compared by the length they read as, so the way a zero is written does not
    // matter.
    for (const std::string* text : {&f.line, &f.toLine, &f.toPad, &f.hatchGrid})
        EXPECT_EQ(ReadLengthText(window, text->c_str(), kNoUnitCombo, nullptr), 0.0) << *text;
    EXPECT_EQ(f.hotSignal.entries[size_t(f.hotSignal.selection)].text, "[None]");

    ASSERT_EQ(StoreFloodFillDialog(window, f), 1);
    // A new work object holds nothing from the dialog, so what it reads can only come from the
    // records. The stored zero tool and grid come out as 0.002 and 0.008, while target layer 0 and
    // the null signal stay as they are.
    IsolationWork fresh;
    fresh.window = window;
    fresh.dataFile = head;
    ASSERT_EQ(ReadFloodFillSetup(&fresh), 1);
    EXPECT_DOUBLE_EQ(fresh.tool, 0.002);
    EXPECT_DOUBLE_EQ(fresh.hatchGrid, 0.008);
    EXPECT_EQ(fresh.targetLayer, 0);
    EXPECT_EQ(fresh.hotSignal, nullptr);
}

TEST_F(SetupDialogs, FloodFillKeepsWhatWasTypedAndChosen) {
    FloodFillFields f;
    ASSERT_EQ(OpenFloodFillDialog(window, &f), 1);
    f.line = "0.012";
    f.toLine = "0.02";
    f.toPad = "0.03";
    f.hatchGrid = "0.05";
    Choose(f.hotSignal, "GND");
    Choose(f.coldSignal, "VCC");
    Choose(f.targetLayer, "L5");
    // Given out of order on purpose: the 2, 5, 9 read back below show that the order of selecting
    // does not reach the record.
    SelectLayers(f.sourceLayers, {5, 2, 9});
    ASSERT_EQ(StoreFloodFillDialog(window, f), 1);

    Cell* record = FindHeaderRecord(head, kHeaderKeyFloodFill);
    EXPECT_EQ(Sources(record, kFloodSourceLayer), (std::vector<int>{2, 5, 9})) << "list order is layer order";
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(record, kFloodLine)), 0.012);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(record, kFloodHatchGrid)), 0.05);
    // Signals are kept as a cell pointer in word b, the target layer as a number in word a.
    EXPECT_EQ(FindSubCell(record, kFloodHotSignal)->b.cell, Signal("GND"));
    EXPECT_EQ(FindSubCell(record, kFloodColdSignal)->b.cell, Signal("VCC"));
    EXPECT_EQ(FindSubCell(record, kFloodTargetLayer)->a.i, 5);

    // Opened again, the dialog shows the same choices.
    FloodFillFields again;
    ASSERT_EQ(OpenFloodFillDialog(window, &again), 1);
    // The pad clearance was not checked in the record above; this round trip covers it.
    EXPECT_DOUBLE_EQ(ReadLengthText(window, again.toPad.c_str(), kNoUnitCombo, nullptr), 0.03);
    EXPECT_EQ(SelectedTexts(again.sourceLayers), (std::vector<std::string>{"L2", "L5", "L9"}));
    EXPECT_EQ(again.targetLayer.entries[size_t(again.targetLayer.selection)].data, 5);

    // Choosing fewer layers drops the others.
    SelectLayers(again.sourceLayers, {9});
    // Storing replaces the source layer cells and does not add to them: 2, 5, 9 becomes just 9.
    // The record pointer fetched before is used again, so the store has to keep the record itself
    // in place.
    ASSERT_EQ(StoreFloodFillDialog(window, again), 1);
    EXPECT_EQ(Sources(record, kFloodSourceLayer), (std::vector<int>{9}));
}

TEST_F(SetupDialogs, TrackIsolationStoresBothSides) {
    // A top record that already names its output file: its text must not
    // be taken for a source layer.
    Cell* top = GetHeaderRecord(head, kHeaderKeyTopIsolation);
    StoreCellText(top, "amp-t.cnc");
    TrackIsolationFields f;
    ASSERT_EQ(OpenTrackIsolationDialog(window, &f), 1);
    // This test made only the top record itself; opening the dialog must see to the bottom one.
    ASSERT_NE(FindHeaderRecord(head, kHeaderKeyBottomIsolation), nullptr);
    EXPECT_EQ(f.sides[0].passes, "0");

    // Index 0 is the top side and 1 the bottom. These are references, so the edits below go
    // straight into the fields that are stored.
    IsolationSideFields& t = f.sides[0];
    IsolationSideFields& b = f.sides[1];
    t.passes = "2";
    t.tool = "0.008";
    t.floodTool = "0.03";
    t.angle = "90";
    Choose(t.signal, "GND");
    Choose(t.targetLayer, "L9");
    SelectLayers(t.sourceLayers, {2, 5});
    b.passes = "-3";   // a negative count asks for none
    // More than a full turn: 405 - 360 = 45 degrees, and 45 / 360 = 0.125 turns is what the record
    // must hold.
    b.angle = "405";
    SelectLayers(b.sourceLayers, {9});
    ASSERT_EQ(StoreTrackIsolationDialog(window, f), 1);

    Cell* bottom = FindHeaderRecord(head, kHeaderKeyBottomIsolation);
    EXPECT_EQ(FindSubCell(top, kIsoPassCount)->a.i, 2);
    EXPECT_EQ(FindSubCell(bottom, kIsoPassCount)->a.i, 0);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(top, kIsoTool)), 0.008);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(top, kIsoFloodTool)), 0.03);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(top, kIsoFloodAngle)), 0.25) << "90 degrees kept as turns";
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(bottom, kIsoFloodAngle)), 0.125) << "wrapped into one turn";
    EXPECT_EQ(FindSubCell(top, kIsoTargetLayer)->a.i, 9);
    // One cell carries both choices of a side: the target layer in word a and the signal in word
    // b. The bottom side chose no signal, so its pointer must be null.
    EXPECT_EQ(FindSubCell(top, kIsoTargetLayer)->b.cell, Signal("GND"));
    EXPECT_EQ(FindSubCell(bottom, kIsoTargetLayer)->b.cell, nullptr);
    EXPECT_EQ(Sources(top, kIsoSourceLayer), (std::vector<int>{2, 5}));
    EXPECT_EQ(Sources(bottom, kIsoSourceLayer), (std::vector<int>{9}));
    char name[32] = "";
    CopyCellText(name, sizeof name, FirstTextCell(top));
    EXPECT_STREQ(name, "amp-t.cnc") << "the output file name stays";

    TrackIsolationFields again;
    ASSERT_EQ(OpenTrackIsolationDialog(window, &again), 1);
    // ReadAngleText returns turns, so 90 degrees is expected as 0.25. The next check looks at the
    // text itself, because the user must see degrees and not the stored fraction.
    EXPECT_DOUBLE_EQ(ReadAngleText(again.sides[0].angle.c_str(), kNoUnitCombo, nullptr, 0), 90.0 / 360.0)
        << again.sides[0].angle;
    EXPECT_NE(again.sides[0].angle.find("90"), std::string::npos);
    // The sides were given different layers, so a mix-up between the two records would show here.
    EXPECT_EQ(SelectedTexts(again.sides[0].sourceLayers), (std::vector<std::string>{"L2", "L5"}));
    EXPECT_EQ(SelectedTexts(again.sides[1].sourceLayers), (std::vector<std::string>{"L9"}));
}

// Without a document both the open and the store calls must return 0. The last call goes further
// and passes no window at all.
TEST_F(SetupDialogs, NoDocumentOpensNothing) {
    window->ActiveDataFile = nullptr;
    FloodFillFields flood;
    TrackIsolationFields isolation;
    EXPECT_EQ(OpenFloodFillDialog(window, &flood), 0);
    EXPECT_EQ(OpenTrackIsolationDialog(window, &isolation), 0);
    EXPECT_EQ(StoreFloodFillDialog(window, flood), 0);
    EXPECT_EQ(StoreTrackIsolationDialog(nullptr, isolation), 0);
    // The window gets its document back before the fixture is torn down.
    window->ActiveDataFile = head;
}

}  // namespace
