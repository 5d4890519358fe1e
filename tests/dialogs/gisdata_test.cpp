// Tests of the GIS data window's portable side: the attribute table of a
// layer read for a feature's key (labels, special columns, twelve columns
// at most), the picture it names beside the map, the query at the
// cross-hair with its stops and the layer mark, plain layer names and paths
// that fit, and the picture area's shape.
#include "tests/commands/commandscript.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/bufferedfile.h"
#include "core/textchain.h"
#include "core/tables.h"
#include "dialogs/gisdata.h"

using namespace commandscript;

namespace {

// Each test works in a temporary folder that stands for the folder of the map. Tables and pictures
// are written there, the document's file name points into it, and QueryAt runs the whole path from
// the cross-hair over the feature and its layer's table to the record and picture. The state
// member outlives the single query, because repeated features and marked layers depend on it.
class GisDataTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // The process number and the test's name make the folder unique, so tests running side by
        // side do not delete each other's files.
        made = std::filesystem::temp_directory_path() /
               ("qv-gisdata-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(made);
        std::filesystem::create_directories(made / "pics");
        folder = made.string();
        // Map paths are kept with backslashes, the form in which table and picture paths are built
        // and compared. The separator added at the end lets names be appended directly.
        for (char& c : folder)
            if (c == '/') c = '\\';
        folder += "\\";
        map = folder + "map.gis";
        // The query takes the folder for tables and pictures from this record, so it must hold the
        // full path and not just a name.
        ReplaceCellText(FindHeaderRecord(head, kHeaderKeyFileName)->link, map.c_str());
        testfiles::AddLayer(head, 5, kLayerDrawing, "Towns");
        testfiles::AddLayer(head, 6, kLayerDrawing, "Roads");
        window->Zoom = 100;
    }
    void TearDown() override {
        std::filesystem::remove_all(made);
        CommandTest::TearDown();
    }
    // Binary mode keeps the line ends as written, so tables with \r\n and with \n both reach the
    // reader.
    void Write(const std::string& name, const std::string& text) { std::ofstream(made / name, std::ios::binary) << text; }

    // The table read for the key, as the window reads it.
    GisRecord Read(const std::string& table, const std::string& key) {
        Write("table.txt", table);
        GisRecord record;
        BufferedFile* file = NewBufferedFile();
        EXPECT_EQ(OpenReadFile(file, (folder + "table.txt").c_str()), 1);
        ReadGisTable(file, key, &record);
        CloseFile(file);
        FreeBufferedFile(file);
        return record;
    }
    // Goes through the columns listed in rows, not through all labels, so Web, Image and GIS
    // columns do not turn up here.
    static std::vector<std::string> Shown(const GisRecord& r) {
        std::vector<std::string> rows;
        for (int c : r.rows) rows.push_back(r.labels[c] + " " + r.values[c]);
        return rows;
    }
    Cell* Town(double x, double y, const char* name, uint16_t layer = 5) {
        return AddItem(head, MakeItemTagWord(kItemText, 0, layer),
                       {{kTextHeight, 0.1}, {kTextX, x}, {kTextY, y}, {kTextLength, 0.5}}, name);
    }
    // The outputs are emptied first, so what a test sees came from this query. The state is kept
    // on purpose, since it decides whether a query stops early.
    int QueryAt(double x, double y) {
        window->CursorPoint = {x, y};
        record = GisRecord{};
        layer.clear();
        picture.clear();
        return QueryGisRecord(window, &state, &record, &layer, &picture);
    }

    std::filesystem::path made;
    std::string folder, map;
    GisWindowState state;
    GisRecord record;
    std::string layer, picture;
};

// The first line starting with a bar is the header; the two lines before it hold the web site and
// plain text. Springfield is there twice, once padded with blanks and once in small letters, to
// show that blanks and case are ignored and that the first match wins.
const char kTowns[] =
    "Web Site:  \t http://example.invalid/towns\r\n"
    "a line that is no row\r\n"
    "|Name|Type|Image|Web|Population\r\n"
    "|Shelbyville|Town||other.htm|2000\r\n"
    "|Springfield   |Town|pics/sp.jpg|page.htm|3000\r\n"
    "|springfield|City|x.jpg||9\r\n";

TEST_F(GisDataTest, TheRecordOfAKeyWithItsSpecialColumns) {
    struct Case {
        const char* name;
        std::string key;
        std::vector<std::string> shown;
        std::string image, web;
    } cases[] = {
        {"the Part's row", "Springfield", {"Name: Springfield", "Type: Town", "Population: 3000"}, "pics\\sp.jpg", "page.htm"},
        {"letter case aside, the first row", "SPRINGFIELD", {"Name: SPRINGFIELD", "Type: Town", "Population: 3000"},
         "pics\\sp.jpg", "page.htm"},
        {"no record: the labels, the key alone", "Ogdenville", {"Name: Ogdenville", "Type: ", "Population: "}, "", ""},
    };
    for (const Case& c : cases) {
        GisRecord r = Read(kTowns, c.key);
        // Column 0 shows the key as asked for, not the table's spelling, so "SPRINGFIELD" stays in
        // capitals and an unknown key still fills the name. The other columns are then empty.
        EXPECT_EQ(Shown(r), c.shown) << c.name;
        // The table writes pics/sp.jpg, and the slash comes back as a backslash to suit the map's
        // paths.
        EXPECT_EQ(r.image, c.image) << c.name;
        EXPECT_EQ(r.web, c.web) << c.name;
        // Columns count from 0: Name, Type, Image, Web. The number comes from the header, so it is
        // set even when no row matches.
        EXPECT_EQ(r.webColumn, 3) << c.name;
        EXPECT_EQ(r.gisColumn, -1) << c.name;   // so "&GIS" stays disabled
        EXPECT_EQ(r.webSite, "http://example.invalid/towns") << c.name;
    }
    EXPECT_TRUE(Read("|Name|Type\r\n", "Springfield").rows.size() == 2);
    EXPECT_TRUE(Read("no header row\n|", "x").rows.size() <= 1);
    EXPECT_TRUE(Read("no header row\n", "x").rows.empty());
}

TEST_F(GisDataTest, FeatureKeys) {
    // A key ends at the first bar and at 64 characters. A byte 0xFF becomes a blank except in
    // first place, where it is kept, and a null text gives an empty key.
    EXPECT_EQ(GisKey("Springfield|extra"), "Springfield");
    EXPECT_EQ(GisKey("a\xff" "b\xff"), "a b ");
    EXPECT_EQ(GisKey("\xff" "a"), "\xff" "a");
    EXPECT_EQ(GisKey(std::string(70, 'k').c_str()).size(), 64u);
    EXPECT_EQ(GisKey(nullptr), "");
}

TEST_F(GisDataTest, OnlyTheFirstTwelveColumnsAreListed) {
    // Fourteen columns, Web, Image and GIS among the first twelve.
    std::string header = "|C0|Web|C2|Image|C4|GIS|C6|C7|C8|C9|C10|C11|C12|C13\n";
    std::string row = "|k|w|v2|i.png|v4|g|v6|v7|v8|v9|v10|v11|v12|v13\n";
    GisRecord r = Read(header + row, "k");
    // Columns 1, 3 and 5 are the special ones and go to their own members. Columns 12 and 13 lie
    // beyond the limit, which leaves nine rows.
    EXPECT_EQ(r.rows, (std::vector<int>{0, 2, 4, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(r.values[11], "v11");
    EXPECT_EQ(r.gis, "g");
    EXPECT_EQ(r.web, "w");
    EXPECT_EQ(r.image, "i.png");
    // Special names in column 0 are a plain column.
    EXPECT_EQ(Read("|Image|B\n|k|b\n", "k").imageColumn, -1);
}

TEST_F(GisDataTest, AQueryAtTheCrossHair) {
    Write("Towns.txt", kTowns);
    Write("pics/sp.jpg", "jpeg");
    // The text behind the bar belongs to the feature but not to its key, so the row "Springfield"
    // must still be found.
    Cell* springfield = Town(1, 1, "Springfield|extra");
    Town(3, 1, "Shelbyville");
    ASSERT_EQ(QueryAt(1.1, 1.02), kGisQueryRead);
    EXPECT_EQ(layer, "Towns");
    EXPECT_EQ(Shown(record), (std::vector<std::string>{"Name: Springfield", "Type: Town", "Population: 3000"}));
    EXPECT_EQ(picture, folder + "pics\\sp.jpg") << "looked for beside the map";
    // The state remembers the feature itself. The next query on it stops before filling the
    // record, although the cross-hair has moved a little.
    EXPECT_EQ(state.GisShownItem, springfield);
    EXPECT_EQ(QueryAt(1.2, 1.03), kGisQueryStopped) << "the same feature again changes nothing";
    EXPECT_EQ(QueryAt(9, 9), kGisQueryStopped) << "nothing under the cross-hair";
    ASSERT_EQ(QueryAt(3.1, 1.02), kGisQueryRead);
    EXPECT_EQ(picture, "") << "no Image value";
    EXPECT_EQ(record.web, "other.htm");
}

TEST_F(GisDataTest, ALayerWithoutTableIsTriedOnce) {
    Town(1, 1, "Main Street", 6);
    Town(3, 1, "Elm Street", 6);
    // The layer Roads has no table yet, so this first query stops and marks the layer in the
    // state.
    EXPECT_EQ(QueryAt(1.1, 1.02), kGisQueryStopped);
    ASSERT_EQ(state.markedLayers.size(), 1u);
    // The table is written only after the mark, so a stop here can come from the mark alone.
    Write("Roads.txt", "|Name|Lanes\n|Elm Street|2\n");
    EXPECT_EQ(QueryAt(3.1, 1.02), kGisQueryStopped) << "the mark stops it, the table is not read";
    EXPECT_EQ(state.markedLayers.size(), 1u);
    // Another window (another state) tries again.
    GisWindowState fresh;
    window->CursorPoint = {3.1, 1.02};
    EXPECT_EQ(QueryGisRecord(window, &fresh, &record, &layer, &picture), kGisQueryRead);
}

TEST_F(GisDataTest, LayerNamesThatAreNoPlainFileNames) {
    // These names hold a folder, a drive, a device name or a double dot. Joined to the map's
    // folder they could open something other than a table beside the map, so the path function
    // gives none.
    for (const char* name : {"..\\Towns", "sub/Towns", "C:Towns", "NUL", "a..b"}) {
        // The name is replaced through the layer's chain and then read back with FirstTextCell, so
        // a change in that layout stops the test instead of leaving the old name under test.
        Cell* l = FindLayer(head, 5);
        ReplaceCellText(l->link->link->link, name);
        char got[32];
        CopyCellText(got, sizeof got, FirstTextCell(l));
        ASSERT_STREQ(got, name);
        // The buffer starts with a character in it, so the empty text checked below must have been
        // written by the call.
        char path[kGisTablePathSize] = "?";
        EXPECT_EQ(GisTablePath(map.c_str(), name, path, sizeof path), 0u) << name;
        EXPECT_STREQ(path, "") << name;
    }
    // A feature of the layer so named: the layer gets its mark, no file is tried.
    Write("a..b.txt", "|Name\n|Springfield\n");
    Town(1, 1, "Springfield");
    EXPECT_EQ(QueryAt(1.1, 1.02), kGisQueryStopped);
    EXPECT_EQ(state.markedLayers.size(), 1u);
    char path[kGisTablePathSize];
    // The result is the length without the terminating null: the folder plus the nine characters
    // of Towns.txt.
    EXPECT_EQ(GisTablePath(map.c_str(), "Towns", path, sizeof path), folder.size() + 9);
    EXPECT_EQ(std::string(path), folder + "Towns.txt");
    const std::string whole = folder + "Towns.txt";
    // The size given equals the text's length and leaves no room for the terminating null, so
    // nothing is returned.
    EXPECT_EQ(GisTablePath(map.c_str(), "Towns", path, whole.size()), 0u) << "cut short it would be another file";
    EXPECT_EQ(GisTablePath("map.gis", "Towns", path, sizeof path), 0u) << "a map without folder";
}

TEST_F(GisDataTest, PicturePathsStayBesideTheMap) {
    Write("pics/sp.jpg", "jpeg");
    // This file exists right beside the map, so the refusals of "..\top.jpg" and " top.jpg" come
    // from the form of the path and not from a search that found nothing.
    Write("top.jpg", "jpeg");
    EXPECT_EQ(GisPicturePath(map.c_str(), "pics\\sp.jpg"), folder + "pics\\sp.jpg");
    EXPECT_EQ(GisPicturePath(map.c_str(), "top.jpg"), folder + "top.jpg");
    for (const char* image : {"pics\\none.jpg", "..\\top.jpg", "C:\\top.jpg", "\\\\server\\top.jpg", " top.jpg", ""})
        EXPECT_EQ(GisPicturePath(map.c_str(), image), "") << image;
    const std::string longName(kGisPicturePathSize, 'p');
    EXPECT_EQ(GisPicturePath(map.c_str(), longName), "");
}

TEST_F(GisDataTest, ThePictureArea) {
    // A picture three wide and two high is wide: the golden ratio, panned.
    GisPicturePlace wide = PlaceGisPicture(200, 100, 3, 2);
    // The area is 200 wide, and 200 * 1.618 gives 323 whole pixels of height. The two units of
    // picture height fill it at a zoom of 161.5, which makes the picture about 484 wide, more than
    // the area, so it pans.
    EXPECT_EQ(wide.height, 323);
    EXPECT_DOUBLE_EQ(wide.zoom, 323 / 2.0);
    EXPECT_TRUE(wide.pans);
    GisPicturePlace tall = PlaceGisPicture(200, 100, 2, 3);
    // A tall picture is fitted to the width: 200 / 2 is a zoom of 100, and its height of 3 then
    // needs 300 pixels. Nothing is left to pan.
    EXPECT_DOUBLE_EQ(tall.zoom, 100);
    EXPECT_EQ(tall.height, 300);
    EXPECT_FALSE(tall.pans);
    // A picture without a width cannot be divided by: the height passed in is kept and the zoom of
    // 0 stands for no picture.
    GisPicturePlace none = PlaceGisPicture(200, 100, 0, 3);
    EXPECT_EQ(none.height, 100);
    EXPECT_EQ(none.zoom, 0);
}

}  // namespace
