// The ten built-in libraries: each loads with its title, kind, group and
// entry counts, and every component of it generates and parses into one
// Component with its pins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/generate.h"
#include "components/libtext.h"
#include "core/datafile.h"
#include "core/items.h"
#include "graphic/view.h"
#include "platform/resource.h"
#include "shell/resourcetext.h"
#include "tests/testpaths.h"

namespace {

// Loads each library of the table by its resource name and walks its text twice. The first walk
// sorts lines by kind and compares the title and the counts with the table; the second generates
// the text of each component, parses it into a document of the matching editor kind and looks at
// its pads. A change to a library's groups or entries therefore needs its row in the table changed
// too.
struct BuiltIn {
    const char* resource;
    const char* title;
    bool pcb;
    int groups, entries;
};

const BuiltIn kBuiltIns[] = {
    {"ANALOG_LIB", ",*** ANALOG SCHEMATIC LIBRARY", false, 7, 35},
    {"CMOS_LIB", ",*** CMOS SCHEMATIC LIBRARY", false, 15, 136},
    {"DISCRETE_LIB", ",*** DISCRETE COMPONENTS", false, 10, 97},
    {"ECL_LIB", ",*** ECL SCHEMATIC LIBRARY", false, 6, 25},
    {"MEMORY_LIB", ",*** MEMORY SCHEMATIC LIBRARY", false, 4, 28},
    {"MICRO_LIB", ",*** MICROPROCESSOR SCHEMATIC LIBRARY", false, 4, 21},
    {"PLD_LIB", ",*** PLD SCHEMATIC LIBRARY", false, 0, 32},
    {"SMD_LIB", ",*** SURFACE MOUNT PCB LIBRARY", true, 11, 107},
    {"THD_LIB", ",*** THROUGH-HOLE PCB LIBRARY", true, 16, 145},
    {"TTL_LIB", ",*** TTL SCHEMATIC LIBRARY", false, 51, 291},
};

TEST(BuiltInLibraries, TitlesKindsCountsAndEveryComponentGenerates) {
    // Names the resource script and its base folder before the first library is loaded from them.
    SetResourceScript(TestData("/../../resources/quorvanta.rc").c_str(), TestData("/../..").c_str());
    for (const BuiltIn& b : kBuiltIns) {
        Cell* library = CreateDataFile(nullptr, nullptr, 0);
        // The upper half of the code picks the editor kind: 2 for a board, 3 for a schematic.
        Cell* doc = CreateDataFile(nullptr, nullptr, (b.pcb ? 2u : 3u) << 16);
        ASSERT_EQ(LoadLibraryText(library, b.resource), 1) << b.resource;
        Cell* section = FindEntrySection(library);
        ASSERT_NE(section, nullptr) << b.resource;
        std::string title;
        int groups = 0, entries = 0;
        for (Cell* m = section; m != library; m = NextMember(m)) {
            std::string text = LibraryLineText(m);
            LibraryLineKind kind = LibraryLineKindOf(text.c_str());
            // Just the first title line is kept, so a later one cannot replace it.
            if (kind == kLibraryTitle && title.empty()) title = text;
            groups += kind == kLibraryGroup;
            // The inner loop skips the rest of the entry up to a blank line or the end of the
            // ring, so its body lines are not counted as groups or further entries.
            if (kind == kLibraryReference) {
                entries++;
                while (NextMember(m) != library && !LibraryLineText(NextMember(m)).empty()) m = NextMember(m);
            }
        }
        EXPECT_EQ(title, b.title);
        EXPECT_EQ(groups, b.groups) << b.resource;
        EXPECT_EQ(entries, b.entries) << b.resource;

        int components = 0;
        for (Cell* name = FindNameLine(library, section); name; name = NextNameLine(library, name)) {
            std::string line = LibraryLineText(name);
            // Name and description only: a separator inside the description
            // would shift it into the value field.
            EXPECT_EQ(line.find_first_of(",|"), line.find_last_of(",|")) << b.resource << ": " << line;
            Cell* ring = GenerateComponentTextIn(doc, name, 'a', 0);
            ASSERT_NE(ring, nullptr);
            Cell* component = ParseComponentText(doc, ring, doc, 0, 0, 1);
            ASSERT_NE(component, nullptr) << b.resource << ": " << line;
            components++;
            // Pins: schematic pin points in a schematic library, copper pads
            // with a hole or on one side in a PCB library.
            int pads = 0, pins = 0;
            // The link of the component is the head of its ring, not an item, so the walk starts
            // behind it and stops on reaching it again.
            for (Cell* m = NextMember(component->link); m != component->link; m = NextMember(m)) {
                if (ItemKind(m) != kItemPad) continue;
                pads++;
                // A pad whose type bits are all 0 is a schematic pin.
                pins += (m->subType & kPadTypeMask) == 0;
            }
            EXPECT_GT(pads, 0) << b.resource << ": " << line;
            if (b.pcb) {
                EXPECT_EQ(pins, 0) << b.resource << ": " << line;
            } else {
                // One copper pad in a schematic part would make the two counts differ.
                EXPECT_EQ(pins, pads) << b.resource << ": " << line;
            }
            // Released before the next name, so the document does not fill up with components.
            ReleaseCellTree(component);
        }
        // An entry may bring more than one name line, so the components can outnumber the entries
        // but not fall short of them.
        EXPECT_GE(components, b.entries) << b.resource;
        ReleaseCellTree(library->link);
        ReleaseCellTree(doc->link);
    }
}

}  // namespace
