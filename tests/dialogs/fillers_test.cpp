// The entries of the dialogs' layer, signal, font and fixed lists, and the
// files of a folder that match a pattern.
#include "dialogs/fillers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/datafile.h"
#include "core/items.h"
#include "core/tables.h"
#include "tests/testfiles.h"

namespace {

// Each test gets a document with five layers, two of them hidden, and layer 1 as the current one.
// The list functions fill one ListFill, and the tests compare its texts, data and selection.
class FillersTest : public ::testing::Test {
protected:
    void SetUp() override {
        head = CreateDataFile(nullptr, nullptr, 2u << 16);
        // Bit 24 of the colour word hides a layer: 0x1000000 and 0x1FFFFFF carry it, the other
        // colours do not.
        GetLayerByName(head, kLayerCopper, 0xFF0000, 0, "Top Copper");        // 0
        GetLayerByName(head, kLayerSilk, 0x1000000, 0, "Hidden Silk");        // 1
        GetLayerByName(head, kLayerCopper | 8, 0x0000FF, 0, "Bottom Copper"); // 2
        GetLayerByName(head, kLayerDrawing, 0x1FFFFFF, 0, "Hidden Drawing");  // 3
        // This layer takes the number 0xFFFF instead of the next free one. Lists show it as "***"
        // at the end, so a position in a list must not be taken for a layer number.
        GetLayerByName(head, kLayerDrawing, 0, 0, "Ratnest");                 // 0xFFFF
        // The display record's value is the current layer. It is the hidden layer 1, so that the
        // combos have to deal with a current layer that is not shown.
        GetHeaderRecord(head, kHeaderKeyDisplay)->value = 1;
    }
    void TearDown() override { ReleaseCellTree(head->link); }
    static std::vector<std::string> Texts(const ListFill& f) {
        std::vector<std::string> t;
        for (const ListEntry& e : f.entries) t.push_back(e.text);
        return t;
    }
    Cell* head = nullptr;
    ListFill fill;
};

TEST_F(FillersTest, LayerListsShowEveryLayerAndSelectTheCurrentOne) {
    ASSERT_EQ(LayerListEntries(head, 1, &fill), 1);
    EXPECT_EQ(Texts(fill), (std::vector<std::string>{"0 = Top Copper", "1 = Hidden Silk", "2 = Bottom Copper",
                                                    "3 = Hidden Drawing", "*** = Ratnest"}));
    EXPECT_EQ(fill.selection, 1);
    EXPECT_EQ(fill.entries[4].data, 0xFFFF);
    EXPECT_EQ(LayerListEntries(nullptr, 0, &fill), 0);
}

TEST_F(FillersTest, LayerCombosListShownLayersAndTheOneToSelect) {
    // A layer of 0 or more asks for that layer, which is listed even when hidden. A negative one
    // puts "None" in front and starts at layer -n - 1: -1 starts at 0 and -3 at 2. In the last row
    // the current layer 1 lies below that start, so the selection falls back to "None".
    struct { const char* name; int layer; std::vector<std::string> texts; int selection; } cases[] = {
        {"None and the current hidden layer", -1, {"None", "Top Copper", "Hidden Silk", "Bottom Copper", "Ratnest"}, 2},
        {"a hidden layer asked for", 3, {"Top Copper", "Bottom Copper", "Hidden Drawing", "Ratnest"}, 2},
        {"None from layer 2 up", -3, {"None", "Bottom Copper", "Ratnest"}, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(LayerComboEntries(head, c.layer, &fill), 1);
        EXPECT_EQ(Texts(fill), c.texts) << c.name;
        EXPECT_EQ(fill.selection, c.selection) << c.name;
    }
}

TEST_F(FillersTest, RouteLayersAreTheCopperLayersWithoutARecord) {
    ASSERT_EQ(RouteLayerEntries(head, &fill), 1);
    // Without a record of its own, the route list selects the copper layers, 0 and 2. The extra
    // bit 8 in the type of layer 2 does not stop it from counting as copper.
    EXPECT_EQ(fill.selected, (std::vector<int>{0, 2}));
    Cell* route = GetHeaderRecord(head, kHeaderKeyAutoRoute);
    // Once the record names a layer, here 1 in the first word, the default set no longer applies,
    // and even a layer that is not copper is selected.
    ChainAppendFields(route, 33, 0, 0, WordOfInt(1), WordOfInt(0));
    ASSERT_EQ(RouteLayerEntries(head, &fill), 1);
    EXPECT_EQ(fill.selected, (std::vector<int>{1}));
    Cell* blockRecord = GetHeaderRecord(head, kHeaderKeyBlockRegion);
    // A block record carries its layer number in the argument before the two words, not in the
    // first word as the route record does.
    ChainAppendFields(blockRecord, 1, 0, 2, WordOfInt(0), WordOfInt(0));
    ASSERT_EQ(BlockLayerEntries(head, &fill), 1);
    EXPECT_EQ(fill.selected, (std::vector<int>{2}));
}

TEST_F(FillersTest, SignalsFontsAndFixedLists) {
    char gnd[] = "GND", vcc[] = "VCC";
    // VCC is added first to show that the combo sorts by name. "[None]" takes position 0, so GND
    // is at 1.
    GetSignalName(head, vcc);
    Cell* g = GetSignalName(head, gnd);
    ASSERT_EQ(SignalComboEntries(head, g, &fill), 1);
    EXPECT_EQ(Texts(fill), (std::vector<std::string>{"[None]", "GND", "VCC"}));
    EXPECT_EQ(fill.selection, 1);
    // Number 99 is no font of this document, so the selection falls to the first entry. The last
    // entry, with data -1, is the command to choose a new font.
    ASSERT_EQ(FontComboEntries(head, 99, &fill), 1);
    EXPECT_EQ(fill.entries.back().data, -1);
    EXPECT_EQ(fill.entries.back().text, "<select new font>");
    EXPECT_EQ(fill.selection, 0);
    // 0x13 & 15 is 3, which selects entry 3. A code beyond the list, such as 7 among three names,
    // selects nothing and gives -1.
    ASSERT_EQ(FixedListEntries(kAnchorCodeNames, 16, 0x13 & 15, &fill), 1);
    EXPECT_EQ(fill.entries[size_t(fill.selection)].text, "3 = Bottom Offset");
    ASSERT_EQ(FixedListEntries(kMirrorAxisNames, 3, 7, &fill), 1);
    EXPECT_EQ(fill.selection, -1);
}

}  // namespace

namespace {

class FolderListing : public testfiles::TempFolderTest<> {
protected:
    FolderListing() : TempFolderTest("listing") {}
};

}  // namespace

TEST_F(FolderListing, OnlyFilesMatchingThePatternAreListedAndFoldersCountAsFound) {
    for (const char* name : {"Ttl.lib", "MICRO.LIB", "notes.txt"}) std::ofstream(folder / name) << "x";
    // These folders match the pattern by name. They must not appear among the files, yet a match
    // on a folder alone still returns 1.
    std::filesystem::create_directory(folder / "old.lib");
    std::filesystem::create_directory(folder / "only");
    std::filesystem::create_directory(folder / "only" / "sub.lib");
    struct Case {
        const char* name;
        std::string where;
        const char* pattern;
        int found;
        std::vector<std::string> files;
    } cases[] = {
        {"files of any letter case, not the folder", folder.string(), "*.lib", 1, {"MICRO.LIB", "Ttl.lib"}},
        {"a folder alone is found, no file listed", (folder / "only").string(), "*.lib", 1, {}},
        {"nothing matches", folder.string(), "*.sch", 0, {}},
        {"missing folder", (folder / "gone").string(), "*.lib", 0, {}},
        {"search text too long", folder.string() + std::string(300, 'x'), "*.lib", 0, {}},
    };
    for (const Case& c : cases) {
        // The entry put in beforehand proves that the list is emptied on each call, also when
        // nothing is found or the folder does not exist.
        std::vector<std::string> names = {"stale"};
        EXPECT_EQ(FilesInFolder(c.where.c_str(), c.pattern, &names), c.found) << c.name;
        // The order in which a folder yields its files is not fixed, so the names are sorted
        // first. Capitals sort before small letters, which puts MICRO.LIB in front.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.files) << c.name;
    }
}

TEST(KeystrokeKeys, FiftyOneNamesInTheListsOrder) {
    std::vector<std::string> names = KeystrokeKeyNames();
    ASSERT_EQ(names.size(), 51u);
    // The list runs F11/F12, then F1 to F10 four times (plain, Alt, Ctl, Shift), then Alt-1 to
    // Alt-9 and Alt-0: 1 + 4 * 10 + 10 = 51. The rows check the ends of these groups, where a
    // shift by one would show.
    const std::pair<size_t, const char*> rows[] = {{0, "F11/F12"}, {1, "F1"},       {10, "F10"},   {11, "Alt-F1"},
                                                   {21, "Ctl-F1"},  {31, "Shift-F1"}, {40, "Shift-F10"}, {41, "Alt-1"},
                                                   {49, "Alt-9"},   {50, "Alt-0"}};
    for (const auto& [at, name] : rows) EXPECT_EQ(names[at], name) << at;
}
