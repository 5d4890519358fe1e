// Shape files from outside: shapelib's shpcreate and shpadd write files of
// points, polylines and polygons of many parts, and r-cran-sf ships real
// maps; the import must hold the vertices shpdump lists, record by record
// (one layer each): a pad per point, a Line per polyline segment, a Fill per
// polygon ring.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "core/decode.h"
#include "core/items.h"
#include "filters/shapeimport.h"
#include "tests/filters/image_support.h"
#include "tests/filters/importtests.h"

namespace {

using Points = std::vector<std::pair<double, double>>;
using Shape = std::vector<Points>;   // its parts

// The shapes shpdump lists: "Shape:n", then one vertex a line, "+" before
// the first vertex of every part after the first.
std::vector<Shape> ShpDump(const std::string& path) {
    std::vector<Shape> shapes;
    std::regex vertex(R"(^\s*(\+)?\s*\(([-\d.e+]+),([-\d.e+]+),)");
    size_t start = 0;
    std::string out;
    imagetest::RunCommand("shpdump -precision 12 '" + path + "'", &out);
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(start, end - start);
        start = end + 1;
        std::smatch m;
        if (line.rfind("Shape:", 0) == 0) shapes.push_back({{}});
        else if (!shapes.empty() && std::regex_search(line, m, vertex)) {
            if (m[1].matched) shapes.back().push_back({});
            shapes.back().back().push_back({std::stod(m[2]), std::stod(m[3])});
        }
    }
    return shapes;
}

// Random shapes of 1 to `maxParts` parts, each of 2 to 9 vertices (rings
// closed), with fractional coordinates; shpadd's arguments of each.
std::vector<std::string> ShapeArguments(int count, int maxParts, bool rings, unsigned seed) {
    std::vector<std::string> shapes;
    for (int s = 0; s < count; s++) {
        std::string args;
        int parts = 1 + int(seed % unsigned(maxParts));
        for (int p = 0; p < parts; p++) {
            if (p) args += " +";
            int n = 2 + int((seed >> 3) % 8);
            std::string first;
            for (int v = 0; v < n; v++) {
                seed = seed * 1103515245u + 12345u;
                char point[64];
                snprintf(point, sizeof point, " %.6f %.6f", (seed % 100000) / 997.0 - 50, ((seed >> 12) % 100000) / 1009.0);
                args += point;
                if (v == 0) first = point;
            }
            if (rings) args += first;
        }
        shapes.push_back(args);
    }
    return shapes;
}

enum ShapeKind { kPoints, kPolylines, kRings };

// What the import made of each record, by its layer (record n + 1): a
// point's pad centre, a Line's two ends or a Fill's vertices.
std::map<int, Shape> ImportedShapes(Cell* head) {
    std::map<int, Shape> made;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (m->tag == kTagHeaderRecord) continue;
        Shape& shape = made[ItemLayer(m) - 1];
        if (ItemKind(m) == kItemPad) {
            PadData d;
            DecodePad(&d, m);
            shape.push_back({{d.centerX, d.centerY}});
        } else if (ItemKind(m) == kItemLine) {
            LineData d;
            DecodeLine(&d, m);
            Points points;
            if (d.firstVertex) {
                for (Cell* v = d.firstVertex; v; v = NextFillVertex(v))
                    points.push_back({CellDouble(v), CellDouble(v->link)});
            } else {
                points = {{d.x1, d.y1}, {d.x2, d.y2}};
            }
            shape.push_back(points);
        }
    }
    return made;
}

// Imports the shape file and expects every vertex shpdump lists for it, in
// the same records, parts and order, within 1e-9.
void ExpectImportAsListed(const std::string& path, ShapeKind kind) {
    SCOPED_TRACE(path);
    const std::vector<Shape> listed = ShpDump(path);
    ASSERT_FALSE(listed.empty());
    importtests::ImportDocument doc(kEditorDrawing);
    ASSERT_NE(doc.Read(ImportShapeFile, path), 0u);
    std::map<int, Shape> made = ImportedShapes(doc.head);
    ASSERT_EQ(made.size(), listed.size());
    for (size_t s = 0; s < listed.size(); s++) {
        // A polyline part of n vertices is n - 1 Lines.
        Shape expected = listed[s];
        if (kind == kPolylines) {
            expected.clear();
            for (const Points& part : listed[s])
                for (size_t i = 0; i + 1 < part.size(); i++) expected.push_back({part[i], part[i + 1]});
        }
        const Shape& got = made[int(s)];
        ASSERT_EQ(got.size(), expected.size()) << "shape " << s;
        for (size_t p = 0; p < got.size(); p++) {
            ASSERT_EQ(got[p].size(), expected[p].size()) << "shape " << s << " part " << p;
            for (size_t v = 0; v < got[p].size(); v++) {
                EXPECT_NEAR(got[p][v].first, expected[p][v].first, 1e-9) << "shape " << s << " part " << p;
                EXPECT_NEAR(got[p][v].second, expected[p][v].second, 1e-9) << "shape " << s << " part " << p;
            }
        }
    }
}

TEST(ShapeFileOutside, ShapelibFilesImportAsShpdumpListsThem) {
    if (std::system("command -v shpcreate >/dev/null 2>&1 && command -v shpdump >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "shapelib's tools are not installed (package shapelib)";
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qv-shapelib-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    struct Case {
        const char* name;
        const char* type;   // shpcreate's
        int shapes, maxParts;
    };
    for (const Case& c : {Case{"points", "point", 12, 1}, Case{"lines", "arc", 12, 6}, Case{"rings", "polygon", 12, 6}}) {
        std::string base = (folder / c.name).string();
        ASSERT_EQ(std::system(("shpcreate '" + base + "' " + c.type + " >/dev/null").c_str()), 0);
        bool point = std::string(c.type) == "point", rings = std::string(c.type) == "polygon";
        for (std::string args : ShapeArguments(c.shapes, c.maxParts, rings, 7u + unsigned(c.maxParts))) {
            if (point) args = args.substr(0, args.find(' ', args.find(' ', 1) + 1));
            ASSERT_EQ(std::system(("shpadd '" + base + "'" + args + " >/dev/null").c_str()), 0) << args;
        }
        std::vector<Shape> listed = ShpDump(base + ".shp");
        ASSERT_EQ(int(listed.size()), c.shapes) << c.name;
        size_t parts = 0;
        for (const Shape& shape : listed) parts += shape.size();
        if (c.maxParts > 1) {
            EXPECT_GT(parts, listed.size() * 2) << c.name << ": shapes of many parts";
        }

        ExpectImportAsListed(base + ".shp", point ? kPoints : rings ? kRings : kPolylines);
    }
    std::filesystem::remove_all(folder);
}

// The folder where scripts/fetch-shape-samples put the sample shape files
// of Debian's r-cran-sf (QV_SHAPE_SAMPLES overrides it).
std::filesystem::path ShapeSamples() {
    const char* given = std::getenv("QV_SHAPE_SAMPLES");
    if (given) return given;
    return std::filesystem::path(std::getenv("HOME") ? std::getenv("HOME") : "") / ".cache/quorvanta/shapesamples";
}

// Real maps: North Carolina's 100 counties (islands of the coast as extra
// rings) and Olinda's 470 census areas import with every vertex shpdump
// lists; the storm tracks with Z and M values are refused.
TEST(ShapeFileOutside, SfSampleMapsImportAsShpdumpListsThem) {
    const std::filesystem::path folder = ShapeSamples();
    ASSERT_TRUE(std::filesystem::exists(folder / "nc.shp")) << folder << ": run scripts/setup";
    struct Case {
        const char* file;
        size_t records, parts;
    };
    for (const Case& c : {Case{"nc.shp", 100, 108}, Case{"olinda1.shp", 470, 470}}) {
        const std::string path = (folder / c.file).string();
        const std::vector<Shape> listed = ShpDump(path);
        size_t parts = 0;
        for (const Shape& shape : listed) parts += shape.size();
        EXPECT_EQ(listed.size(), c.records) << c.file;
        EXPECT_EQ(parts, c.parts) << c.file;
        ExpectImportAsListed(path, kRings);
    }
    for (const char* refused :
         {"storms_xyz.shp", "storms_xyz_feature.shp", "storms_xyzm.shp", "storms_xyzm_feature.shp"}) {
        importtests::ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.Read(ImportShapeFile, (folder / refused).string(), kFileTypeShape), 0u) << refused;
    }
}

}  // namespace
