// The Gerber output set-up: the dialog's tabs read from a document's
// GerberFile records, whatever their order, and stored back in tab order
// with new Sequence numbers; the drill legend's format, odd paste suffixes,
// mid layer and non-copper tabs, and the limit of 16 source layers.
#include "output/gerbersetup.h"

#include <gtest/gtest.h>

#include <string>

#include "core/datafile.h"
#include "format/headerparts.h"
#include "tests/render/renderdoc.h"
#include "tests/testfiles.h"

namespace {

class GerberSetupTest : public testfiles::TempFolderTest<> {
protected:
    GerberSetupTest() : TempFolderTest("gerbersetup") {}
    void TearDown() override {
        FreeDocumentWindow(window);
        TempFolderTest::TearDown();
    }
    Cell* Open(const std::string& records) {
        const std::string path = (folder / "board.pcb").string();
        testfiles::WriteWholeFile(path, "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: b.pcb\r\nFile Type: PCB\r\n\r\n" +
                                            records + "\r\nEND OF FILE\r\n");
        window = LoadNativeDocument(path);
        EXPECT_TRUE(window);
        return window ? window->ActiveDataFile : nullptr;
    }
    // Sequence, Type, Suffix and layers of every GerberFile record, in order.
    static std::string Records(Cell* document) {
        std::string text;
        for (Cell* m = NextMember(document); m != document && m->tag == kTagHeaderRecord; m = NextMember(m)) {
            if (CellKey(m) != kHeaderKeyGerberFile) continue;
            Cell* type = FindSubCell(m, 1);
            text += std::to_string(m->value) + ":" + std::to_string(type->subType) + ":" + CellName(type);
            for (Cell* c = m->link; c; c = c->link)
                if (c->tag == 2) text += "," + std::to_string(c->a.i);
            text += " ";
        }
        return text;
    }
    EditingWindow* window = nullptr;
};

}  // namespace

TEST_F(GerberSetupTest, TheNineFilesOfANewBoardAreStoredInTabOrder) {
    // The records of a new board's template, read in another order.
    Cell* document = Open(
        "GerberFile:: Type:8 Suffix:BOT Layers:8\r\nGerberFile:: Type:0 Suffix:TOP Layers:7\r\n"
        "GerberFile:: Type:10 Suffix:BSM Layers:6\r\nGerberFile:: Type:2 Suffix:TSM Layers:5\r\n"
        "GerberFile:: Type:14 Suffix:BSS Layers:4\r\nGerberFile:: Type:6 Suffix:TSS Layers:3\r\n"
        "GerberFile:: Type:7 Suffix:LST\r\nGerberFile:: Type:4 Suffix:DRL\r\nGerberFile:: Type:5 Suffix:SYM Layers:1\r\n");
    ASSERT_TRUE(document);
    ASSERT_EQ(StoreGerberSetup(document, ReadGerberSetup(document)), 1);
    EXPECT_EQ(Records(document), "0:5:SYM,1 1:4:DRL 2:7:LST 3:6:TSS,3 4:14:BSS,4 5:2:TSM,5 6:10:BSM,6 7:0:TOP,7 8:8:BOT,8 ");
}

TEST_F(GerberSetupTest, OptionsSuffixesAndExtraTabs) {
    Cell* document = Open(
        "GerberOut:: Flags:3\r\n"
        "GerberFile:: Type:6 Suffix:GKO Layers:0,2\r\n"          // non-copper, with its option
        "GerberFile:: Type:1 Suffix:GP2 Layers:9\r\n"            // an auto-negative plane
        "GerberFile:: Type:5 Suffix:DWG Layers:1\r\n"            // the legend in the other format
        "GerberFile:: Type:11 Suffix:PST Layers:3\r\n"           // bottom paste, odd suffix
        "GerberFile:: Type:0 Suffix:GP1 Layers:0,4\r\n"          // a mid layer without pads
        "GerberFile:: Type:0 Suffix:GP3 Layers:5\r\n");
    ASSERT_TRUE(document);
    GerberSetup setup = ReadGerberSetup(document);
    EXPECT_EQ(setup.flags, kGerberOutMillimetres | kGerberOutNoStamp);
    ASSERT_EQ(setup.tabs.size(), 9u);
    const char* names[] = {"Board", "Paste", "Silk", "Mask", "Copper", "Layer 1", "Layer 2", "Layer 3", "N/C 1"};
    for (size_t i = 0; i < 9; i++) EXPECT_EQ(setup.tabs[i].name, names[i]);
    EXPECT_EQ(setup.tabs[7].suffix[0], "GP3");
    EXPECT_TRUE(setup.tabs[0].flags[0] & kGerberFileOption) << "\"DWG\" shows \"Tavrel Format\"";
    EXPECT_EQ(setup.tabs[1].flags[1], kGerberFileEnabled);
    EXPECT_EQ(setup.tabs[5].suffix[0], "GP2");
    EXPECT_EQ(setup.tabs[5].flags[0], kGerberFileEnabled | kGerberAutoNegative);
    EXPECT_EQ(setup.tabs[6].flags[0], kGerberFileEnabled | kGerberFileOption);
    // Twenty layers selected in one list keep the first 16.
    std::vector<uint16_t> twenty;
    for (uint16_t i = 1; i <= 20; i++) twenty.push_back(i);
    SetGerberLayers(setup.tabs[8], 0, twenty);
    EXPECT_EQ(setup.tabs[8].layers[0].size(), 16u);
    // A suffix of eight characters keeps seven.
    setup.tabs[8].suffix[0] = "ABCDEFGH";
    ASSERT_EQ(StoreGerberSetup(document, setup), 1);
    EXPECT_EQ(Records(document),
              "0:5:DWG,0,1 1:11:BSP,3 2:1:GP2,9 3:0:GP1,0,4 4:0:GP3,5 5:6:ABCDEFG,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16 ");
}
