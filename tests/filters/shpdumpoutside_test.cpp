// Shape files from outside: shapelib's shpcreate and shpadd write files of
// points, polylines and polygons of many parts, and the import must hold
// the vertices shpdump lists, record by record (one layer each): a pad per
// point, a Line per polyline segment, a Fill per polygon ring.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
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

        importtests::ImportDocument doc(kEditorDrawing);
        ASSERT_NE(doc.Read(ImportShapeFile, base + ".shp"), 0u) << c.name;
        // What the import made of each record, by its layer (record n + 1).
        std::map<int, Shape> made;
        for (Cell* m = NextMember(doc.head); m != doc.head; m = NextMember(m)) {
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
                    for (Cell* v = d.firstVertex; v; v = NextFillVertex(v)) points.push_back({CellDouble(v), CellDouble(v->link)});
                } else {
                    points = {{d.x1, d.y1}, {d.x2, d.y2}};
                }
                shape.push_back(points);
            }
        }
        ASSERT_EQ(int(made.size()), c.shapes) << c.name;
        for (int s = 0; s < c.shapes; s++) {
            // A polyline part of n vertices is n - 1 Lines.
            Shape expected = listed[s];
            if (!point && !rings) {
                expected.clear();
                for (const Points& part : listed[s])
                    for (size_t i = 0; i + 1 < part.size(); i++) expected.push_back({part[i], part[i + 1]});
            }
            const Shape& got = made[s];
            ASSERT_EQ(got.size(), expected.size()) << c.name << " shape " << s;
            for (size_t p = 0; p < got.size(); p++) {
                ASSERT_EQ(got[p].size(), expected[p].size()) << c.name << " shape " << s << " part " << p;
                for (size_t v = 0; v < got[p].size(); v++) {
                    EXPECT_NEAR(got[p][v].first, expected[p][v].first, 1e-9) << c.name << " shape " << s;
                    EXPECT_NEAR(got[p][v].second, expected[p][v].second, 1e-9) << c.name << " shape " << s;
                }
            }
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
