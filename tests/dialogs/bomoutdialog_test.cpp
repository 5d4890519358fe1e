// The BOM Output dialog's values: the defaults and file names on opening,
// the format buttons' renaming, the preview of each tab, "&Confirm" writing
// the files and the BomOut record that the next opening reads back, and the
// saved box geometry.
#include "dialogs/bomoutdialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/datafile.h"
#include "core/settings.h"
#include "format/records.h"

namespace {

// Exercises the BOM dialog's logic on a document of two components kept in a temporary folder.
// Opening derives formats and file names, the tests change them through the state, and confirming
// writes the report files and a record in the document that the next opening reads. The document,
// the folder and the settings list are shared state, so they are set up before each test and
// cleared after it.
struct BomOutDialogTest : testing::Test {
    void SetUp() override {
        ClearSettingsList();
        // The process number keeps test programs running at the same time out of each other's
        // folder.
        folder = std::filesystem::temp_directory_path() / ("qv_bomout_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        MakeDocument((folder / "BOARD.PCB").string());
    }
    void TearDown() override {
        ReleaseCellTree(doc->link);
        std::filesystem::remove_all(folder);
        ClearSettingsList();
    }
    void MakeDocument(const std::string& name) {
        // Lets a test call this again for another file name; the cells of the earlier document are
        // released first.
        if (doc) ReleaseCellTree(doc->link);
        doc = CreateDataFile(nullptr, name.c_str(), 2u << 16);
        // R2 goes in before R1, so reports that list R1 first show that the rows are sorted.
        for (const char* r : {"R2", "R1"}) {
            // The cell returned is passed on as the place for EndComp, which closes this component
            // before the next one starts.
            Cell* cursor = ParseNativeRecord(doc, doc, (std::string("Component:: Bounds:0,0;1,1 Name:\"0805\" P1:\"") +
                                                        r + "\" P2:\"10K\"").c_str(), 0, 0, 1, 0);
            ParseNativeRecord(doc, cursor, "EndComp:: InsertionPoint:1,2", 0, 0, 1, 0);
        }
    }
    static std::string Read(const std::filesystem::path& path) {
        // Binary mode keeps the "\r\n" line ends as written, so they can be compared.
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path folder;
    Cell* doc = nullptr;
};

TEST_F(BomOutDialogTest, OpeningWithoutARecord) {
    BomOutDialogState s;
    OpenBomOutDialog(doc, nullptr, "12/15/26", &s);
    EXPECT_EQ(s.settings.format[0], kReportText);
    EXPECT_EQ(s.settings.format[1], kReportDisabled);
    EXPECT_EQ(s.fileName[0], (folder / "BOARD.bom").string());
    // The second report gets a name although it starts out disabled.
    EXPECT_EQ(s.fileName[1], (folder / "BOARD.lst").string());
    EXPECT_TRUE(s.settings.columns[1].selected[1]);
    EXPECT_FALSE(s.settings.columns[0].selected[2]);
    MakeDocument((folder / "BOARD").string());   // no extension: appended
    OpenBomOutDialog(doc, nullptr, "12/15/26", &s);
    EXPECT_EQ(s.fileName[0], (folder / "BOARD.bom").string());
}

TEST_F(BomOutDialogTest, FormatButtonsRenameAndThePreviewFollows) {
    BomOutDialogState s;
    OpenBomOutDialog(doc, nullptr, "12/15/26", &s);
    SetBomOutFormat(&s, 1, kReportCsv);
    EXPECT_EQ(s.fileName[1], (folder / "BOARD.csv").string());
    std::vector<std::string> csv = BomOutPreview(s, 1);
    ASSERT_EQ(csv.size(), 3u);
    // The insertion point 1,2 shows as 1.000,2.000, and the side is an empty field. The row stops
    // after 10K, with no comma for the empty Modifier column.
    EXPECT_EQ(csv[1], "R1,0,1.000,2.000,,0805,10K");
    SetBomOutFormat(&s, 1, kReportDisabled);   // off: the name stays, the text shows
    EXPECT_EQ(s.fileName[1], (folder / "BOARD.csv").string());
    // The text form has its headings in the third line, where CSV has them in the first.
    EXPECT_EQ(BomOutPreview(s, 1)[2], "Name          Rot   X Pos   Y Pos  T/B  Pattern       Type/Value    Modifier");
    SetBomOutFormat(&s, 1, kReportText);
    EXPECT_EQ(s.fileName[1], (folder / "BOARD.lst").string());
    // A narrower column moves the ones after it in the preview at once.
    s.settings.columns[0].width[0] = 6;
    std::vector<std::string> bill = BomOutPreview(s, 0);
    ASSERT_GE(bill.size(), 6u);
    // With the first column narrowed, the pattern starts at offset 22: "10K", 19 blanks, then the
    // first two characters of 0805.
    EXPECT_EQ(bill[5].substr(0, 24), "10K                   08");
}

TEST_F(BomOutDialogTest, ConfirmWritesTheFilesAndTheRecord) {
    BomOutDialogState s;
    OpenBomOutDialog(doc, nullptr, "12/15/26", &s);
    SetBomOutFormat(&s, 1, kReportCsv);
    s.fileName[0] = "BILL.bom";           // a bare name goes beside the document
    std::string failed;
    ASSERT_EQ(ConfirmBomOutDialog(&s, &failed), 1);
    EXPECT_EQ(Read(folder / "BOARD.csv"), "Name,Rot,X Pos,Y Pos,T/B,Pattern,Type/Value,Modifier\r\n"
                                          "R1,0,1.000,2.000,,0805,10K\r\nR2,0,1.000,2.000,,0805,10K\r\n");
    std::string bill = Read(folder / "BILL.bom");
    // Both parts share value and pattern, so they fall into one row with the count 2 and their
    // names in order.
    EXPECT_NE(bill.find("10K                         0805           2  R1    R2"), std::string::npos) << bill;
    BomOutDialogState again;
    OpenBomOutDialog(doc, nullptr, "12/15/26", &again);
    // The format was changed only in the first state, so a fresh one can know it only from the
    // record in the document.
    EXPECT_EQ(again.settings.format[1], kReportCsv);
    EXPECT_EQ(again.fileName[1], (folder / "BOARD.csv").string());
    EXPECT_EQ(again.settings.format[0], kReportText);

    // The folder does not exist and confirming does not create it; the call returns 0 and names
    // the file that could not be written.
    s.fileName[0] = (folder / "missing" / "X.bom").string();
    EXPECT_EQ(ConfirmBomOutDialog(&s, &failed), 0);
    EXPECT_EQ(failed, s.fileName[0]);
}

TEST_F(BomOutDialogTest, SavedBoxGeometry) {
    int l = 0, t = 0, w = 0, h = 0;
    // With the settings list cleared there is no box to load.
    EXPECT_EQ(LoadBomOutBox(&l, &t, &w, &h), 0);
    SaveBomOutBox(10, 20, 600, 400);
    char text[64] = "";
    GetSetting(kBomOutBoxKey, text, sizeof text);
    EXPECT_STREQ(text, "10,20,600,400;");
    EXPECT_EQ(LoadBomOutBox(&l, &t, &w, &h), 1);
    EXPECT_EQ(std::vector<int>({l, t, w, h}), std::vector<int>({10, 20, 600, 400}));
    // One value out of range rejects the whole box: the width is 255 here, while 600 was accepted
    // above.
    SetSetting(kBomOutBoxKey, "10,20,255,400");   // too small: not applied
    EXPECT_EQ(LoadBomOutBox(&l, &t, &w, &h), 0);
    // Two numbers of the four are not enough.
    SetSetting(kBomOutBoxKey, "7,3");
    EXPECT_EQ(LoadBomOutBox(&l, &t, &w, &h), 0);
}

}  // namespace
