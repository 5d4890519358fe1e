// The footprint wizard against real packages from outside: set to the
// dimensions of five packages of the kicad-footprints package, every pad it
// generates must stand where that package has the pad of the same number or
// ball name (y mirrored), within half a thousandth of an inch.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "components/footprint.h"
#include "components/generate.h"
#include "components/libtext.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"

namespace wizardfootprints_test {

const char kFootprints[] = "/usr/share/kicad/footprints/";
constexpr int kMm = 1;

// Pad names to centres in inches, y up.
std::map<std::string, std::pair<double, double>> OutsidePads(const std::string& path) {
    std::map<std::string, std::pair<double, double>> pads;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // The searched text is 6 characters long, so the name starts at at + 6 and runs to the
        // next quote. Name and position are expected on the same line; pads without a name are
        // skipped, since there is nothing to match them by.
        size_t at = line.find("(pad \"");
        if (at == std::string::npos) continue;
        size_t close = line.find('"', at + 6);
        std::string name = line.substr(at + 6, close - at - 6);
        size_t position = line.find("(at ", close);
        if (name.empty() || position == std::string::npos) continue;
        std::istringstream numbers(line.substr(position + 4));
        double x = 0, y = 0;
        numbers >> x >> y;
        // The package files have y pointing down, hence the minus sign. If a name occurs twice,
        // the later pad replaces the earlier one.
        pads[name] = {x / 25.4, -y / 25.4};
    }
    return pads;
}

// A pin is held either as a text record, for ball names, or as a plain number. Both come back as
// text to match the keys of OutsidePads, and a pad without a pin gives an empty string.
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

WizardLength Mm(double mm) { return {mm / 25.4, kMm, 3}; }

TEST(WizardFootprints, PadsStandWhereTheOutsidePackagesHaveThem) {
    struct Case {
        const char* file;
        int kind;
        // Pins along a side: 7 makes 14 for the two-row kinds, 11 and 11 make 44 on four sides.
        // For BGA they are the grid, 10 by 10 for 100 balls.
        int counts[2];
        // The meaning of a slot depends on the kind: slot 2 is the hole for a DIP and the pad
        // length for small outline. Dependent lengths are not recomputed in this test, so the
        // numbers must agree by themselves, as in 3.0 + 2 * 1.95 = 6.9.
        double mm[7];     // by slot
        size_t pads;      // outside pads the wizard makes (an exposed pad it does not)
    };
    const Case cases[] = {
        {"Package_DIP.pretty/DIP-14_W7.62mm", kPackageThroughDip, {7, 0}, {2.54, 1.6, 0.8, 7.62}, 14},
        {"Package_SO.pretty/SOIC-14_3.9x8.7mm_P1.27mm", kPackageSmallOutline, {7, 0}, {1.27, 0.6, 1.95, 3.0, 6.9}, 14},
        {"Package_LCC.pretty/PLCC-44_16.6x16.6mm_P1.27mm",
         kPackagePlcc,
         {11, 11},
         {1.27, 0.6, 1.7, 14.3, 17.7, 14.3, 17.7},
         44},
        {"Package_DFN_QFN.pretty/QFN-32-1EP_5x5mm_P0.5mm_EP3.45x3.45mm",
         kPackageMlf,
         {8, 8},
         {0.5, 0.25, 0.875, 4.0, 5.75, 4.0, 5.75},
         32},
        {"Package_BGA.pretty/BGA-100_11.0x11.0mm_Layout10x10_P1.0mm_Ball0.5mm_Pad0.4mm_NSMD",
         kPackageBga,
         {10, 10},
         {1.0, 0.4, 0.5, 0.4},
         100},
    };
    // Only the first package is probed. If another file were absent, its map would be empty and
    // the first pad looked up would fail the test.
    std::ifstream probe(std::string(kFootprints) + cases[0].file + ".kicad_mod");
    if (!probe) GTEST_SKIP() << "the kicad-footprints package is not installed (scripts/setup installs it)";

    EditingWindow* units = NewEditingWindowRecord(kEditorPcb, 0);
    for (const Case& c : cases) {
        std::map<std::string, std::pair<double, double>> outside =
            OutsidePads(std::string(kFootprints) + c.file + ".kicad_mod");
        WizardState s{};
        SetPackageDefaults(&s, kMm);
        s.tab = c.kind;
        s.parameter[0] = "X";
        PackageTab& t = s.package[c.kind];
        t.count[0] = c.counts[0], t.count[1] = c.counts[1];
        // Slots left at 0 in the table keep the value from SetPackageDefaults.
        for (int slot = 0; slot < kPackageSlots; slot++)
            if (c.mm[slot] > 0) t.length[slot] = Mm(c.mm[slot]);

        Cell* library = CreateDataFile(nullptr, nullptr, 1u << 16);
        Cell* first = nullptr;
        // The entry goes into a library file line by line, and the generator is handed its first
        // line. The component is then parsed at 0, 0, so pad centres can be compared with the
        // package's coordinates without an offset.
        for (const std::string& line : FootprintEntryLines(s, units)) {
            Cell* made = AppendTextLine(library, line.c_str());
            if (!first) first = made;
        }
        AppendTextLine(library, "");
        Cell* board = CreateDataFile(nullptr, nullptr, 2u << 16);
        GetLayerByName(board, 2, 0xAA0000, 0, "Top Copper");
        Cell* component = ParseComponentText(board, GenerateComponentTextIn(board, first, 0, 0), board, 0, 0, 1);
        ASSERT_NE(component, nullptr) << c.file;
        size_t matched = 0;
        for (Cell* m = NextMember(component->link); m != component->link; m = NextMember(m)) {
            if (ItemKind(m) != kItemPad) continue;
            std::string pin = PinOf(m);
            auto found = outside.find(pin);
            ASSERT_NE(found, outside.end()) << c.file << ": pad " << pin << " is not in the package";
            PadCells p;
            IndexPadCells(&p, m);
            EXPECT_NEAR(p.centerX->a.d, found->second.first, 0.0005) << c.file << " pad " << pin;
            EXPECT_NEAR(p.centerY->a.d, found->second.second, 0.0005) << c.file << " pad " << pin;
            matched++;
        }
        // The loop shows that no generated pad is out of place; the count shows that none is
        // missing. It is not compared with the size of the outside map, which may also hold an
        // exposed pad.
        EXPECT_EQ(matched, c.pads) << c.file;
        // A new library and board are made for each package, so both trees are released before the
        // next round. The units window serves the whole loop and goes last.
        ReleaseCellTree(board->link);
        ReleaseCellTree(library->link);
    }
    FreeEditingWindowRecord(units);
}

}  // namespace wizardfootprints_test
