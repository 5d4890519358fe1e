// "PCB FILE 4" boards from outside: pcb-rnd saves gerbv's example boards
// and its own tutorial boards in that form, and counts what each board
// holds with its statistics export. The import must have the free tracks
// and arcs, the pads and vias and the components it counts, and lie inside
// the board. A board with polygons is saved with them drawn as tracks:
// there the import has at least the board's own tracks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/datafile.h"
#include "core/extents.h"
#include "core/items.h"
#include "filters/boardimport.h"
#include "tests/filters/importtests.h"

namespace {

struct Counts {
    int tracks = 0, arcs = 0, polygons = 0, holes = 0, smdPads = 0, components = 0;
    double width = 0, height = 0;   // inch
};

// The sums over the logical layers and the board's figures of a stat file.
Counts ReadStat(const std::string& path) {
    Counts c;
    std::ifstream in(path);
    std::string line;
    bool inSubcircuits = false, inPhysical = false;
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of('\t');
        if (start == std::string::npos) continue;
        std::string entry = line.substr(start);
        size_t equals = entry.find('=');
        if (entry.rfind("ha:subcircuits", 0) == 0) inSubcircuits = true;
        // The layer groups count the same objects again.
        if (entry.rfind("li:physical_layers", 0) == 0) inPhysical = true;
        if (entry.rfind("ha:board", 0) == 0) inPhysical = false;
        if (equals == std::string::npos) continue;
        std::string key = entry.substr(0, equals);
        double value = std::atof(entry.c_str() + equals + 1);
        if (inPhysical) continue;
        if (key == "lines") c.tracks += int(value);
        else if (key == "arcs") c.arcs += int(value);
        else if (key == "polys") c.polygons += int(value);
        else if (key == "holes_plated" || key == "holes_unplated") c.holes += int(value);
        else if (key == "width") c.width = value / 25.4;
        else if (key == "height") c.height = value / 25.4;
        else if (inSubcircuits && key == "total") c.components = int(value);
        else if (inSubcircuits && key == "smd") c.smdPads = int(value);
    }
    return c;
}

struct Imported {
    int tracks = 0, arcs = 0, pads = 0, components = 0;
    Extents copper = EmptyExtents();   // of tracks, arcs and pads, widths included
};

void Count(Cell* ring, bool top, Imported& n) {
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) {
        if (m->tag == kTagHeaderRecord) continue;
        switch (ItemKind(m)) {
        case kItemLine: n.tracks += top; break;
        case kItemArc: n.arcs += top; break;
        case kItemPad: n.pads++; break;
        case kItemComponent:
            n.components++;
            if (m->link && m->link->tag == 0) Count(m->link, false, n);
            continue;
        default: continue;
        }
        GrowExtents(&n.copper, m);
    }
}

bool Shell(const std::string& command) { return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0; }

TEST(ProtelOutside, PcbRndBoardsSavedInFile4Form) {
    if (!Shell("command -v pcb-rnd")) GTEST_SKIP() << "pcb-rnd is not installed (package pcb-rnd)";
    const std::string gerbv = "/usr/share/doc/gerbv/examples/";
    const std::string tutorial = "/usr/share/doc/pcb-rnd/tutorial/15_no_sch/";
    // The tutorial's last step (step6) is left out: pcb-rnd's writer of the
    // form crashes on it.
    const std::string boards[] = {gerbv + "hellboard/hellboard.pcb", gerbv + "numpres/numpres.pcb",
                                  tutorial + "step2.lht.gz", tutorial + "step3.lht.gz", tutorial + "step4.lht.gz",
                                  tutorial + "step5.lht.gz"};
    std::string folder = std::filesystem::path(importtests::WriteFile("pcbrnd/.keep", "")).parent_path().string();
    int boardsRead = 0;
    for (const std::string& source : boards) {
        if (!std::filesystem::exists(source)) continue;
        std::string name = std::filesystem::path(source).filename().string();
        if (name.size() > 3 && name.substr(name.size() - 3) == ".gz") name.resize(name.size() - 3);
        std::string board = folder + "/" + name, saved = board + ".ptl", stat = board + ".stat";
        std::filesystem::remove(saved);
        ASSERT_TRUE(Shell(source.substr(source.size() - 3) == ".gz" ? "zcat '" + source + "' > '" + board + "'"
                                                                   : "cp '" + source + "' '" + board + "'"));
        ASSERT_TRUE(Shell("cd '" + folder + "' && echo 'SaveTo(LayoutAs, " + saved +
                        ", \"Protel autotrax\")' | pcb-rnd --gui batch '" + board + "'"))
            << name;
        ASSERT_TRUE(Shell("cd '" + folder + "' && pcb-rnd -x stat --outfile '" + stat + "' '" + board + "'")) << name;
        Counts expected = ReadStat(stat);
        importtests::ImportDocument doc(kEditorPcb);
        ASSERT_EQ(doc.Read(ImportProtelPcb, saved), 0x25041u) << name;
        Imported got;
        Count(doc.head, true, got);
        if (expected.polygons == 0) EXPECT_EQ(got.tracks, expected.tracks) << name;
        else EXPECT_GE(got.tracks, expected.tracks) << name;
        EXPECT_EQ(got.arcs, expected.arcs) << name;
        EXPECT_EQ(got.pads, expected.holes + expected.smdPads) << name;
        EXPECT_EQ(got.components, expected.components) << name;
        const double slack = 0.001;
        EXPECT_GE(got.copper.minX, -slack) << name;
        EXPECT_GE(got.copper.minY, -slack) << name;
        EXPECT_LE(got.copper.maxX, expected.width + slack) << name;
        EXPECT_LE(got.copper.maxY, expected.height + slack) << name;
        boardsRead++;
    }
    EXPECT_GT(boardsRead, 0) << "none of the example boards is installed (packages gerbv, pcb-rnd-doc)";
}

}  // namespace
