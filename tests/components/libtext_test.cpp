// Reading library text: the banner test, the entry section after the alias
// and symbol blocks, the walk over NameLines, and the fields of NameLines
// and ReferenceLines.
#include "components/libtext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/textchain.h"

namespace {

class LibTextTest : public ::testing::Test {
protected:
    void SetUp() override { library = CreateDataFile(nullptr, nullptr, 1u << 16); }
    void TearDown() override { ReleaseCellTree(library->link); }
    void Lines(const std::vector<const char*>& lines) {
        for (const char* line : lines) AppendTextLine(library, line);
    }
    // Without an entry section the walk does not start and the list is empty. Otherwise it runs
    // from NameLine to NameLine until null.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        Cell* first = FindEntrySection(library);
        for (Cell* m = first ? FindNameLine(library, first) : nullptr; m; m = NextNameLine(library, m))
            names.push_back(LibraryLineText(m));
        return names;
    }
    Cell* library = nullptr;
};

TEST(LibraryBanner, PatternAndVersionDigit) {
    // The version needs a digit, a point and a digit: 6.0 and 4.1 pass, a plain 6 does not. Letter
    // case does not matter and text may follow the pattern, but the pattern must be whole. Null is
    // answered with 0.
    struct Case { const char* line; int banner; } cases[] = {
        {"TAVREL VERSION 6.0 -- SOURCE LIBRARY FILE", 1},
        {"tavrel version 4.1 -- source library file (edited)", 1},
        {"TAVREL VERSION 6 -- SOURCE LIBRARY FILE", 0},
        {"TAVREL VERSION 6.0 -- SOURCE LIBRARY", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(IsLibraryBanner(c.line), c.banner) << (c.line ? c.line : "null");
}

TEST_F(LibTextTest, EntrySectionAfterAliasAndSymbolBlocks) {
    Lines({kLibraryBanner, "", "74LS*=74*", "*=*", "", "$AND", "1 ST .01 0 0 .1 0", "", "", "$", "",
           ",*** TTL SCHEMATIC LIBRARY", ",", ",--- Gates", "7408,AND", "7409,AND open collector",
           "$AND,-.2,-.2,.3,.2,0,U?d,,,DIP14", "L0\tA\t1", "$OR,-.2,-.2,.3,.2,0,U?d", "L0\tA\t1", "",
           ", a comment", "|7410,Hidden", "$,-.2,-.2,.3,.2,0,U?", ""});
    Cell* first = FindEntrySection(library);
    ASSERT_NE(first, nullptr);
    // The section begins at the title line, not at the first NameLine; FindNameLine then steps
    // over the title, the group lines and the plain comment.
    EXPECT_EQ(LibraryLineText(first), ",*** TTL SCHEMATIC LIBRARY");
    // Two NameLines share one ReferenceLine; the alternate form lists nowhere.
    EXPECT_EQ(Names(), (std::vector<std::string>{"7408,AND", "7409,AND open collector", "|7410,Hidden"}));
    Cell* second = NextNameLine(library, FindNameLine(library, first));
    // Starting from the second NameLine, the search goes down to the nearest ReferenceLine, which
    // is $AND; the $OR form further down is not taken.
    EXPECT_EQ(LibraryLineText(EntryReferenceLine(library, second)), "$AND,-.2,-.2,.3,.2,0,U?d,,,DIP14");
    EXPECT_EQ(NameLineSearchName("7409,AND open collector"), "7409");
    EXPECT_EQ(NameLineSearchName("74HC00 Quad"), "74HC00");
    // The walk does visit a NameLine with a leading bar, but its search name is empty, so it
    // cannot be matched by name.
    EXPECT_EQ(NameLineSearchName("|7410,Hidden"), "");
}

TEST_F(LibTextTest, EmptyAliasBlockAndTextsThatAreNoLibrary) {
    Lines({kLibraryBanner, "", "", "R,Resistor", "$$,-.02,-.2,.02,.2,0,R?", ""});
    EXPECT_EQ(Names(), std::vector<std::string>{"R,Resistor"});
    ReleaseCellTree(library);
    Lines({"Some text", "", "", "R,Resistor"});
    // Null means that the text is no library. The library cell itself, as tested below, means a
    // library whose entries have yet to begin, so callers must tell the two apart.
    EXPECT_EQ(FindEntrySection(library), nullptr);
    ReleaseCellTree(library);
    Lines({kLibraryBanner, ""});
    EXPECT_EQ(FindEntrySection(library), library);   // a library without entries
}

TEST(LibraryFields, NameAndReferenceLines) {
    LibraryParameters p;
    LibraryReference r;
    // The literal is split after \xF1 because the 5 is a hex digit too and would otherwise be read
    // as part of the escape.
    ASSERT_EQ(ReadReferenceLine("$OPAMP,-.2,-.5,.2,.6,.1,U?b,?,\xF1" "5%,*", &r, &p), 1);
    EXPECT_EQ(r.kind, "$OPAMP");
    EXPECT_DOUBLE_EQ(r.x1, -.2);
    EXPECT_DOUBLE_EQ(r.y2, .6);
    EXPECT_DOUBLE_EQ(r.h, .1);
    EXPECT_EQ(p.p[1], "U?b");
    EXPECT_EQ(p.p[3], "\xB1" "5%");   // the code page 437 sign mapped
    EXPECT_EQ(p.p[9], "");             // "*": no pattern
    // Works on the parameters left by the ReferenceLine, so the order of the two reads matters.
    // The leading bar and trailing blanks are dropped, and a bar inside separates like a comma:
    // "5%|0805" fills P3 and P4. Three empty fields then stand for P5 to P7 before P9.
    ReadNameLine("|R825 ,8.2M \xEA 5%,,5%|0805  ,,,,R*", &p);
    EXPECT_EQ(p.p[0], "R825");
    EXPECT_EQ(p.p[8], "8.2M \x80 5%");
    EXPECT_EQ(p.p[2], "?");             // an empty field keeps the reference's value
    EXPECT_EQ(p.p[3], "5%");
    EXPECT_EQ(p.p[4], "0805");
    EXPECT_EQ(p.p[9], "R*");
    ReadNameLine(std::string(80, 'N').c_str(), &p);
    // A name of 80 characters is cut to 63.
    EXPECT_EQ(p.p[0].size(), 63u);
    EXPECT_EQ(ReadReferenceLine("R,Resistor", &r, &p), 0);
}

}  // namespace
