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

class SetupDialogs : public IsolationTest {
public:
    void SetUp() override {
        IsolationTest::SetUp();
        for (uint16_t n : {2, 5, 9}) testfiles::AddLayer(head, n, kLayerCopper, ("L" + std::to_string(n)).c_str());
        Signal("GND");
        Signal("VCC");
    }
    // Selects the entries of these layers (in the order given) in a list.
    static void SelectLayers(DialogValues& v, int id, std::initializer_list<int> layers) {
        ListFill& fill = v.lists[id];
        fill.selected.clear();
        for (int layer : layers)
            for (int i = 0; i < int(fill.entries.size()); i++)
                if (fill.entries[size_t(i)].data == layer && fill.entries[size_t(i)].record) fill.selected.push_back(i);
    }
    static void Choose(DialogValues& v, int id, const std::string& text) {
        ListFill& fill = v.lists[id];
        for (int i = 0; i < int(fill.entries.size()); i++)
            if (fill.entries[size_t(i)].text == text) fill.selection = i;
    }
    static std::vector<int> Sources(Cell* record, uint8_t tag) {
        std::vector<int> layers;
        for (Cell* c = record->link; c; c = c->link)
            if (c->tag == tag) layers.push_back(int(c->a.i));
        return layers;
    }
    static std::vector<std::string> SelectedTexts(const DialogValues& v, int id) {
        std::vector<std::string> texts;
        const ListFill& fill = v.lists.at(id);
        for (int i : fill.selected) texts.push_back(fill.entries[size_t(i)].text);
        return texts;
    }
};

TEST_F(SetupDialogs, FloodFillOnANewBoardStoresZerosThatTheEngineReadsAsDefaults) {
    ASSERT_EQ(FindHeaderRecord(head, kHeaderKeyFloodFill), nullptr);
    DialogValues v;
    ASSERT_EQ(OpenFloodFillDialog(window, &v), 1);
    Cell* record = FindHeaderRecord(head, kHeaderKeyFloodFill);
    ASSERT_NE(record, nullptr) << "opening makes the record";
    for (uint8_t tag = kFloodToLine; tag <= kFloodTargetLayer; tag++) EXPECT_NE(FindSubCell(record, tag), nullptr) << int(tag);
    for (int id : {FLOOD_LINE_FIELD, FLOOD_TO_LINE_FIELD, FLOOD_TO_PAD_FIELD, FLOOD_HATCH_GRID_FIELD})
        EXPECT_EQ(ReadLengthText(window, v.texts[id].c_str(), kNoUnitCombo, nullptr), 0.0) << v.texts[id];
    EXPECT_EQ(v.lists[FLOOD_HOT_SIGNAL_COMBO].entries[size_t(v.lists[FLOOD_HOT_SIGNAL_COMBO].selection)].text, "[None]");

    ASSERT_EQ(StoreFloodFillDialog(window, v), 1);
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
    DialogValues v;
    ASSERT_EQ(OpenFloodFillDialog(window, &v), 1);
    v.texts[FLOOD_LINE_FIELD] = "0.012";
    v.texts[FLOOD_TO_LINE_FIELD] = "0.02";
    v.texts[FLOOD_TO_PAD_FIELD] = "0.03";
    v.texts[FLOOD_HATCH_GRID_FIELD] = "0.05";
    Choose(v, FLOOD_HOT_SIGNAL_COMBO, "GND");
    Choose(v, FLOOD_COLD_SIGNAL_COMBO, "VCC");
    Choose(v, LAYER_COMBO, "L5");
    SelectLayers(v, FLOOD_SOURCE_LIST, {5, 2, 9});
    ASSERT_EQ(StoreFloodFillDialog(window, v), 1);

    Cell* record = FindHeaderRecord(head, kHeaderKeyFloodFill);
    EXPECT_EQ(Sources(record, kFloodSourceLayer), (std::vector<int>{2, 5, 9})) << "list order is layer order";
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(record, kFloodLine)), 0.012);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(record, kFloodHatchGrid)), 0.05);
    EXPECT_EQ(FindSubCell(record, kFloodHotSignal)->b.cell, Signal("GND"));
    EXPECT_EQ(FindSubCell(record, kFloodColdSignal)->b.cell, Signal("VCC"));
    EXPECT_EQ(FindSubCell(record, kFloodTargetLayer)->a.i, 5);

    // Opened again, the dialog shows the same choices.
    DialogValues again;
    ASSERT_EQ(OpenFloodFillDialog(window, &again), 1);
    EXPECT_DOUBLE_EQ(ReadLengthText(window, again.texts[FLOOD_TO_PAD_FIELD].c_str(), kNoUnitCombo, nullptr), 0.03);
    EXPECT_EQ(SelectedTexts(again, FLOOD_SOURCE_LIST), (std::vector<std::string>{"L2", "L5", "L9"}));
    EXPECT_EQ(again.lists[LAYER_COMBO].entries[size_t(again.lists[LAYER_COMBO].selection)].data, 5);

    // Choosing fewer layers drops the others.
    SelectLayers(again, FLOOD_SOURCE_LIST, {9});
    ASSERT_EQ(StoreFloodFillDialog(window, again), 1);
    EXPECT_EQ(Sources(record, kFloodSourceLayer), (std::vector<int>{9}));
}

TEST_F(SetupDialogs, TrackIsolationStoresBothSides) {
    // A top record that already names its output file: its text must not
    // be taken for a source layer.
    Cell* top = GetHeaderRecord(head, kHeaderKeyTopIsolation);
    StoreCellText(top, "amp-t.cnc");
    DialogValues v;
    ASSERT_EQ(OpenTrackIsolationDialog(window, &v), 1);
    ASSERT_NE(FindHeaderRecord(head, kHeaderKeyBottomIsolation), nullptr);
    EXPECT_EQ(v.texts[ISOLATION_PASS_FIELD], "0");

    const int b = ISOLATION_BOTTOM_OFFSET;
    v.texts[ISOLATION_PASS_FIELD] = "2";
    v.texts[ISOLATION_TOOL_FIELD] = "0.008";
    v.texts[ISOLATION_FLOOD_TOOL_FIELD] = "0.03";
    v.texts[ISOLATION_ANGLE_FIELD] = "90";
    Choose(v, ISOLATION_SIGNAL_COMBO, "GND");
    Choose(v, ISOLATION_TARGET_COMBO, "L9");
    SelectLayers(v, ISOLATION_SOURCE_LIST, {2, 5});
    v.texts[ISOLATION_PASS_FIELD + b] = "-3";   // a negative count asks for none
    v.texts[ISOLATION_ANGLE_FIELD + b] = "405";
    SelectLayers(v, ISOLATION_SOURCE_LIST + b, {9});
    ASSERT_EQ(StoreTrackIsolationDialog(window, v), 1);

    Cell* bottom = FindHeaderRecord(head, kHeaderKeyBottomIsolation);
    EXPECT_EQ(FindSubCell(top, kIsoPassCount)->a.i, 2);
    EXPECT_EQ(FindSubCell(bottom, kIsoPassCount)->a.i, 0);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(top, kIsoTool)), 0.008);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(top, kIsoFloodTool)), 0.03);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(top, kIsoFloodAngle)), 0.25) << "90 degrees kept as turns";
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(bottom, kIsoFloodAngle)), 0.125) << "wrapped into one turn";
    EXPECT_EQ(FindSubCell(top, kIsoTargetLayer)->a.i, 9);
    EXPECT_EQ(FindSubCell(top, kIsoTargetLayer)->b.cell, Signal("GND"));
    EXPECT_EQ(FindSubCell(bottom, kIsoTargetLayer)->b.cell, nullptr);
    EXPECT_EQ(Sources(top, kIsoSourceLayer), (std::vector<int>{2, 5}));
    EXPECT_EQ(Sources(bottom, kIsoSourceLayer), (std::vector<int>{9}));
    char name[32] = "";
    CopyCellText(name, sizeof name, FirstTextCell(top));
    EXPECT_STREQ(name, "amp-t.cnc") << "the output file name stays";

    DialogValues again;
    ASSERT_EQ(OpenTrackIsolationDialog(window, &again), 1);
    EXPECT_DOUBLE_EQ(ReadAngleText(again.texts[ISOLATION_ANGLE_FIELD].c_str(), kNoUnitCombo, nullptr, 0), 90.0 / 360.0)
        << again.texts[ISOLATION_ANGLE_FIELD];
    EXPECT_NE(again.texts[ISOLATION_ANGLE_FIELD].find("90"), std::string::npos);
    EXPECT_EQ(SelectedTexts(again, ISOLATION_SOURCE_LIST), (std::vector<std::string>{"L2", "L5"}));
    EXPECT_EQ(SelectedTexts(again, ISOLATION_SOURCE_LIST + b), (std::vector<std::string>{"L9"}));
}

TEST_F(SetupDialogs, NoDocumentOpensNothing) {
    window->ActiveDataFile = nullptr;
    DialogValues v;
    EXPECT_EQ(OpenFloodFillDialog(window, &v), 0);
    EXPECT_EQ(OpenTrackIsolationDialog(window, &v), 0);
    EXPECT_EQ(StoreFloodFillDialog(window, v), 0);
    EXPECT_EQ(StoreTrackIsolationDialog(nullptr, v), 0);
    window->ActiveDataFile = head;
}

}  // namespace
