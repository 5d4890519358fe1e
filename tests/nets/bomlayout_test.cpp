// The parts list and bill of material layouts: columns at their widths,
// sorting and grouping, reference lists that wrap, the board side, CSV that
// a spreadsheet reads back field for field, and the BomOut record.
#include "nets/bomlayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "core/tables.h"
#include "format/records.h"
#include "tests/testfiles.h"

namespace {

// Each test gets its own empty document with a top and a bottom copper layer and a top and a
// bottom silk layer. The report source only points at that document, so it must not be used after
// TearDown releases the cells.
struct BomLayoutTest : testing::Test {
    void SetUp() override {
        doc = CreateDataFile(nullptr, "C:\\work\\BOARD.PCB", 2u << 16);
        // The layer numbers given here are the ones the item lines in the tests refer to. In this
        // setup the class value plus 8 marks the bottom side, which the T/B column is later
        // checked against.
        testfiles::AddLayer(doc, 1, kLayerCopper, "Top");
        testfiles::AddLayer(doc, 2, kLayerCopper + 8, "Bottom");
        testfiles::AddLayer(doc, 3, kLayerSilk, "Silk");
        testfiles::AddLayer(doc, 4, kLayerSilk + 8, "Bottom Silk");
        source.document = doc;
        source.date = "12/15/26";
    }
    void TearDown() override { ReleaseCellTree(doc->link); }

    // A component from its Component line's fields, at (x, y), with the
    // given item lines inside.
    void Part(const std::string& fields, double x, double y, std::vector<std::string> items = {}) {
        // Each parsed record returns the cursor for the next one, so the items follow the
        // component's opening line and EndComp closes it. Passing doc instead of the cursor would
        // lose that chain.
        Cell* cursor = ParseNativeRecord(doc, doc, ("Component:: Bounds:0,0;1,1 " + fields).c_str(), 0, 0, 1, 0);
        for (const std::string& item : items) cursor = ParseNativeRecord(doc, cursor, item.c_str(), 0, 0, 1, 0);
        char end[96];
        // %g keeps six significant digits, so an x of 123.4567 already enters the document as
        // 123.457.
        snprintf(end, sizeof end, "EndComp:: InsertionPoint:%g,%g", x, y);
        ParseNativeRecord(doc, cursor, end, 0, 0, 1, 0);
    }

    Cell* doc = nullptr;
    ReportSource source;
};

// Every line gets its newline, the last one included, so an extra empty line at the end would also
// fail a comparison.
std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

TEST_F(BomLayoutTest, DefaultsAndColumnStarts) {
    ReportColumns bom = DefaultReportColumns(0, nullptr);
    EXPECT_EQ(bom.text[1], "Modifier");
    EXPECT_EQ(bom.reportWidth, 80);   // 12 + 12 + 11 + 3 + 34 and four gaps of 2
    int starts[kMaxReportColumns];
    int width = 0;
    EXPECT_EQ(ComputeReportColumns(bom, starts, &width), 5);
    // Starts count from 1, and a column that is not selected gets -1 and takes no room: 1 + 12 + 2
    // = 15, 15 + 12 + 2 = 29, 29 + 11 + 2 = 42, 42 + 3 + 2 = 47.
    EXPECT_EQ(std::vector<int>(starts, starts + kBomColumns), (std::vector<int>{1, 15, -1, -1, -1, -1, -1, 29, 42, 47}));
    bom.width[1] = 20;   // a wider column moves the ones after it
    ComputeReportColumns(bom, starts, &width);
    EXPECT_EQ(starts[7], 37);
    EXPECT_EQ(width, 88);
    // The ten names are indexed by parameter, and in the parts list parameter n heads column n +
    // 4, so name 3 lands in column 7.
    const char* names[10] = {"", "", "", "Grade", "Stock no", "", "", "", "", ""};
    ReportColumns parts = DefaultReportColumns(1, names);
    EXPECT_EQ(parts.text[7], "Grade");
    EXPECT_EQ(parts.text[8], "Stock no");
    EXPECT_EQ(parts.text[9], "Manufacturer");   // an empty name keeps the built-in one
    EXPECT_TRUE(ReportColumnFixed(0, kBomColumnQuantity));
    EXPECT_FALSE(ReportColumnFixed(1, 1));
    EXPECT_TRUE(ReportWidthFixed(1, 1));
}

TEST_F(BomLayoutTest, EmptyDocumentGivesTheHeadingsOnly) {
    ReportColumns parts = DefaultReportColumns(1, nullptr);
    std::vector<std::string> text = WritePartsListText(parts, source);
    // Five lines come before the first row, so the rows in the tests below start at index 5. The
    // CSV has a single heading line, and its rows start at index 1.
    ASSERT_EQ(text.size(), 5u);
    EXPECT_EQ(text[0].substr(0, 21), "COMPONENT PARTS LIST ");
    EXPECT_EQ(text[0].substr(text[0].size() - 9), " 12/15/26");
    EXPECT_NE(text[0].find("C:\\work\\BOARD.PCB"), std::string::npos);
    EXPECT_EQ(text[1], std::string(size_t(parts.reportWidth), '-'));
    EXPECT_EQ(text[2], "Name          Rot   X Pos   Y Pos  T/B  Pattern       Type/Value    Modifier");
    EXPECT_EQ(text[4], "");
    EXPECT_EQ(Joined(WritePartsListCsv(parts, source)), "Name,Rot,X Pos,Y Pos,T/B,Pattern,Type/Value,Modifier\n");
    EXPECT_EQ(WriteBomCsv(DefaultReportColumns(0, nullptr), source),
              (std::vector<std::string>{"Type/Value,Modifier,Pattern,Qty,Reference IDs"}));
    ReportSource none;
    // Without a document even the headings are left out, unlike a document that has no parts.
    EXPECT_TRUE(WriteBomText(parts, none).empty());
}

TEST_F(BomLayoutTest, PartsListSortsByReferenceAndWidensNumbers) {
    // The parts are added as U10, U2, U1 and must come out as U1, U2, U10, so the digits compare
    // as a number. P1 supplies the reference and P2 the type/value. The side follows from the
    // layer of the part's item: silk 3 gives Top, while silk 4 and copper 2 give Bot.
    Part("Name:\"DIP14\" P1:\"U10\" P2:\"7400\"", 1, 2, {"Line:: Layer:3 Width:.01 Vertices:0,0;1,0"});
    Part("Name:\"DIP14\" P1:\"U2\" P2:\"7404\"", 123.4567, -2.5, {"Line:: Layer:4 Width:.01 Vertices:0,0;1,0"});
    Part("Name:\"SO8\" P1:\"U1\"", 0, 0, {"Pad:: Layer:2 Type:S2 Center:0,0 Size:.05,.05"});
    ReportColumns parts = DefaultReportColumns(1, nullptr);
    std::vector<std::string> text = WritePartsListText(parts, source);
    ASSERT_EQ(text.size(), 8u);
    // The x column widens to 7 for 123.457 rather than lose its first digit.
    EXPECT_EQ(text[5], "U1              0    0.000   0.000  Bot  SO8");
    EXPECT_EQ(text[6], "U2              0  123.457  -2.500  Bot  DIP14         7404");
    EXPECT_EQ(text[7], "U10             0    1.000   2.000  Top  DIP14         7400");
    std::vector<std::string> csv = WritePartsListCsv(parts, source);
    // The empty Modifier at the end of the row is dropped together with its comma, whereas empty
    // fields in the middle of a row keep theirs.
    EXPECT_EQ(csv[2], "U2,0,123.457,-2.500,Bot,DIP14,7404");
    // The relative zero point is taken off the positions.
    source.zeroX = 1;
    source.zeroY = 2;
    EXPECT_EQ(WritePartsListCsv(parts, source)[3], "U10,0,0.000,0.000,Top,DIP14,7400");
}

TEST_F(BomLayoutTest, BillGroupsEqualPartsAndWrapsReferences) {
    for (int n : {1, 2, 10, 3, 4, 5, 6, 7, 8, 9, 11}) Part("Name:\"0805\" P1:\"R" + std::to_string(n) + "\" P2:\"10K\"", n, 0);
    Part("Name:\"0805\" P1:\"R20\" P2:\"4K7\"", 0, 1);
    Part("Name:\"0805\" P1:\"C1\" P2:\"8.2M, 5%\"", 0, 2);
    ReportColumns bom = DefaultReportColumns(0, nullptr);
    std::vector<std::string> text = WriteBomText(bom, source);
    ASSERT_GE(text.size(), 8u);
    EXPECT_EQ(text[2], "Type/Value    Modifier      Pattern      Qty  Reference IDs");
    // C1 was added last and 8.2 lies between 4 and 10, yet its row leads, so neither the order of
    // adding nor the leading number alone sorts the bill.
    EXPECT_EQ(text[5], "8.2M, 5%                    0805           1  C1");
    EXPECT_EQ(text[6], "4K7                         0805           1  R20");   // 4K7 before 10K
    // Eleven references from column 46: the sixth starts past W - 3 = 77.
    EXPECT_EQ(text[7], "10K                         0805          11  R1    R2    R3    R4    R5    R6");
    // References stand 6 apart, so R1 to R6 start at offsets 46 to 76 and a seventh would start at
    // 82, outside the 80 wide report. The next line is indented to offset 46 to keep the
    // references under their heading.
    EXPECT_EQ(text[8], std::string(46, ' ') + "R7    R8    R9    R10   R11");
    std::vector<std::string> csv = WriteBomCsv(bom, source);
    ASSERT_EQ(csv.size(), 5u);
    EXPECT_EQ(csv[1], "\"8.2M, 5%\",,0805,1,C1");   // the comma cannot shift the columns
    // Each reference is a cell of its own, which works only because the reference column is last.
    // The quantity counts the whole group and appears once. The four empty cells of the next row
    // bring R8 back under the reference heading, the form the BOM import takes as a continuation.
    EXPECT_EQ(csv[3], "10K,,0805,11,R1,R2,R3,R4,R5,R6,R7");   // seven at width 34
    EXPECT_EQ(csv[4], ",,,,R8,R9,R10,R11");
}

TEST_F(BomLayoutTest, NarrowReferenceColumnGivesOneReferencePerLine) {
    for (int n : {1, 2, 3}) Part("Name:\"0805\" P1:\"R" + std::to_string(n) + "\" P2:\"1K\"", n, 0);
    ReportColumns bom = DefaultReportColumns(0, nullptr);
    // A width that barely holds one reference must still put one on each row, or the list would
    // never advance.
    bom.width[kBomColumnReferences] = 2;
    EXPECT_EQ(WriteBomCsv(bom, source), (std::vector<std::string>{"Type/Value,Modifier,Pattern,Qty,Reference IDs",
                                                                  "1K,,0805,3,R1",
                                                                  ",,,,R2", ",,,,R3"}));
}

TEST_F(BomLayoutTest, BomOutRecordRoundTrip) {
    BomOutSettings settings;
    // With no record stored the load reports 0, and the settings then hold the defaults, as the
    // line written below shows.
    EXPECT_EQ(LoadBomOutSettings(doc, nullptr, &settings), 0);
    EXPECT_EQ(StoreBomOutSettings(doc, settings), 1);
    std::string line;
    Cell* record = FindHeaderRecord(doc, kHeaderKeyBomOut);
    ASSERT_TRUE(record);
    ASSERT_TRUE(WriteElementString(doc->link, record, line, 0, 0, 0));
    // A negative width is an unselected column that remembers its width: -12 comes back as 12 wide
    // and unchecked. The bill thus shows columns 0, 1, 7, 8 and 9, and the parts list its first
    // eight.
    EXPECT_EQ(line, "BomOut:: TVFile:1,bom TVColumns:12,12,-12,-12,-12,-12,-12,11,3,34 RNFile:0,lst "
                    "RNColumns:12,3,6,6,3,12,12,12,-12,-12,-12,-12,-12");
    settings.format[1] = kReportCsv;
    settings.extension[1] = "parts list.csv";
    // Zero has no sign to carry the selection, so this column comes back unchecked although it is
    // still selected when stored.
    settings.columns[1].width[2] = 0;          // width 0: unchecked when read back
    settings.columns[1].width[3] = 999;        // clamped
    StoreBomOutSettings(doc, settings);
    BomOutSettings back;
    EXPECT_EQ(LoadBomOutSettings(doc, nullptr, &back), 1);
    EXPECT_EQ(back.format[1], kReportCsv);
    // Only the part after the dot survives the round trip.
    EXPECT_EQ(back.extension[1], "csv");
    EXPECT_FALSE(back.columns[1].selected[2]);
    EXPECT_EQ(back.columns[1].width[3], 256);
    EXPECT_TRUE(back.columns[0].selected[0]);
    // A dot in a folder name does not begin an extension, so here the new one is appended, while
    // .PCB below is replaced.
    EXPECT_EQ(ReplaceReportExtension("C:\\a.b\\BOARD", ".bom"), "C:\\a.b\\BOARD.bom");
    EXPECT_EQ(ReplaceReportExtension("BOARD.PCB", ".lst"), "BOARD.lst");
}

}  // namespace
