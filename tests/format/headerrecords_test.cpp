// Header record lines of the native text format: every record that is read
// written and parsed back into the same cells (through both unit contexts),
// what a file leaves out by EditorKind, the records that find or add rather
// than replace, layer renumbering of everything a file writes, names that
// cannot shift fields, and lines that change nothing.
#include "format/headerrecords.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/units.h"
#include "format/records.h"
#include "tests/testfiles.h"

namespace {

using testfiles::AddLayer;

// Every sub-cell of a record as text, so that two records compare with a
// readable difference. The record's own number is left out.
std::string Describe(const Cell* record) {
    // Text cells print their characters, bounded by strnlen because a full cell need not end in a
    // zero; the others print tag, subType, value and both raw data words. A data word that holds a
    // cell pointer prints as an address, so two descriptions agree there when both point at the
    // very same cell.
    std::string text;
    char line[160];
    for (const Cell* c = record->link; c; c = c->link) {
        if (c->tag == 0) {
            text += "  text '" + std::string(CellChars(c), strnlen(CellChars(c), kCellTextSize)) + "'\n";
            continue;
        }
        // The longest possible line is under 50 characters, so the 160-byte buffer cannot cut one
        // and hide a difference.
        std::snprintf(line, sizeof line, "  %02X %02X %04X %016llX %016llX\n", c->tag, c->subType, c->value,
                      static_cast<unsigned long long>(c->a.u), static_cast<unsigned long long>(c->b.u));
        text += line;
    }
    return text;
}

// Returns the first sub-cell with tag 0, the tag that marks text, or null when the record holds
// none.
Cell* FirstTextOf(Cell* record) {
    Cell* c = record->link;
    while (c && c->tag != 0) c = c->link;
    return c;
}

// The last header record of the key (a Library or GerberFile line adds one).
Cell* LastRecord(Cell* head, uint16_t key) {
    Cell* last = nullptr;
    // The scan stops at the first member that is not a header record, so it relies on header
    // records standing together right after the head. An absent key gives null, which callers must
    // check before using the result.
    for (Cell* m = NextMember(head); m != head && m->tag == kTagHeaderRecord; m = NextMember(m))
        if (CellKey(m) == key) last = m;
    return last;
}

// The tests share one way in and one way out: Parse feeds a line to the document, Write turns a
// record back into text. The document lives as long as the test, so lines parsed earlier in a test
// still shape later results.
class HeaderRecordsTest : public testfiles::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // This line must be parsed before the units table is loaded. It gives the inch mark index
        // 0 and mm index 1, which the lengths in the tests below depend on.
        Parse("Units:: Default:1.000000\" Table:25.4mm");
        LoadUnitsTable(window);
    }
    void Parse(const std::string& line, int headerFlag = 1) {
        // The reader hands back the position it was given, for unknown and dropped lines too, so
        // each parsed line also checks that a header record does not move the place where reading
        // goes on.
        EXPECT_EQ(ParseNativeRecord(head, head, line.c_str(), 0, 0, 0, headerFlag), head);
    }
    // Mode 0 writes a full copy with sequence numbers, mode 2 writes what goes into a file. An
    // empty result means that the writer left the record out.
    std::string Write(Cell* record, int mode = 0, Cell* unitContext = nullptr,
                      const LayerRenumbering* renumbering = nullptr) {
        // The buffer starts as zeros, so a record that writes nothing reads back as an empty
        // string.
        std::vector<char> buffer(8192);
        OutCursor out = OutCursorOf(buffer.data(), buffer.size());
        int length = WriteHeaderRecord(unitContext ? unitContext : context, record, out, mode, renumbering);
        // The returned length must match the text, which catches a missing terminator or a zero
        // byte in the middle of the line.
        EXPECT_EQ(size_t(length), std::strlen(buffer.data()));
        return buffer.data();
    }
};

// One table row: the key finds the record after parsing. A non-null `written` also tells the tests
// that the cells need not survive, since the writer normalises or drops something.
struct RoundTrip {
    const char* name;
    uint16_t key;
    const char* line;
    const char* written;   // the record written back; null: the same as `line`
};

// Lines written as the writer writes them, unless `written` says otherwise.
const RoundTrip kRoundTrips[] = {
    {"zero point", kHeaderKeyZeroPoint, "ZeroPoint:: X:1.5 Y:-.25", nullptr},
    {"grids", kHeaderKeyGridsnaps, "Gridsnaps:: Current:.025\" Index:1 Table:.001\",.005\",.025\",.100\"", nullptr},
    {"grids by ratio", kHeaderKeyGridsnaps, "Gridsnaps:: Current:1/40\" Index:0 Table:1/2000\",.5mm", nullptr},
    {"display", kHeaderKeyDisplay,
     "Display:: Layer:2 DrawModes:00030607 DotSpacing:.1 DotColor:FFFFFF BackgroundColor:909090 "
     "HighlightColor:FFFFFF AttentionColor:FFFF00",
     nullptr},
    {"display by layer name", kHeaderKeyDisplay, "Display:: Layer:\"Top\" DotColor:00FF00 RatnestColor:123456",
     "Display:: Layer:1 DrawModes:00030607 DotSpacing:0 DotColor:00FF00 BackgroundColor:909090 "
     "HighlightColor:FFFFFF AttentionColor:FFFF00"},
    {"print", kHeaderKeyPrint, "Print:: Flags:1,2,3 Scaling:1.5 Bounds:0,0;8.5,11 TransparencyColor:FFFFFF", nullptr},
    {"print flags alone", kHeaderKeyPrint, "Print:: Flags:5", "Print:: Flags:5 Scaling:0 Bounds:0,0;0,0"},
    {"print colour byte", kHeaderKeyPrint, "Print:: Flags:1 Color:7", "Print:: Flags:1,0,7 Scaling:0 Bounds:0,0;0,0"},
    {"layer", kHeaderKeyLayer, "Layer:: Sequence:3 Type:10 Screen:+00FF00 Print:+0000FF Name:Inner 1", nullptr},
    {"hidden layer", kHeaderKeyLayer, "Layer:: Sequence:4 Type:7 Screen:-FFFFFF Print:-000000 Name:Hidden", nullptr},
    {"font", kHeaderKeyFont, "Font:: Sequence:16 Name:Arial/B", nullptr},
    {"block", kHeaderKeyBlockRegion, "BlockRegion:: Bounds:0,0;2,1 InsertionPoint:1,.5 Vertices:0,0;2,0;2,1 Layers:1,2",
     nullptr},
    {"block by aliases", kHeaderKeyBlockRegion, "blockregion:: l:2 v:1,1;3,3 p:.5,.5 b:0,0;4,4",
     "BlockRegion:: Bounds:0,0;4,4 InsertionPoint:.5,.5 Layers:2 Vertices:1,1;3,3"},
    // A vertex list may end in ";": the field after it is no vertex.
    {"block vertices ending in a semicolon", kHeaderKeyBlockRegion,
     "BlockRegion:: Bounds:0,0;2,1 Vertices:0,0;2,0; Layers:1,2 InsertionPoint:1,.5",
     "BlockRegion:: Bounds:0,0;2,1 InsertionPoint:1,.5 Vertices:0,0;2,0 Layers:1,2"},
    {"block vertices ending the line in a semicolon", kHeaderKeyBlockRegion,
     "BlockRegion:: Bounds:0,0;2,1 InsertionPoint:1,.5 Vertices:0,0;2,0;",
     "BlockRegion:: Bounds:0,0;2,1 InsertionPoint:1,.5 Vertices:0,0;2,0"},
    {"net scan", kHeaderKeyNetScan, "NetScan:: LineToLine:.010\" LineToPad:.012\" PadToPad:.015\" RatLine:.25mm", nullptr},
    {"net scan in any case", kHeaderKeyNetScan, "NetScan:: ratline:.005\" linetoline:.01\"",
     "NetScan:: LineToLine:.01\" LineToPad:0\" PadToPad:0\" RatLine:.005\""},
    {"flood fill", kHeaderKeyFloodFill,
     "FloodFill:: FloodToLine:.01\" FloodToPad:.02\" FloodLine:.008\" HatchGrid:.05\" HotSignal:GND ColdSignal:VCC "
     "TargetLayer:1 SourceLayers:1,2",
     nullptr},
    {"top isolation", kHeaderKeyTopIsolation,
     "TopIsolation:: Mirror:Yes PassCount:2 IsoTool:.01\" IsoOverlap:.002\" IsoClearance:.02\" FloodTool:.03\" "
     "FloodAngle:45\xB0 FloodOverlap:.005\" FloodClearance:.01\" Signal:GND TargetLayer:1 SourceLayers:1,2 "
     "Name:\"top cut\"",
     nullptr},
    {"bottom isolation", kHeaderKeyBottomIsolation,
     "BottomIsolation:: PassCount:1 IsoTool:0\" IsoOverlap:0\" IsoClearance:0\" FloodTool:0\" FloodAngle:0 "
     "FloodOverlap:0\" FloodClearance:0\" TargetLayer:2 Name:bottom",
     nullptr},
    {"drill isolation", kHeaderKeyDrillIsolation, "DrillIsolation:: Mirror:Yes TargetLayer:1 Name:drill", nullptr},
    {"route isolation reads three fields", kHeaderKeyRouteIsolation,
     "RouteIsolation:: Mirror:1 PassCount:3 TargetLayer:2 Name:route", "RouteIsolation:: Mirror:Yes TargetLayer:2 Name:route"},
    {"path isolation", kHeaderKeyPathIsolation, "PathIsolation:: Zero:Yes Name:\"C:\\\\out\\\\path 1.nc\"", nullptr},
    {"bill of materials", kHeaderKeyBomOut, "BomOut:: TVFile:1,bom TVColumns:3,1,2 RNFile:2,ref RNColumns:0", nullptr},
    {"autorouter", kHeaderKeyAutoRoute, "AutoRoute:: Algorithms:001F Layers:1,2", nullptr},
    {"library", kHeaderKeyLibrary, "Library:: Sequence:0 Name:C:\\libs\\my parts.lib", nullptr},
    {"gerber output", kHeaderKeyGerberOut,
     "GerberOut:: MaskPadSwell:.004\" StencilPadShrink:.002\" PlanePadSwell:.01\" PlaneHoleSwell:.012\" "
     "FloodLineWidth:.002\" Flags:3",
     "GerberOut:: MaskPadSwell:.004\" StencilPadShrink:.002\" PlanePadSwell:.01\" PlaneHoleSwell:.012\" "
     "FloodLineWidth:.002\""},
    {"gerber file", kHeaderKeyGerberFile, "GerberFile:: Sequence:0 Type:4 Suffix:DRL Layers:1,2", nullptr},
    {"xy dimension", kHeaderKeyPlaceXYDimension, "PlaceXYDimension:: Size:.05\"", nullptr},
    {"xy dimension by its other keyword", kHeaderKeyPlaceXYDimension, "DefaultXYDimension:: Z:1.5mm",
     "PlaceXYDimension:: Size:1.5mm"},
    {"place component", kHeaderKeyPlaceComponent, "PlaceComponent:: BgLayer:2", nullptr},
    {"default line", kHeaderKeyDefaultLine, "DefaultLine:: Layer:\"Top\" W:.010\"", "DefaultLine:: Layer:0 Width:.010\""},
    {"default arc", kHeaderKeyDefaultArc,
     "DefaultArc:: Layer:0 Radius:.1\" Width:.01\" Angle:.25 Sweep:.5 Eccentricity:.5 Rotation:90\xB0", nullptr},
    {"default spiral", kHeaderKeyDefaultSpiral, "DefaultSpiral:: Layer:0 Width:.01\" Radii:.1\",.5\" Angles:.25,.75", nullptr},
    {"default spiral pairs from one value", kHeaderKeyDefaultSpiral, "DefaultSpiral:: R:.2\" A:.5",
     "DefaultSpiral:: Layer:0 Width:0\" Radii:.2\",.2\" Angles:.5,.5"},
    {"default pad", kHeaderKeyDefaultPad, "DefaultPad:: Layer:\"Top\" Type:T1 Size:.06\" Hole:.03\" Pin:A1", nullptr},
    {"surface default pad", kHeaderKeyDefaultPad, "DefaultPad:: Layer:\"Bottom\" Type:S2 Size:.06\",.03\" Rotation:90\xB0",
     nullptr},
    {"default via", kHeaderKeyDefaultVia, "DefaultVia:: Type:T3 Size:.05\" Hole:.028\"", nullptr},
    {"default via on a named layer", kHeaderKeyDefaultVia, "DefaultVia:: L:Bottom T:T0 Z:.05\" H:.028\" I:7",
     "DefaultVia:: Layer:\"Bottom\" Type:T0 Size:.05\" Hole:.028\""},
    {"default text", kHeaderKeyDefaultText, "DefaultText:: Layer:0 Rotation:90\xB0 Anchor:C Font:15 Style:2 Height:.1\"",
     nullptr},
    // Last, since they change the units of the lines above.
    {"units", kHeaderKeyUnits, "Units:: Default:1.000000\" Table:25.4mm,2.54cm FileType:2-C6", nullptr},
    {"units by ratio", kHeaderKeyUnits, "Units:: Default:1mil Table:1/1000\" FileType:2-C6", nullptr},
    {"unit names that begin as a number goes on", kHeaderKeyUnits,
     "Units:: Default:1.000000\" Table:0.....,2.5.5x FileType:2-C6",
     "Units:: Default:1.000000\" Table:0_...,2.5_5x FileType:2-C6"},
};

}  // namespace

TEST_F(HeaderRecordsTest, EveryRecordRoundTripsIntoTheSameCells) {
    // The rows run in order against one document, so a row that changes shared state, as the units
    // rows do, affects the rows after it.
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        Parse(c.line);
        // Library and GerberFile lines add a record at each parse. The last one is the one just
        // read; looking up the first would compare the same record with itself.
        Cell* first = LastRecord(head, c.key);
        ASSERT_NE(first, nullptr);
        std::string written = Write(first);
        EXPECT_EQ(written, c.written ? c.written : c.line);
        // The descriptions are taken as strings before the second parse, because for most keys
        // that parse empties and refills the same record and `first` then shows the new cells.
        std::string cells = Describe(first);
        // For the library row the first record writes Sequence:0 in mode 0 and the second
        // Sequence:1; mode 2 leaves the number out, so the two lines can be compared.
        std::string file = Write(first, 2);   // without the numbers that differ when a record is added
        Parse(written);
        Cell* second = LastRecord(head, c.key);
        // A record written as it was read gives the same cells back; one
        // that dropped a field gives the same record again.
        if (!c.written) {
            EXPECT_EQ(Describe(second), cells);
        }
        EXPECT_EQ(Write(second, 2), file);
    }
}

TEST_F(HeaderRecordsTest, ThroughANodeTheCellsComeBackToo) {
    // A node writes lengths and grids with the document's own unit names.
    Parse("Units:: Default:1.000000\" Table:25.4mm,1000mil");
    // The table row is written with `head->link` as the unit context instead of the fixture's own,
    // and the cells must still come back unchanged.
    for (const RoundTrip& c : kRoundTrips) {
        // Units rows would replace the table set above, and rows with a `written` text are not
        // expected to give the same cells back.
        if (c.key == kHeaderKeyUnits || c.written) continue;
        SCOPED_TRACE(c.name);
        Parse(c.line);
        Cell* first = LastRecord(head, c.key);
        std::string cells = Describe(first);
        std::string written = Write(first, 0, head->link);
        Parse(written);
        EXPECT_EQ(Describe(LastRecord(head, c.key)), cells) << written;
    }
}

// A unit is stored as two cells with the same index: tag 3 holds the factor, tag 15 the name. The
// default unit is index 0 and the table goes on from 1.
TEST_F(HeaderRecordsTest, UnitsAreReadIntoIndexedPairs) {
    Parse("Units:: Default:1.000000\" Table:25.4mm,2.54cm");
    Cell* units = FindHeaderRecord(head, kHeaderKeyUnits);
    // The precision is the number of decimals as typed: 1.000000 gives 6, 25.4 gives 1 and 2.54
    // gives 2. Rows with a name are checked for the name alone, so their factor and precision are
    // fillers.
    const struct { uint8_t tag; int index; double factor; int precision; const char* name; } expected[] = {
        {3, 0, 1.0, 6, nullptr}, {15, 0, 0, 0, "\""}, {3, 1, 25.4, 1, nullptr},
        {15, 1, 0, 0, "mm"},     {3, 2, 2.54, 2, nullptr}, {15, 2, 0, 0, "cm"},
    };
    const Cell* c = units->link;
    for (const auto& e : expected) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->tag, e.tag);
        EXPECT_EQ(c->value, e.index);
        if (e.name) {
            // A unit name lies directly in the bytes of the first data word, not in a text cell of
            // its own.
            EXPECT_STREQ(reinterpret_cast<const char*>(&c->a), e.name);
        } else {
            EXPECT_EQ(GetCellValue(c), e.factor);
            EXPECT_EQ(ValuePrecision(c), e.precision);
        }
        c = c->link;
    }
    // Six cells and no more: three units of two cells each.
    EXPECT_EQ(c, nullptr);
    // The units just read serve the next length.
    Parse("NetScan:: LineToLine:1cm");
    // Lengths are kept in the default unit: 1cm divided by the factor 2.54 gives about .3937 inch.
    EXPECT_DOUBLE_EQ(GetCellValue(FindHeaderSubCell(head, kHeaderKeyNetScan, 1)), 1 / 2.54);
    // The cell also remembers the index of the unit it was typed in, here 2 for cm, so that it can
    // be written back the same way.
    EXPECT_EQ(ValueUnit(FindHeaderSubCell(head, kHeaderKeyNetScan, 1)), 2);
    // More than fifteen further units do not fit the index.
    std::string line = "Units:: Default:1u0 Table:";
    // Builds "1u1,2u2" and so on up to "20u20", five more than the index can hold.
    for (int i = 1; i <= 20; i++) line += (i > 1 ? "," : "") + std::to_string(i) + "u" + std::to_string(i);
    Parse(line);
    int pairs = 0;
    // `units` was looked up before this line was parsed; it stays usable because a Units line
    // refills the existing record rather than making another.
    for (c = units->link; c; c = c->link) pairs += c->tag == 3;
    // Sixteen pairs are the default at index 0 and the units at 1 to 15; the last five of the
    // table are dropped without failing the line.
    EXPECT_EQ(pairs, 16);
}

// The two flags of a case say whether a file of that EditorKind contains the record. Mode 0
// ignores the kind, since a copy must not lose anything.
TEST_F(HeaderRecordsTest, AFileLeavesOutWhatTheEditorKindHasNoUseFor) {
    const struct { uint16_t key; const char* line; bool pcb; bool schematic; } cases[] = {
        {kHeaderKeyNetScan, "NetScan:: LineToLine:.01\"", true, false},
        {kHeaderKeyFloodFill, "FloodFill:: HatchGrid:.05\"", true, false},
        {kHeaderKeyDrillIsolation, "DrillIsolation:: Name:d", true, false},
        {kHeaderKeyTopIsolation, "TopIsolation:: Name:t", true, false},
        {kHeaderKeyBottomIsolation, "BottomIsolation:: Name:b", true, false},
        {kHeaderKeyRouteIsolation, "RouteIsolation:: Name:r", true, false},
        {kHeaderKeyPathIsolation, "PathIsolation:: Name:p", true, false},
        {kHeaderKeyGerberOut, "GerberOut:: MaskPadSwell:.004\"", true, false},
        {kHeaderKeyGerberFile, "GerberFile:: Type:1 Suffix:GTL", true, false},
        {kHeaderKeyAutoRoute, "AutoRoute:: Algorithms:3", true, true},
        {kHeaderKeyFont, "Font:: Name:Courier", false, false},
        {kHeaderKeyPrint, "Print:: Flags:1", true, true},
    };
    for (const auto& c : cases) Parse(c.line);
    // `data()` on a temporary string gives a writable buffer, which a literal would not. The
    // temporary lives until the end of the full expression, so it outlasts the call.
    Cell* signal = GetSignalName(head, std::string("GND").data());
    for (int kind : {kEditorPcb, kEditorSchematic}) {
        // The kind is read from the head's subType at writing time, so changing it is enough; the
        // records need not be parsed again.
        head->subType = uint8_t(kind);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.line);
            Cell* record = LastRecord(head, c.key);
            EXPECT_FALSE(Write(record, 0).empty()) << "a copy keeps everything";
            EXPECT_EQ(!Write(record, 2).empty(), kind == kEditorPcb ? c.pcb : c.schematic);
        }
        // Signal names follow neither flag: a copy contains them, a file of either kind does not.
        EXPECT_EQ(Write(signal, 0), "Signal:: Count:1 Name:GND");
        EXPECT_EQ(Write(signal, 2), "");
    }
    // A file numbers layers, libraries and Gerber files by their order and
    // knows its own type.
    head->subType = kEditorPcb;
    Parse("Library:: Name:a.lib");
    EXPECT_EQ(Write(LastRecord(head, kHeaderKeyLibrary), 2), "Library:: Name:a.lib");
    EXPECT_EQ(Write(LastRecord(head, kHeaderKeyGerberFile), 2), "GerberFile:: Type:1 Suffix:GTL");
    EXPECT_EQ(Write(FindLayer(head, 1), 2), "Layer:: Type:2 Screen:+FF0000 Print:+000000 Name:Top");
    Parse("Units:: Default:1.000000\"");
    EXPECT_EQ(Write(FindHeaderRecord(head, kHeaderKeyUnits), 2), "Units:: Default:1.000000\"");
    // The same record gets its FileType in a copy but not in a file.
    EXPECT_EQ(Write(FindHeaderRecord(head, kHeaderKeyUnits), 0), "Units:: Default:1.000000\" FileType:2-C6");
}

TEST_F(HeaderRecordsTest, LayerAndFontLinesFindBeforeTheyMake) {
    // An existing layer keeps its number and colours; a new one takes the
    // next number whatever its Sequence says.
    Parse("Layer:: Sequence:9 Type:0 Screen:+00FF00 Print:+0000FF Name:top");
    // "top" matches "Top" without regard to case, and the Sequence, type, colours and spelling on
    // the line are all ignored.
    EXPECT_EQ(Write(FindLayer(head, 1)), "Layer:: Sequence:1 Type:2 Screen:+FF0000 Print:+000000 Name:Top");
    Parse("Layer:: Sequence:9 Type:1 Screen:-FFFFFF Print:00FF00 Name:Mask Top  ");
    // Layers 1 and 2 exist, so the new one becomes 3 although its line says 9.
    Cell* mask = FindLayer(head, 3);
    ASSERT_NE(mask, nullptr);
    // The layer type is kept as the subType of the screen colour cell, not in the layer record
    // itself.
    EXPECT_EQ(FindSubCell(mask, kLayerCodeScreen)->subType, kLayerMask);
    // "-" adds 0x1000000 to six digits: FFFFFF becomes 0x1FFFFFF. The print colour on the same
    // line has no sign and stays 0x00FF00.
    EXPECT_EQ(uint32_t(FindSubCell(mask, kLayerCodeScreen)->a.u), 0x1FFFFFFu);
    EXPECT_EQ(uint32_t(FindSubCell(mask, kLayerCodePrint)->a.u), 0x00FF00u);
    EXPECT_EQ(FindLayer(head, 9), nullptr);
    Parse("Layer:: Type:2 Name:");   // no name, no layer
    // Number 4 would have been next, so its absence shows that the nameless line made nothing.
    EXPECT_EQ(FindLayer(head, 4), nullptr);
    Parse("Layer:: Name:Ratnest");
    // The name Ratnest gets its reserved number instead of the next free one.
    EXPECT_NE(FindLayer(head, kRatnestLayer), nullptr);

    // Fonts count from 16 here: Sequence:20 is ignored, and the second line differs in case alone,
    // so it finds font 16 and no font 17 appears.
    Parse("Font:: Sequence:20 Name:Arial");
    Parse("Font:: Name:arial");
    EXPECT_NE(FindFontRecord(head, 16), nullptr);
    EXPECT_EQ(FindFontRecord(head, 17), nullptr);
}

TEST_F(HeaderRecordsTest, LayerColoursComeBackWhateverTheirHighByte) {
    // Six digits after "-" add the hidden bit, as files written before
    // expect; a colour with any other high byte is written whole.
    struct Case {
        // A high byte of 0 writes "+" and six digits, a high byte of 1 writes "-" and six. Others
        // need eight digits: 0x02123456 cut to 123456 would come back as 0x1123456.
        uint32_t colour;
        const char* written;
    } cases[] = {
        {0x00FF00u, "+00FF00"},      {0x1FFFFFFu, "-FFFFFF"},   {0x1000000u, "-000000"},
        {0xFFFFFFFFu, "-FFFFFFFF"},  // the colour of a layer made by name
        {0x02123456u, "-02123456"},
    };
    uint16_t number = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        std::string name = std::to_string(number);
        // `name` was built before `number` is raised, so layer 10 is called W10 and its copy R10.
        Cell* layer = AddLayer(head, number++, kLayerDrawing, ("W" + name).c_str());
        FindSubCell(layer, kLayerCodeScreen)->a.u = c.colour;
        FindSubCell(layer, kLayerCodePrint)->a.u = c.colour;
        std::string line = Write(layer, 2);
        // The spaces around the values keep a six-digit colour from matching the start of an
        // eight-digit one.
        EXPECT_NE(line.find(std::string(" Screen:") + c.written + " Print:" + c.written + " "), std::string::npos)
            << line;
        // Read back under another name: a new layer with the same colours.
        line.replace(line.find("Name:W"), 6, "Name:R");
        // The new name matters: a line naming an existing layer would keep that layer's colours,
        // and the check below would pass without reading any.
        Parse(line);
        Cell* back = FindLayerByExactName(head, ("R" + name).c_str());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(uint32_t(FindSubCell(back, kLayerCodeScreen)->a.u), c.colour);
        EXPECT_EQ(uint32_t(FindSubCell(back, kLayerCodePrint)->a.u), c.colour);
    }
}

TEST_F(HeaderRecordsTest, LibraryAndGerberFileLinesAddNumberedRecords) {
    // Record 4 is made by hand without a name, so the numbering has to go on from the highest
    // number present and not from the count of records.
    GetNumberedHeaderRecord(head, kHeaderKeyLibrary, 4);
    Parse("Library:: Sequence:0 Name:first.lib");
    Parse("library:: name:second.lib");
    Cell* first = FindHeaderRecord(head, kHeaderKeyLibrary);
    ASSERT_NE(first, nullptr);
    const int numbers[] = {4, 5, 6};
    const char* names[] = {"", "first.lib", "second.lib"};
    Cell* m = first;
    for (int i = 0; i < 3; i++, m = NextMember(m)) {
        // The records must follow each other in number order. A wrong key ends the test here,
        // before the walk goes on into other members.
        ASSERT_EQ(CellKey(m), kHeaderKeyLibrary);
        EXPECT_EQ(m->value, numbers[i]);
        char text[32];
        CopyRecordText(text, sizeof text, m);
        EXPECT_STREQ(text, names[i]);
    }
    // No number above 0xFFFF: the line is dropped.
    Parse("GerberFile:: Type:1 Suffix:LONGSUFFIX Layers:1");
    // The first Gerber file gets number 0, and the suffix is cut to seven characters: LONGSUFFIX
    // becomes LONGSUF.
    EXPECT_EQ(Write(FindHeaderRecord(head, kHeaderKeyGerberFile)), "GerberFile:: Sequence:0 Type:1 Suffix:LONGSUF Layers:1");
    Cell* last = GetNumberedHeaderRecord(head, kHeaderKeyGerberFile, 0xFFFF);
    Parse("GerberFile:: Type:2 Suffix:GBL");
    // The number after 0xFFFF does not fit the 16-bit field. The dropped line must neither add a
    // record nor, as the next check shows, fill the last one.
    EXPECT_EQ(LastRecord(head, kHeaderKeyGerberFile), last);
    EXPECT_EQ(last->link, nullptr);
}

TEST_F(HeaderRecordsTest, UpdatesAndReplacements) {
    // PlaceComponent is updated: its other cells stay.
    Cell* place = GetHeaderRecord(head, kHeaderKeyPlaceComponent);
    // Tag 9 is not a field that the line below sets, so it shows whether the record was emptied.
    ChainAppendValue(place, 9, 0, WordOfInt(77), WordOfInt(0));
    Parse("PlaceComponent:: BgLayer:2");
    EXPECT_EQ(FindSubCell(place, 9)->a.i, 77);
    EXPECT_EQ(FindSubCell(place, 1)->a.i, 2);
    // Others are emptied first; the Display keeps its current layer and the
    // GerberOut flags start again at 0.
    Parse("Display:: Layer:2 DotColor:000000");
    Parse("Display:: DotSpacing:.2");
    Cell* display = FindHeaderRecord(head, kHeaderKeyDisplay);
    EXPECT_EQ(display->value, 2);
    // The first line set the dot colour to 000000; the second does not mention it, so the cell is
    // back at its default FFFFFF while the layer above stayed 2.
    EXPECT_EQ(FindSubCell(display, 35)->a.u, 0xFFFFFFu);
    Parse("GerberOut:: Flags:5");
    EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyGerberOut)->value, 5);
    Parse("GerberOut:: MaskPadSwell:.1\"");
    EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyGerberOut)->value, 0);
    // Lines that name no record change nothing, with or without the flag.
    Cell* before = NextMember(head);
    int count = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) count++;
    for (const char* line : {"DefaultComponent:: <omitted>", "DefaultFill:: Width:1", "DefaultPix:: Current:3",
                             "Signal:: Count:2 Name:X", "Unknown:: CtlCode:99"})
        Parse(line);
    // With the header flag at 0 even a line with a known keyword must leave the document alone.
    Parse("BlockRegion:: Bounds:0,0;1,1", 0);
    int after = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) after++;
    EXPECT_EQ(after, count);
    EXPECT_EQ(NextMember(head), before);
    // Called directly, the header reader returns 0 both for a key it cannot read and for a missing
    // head.
    EXPECT_EQ(ParseHeaderRecord(head, kHeaderKeyDefaultFill, "Width:1"), 0);
    EXPECT_EQ(ParseHeaderRecord(nullptr, kHeaderKeyDisplay, "Layer:1"), 0);
}

TEST_F(HeaderRecordsTest, RecordsWithoutAReaderAreStillWritten) {
    Cell* fill = GetHeaderRecord(head, kHeaderKeyDefaultFill);
    // The upper half of the tag word is the record's value, so this sets it to 1, the number of
    // layer Top, which the writer then shows by name.
    SetCellTagWord(fill, CellTagWord(fill) | (1u << 16));
    // The 3 comes out as three decimals, .010, and the 2 as Style:2.
    Cell* width = ChainAppendFields(fill, kLineWidth, 3, 2, WordOf(.01), WordOfInt(0));
    ChainAppendValue(width, kLineColor, 0, WordOfInt(0x00FF00), WordOfInt(-1));
    // Color comes before Width although its cell was added later: the order of fields belongs to
    // the writer, not to the chain.
    EXPECT_EQ(Write(fill), "DefaultFill:: Layer:\"Top\" Color:00FF00 Width:.010\" Style:2");
    Cell* pix = GetHeaderRecord(head, kHeaderKeyDefaultPix);
    pix->value = 3;
    EXPECT_EQ(Write(pix), "DefaultPix:: Current:3");
    EXPECT_EQ(Write(GetHeaderRecord(head, kHeaderKeyDefaultComponent)), "DefaultComponent:: <omitted>");
    EXPECT_EQ(Write(GetPinName(head, "pin 1")), "Pin:: Count:1 Name:pin 1");
    // The number written is the high byte of the key: 0x3F is 63.
    EXPECT_EQ(Write(GetHeaderRecord(head, 0x3F0E)), "Unknown:: CtlCode:63");
    EXPECT_EQ(Write(FindHeaderRecord(head, kHeaderKeyFileName)), "Unknown:: CtlCode:0");
}

// The lowest byte comes first, and zero bytes after the last non-zero one are left out: 0x00030201
// gives 1,2,3, while 0xFF000000 needs its three leading zeros. A value of 0 still writes one
// number.
TEST_F(HeaderRecordsTest, PrintFlagsAreWrittenByteByByte) {
    const struct { uint32_t flags; const char* written; } cases[] = {
        {0x00030201, " Flags:1,2,3 "}, {5, " Flags:5 "}, {0, " Flags:0 "}, {0xFF000000, " Flags:0,0,0,255 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        Parse("Print:: Scaling:1");
        Cell* print = FindHeaderRecord(head, kHeaderKeyPrint);
        // A Print line without Flags still makes cell 33, which is why it can be set here without
        // a check.
        FindSubCell(print, 33)->a.u = c.flags;
        std::string written = Write(print);
        EXPECT_NE(written.find(c.written), std::string::npos) << written;
        Parse(written);
        // The record is the same after parsing but its cells were made anew, so the flags cell is
        // looked up again.
        EXPECT_EQ(FindSubCell(print, 33)->a.u, c.flags);
    }
    // Only four bytes are kept; further numbers are passed over.
    Parse("Print:: Flags:1,2,3,4,5,6 Scaling:2");
    Cell* print = FindHeaderRecord(head, kHeaderKeyPrint);
    EXPECT_EQ(FindSubCell(print, 33)->a.u, 0x04030201u);
    // Scaling follows the overlong list and must still be read, so passing over the extra numbers
    // may not lose the reader's place.
    EXPECT_EQ(GetCellValue(FindSubCell(print, 34)), 2.0);
}

// Every layer number a file writes goes through the renumbering; a layer
// known by name keeps its name, and the open document keeps its numbers.
TEST_F(HeaderRecordsTest, RenumberingReachesEveryLayerReference) {
    // Number 5 leaves a gap after 1 and 2, so the renumbering has something to do, and without a
    // name the layer can be referred to by number alone.
    AddLayer(head, 5, kLayerSilk, nullptr);   // a layer without a name
    // The ratnest layer is not counted: the result below is 3, for layers 1, 2 and 5.
    AddLayer(head, kRatnestLayer, kLayerDrawing, "Ratnest");
    const char* lines[] = {
        "Display:: Layer:5",
        "BlockRegion:: Layers:1,5,9",
        "FloodFill:: TargetLayer:5 SourceLayers:2,5",
        "TopIsolation:: TargetLayer:5 SourceLayers:5,1",
        "DrillIsolation:: TargetLayer:2",
        "AutoRoute:: Layers:5,2",
        "GerberFile:: Type:1 Suffix:GTO Layers:5,65535",
        "PlaceComponent:: BgLayer:5",
        "DefaultPad:: Layer:5 Type:T1 Size:.06\"",
        "DefaultVia:: Layer:\"Top\" Type:T1 Size:.06\"",
        "DefaultLine:: Width:.01\"",
    };
    for (const char* line : lines) Parse(line);
    GetHeaderRecord(head, kHeaderKeyDefaultLine)->value = 5;
    LayerRenumbering map = {};
    EXPECT_EQ(BuildLayerRenumbering(head, &map), 3);   // 1, 2, 5 become 0, 1, 2
    // Layer 9 has no record and becomes 0, so 1,5,9 turns into 0,2,0. The number 65535 is no
    // ordinary layer and passes through unchanged.
    const struct { uint16_t key; const char* renumbered; } expected[] = {
        {kHeaderKeyDisplay, "Display:: Layer:2 "},
        {kHeaderKeyBlockRegion, " Layers:0,2,0"},
        {kHeaderKeyFloodFill, " TargetLayer:2 SourceLayers:1,2"},
        {kHeaderKeyTopIsolation, " TargetLayer:2 SourceLayers:2,0"},
        {kHeaderKeyDrillIsolation, " TargetLayer:1"},
        {kHeaderKeyAutoRoute, " Layers:2,1"},
        {kHeaderKeyGerberFile, " Layers:2,65535"},
        {kHeaderKeyPlaceComponent, " BgLayer:2"},
        {kHeaderKeyDefaultPad, " Layer:2 "},
        {kHeaderKeyDefaultVia, "DefaultVia:: Type:"},   // Top is layer 0 in the file, which goes unsaid
        {kHeaderKeyDefaultLine, " Layer:2 "},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.renumbered);
        Cell* record = LastRecord(head, e.key);
        // The plain text is taken first and compared again after the renumbered write, which would
        // show a writer that stored the new numbers in the cells.
        std::string before = Write(record, 2);
        std::string renumbered = Write(record, 2, nullptr, &map);
        EXPECT_NE(renumbered.find(e.renumbered), std::string::npos) << renumbered;
        EXPECT_EQ(Write(record, 2), before) << "the document keeps its numbers";
    }
    // The layer's own Sequence goes through the map as well, or the references to it would no
    // longer match.
    EXPECT_EQ(Write(FindLayer(head, 5), 0, nullptr, &map), "Layer:: Sequence:2 Type:0 Screen:+FF0000 Print:+000000 Name:");
    EXPECT_EQ(FindLayer(head, 5)->value, 5);

    // Layers numbered 0 to n-1 change nothing, so a layer without a record
    // keeps its number.
    for (uint16_t layer : {1, 2, 5}) ReleaseCellTree(FindLayer(head, layer));
    AddLayer(head, 0, kLayerCopper, "Only");
    // The return value 0 means that no renumbering is needed. The map still holds the earlier 1,
    // 2, 5 mapping at this point, so the call has to replace it.
    EXPECT_EQ(BuildLayerRenumbering(head, &map), 0);
    // Under the earlier map layer 9 became 0; with nothing to renumber it has to stay 9.
    EXPECT_EQ(RenumberedLayer(&map, 9), 9);
    EXPECT_NE(Write(LastRecord(head, kHeaderKeyBlockRegion), 2, nullptr, &map).find(" Layers:1,5,9"), std::string::npos);
    EXPECT_EQ(RenumberedLayer(nullptr, 7), 7);
    EXPECT_EQ(BuildLayerRenumbering(nullptr, &map), 0);
}

TEST_F(HeaderRecordsTest, NamesCannotShiftFieldsOrEndTheLine) {
    // Names read back as one word are quoted when they must be.
    Parse("TopIsolation:: Name:\"a b,c;\\\"d\\\\\" PassCount:2");
    Cell* top = FindHeaderRecord(head, kHeaderKeyTopIsolation);
    std::string written = Write(top);
    EXPECT_NE(written.find(" Name:\"a b,c;\\\"d\\\\\""), std::string::npos) << written;
    Parse(written);
    char name[64];
    // The name is `a b,c;"d\` once the escapes are undone. It is read from the parsed cell, which
    // proves that writing and reading undo each other.
    CopyCellText(name, sizeof name, FirstTextOf(top));
    EXPECT_STREQ(name, "a b,c;\"d\\");
    // Names that run to the end of the line keep one line.
    Cell* library = GetNumberedHeaderRecord(head, kHeaderKeyLibrary, 0);
    StoreCellText(library, "two\r\nlines");
    // The carriage return and the line feed each become one 0xFF byte, so the text keeps its
    // length but cannot end the record early.
    EXPECT_EQ(Write(library), "Library:: Sequence:0 Name:two\xFF\xFFlines");
    // Short names kept in cells lose only what would end them.
    Parse("BomOut:: TVFile:1,parts");
    Cell* file = FindHeaderSubCell(head, kHeaderKeyBomOut, 32);
    // The literal with its own terminator is exactly eight bytes, the size copied, and it goes in
    // past the parser, which would have split the name at the blank or comma.
    std::memcpy(&file->a, "a b,c\0\0", 8);
    EXPECT_EQ(Write(FindHeaderRecord(head, kHeaderKeyBomOut)), "BomOut:: TVFile:1,a_b_c");
    // A signal name is cleaned as it is written.
    Parse("FloodFill:: HotSignal:GND");
    Cell* hot = FindHeaderSubCell(head, kHeaderKeyFloodFill, 5);
    // The flood record points at the signal's record, so this renames the signal itself; blank and
    // colon then become underscores in the output.
    StoreCellText(hot->b.cell, "G N:D");
    EXPECT_NE(Write(FindHeaderRecord(head, kHeaderKeyFloodFill)).find(" HotSignal:G_N_D "), std::string::npos);
    // Isolation names are cut to 64 characters, the path isolation's to 240.
    Parse("BottomIsolation:: Name:" + std::string(100, 'x'));
    Parse("PathIsolation:: Name:" + std::string(300, 'y'));
    char longName[400];
    // The buffer holds 400 characters, so the lengths 64 and 240 come from the reader's limits and
    // not from this copy.
    EXPECT_EQ(CopyCellText(longName, sizeof longName, FirstTextOf(FindHeaderRecord(head, kHeaderKeyBottomIsolation))), 64);
    EXPECT_EQ(CopyCellText(longName, sizeof longName, FirstTextOf(FindHeaderRecord(head, kHeaderKeyPathIsolation))), 240);
}

TEST_F(HeaderRecordsTest, ALineThatDoesNotFitIsNotWritten) {
    Parse("FloodFill:: FloodToLine:.01\" HotSignal:GND SourceLayers:1,2,1,2,1,2");
    Cell* record = FindHeaderRecord(head, kHeaderKeyFloodFill);
    std::string whole = Write(record);
    // The last size equals the length of the text and must still fail, because no room is left for
    // the terminating zero.
    for (size_t size = 1; size <= whole.size(); size++) {
        std::vector<char> buffer(size, 'x');
        OutCursor out = OutCursorOf(buffer.data(), size);
        EXPECT_EQ(WriteHeaderRecord(context, record, out, 0), 0);
        EXPECT_TRUE(out.truncated);
        // The buffer was filled with 'x', so a zero in front shows that the writer took back the
        // partial line; a caller never sees half a record.
        EXPECT_EQ(buffer[0], 0);
    }
    // One byte more than the text is the smallest buffer that works, which pins the limit from the
    // other side.
    std::vector<char> buffer(whole.size() + 1);
    OutCursor out = OutCursorOf(buffer.data(), buffer.size());
    EXPECT_EQ(WriteHeaderRecord(context, record, out, 0), int(whole.size()));
    EXPECT_FALSE(out.truncated);
}
