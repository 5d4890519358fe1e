// Tests of the shape file importer: go-shp's test files (points, polylines
// and polygons read; Z, M and multipoint files refused), the colour cycle
// of the record layers, parts, damaged records that end the import with
// what was read, and adding a file into a document that keeps its layers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "filters/shapeimport.h"
#include "tests/filters/importtests.h"

namespace {

using importtests::ImportDocument;
using importtests::Items;
using importtests::Layers;
using Lines = std::vector<std::string>;

// The answer expected from each import that is accepted, including one cut short by a damaged
// record; a refused file answers 0 instead, so the answer alone doesn't tell a complete import
// from a partial one.
constexpr uint32_t kShapeAnswer = 0x45346;
// A system folder, not part of the source tree, so the test that reads it skips itself when
// point.shp isn't there.
const std::filesystem::path kGoShp = "/usr/share/gocode/src/github.com/jonas-p/go-shp/test_files";

// Appends the highest byte first: 10 becomes 00 00 00 0A. Record numbers and lengths use this
// order, while types, counts and coordinates go through PutLittle and PutDouble; mixing them up
// would make the file unreadable.
void PutBig(std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; i--) s += char(v >> (8 * i));
}
void PutLittle(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; i++) s += char(v >> (8 * i));
}
// Copies the bits into an integer of the same size, so that shifts can write them lowest byte
// first.
void PutDouble(std::string& s, double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    for (int i = 0; i < 8; i++) s += char(v >> (8 * i));
}

struct Part {
    std::vector<std::pair<double, double>> points;
};

// The content of a polyline or polygon record; `starts` when given replaces
// the part starts, `pointCount` when not negative the count written.
std::string MultiPart(const std::vector<Part>& parts, std::vector<uint32_t> starts = {}, int64_t pointCount = -1) {
    // Four doubles of bounds, left at zero, fill bytes 0 to 31. The part count is then at byte 32,
    // the point count at 36 and the starts from 40; the huge part count case overwrites byte 32
    // onwards and depends on this layout.
    std::string c;
    for (int i = 0; i < 4; i++) PutDouble(c, 0);
    uint32_t total = 0;
    std::vector<uint32_t> computed;
    for (const Part& p : parts) {
        // A part starts at the number of points before it: parts of 3 and 2 points give starts 0
        // and 3 and a total of 5.
        computed.push_back(total);
        total += uint32_t(p.points.size());
    }
    if (starts.empty()) starts = computed;
    PutLittle(c, uint32_t(starts.size()));
    PutLittle(c, pointCount >= 0 ? uint32_t(pointCount) : total);
    for (uint32_t s : starts) PutLittle(c, s);
    // All points are written whatever starts or count were given, so a false header contradicts
    // data that is itself intact.
    for (const Part& p : parts)
        for (auto [x, y] : p.points) PutDouble(c, x), PutDouble(c, y);
    return c;
}
std::string Point(double x, double y) {
    std::string c;
    PutDouble(c, x);
    PutDouble(c, y);
    return c;
}

// A shape file of the type with records (type, content).
std::string ShapeFile(int type, const std::vector<std::pair<int, std::string>>& records) {
    // The records are built first because the header holds the length of the whole file.
    std::string body;
    uint32_t number = 1;
    for (const auto& [recordType, content] : records) {
        PutBig(body, number++);
        // Lengths count 16-bit words and include the 4-byte type but not the 8 bytes of number and
        // length: a point has 16 bytes of content, so (16 + 4) / 2 = 10. Content must have an even
        // size, or the division drops a byte.
        PutBig(body, uint32_t(content.size() + 4) / 2);
        PutLittle(body, uint32_t(recordType));
        body += content;
    }
    std::string h;
    PutBig(h, 9994);
    for (int i = 0; i < 5; i++) PutBig(h, 0);
    // The 100 header bytes count too: one point record takes 28 bytes, giving 128 / 2 = 64 words.
    PutBig(h, uint32_t(100 + body.size()) / 2);
    PutLittle(h, 1000);
    PutLittle(h, uint32_t(type));
    while (h.size() < 100) h += '\0';
    return h + body;
}

TEST(ShapeFileImport, GoShpTestFiles) {
    if (!std::filesystem::exists(kGoShp / "point.shp"))
        GTEST_SKIP() << "go-shp's test files are not installed (package golang-github-jonas-p-go-shp-dev)";
    struct Case {
        const char* file;
        Lines items;
    };
    const Case cases[] = {
        {"point.shp",
         {"Pad 1 t7 0.01x0.01 h0 (10,10)", "Pad 2 t7 0.01x0.01 h0 (5,5)", "Pad 3 t7 0.01x0.01 h0 (0,10)"}},
        {"polyline.shp",
         {"Line 1 w0.01 (0,0)-(5,5)", "Line 1 w0.01 (5,5)-(10,10)", "Line 2 w0.01 (15,15)-(20,20)",
          "Line 2 w0.01 (20,20)-(25,25)"}},
        {"polygon.shp", {"Fill 1 w0.008333 (0,0)-(5,5) 0,0 0,5 5,5 5,0 0,0"}},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.Read(ImportShapeFile, (kGoShp / c.file).string()), kShapeAnswer) << c.file;
        EXPECT_EQ(Items(doc.head), c.items) << c.file;
    }
    for (const char* refused : {"pointz.shp", "pointm.shp", "polylinez.shp", "polygonm.shp", "multipoint.shp",
                                "multipatch.shp"}) {
        // The file type is passed explicitly here, unlike for the accepted files above.
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.Read(ImportShapeFile, (kGoShp / refused).string(), kFileTypeShape), 0u) << refused;
    }
}

TEST(ShapeFileImport, RecordLayersAndTheirColours) {
    std::vector<std::pair<int, std::string>> records;
    // Each record gets its own layer, so 13 records and layer 0 make 14. Layer 13 is expected in
    // the colour of layer 1, which shows the cycle starting again.
    for (int i = 0; i < 13; i++) records.push_back({kShapePoint, Point(i, 0)});
    ImportDocument doc(kEditorDrawing);
    EXPECT_EQ(doc.ReadBytes(ImportShapeFile, "p.shp", ShapeFile(kShapePoint, records)), kShapeAnswer);
    Lines layers = Layers(doc.head);
    ASSERT_EQ(layers.size(), 14u);
    EXPECT_EQ(layers[0], "0 t0 000000 Zero");
    EXPECT_EQ(layers[1], "1 t7 0000AA 1");
    EXPECT_EQ(layers[2], "2 t7 00AA00 2");
    EXPECT_EQ(layers[3], "3 t7 00AAAA 3");
    EXPECT_EQ(layers[7], "7 t7 5555FF 7");
    EXPECT_EQ(layers[13], "13 t7 0000AA 13");
}

TEST(ShapeFileImport, PartsAndDamagedRecords) {
    // Together they have 5 points with true starts 0 and 3; the starts {3, 0} run backwards and
    // {0, 9} point past the end.
    const Part a = {{{0, 0}, {1, 0}, {1, 1}}}, b = {{{5, 5}, {6, 5}}};
    struct Case {
        const char* name;
        std::string file;
        Lines items;
    };
    // Items read before the damage must remain. A passed-over record takes no layer number, so the
    // point after it is still on layer 1. The last case cuts a 128-byte file to 120, which leaves
    // the point without its y.
    const Case cases[] = {
        {"polyline of two parts", ShapeFile(kShapePolyline, {{kShapePolyline, MultiPart({a, b})}}),
         {"Line 1 w0.01 (0,0)-(1,0)", "Line 1 w0.01 (1,0)-(1,1)", "Line 1 w0.01 (5,5)-(6,5)"}},
        {"polygon of two parts: the second's bounds cover both",
         ShapeFile(kShapePolygon, {{kShapePolygon, MultiPart({a, b})}}),
         {"Fill 1 w0.008333 (0,0)-(1,1) 0,0 1,0 1,1", "Fill 1 w0.008333 (0,0)-(6,5) 5,5 6,5"}},
        {"null record ends the import",
         ShapeFile(kShapePoint, {{kShapePoint, Point(1, 1)}, {kShapeNull, ""}, {kShapePoint, Point(2, 2)}}),
         {"Pad 1 t7 0.01x0.01 h0 (1,1)"}},
        {"other record types are passed over by their length",
         ShapeFile(kShapePoint, {{8, std::string(40, '\x07')}, {kShapePoint, Point(2, 2)}}),
         {"Pad 1 t7 0.01x0.01 h0 (2,2)"}},
        {"part starts not ascending end the import",
         ShapeFile(kShapePolyline, {{kShapePoint, Point(1, 1)}, {kShapePolyline, MultiPart({a, b}, {3, 0})}}),
         {"Pad 1 t7 0.01x0.01 h0 (1,1)"}},
        {"a part start past the points",
         ShapeFile(kShapePolyline, {{kShapePolyline, MultiPart({a, b}, {0, 9})}}), {}},
        {"more points than the record holds",
         ShapeFile(kShapePolyline, {{kShapePolyline, MultiPart({a}, {}, 1000000)}}), {}},
        {"a huge part count",
         ShapeFile(kShapePolyline, {{kShapePolyline, MultiPart({a}, std::vector<uint32_t>(1, 0), -1).replace(32, 4, "\xff\xff\xff\x7f")}}),
         {}},
        {"a record longer than the file", ShapeFile(kShapePoint, {{kShapePoint, Point(1, 1)}}).substr(0, 120), {}},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportShapeFile, "s.shp", c.file), kShapeAnswer) << c.name;
        EXPECT_EQ(Items(doc.head), c.items) << c.name;
    }
    // A type that is passed over as a record refuses the whole file when it stands in the header,
    // even with no records following.
    for (int type : {8, 11, 0}) {
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportShapeFile, "s.shp", ShapeFile(type, {})), 0u) << type;
    }
}

TEST(ShapeFileImport, AddedIntoADocumentKeepsItsLayers) {
    ImportDocument doc(kEditorDrawing);
    doc.ReadBytes(ImportShapeFile, "a.shp", ShapeFile(kShapePoint, {{kShapePoint, Point(1, 1)}}));
    // Puts a layer at 7, leaving 2 to 6 free, to show where the next import places its new layers.
    SetImportLayer(doc.head, 7, kLayerCopper, 0x123456, 0xEDCBA9, "Board");
    doc.ReadBytes(ImportShapeFile, "b.shp",
                  ShapeFile(kShapePoint, {{kShapePoint, Point(2, 2)}, {kShapePoint, Point(3, 3)}}));
    // The second file's first record shares the existing layer 1. Its second goes to 8, one past
    // the highest layer, not into the gap, yet keeps the name and colour of record 2.
    EXPECT_EQ(Layers(doc.head), (Lines{"0 t0 000000 Zero", "1 t7 0000AA 1", "7 t2 123456 Board", "8 t7 00AA00 2"}));
    EXPECT_EQ(Items(doc.head), (Lines{"Pad 1 t7 0.01x0.01 h0 (1,1)", "Pad 1 t7 0.01x0.01 h0 (2,2)",
                                      "Pad 8 t7 0.01x0.01 h0 (3,3)"}));
}

}  // namespace
