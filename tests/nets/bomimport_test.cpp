// BOM import: the grouped bill and the per-component list applied row by
// row, continuation rows, renamed parameter columns, quoted fields as our
// writer and spreadsheets write them, and a bill written by the BOM output
// read back into the same fields; python3's csv module reads our bill and
// parts list into the cells our import reads.
#include "nets/bomimport.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/componentfields.h"
#include "nets/bomlayout.h"
#include "tests/filters/image_support.h"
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
    Component d = Resistor("R4", "1\\2W, \\n");   // backslashes in a quoted field
    ReportColumns columns = DefaultReportColumns(0, nullptr);
    columns.width[kBomColumnReferences] = 3;   // one reference a line: every continuation row
    ReportSource source;
    source.document = head;
    std::string text;
    for (const std::string& line : WriteBomCsv(columns, source)) text += line + "\r\n";
    for (const Component* x : {&a, &b, &c, &d}) {
        Cell* label = FirstTextCell(NextMember(NextMember(NextMember(x->head))));
        ReplaceCellText(label, "0");
    }
    Import(text);
    EXPECT_EQ(FieldOf(a, 2), "8.2M, 5%");
    EXPECT_EQ(FieldOf(b, 2), "8.2M, 5%");
    EXPECT_EQ(FieldOf(c, 2), "say \"hi\"");
    EXPECT_EQ(FieldOf(d, 2), "1\\2W, \\n");
}

TEST_F(BomImportTest, TextOfNeitherLayoutChangesNothing) {
    Component r1 = Resistor("R1", "1K");
    NetlistRun run = Import("Part,Value\nR1,2K\n");
    EXPECT_EQ(FieldOf(r1, 2), "1K");
    EXPECT_FALSE(head->subType & kDocModified);
    EXPECT_EQ(run.log.back(), "END OF FILE");
}

// The cells of every line of a CSV file as python3's csv module reads it,
// each cell's bytes in hexadecimal.
constexpr const char* kPythonCells =
    "import csv, sys\n"
    "with open(sys.argv[1], newline='', encoding='latin-1') as f:\n"
    "    for row in csv.reader(f):\n"
    "        print(' '.join('<' + c.encode('latin-1').hex() + '>' for c in row))\n";

std::vector<std::vector<std::string>> PythonCells(const std::string& path, std::string* error) {
    std::string out;
    if (imagetest::RunCommand("python3 -c \"" + std::string(kPythonCells) + "\" '" + path + "'", &out) != 0) {
        *error = out;
        return {};
    }
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> row;
        for (size_t open = line.find('<'); open != std::string::npos; open = line.find('<', open + 1)) {
            std::string cell;
            for (size_t i = open + 1; i + 1 < line.size() && line[i] != '>'; i += 2)
                cell += char(std::stoi(line.substr(i, 2), nullptr, 16));
            row.push_back(cell);
        }
        rows.push_back(row);
    }
    return rows;
}

// The cells of a line as the import reads them, field after field; a
// line ending in a comma ends with an empty cell.
std::vector<std::string> OurCells(const std::string& line) {
    std::vector<std::string> cells;
    size_t at = 0;
    while (at < line.size()) cells.push_back(ReadBomField(line, &at, 255));
    if (!line.empty() && line.back() == ',') cells.push_back("");
    return cells;
}

TEST_F(BomImportTest, PythonsCsvModuleReadsOurBillAndPartsListIntoTheSameCells) {
    // Every parameter, with the characters a CSV field must guard. (A
    // backslash inside quotes is where the two part: the import takes it as
    // an escape, so the lists write it twice, and a spreadsheet shows both.)
    const char* parts[][8] = {
        {"R1", "8.2M, 5%", "1/4W", "PN \"A\"", "Maker, Inc.", "", "0.10", "thick film"},
        {"R2", "8.2M, 5%", "1/4W", "PN \"A\"", "Maker, Inc.", "", "0.10", "thick film"},
        {"R3", "\"10K\"", "", "", "", "Vendor", "", "a\\b"},
        {"C1", "100n", "X7R, 50V", "", "", "", "1,000.00", "say \"hi\", twice"},
        {"C2", " 1u", "", "", "", "", "", ""},
    };
    for (const auto& p : parts) {
        Component c = AddComponent(head, "0805", 0, 0);
        for (int n = 0; n < 8; n++) AddPinLabel(c, n + 1, p[n]);
    }
    ReportSource source;
    source.document = head;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qv-csv-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (int tab : {0, 1}) {
        ReportColumns columns = DefaultReportColumns(tab, nullptr);
        for (int k = 0; k < columns.count; k++) columns.selected[k] = true;
        std::vector<std::string> lines = tab == 0 ? WriteBomCsv(columns, source) : WritePartsListCsv(columns, source);
        const std::string path = (folder / "list.csv").string();
        {
            std::ofstream out(path, std::ios::binary);
            for (const std::string& line : lines) out << line << "\r\n";
        }
        std::string error;
        std::vector<std::vector<std::string>> theirs = PythonCells(path, &error);
        ASSERT_EQ(theirs.size(), lines.size()) << "python3 (scripts/setup installs it): " << error;
        for (size_t i = 0; i < lines.size(); i++) EXPECT_EQ(OurCells(lines[i]), theirs[i]) << tab << ": " << lines[i];
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
