// DXF files from outside: ezdxf writes one file per entity kind the
// importer reads (lines, circles and arcs, R12 polylines with bulges, text,
// block references scaled, turned and nested, an R2000 spline) and reads
// each back; our items must be what ezdxf reads, within 1e-9. An arc's
// start counts with its rotation, as it is drawn; a whole circle's start
// does not count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "filters/dxfimport.h"
#include "tests/filters/importtests.h"
#include "tests/testpaths.h"

namespace {

using Row = std::vector<double>;   // kind (1 Line, 3 Arc, 6 Text), then the numbers

void AddRows(Cell* ring, std::vector<Row>& rows) {
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) {
        switch (ItemKind(m)) {
        case kItemLine: {
            LineCells c;
            IndexLineCells(&c, m);
            rows.push_back({1, GetCellValue(c.x1), GetCellValue(c.y1), GetCellValue(c.x2), GetCellValue(c.y2)});
            break;
        }
        case kItemArc: {
            ArcCells c;
            IndexArcCells(&c, m);
            double start = std::fmod(GetCellValue(c.start) + GetCellValue(c.rotation), 1.0);
            rows.push_back({3, GetCellValue(c.centerX), GetCellValue(c.centerY), GetCellValue(c.radius), start,
                            GetCellValue(c.sweep)});
            break;
        }
        case kItemText: {
            TextCells c;
            IndexTextCells(&c, m);
            rows.push_back({6, GetCellValue(c.x), GetCellValue(c.y), GetCellValue(c.height), GetCellValue(c.rotation)});
            break;
        }
        case kItemComponent:
            if (m->link && m->link->tag == 0) AddRows(m->link, rows);
            break;
        default:
            break;
        }
    }
}

bool Near(double a, double b, bool angle) {
    double d = std::fabs(a - b);
    if (angle) d = std::fmin(d, 1 - d);   // 0 and 1 are one angle
    return d <= 1e-9;
}

std::string Show(const Row& r) {
    std::string s;
    for (double v : r) s += importtests::Number(v) + " ";
    return s;
}

TEST(DxfOutsideFiles, WhatEzdxfReadsBack) {
    if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0)
        GTEST_SKIP() << "ezdxf is not installed (package python3-ezdxf)";
    std::string folder = std::filesystem::path(importtests::WriteFile("ezdxf/.keep", "")).parent_path().string();
    std::string command = "/usr/bin/python3 '" + TestData("/../filters/tools/dxf_reference.py") + "' '" + folder + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::map<std::string, std::vector<Row>> expected;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream in(line);
        std::string file, kind;
        in >> file >> kind;
        Row row = {kind == "Line" ? 1.0 : kind == "Arc" ? 3.0 : 6.0};
        for (double v; in >> v;) row.push_back(v);
        expected[file].push_back(row);
    }
    ASSERT_EQ(pclose(pipe), 0);
    ASSERT_EQ(expected.size(), 7u);
    for (const auto& [name, rows] : expected) {
        importtests::ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.Read(ImportDxf, folder + "/" + name + ".dxf"), 0x44458u) << name;
        std::vector<Row> ours;
        AddRows(doc.head, ours);
        ASSERT_EQ(ours.size(), rows.size()) << name;
        for (size_t i = 0; i < rows.size(); i++) {
            // A whole circle has no start.
            if (rows[i][0] == 3 && ours[i].size() == 6 && rows[i][5] == 0 && ours[i][5] == 0) ours[i][4] = rows[i][4];
            bool same = ours[i].size() == rows[i].size();
            for (size_t k = 0; same && k < rows[i].size(); k++)
                same = Near(ours[i][k], rows[i][k], (rows[i][0] == 3 && k >= 4) || (rows[i][0] == 6 && k == 4));
            EXPECT_TRUE(same) << name << " item " << i << ": ours " << Show(ours[i]) << "ezdxf " << Show(rows[i]);
        }
    }
}

}  // namespace
