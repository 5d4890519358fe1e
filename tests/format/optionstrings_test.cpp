// Settings option strings: each option sets its header record as the table
// of cases says (checked through the record line it writes back), records
// that are updated keep the cells an option does not name, the selectors
// that are refused, and the DOS signs translated as old texts are stored.
#include "format/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "format/headerrecords.h"

namespace {

// Feeds settings option strings to ApplySettingsOption and checks the header records they leave
// behind, either as record text through Line or cell by cell. The fixture builds a fresh window
// and data file for each test, but options applied within one test pile up on the same records, so
// the order of the calls is part of what is tested. Line and Count look only at the run of header
// records at the front of the file's ring. Two tests at the end need no data file: they check the
// reading of option letters and the storing of text in chains of cells.
class OptionStringsTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = NewEditingWindowRecord(kEditorPcb, 0);
        head = CreateDataFile(window, "C:\\board.pcb", (kEditorPcb << 16) | 0x4336);
        window->ActiveDataFile = head;
    }
    void TearDown() override {
        // The ring is reached through the window record, so the cells have to go before the window
        // does.
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
    // The last record of the key as a record line.
    std::string Line(uint16_t key) {
        // The scan keeps the last match, which matters for keys with several records: after
        // "-bsecond.lib" the line is that of Sequence:1, not of the first library. It stops at the
        // first member that is no header record, so a record placed behind an item counts as
        // absent.
        Cell* last = nullptr;
        for (Cell* m = NextMember(head); m != head && m->tag == kTagHeaderRecord; m = NextMember(m))
            if (CellKey(m) == key) last = m;
        // No expected line in the table looks like this, so a record that was not made shows up as
        // a readable mismatch instead of a null dereference.
        if (!last) return "(none)";
        // The vector starts out zeroed, so a record shorter than the buffer comes back as an ended
        // string.
        std::vector<char> buffer(4096);
        OutCursor out = OutCursorOf(buffer.data(), buffer.size());
        WriteHeaderRecord(WindowRing(window), last, out, 0);
        return buffer.data();
    }
    int Count(uint16_t key) {
        int n = 0;
        // Walks the same front run as Line; the comparison adds 1 for a match and 0 otherwise.
        for (Cell* m = NextMember(head); m != head && m->tag == kTagHeaderRecord; m = NextMember(m)) n += CellKey(m) == key;
        return n;
    }
    EditingWindow* window = nullptr;
    Cell* head = nullptr;
};

// One step of the table: the option to apply, what the call must answer, and which record to read
// back. An option that changes two records needs two rows, as "-gc" has for FloodFill and NetScan.
struct OptionCase {
    const char* option;
    // Not a sign that something was changed: "-y3" answers 0 and still sets the layer of the
    // Display record.
    int answer;
    uint16_t key;
    const char* line;   // the record as it is written afterwards
};

// Rows lean on the rows before them, so moving or removing one changes what later ones must
// expect. "-gs" alone shows Index:3 because "-GS1/40,2,1/2000" left it, and "-gm3,6,3,0" shows the
// colours that "-gd" set. In "-gs" a whole number counts thousandths (25 gives .025) while 1/40
// stays a ratio, and the index is written one higher than it is given: 0 becomes 1, 2 becomes 3.
const OptionCase kOptions[] = {
    {"-gs25", 1, kHeaderKeyGridsnaps, "Gridsnaps:: Current:.025\" Index:0 Table:"},
    {"-gs0.025,0,0.001,0.005,0.025,0.100", 1, kHeaderKeyGridsnaps,
     "Gridsnaps:: Current:.025\" Index:1 Table:.001\",.005\",.025\",.100\""},
    {"-gs0.025,0,1,5,25,100", 1, kHeaderKeyGridsnaps, "Gridsnaps:: Current:.025\" Index:1 Table:.001\",.005\",.025\",.100\""},
    {"-GS1/40,2,1/2000", 1, kHeaderKeyGridsnaps, "Gridsnaps:: Current:1/40\" Index:3 Table:1/2000\""},
    {"-gs", 1, kHeaderKeyGridsnaps, "Gridsnaps:: Current:.000\" Index:3 Table:"},
    {"-dp.01,.005,.025,.025", 1, kHeaderKeyGerberOut,
     "GerberOut:: MaskPadSwell:.010\" StencilPadShrink:.005\" PlanePadSwell:.025\" PlaneHoleSwell:.025\" FloodLineWidth:.002\""},
    {"-dyDRL:4", 1, kHeaderKeyGerberFile, "GerberFile:: Sequence:0 Type:4 Suffix:DRL"},
    {"-dyTOOLONGSUFFIX:1,1,2", 1, kHeaderKeyGerberFile, "GerberFile:: Sequence:1 Type:1 Suffix:TOOLONG Layers:1,2"},
    // A Display record made by an option starts with the default draw modes.
    {"-gd.1,FFFFFF,909090,ffffff,FFFF00", 1, kHeaderKeyDisplay,
     "Display:: Layer:0 DrawModes:00030607 DotSpacing:.1 DotColor:FFFFFF BackgroundColor:909090 HighlightColor:FFFFFF "
     "AttentionColor:FFFF00"},
    {"-gm3,6,3,0", 1, kHeaderKeyDisplay,
     "Display:: Layer:0 DrawModes:00030603 DotSpacing:.1 DotColor:FFFFFF BackgroundColor:909090 HighlightColor:FFFFFF "
     "AttentionColor:FFFF00"},
    {"-y3", 0, kHeaderKeyDisplay,
     "Display:: Layer:3 DrawModes:00030603 DotSpacing:.1 DotColor:FFFFFF BackgroundColor:909090 HighlightColor:FFFFFF "
     "AttentionColor:FFFF00"},
    {"-gp5,0,1.0,0,0,0,0", 1, kHeaderKeyPrint, "Print:: Flags:35 Scaling:1 Bounds:0,0;0,0"},
    {"-gp255,2,.5,0,0,8.5,11,7", 1, kHeaderKeyPrint, "Print:: Flags:239,2,7 Scaling:.5 Bounds:0,0;8.5,11"},
    {"-gc0,0,0,0,0,0", 1, kHeaderKeyFloodFill,
     "FloodFill:: FloodToLine:.000\" FloodToPad:.000\" FloodLine:.000\" HatchGrid:.050\" TargetLayer:0"},
    {"-gc0,0,0,0,0,0", 1, kHeaderKeyNetScan, "NetScan:: LineToLine:.000\" LineToPad:.000\" PadToPad:.000\" RatLine:.000\""},
    {"-gc.01,.02,.008,.009,.012,.006,.005,GND VCC,1,2,3", 1, kHeaderKeyFloodFill,
     "FloodFill:: FloodToLine:.010\" FloodToPad:.020\" FloodLine:.006\" HatchGrid:.050\" HotSignal:GND ColdSignal:VCC "
     "TargetLayer:1 SourceLayers:2,3"},
    {"-gc.01,.02,.008,.009,.012,.006,.005,GND VCC,1,2,3", 1, kHeaderKeyNetScan,
     "NetScan:: LineToLine:.008\" LineToPad:.009\" PadToPad:.012\" RatLine:.005\""},
    {"-gtT2,.01,.002,.02,.03,.005,.01,GND,1,1,2", 1, kHeaderKeyTopIsolation,
     "TopIsolation:: PassCount:2 IsoTool:.010\" IsoOverlap:.002\" IsoClearance:.020\" FloodTool:.030\" FloodAngle:0 "
     "FloodOverlap:.005\" FloodClearance:.010\" Signal:GND TargetLayer:1 SourceLayers:1,2"},
    {"-gtb1,.01,.002,.02,.03,.005,.01,2,1", 1, kHeaderKeyBottomIsolation,
     "BottomIsolation:: PassCount:1 IsoTool:.010\" IsoOverlap:.002\" IsoClearance:.020\" FloodTool:.030\" FloodAngle:0 "
     "FloodOverlap:.005\" FloodClearance:.010\" TargetLayer:2 SourceLayers:1"},
    {"-gtB1,.01,.002,.02,.03,.005,.01,-3", 1, kHeaderKeyBottomIsolation,
     "BottomIsolation:: PassCount:1 IsoTool:.010\" IsoOverlap:.002\" IsoClearance:.020\" FloodTool:.030\" FloodAngle:0 "
     "FloodOverlap:.005\" FloodClearance:.010\" TargetLayer:-3"},
    {"-gz1.5,-.25", 1, kHeaderKeyZeroPoint, "ZeroPoint:: X:1.5 Y:-.25"},
    {"-il.01", 1, kHeaderKeyDefaultLine, "DefaultLine:: Layer:0 Width:.010\""},
    {"-ip1,0,.1,.1,.048", 1, kHeaderKeyDefaultPad, "DefaultPad:: Type:T1 Size:.100\" Hole:.048\""},
    {"-ip6,2,.1,.05,0,.25", 1, kHeaderKeyDefaultPad, "DefaultPad:: Layer:2 Type:S2 Size:.100\",.050\" Rotation:.25"},
    {"-it.048", 1, kHeaderKeyDefaultText, "DefaultText:: Layer:0 Height:.048\""},
    {"-iv0,.05,.028", 1, kHeaderKeyDefaultVia, "DefaultVia:: Type:T3 Size:.050\" Hole:.028\""},
    {"-iv2,.05,0", 1, kHeaderKeyDefaultVia, "DefaultVia:: Layer:2 Type:S3 Size:.050\""},
    {"-ix.05", 1, kHeaderKeyPlaceXYDimension, "PlaceXYDimension:: Size:.050\""},
    {"-y0:AA00AA,55FF55,0,0,Pad Master", 1, kHeaderKeyLayer,
     "Layer:: Sequence:0 Type:0 Screen:+AA00AA Print:+55FF55 Name:Pad Master"},
    {"-y255:FFFF00,FFFF,135,Ratnest", 1, kHeaderKeyLayer, "Layer:: Sequence:65535 Type:7 Screen:+FFFF00 Print:+00FFFF Name:Ratnest"},
    {"-bC:\\libs\\a.lib", 1, kHeaderKeyLibrary, "Library:: Sequence:0 Name:C:\\libs\\a.lib"},
    {"-bsecond.lib", 1, kHeaderKeyLibrary, "Library:: Sequence:1 Name:second.lib"},
    {"-gu1mil,1/1000\"", 1, kHeaderKeyUnits, "Units:: Default:1mil Table:1/1000\" FileType:2-C6"},
    {"-gu1.000000\",25.4mm,0cm,2/-1x", 1, kHeaderKeyUnits, "Units:: Default:1.000000\" Table:25.4mm,1cm,2/1x FileType:2-C6"},
};

}  // namespace

// The cases run in turn on one document, so the updated records show what
// earlier options left.
TEST_F(OptionStringsTest, EachOptionSetsItsRecord) {
    // The checks do not stop the loop, so one wrong record can also fail later rows that build on
    // it; the first option named in the trace is the one to look at.
    for (const OptionCase& c : kOptions) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(ApplySettingsOption(head, c.option), c.answer);
        EXPECT_EQ(Line(c.key), c.line);
    }
}

TEST_F(OptionStringsTest, UpdatedRecordsKeepWhatTheOptionDoesNotName) {
    // The starting values differ from what a new Display record would get, and RatnestColor is a
    // field that "-gd" has no place for, so anything reset by the option is seen.
    ParseHeaderRecord(head, kHeaderKeyDisplay, "Layer:2 DrawModes:00010203 DotSpacing:.2 RatnestColor:123456");
    ApplySettingsOption(head, "-gd.1,FFFFFF,909090,FFFFFF,FFFF00");
    Cell* display = FindHeaderRecord(head, kHeaderKeyDisplay);
    // The layer is held in the record cell itself, not in a sub cell.
    EXPECT_EQ(display->value, 2);
    EXPECT_EQ(FindSubCell(display, 33)->a.u, 0x00010203u);
    EXPECT_EQ(FindSubCell(display, 39)->a.u, 0x123456u);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(display, 34)), 0.1);
    // Checked apart from the number, because an equal value would not show a change in how it is
    // stored.
    EXPECT_EQ(FindSubCell(display, 34)->subType, 6);
    // Print keeps its transparency colour; GerberOut its flags.
    ParseHeaderRecord(head, kHeaderKeyPrint, "Flags:1 TransparencyColor:00FF00");
    // The option gives three fields only; the colour has to survive both the fields given and
    // those left out.
    ApplySettingsOption(head, "-gp1,0,2");
    EXPECT_EQ(FindHeaderSubCell(head, kHeaderKeyPrint, 39)->a.u, 0x00FF00u);
    EXPECT_EQ(FindHeaderSubCell(head, kHeaderKeyPrint, 34)->subType, 4);
    ParseHeaderRecord(head, kHeaderKeyGerberOut, "Flags:9");
    ApplySettingsOption(head, "-dp.1");
    // The flags sit in the record cell's value, which an option that names only the first swell
    // must leave at 9.
    EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyGerberOut)->value, 9);
}

TEST_F(OptionStringsTest, LibrariesAndGerberFilesAreAddedAndRemovedWhole) {
    ApplySettingsOption(head, "-ba.lib");
    ApplySettingsOption(head, "-bb.lib");
    ApplySettingsOption(head, "-dyGTL:1,1");
    ApplySettingsOption(head, "-dyGBL:1,2");
    EXPECT_EQ(Count(kHeaderKeyLibrary), 2);
    EXPECT_EQ(Count(kHeaderKeyGerberFile), 2);
    // A record added after others whose numbers have a gap takes the number
    // after the highest, never that of another record.
    ReleaseCellTree(FindHeaderRecord(head, kHeaderKeyLibrary));
    ApplySettingsOption(head, "-bc.lib");
    // Removing a.lib leaves one record, numbered 1. Counting the records would give the new one 1
    // again; the highest number plus one gives 2.
    EXPECT_EQ(Line(kHeaderKeyLibrary), "Library:: Sequence:2 Name:c.lib");
    EXPECT_EQ(Count(kHeaderKeyLibrary), 2);
    // A selector with nothing after it removes every record of its key and still answers 1.
    EXPECT_EQ(ApplySettingsOption(head, "-b"), 1);
    EXPECT_EQ(ApplySettingsOption(head, "-dy"), 1);
    EXPECT_EQ(Count(kHeaderKeyLibrary), 0);
    EXPECT_EQ(Count(kHeaderKeyGerberFile), 0);
}

TEST_F(OptionStringsTest, UnitsAndGridsKeepTheirUnits) {
    ApplySettingsOption(head, "-gu1.000000\",25.4mm");
    Cell* units = FindHeaderRecord(head, kHeaderKeyUnits);
    // Each unit is a pair of cells, tag 3 and then tag 15, and both carry the unit's index: 0 for
    // the default, 1 for the first of the table. For the tag 3 cell the subType equals the
    // decimals written, 6 for 1.000000 and 1 for 25.4.
    const struct { uint8_t tag; uint16_t index; uint8_t subType; } expected[] = {
        {3, 0, 6}, {15, 0, 0}, {3, 1, 1}, {15, 1, 0},
    };
    const Cell* c = units->link;
    for (const auto& e : expected) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->tag, e.tag);
        EXPECT_EQ(c->value, e.index);
        EXPECT_EQ(c->subType, e.subType);
        c = c->link;
    }
    // Without this a chain with surplus cells would pass, since the loop looks at four only.
    EXPECT_EQ(c, nullptr);
    // Three links on is the tag 3 cell of the second pair. The comparison is exact: 25.4 must be
    // kept as given and not pass through another unit.
    EXPECT_EQ(GetCellValue(units->link->link->link), 25.4);
    // A grid value is kept in the unit it names, not converted.
    ApplySettingsOption(head, "-gs.5mm,0,1/40\",2mm");
    Cell* grid = FindHeaderRecord(head, kHeaderKeyGridsnaps)->link;
    // The 0 after .5mm is the index and makes no grid, so three cells follow. 2mm is stored as
    // 0.002 because whole numbers count thousandths in any unit, while .5mm keeps its 0.5.
    const struct { uint8_t tag; uint8_t subType; double value; } grids[] = {
        {4, 0x11, 0.5}, {8, 0x02, 0.025}, {4, 0x03, 0.002},
    };
    for (const auto& g : grids) {
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->tag, g.tag);
        EXPECT_EQ(grid->subType, g.subType);
        // A grid ratio is told by its tag, not by its precision.
        double value = grid->tag == 8 ? double(RatioNumerator(grid)) / RatioDenominator(grid) : CellDouble(grid);
        EXPECT_DOUBLE_EQ(value, g.value);
        grid = grid->link;
    }
    // Units beyond index 15 do not fit.
    std::string many = "-gu1x";
    // Makes 21 units with the default, of which indexes 0 to 15 can hold 16.
    for (int i = 1; i <= 20; i++) many += ",2u" + std::to_string(i);
    ApplySettingsOption(head, many.c_str());
    int pairs = 0;
    // One tag 3 cell per unit, so this counts units. The pointer was taken at the start of the
    // test: "-gu" has to refill the same record cell for it to stay good.
    for (c = units->link; c; c = c->link) pairs += c->tag == 3;
    EXPECT_EQ(pairs, 16);
}

TEST_F(OptionStringsTest, LayersAreMadeWithTheirNamesAndColours) {
    EXPECT_EQ(ApplySettingsOption(head, "-y1:FF0000,00FF00,130,7,Copper \xF8 Top"), 1);
    Cell* layer = FindLayer(head, 1);
    ASSERT_NE(layer, nullptr);
    Cell* screen = FindSubCell(layer, kLayerCodeScreen);
    EXPECT_EQ(screen->subType, 2);   // 130 & 0x7F
    EXPECT_EQ(screen->a.u, 0xFF0000u);
    EXPECT_EQ(screen->b.i, -1);
    EXPECT_EQ(FindSubCell(layer, kLayerCodePrint)->a.u, 0x00FF00u);
    char name[32];
    // The name is the chain that follows the print cell, not a sub cell with a code of its own.
    CopyCellText(name, sizeof name, FindSubCell(layer, kLayerCodePrint)->link);
    EXPECT_STREQ(name, "Copper \xB0 Top");
    // Layer 257 is layer 1 again, replaced; a number alone sets the current layer.
    ApplySettingsOption(head, "-y257:0,0,0,Other");
    // The same cell, not just an equal one: the layer is refilled in place, so pointers to it stay
    // good.
    EXPECT_EQ(FindLayer(head, 1), layer);
    CopyCellText(name, sizeof name, FindSubCell(layer, kLayerCodePrint)->link);
    EXPECT_STREQ(name, "Other");
    EXPECT_EQ(ApplySettingsOption(head, "-y255"), 0);
    // The test makes no Display record itself; one must exist after "-y" for its value to be read
    // here.
    EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyDisplay)->value, kRatnestLayer);
}

TEST_F(OptionStringsTest, SelectorsThatAreNotKnown) {
    // A known first letter answers 1 even when the rest selects nothing, as in "-dq" or "-gtX1,2";
    // an unknown first letter, or none, answers 0.
    const struct { const char* option; int answer; } cases[] = {
        {"-gx0,0,0,0", 1}, {"-dq", 1}, {"-i", 1}, {"-gt", 1}, {"-gtX1,2", 1},
        {"-q1", 0}, {"-", 0}, {"", 0}, {"-1", 0},
    };
    int before = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) before++;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(ApplySettingsOption(head, c.option), c.answer);
    }
    int after = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) after++;
    // Compares the number of members, so it catches records added or removed, not ones altered.
    EXPECT_EQ(after, before);
    EXPECT_EQ(ApplySettingsOption(nullptr, "-gs25"), 0);
    EXPECT_EQ(ApplySettingsOption(head, nullptr), 0);
}

TEST(OptionLetters, LettersAreUpperCasedAndTheEndStays) {
    const char* text = "gS1";
    const char* p = text;
    EXPECT_EQ(NextOptionLetter(p), 'G');
    EXPECT_EQ(NextOptionLetter(p), 'S');
    EXPECT_EQ(NextOptionLetter(p), '1');
    EXPECT_EQ(NextOptionLetter(p), 0);
    // The end was read once by the call before; the pointer must rest on the terminator and not
    // step past it.
    EXPECT_EQ(p, text + 3);
}

TEST(TextChunks, OldSignsAreTranslatedAndChainsEndProperly) {
    Cell* cell = AllocCell();
    // One cell takes 11 characters and the twelfth opens a second; the last text, 21 characters
    // long, still fits in two.
    const struct { const char* text; const char* stored; int cells; } cases[] = {
        {"\xAB\xAC\xAD \xE6\xEA\xF1\xF8", "\xBD\xBC\xBE \xB5\x80\xB1\xB0", 1},
        {"exactly 11.", "exactly 11.", 1},
        {"twelve chars", "twelve chars", 2},
        {"twenty-two characters", "twenty-two characters", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(StoreTextChunks(cell, c.text), 1);
        int count = 0;
        // Starts at the link, so the owning cell is not counted.
        for (Cell* t = cell->link; t; t = t->link) count++;
        EXPECT_EQ(count, c.cells);
        char text[64];
        CopyCellText(text, sizeof text, cell->link);
        EXPECT_STREQ(text, c.stored);
        // The owner is used again for the next case, so only the chain behind it goes.
        FreeChain(cell);
    }
    EXPECT_EQ(StoreTextChunks(cell, ""), 0);
    EXPECT_EQ(StoreTextChunks(cell, nullptr), 0);
    EXPECT_EQ(StoreTextChunks(nullptr, "x"), 0);
    // Holds only if FreeChain cleared the link and the refused calls added nothing.
    EXPECT_EQ(cell->link, nullptr);
    FreeCell(cell);
}
