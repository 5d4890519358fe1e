// BOM import: the grouped bill and the per-component list applied row by
// row, continuation rows, renamed parameter columns, quoted fields as our
// writer and spreadsheets write them, and a bill written by the BOM output
// read back into the same fields.
#include "nets/bomimport.h"

#include "core/componentfields.h"
#include "nets/bomlayout.h"
#include "tests/nets/netfixture.h"

using namespace netfixture;

namespace {

struct BomImportTest : NetTest {
    void SetUp() override {
        NetTest::SetUp();
        const char* defaults[10] = {"Pattern", "Reference ID", "Type/Value", "Modifier", "Part number",
                                    "Manufacturer", "Vendor", "Price", "Description", "SCH Symbol"};
        for (int n = 0; n < 10; n++) names[n] = defaults[n];
    }
    Component Resistor(const char* ref, const char* value) {
        Component c = AddComponent(head, "0805", 0, 0);
        AddPinLabel(c, 1, ref);
        AddPinLabel(c, 2, value);
        return c;
    }
    NetlistRun Import(const std::string& text, int options = kNetlistInReplaceParameters) {
        NetlistRun run;
        EXPECT_EQ(BeginNetlistRun(&run, window, options), 1);
        ReadBomText(&run, text, names);
        EndBomImport(&run);
        return run;
    }
    static std::string FieldOf(const Component& c, int n) {
        char text[300];
        GetComponentField(c.item, text, sizeof text, n, -1);
        return text;
    }
    std::string names[10];
};

TEST(BomImportFields, QuotedAndPlainFields) {
    struct Case {
        const char* line;
        std::vector<std::string> fields;
    } cases[] = {
        {"a,b ,c", {"a", "b", "c"}},
        {"\"8.2M, 5%\",x", {"8.2M, 5%", "x"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},     // doubled quotes, as spreadsheets write them
        {"\"a\\\"b\",x", {"a\"b", "x"}},                  // a backslash keeps the quote
        {"\"two\\nlines\"", {"two\xFFlines"}},
        {"\"open", {"open"}},                              // no closing quote: to the end
        {",,x", {"", "", "x"}},
    };
    for (const Case& k : cases) {
        std::string line = k.line;
        std::vector<std::string> got;
        size_t at = 0;
        while (at < line.size()) got.push_back(ReadBomField(line, &at, 255));
        EXPECT_EQ(got, k.fields) << k.line;
    }
    std::string longLine(300, 'x');
    size_t at = 0;
    EXPECT_EQ(ReadBomField(longLine, &at, 63).size(), 63u);
    EXPECT_EQ(BomImportLayoutOf("\"Type/Value\",\"Modifier\""), kBomGrouped);
    EXPECT_EQ(BomImportLayoutOf("name,Rot"), kBomPerComponent);
    EXPECT_EQ(BomImportLayoutOf("Qty,Name"), kBomNotRecognised);
}

TEST_F(BomImportTest, GroupedRowsApplyToEachReferenceAndContinue) {
    Component r1 = Resistor("R1", "1K"), r2 = Resistor("R2", "1K"), r5 = Resistor("R5", "1K");
    Component r7 = Resistor("R7", "1K"), c1 = Resistor("C1", "1u");
    NetlistRun run = Import("Type/Value,Modifier,Pattern,Qty,Reference IDs\n"
                            "10K,1%,0805,3,R1,R2\n"
                            ",,,,R5\n"
                            "\n"
                            "\"100n, X7R\",,0805,1,C1\n"
                            ",,,,R7\n");
    for (const Component* c : {&r1, &r2, &r5}) {
        EXPECT_EQ(FieldOf(*c, 2), "10K");
        EXPECT_EQ(FieldOf(*c, 3), "1%");
    }
    EXPECT_EQ(FieldOf(c1, 2), "100n, X7R");   // the quoted comma stays in its field
    EXPECT_EQ(FieldOf(r7, 2), "100n, X7R");   // continues the row above it
    EXPECT_TRUE(head->subType & kDocModified);
    int logged = 0;
    for (const std::string& l : run.log) logged += l.rfind("C1          Type/value replaced", 0) == 0;
    EXPECT_EQ(logged, 1);
}

TEST_F(BomImportTest, RenamedParameterAndPerComponentRows) {
    Component r1 = Resistor("R1", "1K"), r2 = Resistor("R2", "1K");
    names[4] = "Stock no";
    Import("Name,Rot,X Pos,Y Pos,T/B,Pattern,Type/Value,Part number,Stock no\n"
           "R1,0,1.000,2.000,Top,0805,22K,PN-1,S-1\n"
           ",0,0,0,Top,0805,33K,,\n"
           "R2,0,1.000,2.000,Top,0805,47K,PN-2,S-2\n");
    EXPECT_EQ(FieldOf(r1, 2), "22K");
    EXPECT_EQ(FieldOf(r1, 4), "S-1");   // by its new name only
    EXPECT_EQ(FieldOf(r2, 2), "47K");   // the row without a name was skipped
}

TEST_F(BomImportTest, ColumnsPastSeventeenAreIgnored) {
    Component r1 = Resistor("R1", "1K");
    std::string header = "Name";
    std::string row = "R1";
    for (int k = 1; k < 17; k++) header += ",x", row += ",";
    header += ",Type/Value";
    row += ",99K";
    Import(header + "\n" + row + "\n");
    EXPECT_EQ(FieldOf(r1, 2), "");   // the 18th column is no Type/Value: the field stays empty and replaces it
}

TEST_F(BomImportTest, WrittenBillReadsBackIntoTheSameFields) {
    Component a = Resistor("R1", "8.2M, 5%"), b = Resistor("R2", "8.2M, 5%"), c = Resistor("R3", "say \"hi\"");
    ReportColumns columns = DefaultReportColumns(0, nullptr);
    columns.width[kBomColumnReferences] = 3;   // one reference a line: every continuation row
    ReportSource source;
    source.document = head;
    std::string text;
    for (const std::string& line : WriteBomCsv(columns, source)) text += line + "\r\n";
    for (const Component* x : {&a, &b, &c}) {
        Cell* label = FirstTextCell(NextMember(NextMember(NextMember(x->head))));
        ReplaceCellText(label, "0");
    }
    Import(text);
    EXPECT_EQ(FieldOf(a, 2), "8.2M, 5%");
    EXPECT_EQ(FieldOf(b, 2), "8.2M, 5%");
    EXPECT_EQ(FieldOf(c, 2), "say \"hi\"");
}

TEST_F(BomImportTest, TextOfNeitherLayoutChangesNothing) {
    Component r1 = Resistor("R1", "1K");
    NetlistRun run = Import("Part,Value\nR1,2K\n");
    EXPECT_EQ(FieldOf(r1, 2), "1K");
    EXPECT_FALSE(head->subType & kDocModified);
    EXPECT_EQ(run.log.back(), "END OF FILE");
}

}  // namespace
