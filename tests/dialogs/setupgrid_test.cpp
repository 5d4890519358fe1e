// The grid-snap table and the auto-router set-up: what they show, the
// table commands, what is refused, and what reaches the header records.
#include "dialogs/setupgrid.h"

#include <gtest/gtest.h>

#include "core/datafile.h"
#include "core/items.h"
#include "core/options.h"
#include "core/sound.h"
#include "core/tables.h"
#include "core/units.h"
#include "nets/autoroutechoice.h"
#include "platform/posix/sound_fake.h"
#include "tests/testfiles.h"
#include "resources/setupdialogs.rh"

namespace {

// Each test gets a fresh PCB document plus the global state the dialogs depend on: the option
// flags, the sound fake and the units table. A test reads the header records into a dialog state,
// changes that state as a user would, then confirms or stores it. It checks the records as well as
// the state, because a refused confirm must leave the records as they were.
class SetupGrid : public ::testing::Test {
protected:
    // The document and its window are members, so they already exist when the units table is
    // loaded for the window. The tone option is switched on because a test counts beeps. The flags
    // are saved first, since they are global and outlive the test.
    void SetUp() override {
        savedOptions = OptionFlags;
        OptionFlags |= kOptionSoundblasterTones;
        ResetSoundFake();
        LoadSoundResources();
        LoadUnitsTable(window);
    }
    // The sound resources are loaded again while the fake reports none present, and the fake is
    // reset last. Later tests in the same program then do not inherit this fixture's sounds or
    // option flags.
    void TearDown() override {
        OptionFlags = savedOptions;
        TheSoundFake().resourcesPresent = false;
        LoadSoundResources();
        ResetSoundFake();
    }
    // 0.025" current, then 0.05" and 1/16", Index 2.
    void ThreeSnaps() {
        // The record's own value is the Index and its chain holds the lengths, the current one
        // first. Each append starts from the cell returned by the one before, which keeps the
        // order. The last cell holds a ratio as two floats, 1 and 16, and not as one double.
        Cell* record = GetHeaderRecord(head, kHeaderKeyGridsnaps);
        record->value = 2;
        Cell* c = ChainAppendValue(record, 4, 3, WordOf(0.025), WordOfInt(0));
        c = ChainAppendValue(c, 4, 2, WordOf(0.05), WordOfInt(0));
        ChainAppendValue(c, 8, 2, WordOfFloat(1.0f), WordOfFloat(16.0f));
    }
    // Lists the chain as text, so the current snap comes first and the table entries follow. A
    // document without the record gives an empty list.
    std::vector<std::string> StoredSnaps() {
        std::vector<std::string> out;
        Cell* record = FindHeaderRecord(head, kHeaderKeyGridsnaps);
        for (Cell* c = record ? record->link : nullptr; c; c = c->link) out.push_back(GridSnapText(window, c));
        return out;
    }
    std::vector<std::string> Sounds() { return TheSoundFake().played; }
    uint32_t savedOptions = 0;
    // The document must be declared before the window and head below it, because members are
    // initialised in order of declaration and those two copy its pointers.
    testfiles::TestDocument document{kEditorPcb, "C:\\board.pcb", 0x4336};
    EditingWindow* window = document.window;
    Cell* head = document.head;
};

}  // namespace

TEST_F(SetupGrid, TheTableShowsItsValuesTheIndexAndATrailingEmptyEntry) {
    ThreeSnaps();
    GridSnapsState s;
    ReadGridSnaps(window, &s);
    EXPECT_EQ(s.current, "0.025\"");
    EXPECT_EQ(s.entries, (std::vector<std::string>{"0.05\"", "1/16\"", ""}));
    // The stored Index counts table entries from 1, without the current value. Index 2 is
    // therefore entry 1, the 1/16".
    EXPECT_EQ(s.selection, 1);
    // Confirm without a change keeps the record as it was.
    int badField = -1, badEntry = -2;
    ASSERT_EQ(ConfirmGridSnaps(window, s, &badField, &badEntry), 1);
    // Three cells remain: the trailing empty entry exists only in the dialog state and is not
    // stored.
    EXPECT_EQ(StoredSnaps(), (std::vector<std::string>{"0.025\"", "0.05\"", "1/16\""}));
    EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyGridsnaps)->value, 2);
}

TEST_F(SetupGrid, TableCommandsWorkOnTheListAndBeepAtImpossiblePlaces) {
    ThreeSnaps();
    GridSnapsState s;
    ReadGridSnaps(window, &s);
    SelectGridSnapEntry(&s, 2);   // the trailing empty entry
    // The trailing entry is a place to insert and not a value, so it can be neither deleted nor
    // modified. Each refusal beeps once, which gives the two sounds expected below.
    EXPECT_EQ(DeleteGridSnapEntry(&s), 0);
    EXPECT_EQ(ModifyGridSnapEntry(&s, "1"), 0);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Beep", "Beep"}));
    EXPECT_EQ(InsertGridSnapEntry(&s, "0.1\""), 1);   // appends at the end of the table
    // The new value goes in front of the empty entry, so the table still ends with one and can be
    // appended to again.
    EXPECT_EQ(s.entries, (std::vector<std::string>{"0.05\"", "1/16\"", "0.1\"", ""}));
    EXPECT_EQ(s.current, "0.1\"");
    SelectGridSnapEntry(&s, 0);
    EXPECT_EQ(s.current, "0.05\"");
    EXPECT_EQ(DeleteGridSnapEntry(&s), 1);
    // The selection now stands on the entry that followed the deleted one. The current field is
    // not touched and still holds the deleted 0.05", which is why that value is stored first at
    // the end.
    EXPECT_EQ(s.entries[size_t(s.selection)], "1/16\"");
    ASSERT_EQ(ModifyGridSnapEntry(&s, ""), 1);   // an emptied entry stays, and Confirm skips it
    s.selection = -1;                           // nothing selected: Index 0
    EXPECT_EQ(InsertGridSnapEntry(&s, "2"), 0);
    int badField = 0, badEntry = 0;
    ASSERT_EQ(ConfirmGridSnaps(window, s, &badField, &badEntry), 1);
    // The current value comes first, the emptied entry is dropped and 0.1" remains. With selection
    // -1 the Index is stored as 0.
    EXPECT_EQ(StoredSnaps(), (std::vector<std::string>{"0.05\"", "0.1\""}));
    EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyGridsnaps)->value, 0);
}

TEST_F(SetupGrid, GridValuesOfZeroOrBelowAreRefusedAndNothingStored) {
    ThreeSnaps();
    struct Case {
        const char* name;
        const char* current;
        const char* entry;
        // The entry index is -1 when the current field is at fault, otherwise it is the position
        // in the table.
        int field, entryIndex;
    } cases[] = {
        {"current zero", "0", "0.05", SNAPS_CURRENT_SNAP, -1},
        {"current empty", "", "0.05", SNAPS_CURRENT_SNAP, -1},
        {"current negative", "-0.1", "0.05", SNAPS_CURRENT_SNAP, -1},
        {"entry zero", "0.1", "0.000", SNAPS_TABLE, 0},
        {"entry zero ratio", "0.1", "0/16", SNAPS_TABLE, 0},
    };
    for (const Case& c : cases) {
        GridSnapsState s;
        // The state is read anew for each case, so one case's bad text cannot reach the next. This
        // relies on the refused confirm before it having stored nothing.
        ReadGridSnaps(window, &s);
        s.current = c.current;
        s.entries[0] = c.entry;
        int badField = 0, badEntry = 0;
        EXPECT_EQ(ConfirmGridSnaps(window, s, &badField, &badEntry), 0) << c.name;
        EXPECT_EQ(badField, c.field) << c.name;
        EXPECT_EQ(badEntry, c.entryIndex) << c.name;
        // In the entry cases the current value 0.1 is acceptable, so finding the old 0.025" still
        // stored shows that the whole state is checked before the record is written.
        EXPECT_EQ(StoredSnaps(), (std::vector<std::string>{"0.025\"", "0.05\"", "1/16\""})) << c.name;
    }
}

// Adds the auto-router's side to the fixture. One store spreads over several header records,
// namely the route choice, the default via, the default line and the net scan clearances, so the
// tests check these separately.
class AutoRouteSetup : public SetupGrid {
protected:
    // Only layers 1 and 2 are copper and may be preselected. Layer 2 carries an extra bit beside
    // its kind, so a plain comparison with the copper kind would miss it.
    void Layers() {
        testfiles::AddLayer(head, 0, kLayerSilk, "Outline");
        testfiles::AddLayer(head, 1, kLayerCopper, "Top");
        testfiles::AddLayer(head, 2, kLayerCopper | 8, "Bottom");
        testfiles::AddLayer(head, 3, kLayerMask, "Mask");
    }
    AutoRouteState Opened() {
        AutoRouteState s;
        ReadAutoRoute(window, &s);
        return s;
    }
    // Gives all six lengths usable values, so that a test can spoil one at a time. The line to pad
    // clearance is 0 on purpose: a clearance may be 0, while a track, pad or hole may not.
    void Fill(AutoRouteState* s) {
        s->fields[AUTOROUTE_TRACK_LINE_SIZE] = "0.012";
        s->fields[AUTOROUTE_VIA_PAD_SIZE] = "0.05";
        s->fields[AUTOROUTE_VIA_HOLE_SIZE] = "0.028";
        s->fields[AUTOROUTE_LINE_TO_LINE_CLEARANCE] = "0.01";
        s->fields[AUTOROUTE_LINE_TO_PAD_CLEARANCE] = "0";
        s->fields[AUTOROUTE_PAD_TO_PAD_CLEARANCE] = "0.01";
    }
    // Reads a length from the header record and not from the dialog state, so it shows what was
    // really stored.
    double Sub(uint16_t key, uint8_t code) { return GetCellValue(FindHeaderSubCell(head, key, code)); }
};

TEST_F(AutoRouteSetup, APcbWithoutRecordTakesTheFirstEightPassesAndItsCopperLayers) {
    Layers();
    AutoRouteState s = Opened();
    ASSERT_EQ(s.algorithms.entries.size(), 10u);
    EXPECT_EQ(s.algorithms.entries[6].text, "\"L\" routes");
    // Ten passes are offered but only 0 to 7 start selected. Passes 8 and 9 have to be chosen.
    EXPECT_EQ(s.algorithms.selected, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(s.layers.selected, (std::vector<int>{1, 2}));
    EXPECT_EQ(AutoRouteControlEnabled(s, AUTOROUTE_APPLY), 0);

    Fill(&s);
    s.algorithms.selected = {1, 9};
    s.layers.selected = {2};
    // Apply follows the noted change and not the edited fields, so without this call it would stay
    // off.
    NoteAutoRouteChange(&s);
    EXPECT_EQ(AutoRouteControlEnabled(s, AUTOROUTE_APPLY), 1);
    int badField = -1;
    ASSERT_EQ(StoreAutoRoute(window, &s, &badField), 1);
    EXPECT_EQ(AutoRouteControlEnabled(s, AUTOROUTE_APPLY), 0) << "stored: Apply goes off";
    AutoRouteChoice choice = ReadAutoRouteChoice(head);
    // The passes are kept as a bit mask with one bit for each list position: 1 and 9 give 2 + 512
    // = 514.
    EXPECT_EQ(choice.passes, (1u << 1) | (1u << 9));
    EXPECT_EQ(choice.layers, std::vector<uint16_t>{2});
    // The record points at the layer's own cell and does not hold a number.
    EXPECT_EQ(FindSubCell(FindHeaderRecord(head, kHeaderKeyAutoRoute), kAutoRouteCodeLayer)->b.ptr, FindLayer(head, 2));
    // The via is round, of type 3; the track and clearances as typed.
    EXPECT_EQ(FindHeaderSubCell(head, kHeaderKeyDefaultVia, kPadType)->subType, kPadVia);
    // The single pad size field fills both the X and the Y size.
    EXPECT_DOUBLE_EQ(Sub(kHeaderKeyDefaultVia, kPadSizeX), 0.05);
    EXPECT_DOUBLE_EQ(Sub(kHeaderKeyDefaultVia, kPadSizeY), 0.05);
    EXPECT_DOUBLE_EQ(Sub(kHeaderKeyDefaultVia, kPadHole), 0.028);
    EXPECT_DOUBLE_EQ(Sub(kHeaderKeyDefaultLine, kLineWidth), 0.012);
    EXPECT_DOUBLE_EQ(Sub(kHeaderKeyNetScan, 1), 0.01);
    EXPECT_DOUBLE_EQ(Sub(kHeaderKeyNetScan, 2), 0.0);
    // The next opening shows what was stored (an Escape after Apply keeps it).
    AutoRouteState again = Opened();
    EXPECT_EQ(again.algorithms.selected, (std::vector<int>{1, 9}));
    EXPECT_EQ(again.layers.selected, std::vector<int>{2});
    EXPECT_EQ(again.fields[AUTOROUTE_TRACK_LINE_SIZE], "0.012\"");
}

TEST_F(AutoRouteSetup, LengthsTheBoardLacksShowTheRunsDefaultsAndConfirmAsShown) {
    Layers();
    // This makes a via record that has a hole of 0 and no size cell, so the defaults are tested
    // for a zero value, a missing cell and a missing record.
    SetCellDouble(GetHeaderSubCell(head, kHeaderKeyDefaultVia, kPadHole), 0.0);
    Cell* lineToLine = GetHeaderSubCell(head, kHeaderKeyNetScan, 1);
    lineToLine->subType = ValueSubType(3, 0);
    SetCellDouble(lineToLine, 0.006);
    AutoRouteState s = Opened();
    EXPECT_EQ(s.fields[AUTOROUTE_TRACK_LINE_SIZE], "0.009\"") << "no DefaultLine record";
    EXPECT_EQ(s.fields[AUTOROUTE_VIA_PAD_SIZE], "0.040\"") << "no size cell";
    EXPECT_EQ(s.fields[AUTOROUTE_VIA_HOLE_SIZE], "0.028\"") << "a hole of 0";
    EXPECT_EQ(s.fields[AUTOROUTE_LINE_TO_LINE_CLEARANCE], "0.006\"") << "held lengths as they are";
    int badField = -1;
    // No field is edited, so the shown texts, inch marks included, must be accepted as input. The
    // defaults then become stored values.
    ASSERT_EQ(StoreAutoRoute(window, &s, &badField), 1) << "refused field " << badField;
    EXPECT_DOUBLE_EQ(Sub(kHeaderKeyDefaultLine, kLineWidth), 0.009);
    EXPECT_DOUBLE_EQ(Sub(kHeaderKeyDefaultVia, kPadSizeX), 0.04);
    EXPECT_DOUBLE_EQ(Sub(kHeaderKeyDefaultVia, kPadHole), 0.028);
    EXPECT_DOUBLE_EQ(Sub(kHeaderKeyNetScan, 1), 0.006);
}

TEST_F(AutoRouteSetup, ASchematicShowsFivePassesAndLeavesNetScanAlone) {
    // Only the kind bits are replaced; the other flags in the subtype are kept. This must come
    // before the state is read, because the reading decides between PCB and schematic.
    document.head->subType = uint8_t((document.head->subType & ~kEditorKindMask) | kEditorSchematic);
    Layers();
    Cell* netScan = GetHeaderSubCell(head, kHeaderKeyNetScan, 1);
    // The 0.3 is a marker: if the store wrote clearances for a schematic, it would be overwritten.
    SetCellDouble(netScan, 0.3);
    AutoRouteState s = Opened();
    ASSERT_TRUE(s.schematic);
    EXPECT_EQ(s.algorithms.entries.size(), 5u);
    EXPECT_EQ(s.algorithms.entries[4].text, "SCH routes");
    EXPECT_EQ(s.algorithms.selected, (std::vector<int>{0, 1, 2, 3, 4}));
    for (int field : {AUTOROUTE_VIA_HOLE_SIZE, AUTOROUTE_LINE_TO_LINE_CLEARANCE, AUTOROUTE_LINE_TO_PAD_CLEARANCE, AUTOROUTE_PAD_TO_PAD_CLEARANCE}) {
        EXPECT_EQ(s.fields[field], "") << field;
        EXPECT_EQ(AutoRouteControlEnabled(s, field), 0) << field;
        // A spin control's number is its field's number plus 1, so the two must stay adjacent in
        // the resource header.
        EXPECT_EQ(AutoRouteControlEnabled(s, field + 1), 0) << "spin " << field;
    }
    s.fields[AUTOROUTE_TRACK_LINE_SIZE] = "0.01";
    s.fields[AUTOROUTE_VIA_PAD_SIZE] = "0.04";
    int badField = 0;
    // The four disabled fields are still empty, and a schematic's store must not refuse them.
    ASSERT_EQ(StoreAutoRoute(window, &s, &badField), 1);
    EXPECT_DOUBLE_EQ(Sub(kHeaderKeyNetScan, 1), 0.3);
    EXPECT_EQ(FindHeaderSubCell(head, kHeaderKeyNetScan, 2), nullptr);
    EXPECT_DOUBLE_EQ(Sub(kHeaderKeyDefaultVia, kPadHole), 0.0);
}

TEST_F(AutoRouteSetup, LengthsThatCannotBeUsedAndReadOnlyDocumentsStoreNothing) {
    Layers();
    struct Case {
        const char* name;
        int field;
        const char* text;
    } cases[] = {
        {"track zero", AUTOROUTE_TRACK_LINE_SIZE, "0"},
        {"track empty", AUTOROUTE_TRACK_LINE_SIZE, ""},
        {"via size negative", AUTOROUTE_VIA_PAD_SIZE, "-0.05"},
        {"hole zero", AUTOROUTE_VIA_HOLE_SIZE, "0/4"},
        {"clearance below zero", AUTOROUTE_PAD_TO_PAD_CLEARANCE, "-0.001"},
    };
    for (const Case& c : cases) {
        AutoRouteState s = Opened();
        Fill(&s);
        // One field is spoiled after a valid fill, so the reported field can only be this one.
        s.fields[c.field] = c.text;
        int badField = 0;
        EXPECT_EQ(StoreAutoRoute(window, &s, &badField), 0) << c.name;
        EXPECT_EQ(badField, c.field) << c.name;
        // Neither record may exist after a refusal, which shows that the lengths are checked
        // before the first record is made.
        EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyDefaultVia), nullptr) << c.name;
        EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyAutoRoute), nullptr) << c.name;
    }
    // This comes after the cases because the document stays read-only from here on.
    SetReadOnly(head, 1);
    AutoRouteState s = Opened();
    Fill(&s);
    NoteAutoRouteChange(&s);
    EXPECT_EQ(AutoRouteControlEnabled(s, AUTOROUTE_APPLY), 0);
    EXPECT_EQ(AutoRouteControlEnabled(s, AUTOROUTE_CONFIRM), 0);
    int badField = 0;
    // The store refuses by itself and does not rely on the disabled buttons.
    EXPECT_EQ(StoreAutoRoute(window, &s, &badField), 0);
    EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyAutoRoute), nullptr);
}
