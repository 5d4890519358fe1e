// Component text into library lines: the NameLine and ReferenceLine of a
// Component line, normalised records, the entry's end, fields that would
// shift a library line refused whole, and a generated component stored and
// generated again.
#include "components/liblines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/generate.h"
#include "components/libtext.h"
#include "core/datafile.h"
#include "core/textchain.h"
#include "graphic/view.h"

namespace {

// Walks the ring from the member after its head until it comes back to the head, so an empty ring
// gives an empty vector. Members with another tag are skipped; blank text lines are kept, because
// they end entries and the tests compare them.
std::vector<std::string> LinesOf(Cell* ring) {
    std::vector<std::string> lines;
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m))
        if (m->tag == kTagTextLine) lines.push_back(LibraryLineText(m));
    return lines;
}

class LibLinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        library = CreateDataFile(nullptr, nullptr, 1u << 16);
        doc = CreateDataFile(nullptr, nullptr, 2u << 16);
    }
    void TearDown() override {
        ReleaseCellTree(library->link);
        ReleaseCellTree(doc->link);
    }
    // Emptying the library first makes the result depend on this one record. Passing the cell
    // itself keeps it usable for new lines, while TearDown passes its link when the file is
    // finished with.
    std::vector<std::string> Store(const char* line) {
        ReleaseCellTree(library);
        ComponentToLibraryLines(library, line, 0, 0);
        return LinesOf(library);
    }
    Cell* library = nullptr;
    Cell* doc = nullptr;
};

TEST_F(LibLinesTest, ComponentLineGivesNameAndReferenceLines) {
    // The NameLine takes the name and P8, with "?" where P8 is absent or empty. The ReferenceLine
    // takes the bounds, a 0, then P1, P2, P3 and P9, so DIP14 stands three commas after U?a.
    // Digits in P1 become one "?" (U12a gives U?a, J stays J), inch marks are dropped, and
    // trailing empty fields are left off. Without Bounds a single empty field remains.
    struct Case { const char* line; const char* name; const char* reference; } cases[] = {
        {"Component:: Bounds:-.35,-.2,.35,.2 Name:\"7404\" P1:\"U12a\" P8:\"Hex inverter\" P9:\"DIP14\"",
         "7404,Hex inverter", "$$,-.35,-.2,.35,.2,0,U?a,,,DIP14"},
        {"Component:: Bounds:-.1\",-.05\";.1\",.05\" Name:\"R\" P1:\"R12\" P2:\"10K\"", "R,?", "$$,-.1,-.05,.1,.05,0,R?,10K"},
        {"Component:: Bounds:0,0,1,1 Name:\"J\" P1:\"J\" P8:\"\"", "J,?", "$$,0,0,1,1,0,J"},
        {"component:: Name:\"X\" P1:\"XA9\" P3:\"hi\"", "X,?", "$$,,0,XA?,,hi"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Store(c.line), (std::vector<std::string>{c.name, c.reference})) << c.line;
}

TEST_F(LibLinesTest, RecordsAreNormalisedAndTheEntryEnds) {
    // A Pad loses its Signal and a Layer of "Copper", but keeps other layers. Dropping the Layer
    // leaves both blanks around it, hence the double blank in the expected text.
    struct Case { const char* line; const char* stored; } cases[] = {
        {"Pad:: Layer:\"Copper\" Type:T1 Center:0,0 Size:.06\" Signal:GND Pin:1", "Pad::  Type:T1 Center:0,0 Size:.06\" Pin:1"},
        {"Pad:: Type:T2 Layer:\"Copper\" Pin:2", "Pad:: Type:T2  Pin:2"},
        {"Pad:: Layer:\"Top\" Type:S1 Signal:VCC Center:0,0", "Pad:: Layer:\"Top\" Type:S1 Center:0,0"},
        {"Line:: Layer:1 Signal:A Vertices:0,0;1,1", "Line:: Layer:1 Vertices:0,0;1,1"},
        {"Text:: Layer:1 Data:Signal:X", "Text:: Layer:1 Data:Signal:X"},   // not at a field's start
        {"EndComp:: InsertionPoint:0,0", ""},
    };
    // The expected vector has exactly one element, so EndComp has to store one blank line, which
    // closes the entry, and not simply nothing.
    for (const Case& c : cases) EXPECT_EQ(Store(c.line), std::vector<std::string>{c.stored}) << c.line;
    std::string line = "Component:: Name:\"7400\" P1:\"U3d\" Signal:X";
    NormaliseComponentText(line);
    EXPECT_EQ(line, "Component:: Name:\"7400\" P1:\"U?d\" Signal:X");   // a Component line keeps its Signal
}

TEST_F(LibLinesTest, FieldsThatWouldShiftALibraryLineAreRefusedWhole) {
    // Commas and bars separate fields: "8.2M, 5%" in P2 would be read back as P2 "8.2M" with the
    // rest in P3. A name also may not hold a blank, because a search name stops there. P8 may hold
    // blanks, as the last row shows.
    struct Case { const char* line; const char* field; } cases[] = {
        {"Component:: Name:\"R1\" P1:\"R1\" P2:\"8.2M, 5%\"", "P2"},
        {"Component:: Name:\"R 1\" P1:\"R1\"", "Name"},
        {"Component:: Name:\"R|1\" P1:\"R1\"", "Name"},
        {"Component:: Name:\"R\" P1:\"R1\" P8:\"a|b\"", "P8"},
        {"Component:: Name:\"R\" P1:\"R1\" P9:\"R,*\"", "P9"},
        {"Component:: Name:\"R\" P1:\"R1\" P8:\"8.2M ohms 5%\"", nullptr},
    };
    for (const Case& c : cases) {
        ReleaseCellTree(library);
        Cell* ring = GetDefaultComponentText(doc);
        // Empties the ring of default text, so that it holds just the three lines appended below.
        ReleaseCellTree(ring);
        for (const char* line : {c.line, "Pad:: Type:S1 Pin:1", "EndComp:: InsertionPoint:0,0"}) AppendTextLine(ring, line);
        std::string field;
        EXPECT_EQ(StoreComponentLines(library, ring, &field), c.field ? 0 : 1) << c.line;
        if (c.field) {
            EXPECT_EQ(field, c.field) << c.line;
            EXPECT_TRUE(LinesOf(library).empty()) << c.line;   // nothing written
        } else {
            // Four lines: NameLine, ReferenceLine, the pad, and the blank line that stands for
            // EndComp.
            EXPECT_EQ(LinesOf(library).size(), 4u);
        }
    }
}

// A generated component stored as an entry and generated again gives the
// same pads and drawing.
TEST_F(LibLinesTest, StoredEntryGeneratesTheSameComponent) {
    Cell* source = CreateDataFile(nullptr, nullptr, 1u << 16);
    for (const char* line : {kLibraryBanner, "", "", "7474,Type D", "$,-.3,-.4,.3,.4,.1,U?b,,,DIP14",
                             "L.2~\tD\t2\t12", "B0$\tGND\t7", "3 CT 6 -.05 0 .06 .03 0 90 1", ""})
        AppendTextLine(source, line);
    Cell* ring = GenerateComponentTextIn(doc, FindNameLine(source, FindEntrySection(source)), 'b', 0);
    // The lines are copied out as strings because the same document is used to generate again
    // below, and the comparison must not depend on what happens to this ring.
    std::vector<std::string> first = LinesOf(ring);
    // The banner has to be there before storing and searching: without it FindEntrySection returns
    // null and no NameLine could be found.
    for (const char* line : {kLibraryBanner, "", ""}) AppendTextLine(library, line);
    std::string field;
    ASSERT_EQ(StoreComponentLines(library, ring, &field), 1);
    Cell* name = FindNameLine(library, FindEntrySection(library));
    ASSERT_NE(name, nullptr);
    // The letter 'b' chosen at the first generation has become part of the stored name, so the
    // second generation passes 0 for the letter and still gives 7474b.
    EXPECT_EQ(LibraryLineText(name), "7474b,Type D");
    std::vector<std::string> again = LinesOf(GenerateComponentTextIn(doc, name, 0, 0));
    ASSERT_EQ(again.size(), first.size());
    EXPECT_EQ(again.front(), "Component:: Bounds:-.3,-.4;.3,.4 Name:\"7474b\" P1:\"U?b\" P8:\"Type D\" P9:\"DIP14\"");
    // Starts at 1 because the Component line has just been compared in full. The size check above
    // keeps both indexes in range.
    for (size_t i = 1; i < first.size(); i++) EXPECT_EQ(again[i], first[i]) << i;
    ReleaseCellTree(source->link);
}

}  // namespace
