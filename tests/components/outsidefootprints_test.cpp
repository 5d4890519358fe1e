// Real footprints from outside: a few packages of the kicad-footprints
// package, converted by a small converter of this test into "$$" library
// entries (inches, y mirrored), generated, placed, copied back as text,
// stored as library lines and generated again. Pad centres, sizes and pins
// survive within 0.0001 inch; flipped, every pad is the x-mirror on the
// bottom copper.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "components/generate.h"
#include "components/liblines.h"
#include "components/libtext.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "graphic/view.h"

namespace {

// The trailing slash is needed because the file names are appended directly.
const char kFootprints[] = "/usr/share/kicad/footprints/";

// These are the values ExpectPads compares with. They are kept in the order of the source file,
// since pads are matched by index and not by pin.
struct FootprintPad {
    std::string pin;
    double x, y, sizeX, sizeY;   // inches, y up
};

struct Footprint {
    std::vector<std::string> lines;   // the library entry
    std::vector<FootprintPad> pads;
};

// Six decimals round by at most 0.0000005 inch, far below the 0.0001 the checks allow. For
// example, 2.54 mm becomes "0.100000".
std::string Inches(double mm) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", mm / 25.4);
    return text;
}

// The value after "(key " in a pad's text, as numbers.
std::vector<double> Numbers(const std::string& text, const char* key) {
    std::vector<double> numbers;
    size_t at = text.find(std::string("(") + key + " ");
    if (at == std::string::npos) return numbers;
    // The 2 covers the opening parenthesis and the blank. In "(at 1.5 2 90)" the cut starts at 4
    // and is 12 - 0 - 2 - 2 = 8 characters long, giving "1.5 2 90". Reading stops at the first
    // word that is not a number, so the result can be empty even when the key is present.
    std::istringstream in(text.substr(at + std::strlen(key) + 2, text.find(')', at) - at - std::strlen(key) - 2));
    double v;
    while (in >> v) numbers.push_back(v);
    return numbers;
}

// Pads as ShapeLines on the top copper: type 1 or 2 through-hole (oval or
// rectangle), 5 or 6 surface-mount; rotations turn the other way with y.
Footprint Convert(const std::string& path, const std::string& name) {
    Footprint f;
    std::ifstream in(path);
    std::string line;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::vector<std::string> shapes;
    while (std::getline(in, line)) {
        // Each pad is read from a single line, so its position, size and drill must stand on the
        // same line as "(pad". The 6 added below is the length of the searched text.
        size_t at = line.find("(pad \"");
        if (at == std::string::npos) continue;
        size_t close = line.find('"', at + 6);
        std::string pin = line.substr(at + 6, close - at - 6);
        // Pads without a pin name go neither into the entry nor into the expected list, so both
        // keep the same count and order.
        if (pin.empty()) continue;
        bool smd = line.find(" smd ") != std::string::npos;
        bool rect = line.find(" rect ") != std::string::npos || line.find(" roundrect ") != std::string::npos;
        std::vector<double> position = Numbers(line, "at"), size = Numbers(line, "size"), drill = Numbers(line, "drill");
        if (position.size() < 2 || size.size() < 2) continue;
        double rotation = position.size() > 2 ? -position[2] : 0;
        // True for 90 and 270 degrees, where fmod leaves 90. Width and height then change places,
        // but only for the bounds below; the entry and the expected pad keep the unturned size.
        bool turned = std::fmod(std::fabs(rotation), 180.0) == 90.0;
        // A surface-mount rectangle gives 4 | 2 = 6, a through-hole oval 0 | 1 = 1.
        int type = (smd ? 4 : 0) | (rect ? 2 : 1);
        // After the type come centre, size, hole, rotation and pin. Surface-mount pads get hole 0,
        // and the rotation is cut to whole degrees.
        shapes.push_back("3 CT " + std::to_string(type) + " " + Inches(position[0]) + " " + Inches(-position[1]) + " " +
                         Inches(size[0]) + " " + Inches(size[1]) + " " + (smd || drill.empty() ? "0" : Inches(drill[0])) +
                         " " + std::to_string(int(rotation)) + " " + pin);
        // The expected values are computed from the millimetres and not from the rounded text, so
        // the comparison also covers the loss in writing.
        double px = position[0] / 25.4, py = -position[1] / 25.4;
        double sx = size[0] / 25.4, sy = size[1] / 25.4;
        f.pads.push_back({pin, px, py, sx, sy});
        double hx = (turned ? sy : sx) / 2, hy = (turned ? sx : sy) / 2;
        // The bounds start at 0,0, so they include the origin even if no pad covers it.
        x1 = std::fmin(x1, px - hx), x2 = std::fmax(x2, px + hx);
        y1 = std::fmin(y1, py - hy), y2 = std::fmax(y2, py + hy);
    }
    // Inches() divides by 25.4, so the bounds, which are already inches, are multiplied first.
    f.lines = {name + ",Outside footprint", "$$," + Inches(x1 * 25.4) + "," + Inches(y1 * 25.4) + "," +
                                                Inches(x2 * 25.4) + "," + Inches(y2 * 25.4) + ",0,U?"};
    f.lines.insert(f.lines.end(), shapes.begin(), shapes.end());
    f.lines.push_back("");
    return f;
}

// A pin is held either as a text record or as a plain number. The text is looked at first, and a
// pad without a pin gives an empty string, so both forms compare with the name from the file.
std::string PinOf(Cell* pad) {
    PadCells p;
    IndexPadCells(&p, pad);
    if (!p.pin || IsZeroCell(p.pin)) return "";
    if (p.pin->b.cell) {
        char name[64];
        CopyRecordText(name, sizeof name, p.pin->b.cell);
        return name;
    }
    return std::to_string(p.pin->a.i);
}

class OutsideFootprints : public ::testing::Test {
protected:
    void SetUp() override {
        board = CreateDataFile(nullptr, nullptr, 2u << 16);
        top = GetLayerByName(board, 2, 0xFF0000, 0, "Top Copper");
        bottom = GetLayerByName(board, 10, 0x0000FF, 0, "Bottom Copper");
    }
    void TearDown() override { ReleaseCellTree(board->link); }

    // The pads of a placed Component relative to its insertion point.
    std::vector<Cell*> Pads(Cell* component) {
        std::vector<Cell*> pads;
        // The members form a ring whose head is component->link, so the walk ends when it comes
        // back to that cell.
        for (Cell* m = NextMember(component->link); m != component->link; m = NextMember(m))
            if (ItemKind(m) == kItemPad) pads.push_back(m);
        return pads;
    }
    void ExpectPads(Cell* component, const Footprint& f, double ox, double oy, bool flipped, const char* what) {
        std::vector<Cell*> pads = Pads(component);
        // The counts must agree before f.pads is indexed. A failure here leaves only this helper;
        // the calling test goes on with its next step.
        ASSERT_EQ(pads.size(), f.pads.size()) << what;
        for (size_t i = 0; i < pads.size(); i++) {
            PadCells p;
            IndexPadCells(&p, pads[i]);
            const FootprintPad& e = f.pads[i];
            // Pad centres are stored in board coordinates, so the insertion point is taken off
            // first. A flip changes the sign of x alone; y, the sizes and the pin order stay.
            EXPECT_NEAR(p.centerX->a.d - ox, flipped ? -e.x : e.x, 1e-4) << what << " pin " << e.pin;
            EXPECT_NEAR(p.centerY->a.d - oy, e.y, 1e-4) << what << " pin " << e.pin;
            EXPECT_NEAR(GetCellValue(p.sizeX), e.sizeX, 1e-4) << what << " pin " << e.pin;
            EXPECT_NEAR(GetCellValue(p.sizeY), e.sizeY, 1e-4) << what << " pin " << e.pin;
            EXPECT_EQ(PinOf(pads[i]), e.pin) << what;
            if (flipped) EXPECT_EQ(ItemLayer(pads[i]), bottom->value) << what << " pin " << e.pin;
        }
    }
    Cell* board = nullptr;
    Cell* top = nullptr;
    Cell* bottom = nullptr;
};

TEST_F(OutsideFootprints, GeneratedPlacedStoredAndGeneratedAgain) {
    const char* files[] = {"Package_DIP.pretty/DIP-14_W7.62mm", "Package_SO.pretty/SOIC-14_3.9x8.7mm_P1.27mm",
                           "Package_LCC.pretty/PLCC-44_16.6x16.6mm_P1.27mm",
                           "Package_BGA.pretty/BGA-100_11.0x11.0mm_Layout10x10_P1.0mm_Ball0.5mm_Pad0.4mm_NSMD"};
    // Only the first file is probed. Its absence skips the test instead of failing it.
    std::ifstream probe(std::string(kFootprints) + files[0] + ".kicad_mod");
    if (!probe) GTEST_SKIP() << "the kicad-footprints package is not installed (scripts/setup installs it)";
    for (const char* file : files) {
        std::string name = std::string(file).substr(std::string(file).find('/') + 1);
        Footprint f = Convert(std::string(kFootprints) + file + ".kicad_mod", name);
        // The smallest package here has 14 pins, so this catches a conversion that found few or no
        // pads, which the later comparisons could otherwise pass with empty lists.
        ASSERT_GT(f.pads.size(), 10u) << file;
        Cell* library = CreateDataFile(nullptr, nullptr, 1u << 16);
        for (const char* line : {kLibraryBanner, "", ""}) AppendTextLine(library, line);
        for (const std::string& line : f.lines) AppendTextLine(library, line.c_str());
        Cell* entry = FindNameLine(library, FindEntrySection(library));
        ASSERT_NE(entry, nullptr) << file;

        // Generated and placed at (1, 2).
        Cell* placed = ParseComponentText(board, GenerateComponentTextIn(board, entry, 0, 0), board, 1, 2, 1);
        ASSERT_NE(placed, nullptr) << file;
        ExpectPads(placed, f, 1, 2, false, "placed");

        // Copied back as text, stored as library lines, generated again.
        Cell* stored = CreateDataFile(nullptr, nullptr, 1u << 16);
        for (const char* line : {kLibraryBanner, "", ""}) AppendTextLine(stored, line);
        std::string field;
        // The source is the placed component and not the library entry, so this goes the way back
        // from board cells to library lines. On failure the message shows what was put into field.
        ASSERT_EQ(StoreComponentLines(stored, GenerateComponentTextIn(board, placed, 0, 0), &field), 1) << field;
        Cell* again = FindNameLine(stored, FindEntrySection(stored));
        ASSERT_NE(again, nullptr) << file;
        Cell* regenerated = ParseComponentText(board, GenerateComponentTextIn(board, again, 0, 0), board, 0, 0, 1);
        ASSERT_NE(regenerated, nullptr) << file;
        ExpectPads(regenerated, f, 0, 0, false, "stored and generated again");

        // Flipped onto the bottom side.
        Cell* flipped = ParseComponentText(board, GenerateComponentTextIn(board, entry, kGenerateFlip, 0), board, 0, 0, 1);
        ASSERT_NE(flipped, nullptr) << file;
        ExpectPads(flipped, f, 0, 0, true, "flipped");

        // The two libraries belong to this round and are released here. The placed components stay
        // on the board until TearDown.
        ReleaseCellTree(library->link);
        ReleaseCellTree(stored->link);
    }
}

}  // namespace
