// Conversion of version 3 source libraries: which banners are taken, how
// each kind of line is rebuilt in symbol and component blocks, and a whole
// hand-made library walked against its expected version 4.0 text. A refused
// library must come back untouched.
#include "format/libconvert.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "tests/testpaths.h"

namespace {

// The tests that must convert start from this line, and most refusal cases change one thing in it:
// the number, the dashes, the point, the length or its place.
const char kBanner31[] = "TAVREL VERSION 3.1 -- SOURCE LIBRARY FILE";
// The document kind fills the upper 16 bits and the file type the lower 16.
constexpr uint32_t kTextFile = (uint32_t(kEditorText) << 16) | 0x4154;   // "AT"

// A text document of one TextLine per line, released with its node.
class Library {
public:
    // Given a path, the document also carries a file name record, which the test of loaded
    // documents relies on; the other tests pass none.
    explicit Library(const std::vector<std::string>& lines, const char* path = nullptr) {
        head = CreateDataFile(nullptr, path, kTextFile);
        for (const std::string& line : lines) AppendTextLine(head, line.c_str());
    }
    ~Library() { ReleaseCellTree(head->link); }
    // A copy would share the head, and both destructors would release the same cells.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Walks the ring from the head until it comes round to the head again. Members with another
    // tag than 13, such as header records or an item put in front, are passed over, so they never
    // show up in a comparison of lines.
    std::vector<Cell*> TextLines() const {
        std::vector<Cell*> found;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (m->tag == 13) found.push_back(m);
        return found;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> texts;
        for (Cell* line : TextLines()) {
            // The copy answers the length written, to which the buffer is then cut. 65536
            // characters leave ample room for the longest lines tested, which carry a text of
            // 6000.
            std::string text(1 << 16, '\0');
            text.resize(size_t(CopyCellTextRaw(text.data(), text.size(), line->link)));
            texts.push_back(text);
        }
        return texts;
    }
    Cell* head;
};

// A file that cannot be opened gives no lines rather than an error, so callers must check the
// count. A newline at the very end of the file adds no empty last line.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream whole;
    whole << file.rdbuf();
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(whole.str());
    while (std::getline(in, line)) {
        // The file is read in binary, so a CR before the newline is still there and is taken off
        // here; fixtures may have either kind of line end.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// ---- Banners

TEST(ConvertLegacySourceLibrary, RefusesWhatIsNoVersion3LibraryAndLeavesItUntouched) {
    struct Case { const char* name; std::vector<std::string> lines; };
    // All cases but the empty one hold the shape line "1 ST 10 0 0", and most put it in a "$X"
    // block, where a conversion would turn it into "1 ST .01 0 0". A banner taken by mistake
    // therefore shows in the text as well as in the answer.
    const Case cases[] = {
        {"version 4.0", {"TAVREL VERSION 4.0 -- SOURCE LIBRARY FILE", "", "", "$X", "1 ST 10 0 0", ""}},
        {"version 6.0", {"TAVREL VERSION 6.0 -- SOURCE LIBRARY FILE", "", "", "$X", "1 ST 10 0 0", ""}},
        {"one dash", {"TAVREL VERSION 3.1 - SOURCE LIBRARY FILE", "", "", "$X", "1 ST 10 0 0"}},
        {"no point", {"TAVREL VERSION 31 -- SOURCE LIBRARY FILE", "", "", "$X", "1 ST 10 0 0"}},
        {"cut banner", {"TAVREL VERSION 3.1 -- SOURCE", "", "", "$X", "1 ST 10 0 0"}},
        {"banner not first", {"", kBanner31, "", "", "$X", "1 ST 10 0 0"}},
        {"empty document", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Library library(c.lines);
        EXPECT_EQ(ConvertLegacySourceLibrary(library.head), 0);
        EXPECT_EQ(library.Lines(), c.lines);
    }
    EXPECT_EQ(ConvertLegacySourceLibrary(nullptr), 0);
}

TEST(ConvertLegacySourceLibrary, RefusesADocumentWhoseFirstMemberIsNoTextLine) {
    Library library({kBanner31});
    // The new item goes to the end of the ring first and is then moved to the front. Its tag is 1,
    // so Lines() still lists the banner alone.
    Cell* item = ListAppendTagged(library.head, 1);   // an item in front of the banner
    ListMoveBefore(item, NextMember(library.head));
    EXPECT_EQ(ConvertLegacySourceLibrary(library.head), 0);
    EXPECT_EQ(library.Lines(), std::vector<std::string>{kBanner31});
}

TEST(ConvertLegacySourceLibrary, TakesEveryVersion3BannerAndWritesThe40One) {
    // The number after "3." may vary, case does not matter, and text may follow the banner.
    const char* banners[] = {
        kBanner31,
        "TAVREL VERSION 3.0 -- SOURCE LIBRARY FILE",
        "tavrel version 3.2 -- source library file",
        "TAVREL VERSION 3.1 -- SOURCE LIBRARY FILE (Parts of 1994)",
    };
    for (const char* banner : banners) {
        SCOPED_TRACE(banner);
        Library library({banner});
        EXPECT_EQ(ConvertLegacySourceLibrary(library.head), 1);
        EXPECT_EQ(library.Lines(), std::vector<std::string>{kSourceLibraryBanner40});
        // The new banner is what stops a second pass, which would insert the added fields, such as
        // a component pad's rotation, once more.
        EXPECT_EQ(ConvertLegacySourceLibrary(library.head), 0) << "a converted library is converted again";
    }
}

TEST(ConvertLegacySourceLibrary, PassesOverTheFileNameRecordOfALoadedDocument) {
    Library library({kBanner31, "", "", "DIP8", "$DIP8,0,0,400,300,50,U?"}, "C:\\libs\\parts.lib");
    // Without this check the test would prove nothing if the document had no record in front of
    // its banner. Unlike the tagged item above, such a record must not lead to a refusal.
    ASSERT_NE(FindHeaderRecord(library.head, kHeaderKeyFileName), nullptr);
    EXPECT_EQ(ConvertLegacySourceLibrary(library.head), 1);
    EXPECT_EQ(library.Lines(), (std::vector<std::string>{kSourceLibraryBanner40, "", "", "DIP8", "$DIP8,0,0,.4,.3,.05,U?"}));
}

// ---- Line rules

enum Block { kSymbol, kComponent };

// The line as converted inside a symbol block ("$NAME" before it) or a
// component block (a reference line before it).
std::string ConvertedLine(Block block, const std::string& line) {
    // The banner is followed by the two head blocks, "head" and "alias", each ended by an empty
    // line. What comes next is the first line that can open a symbol or an entry.
    std::vector<std::string> lines = {kBanner31, "head", "", "alias", ""};
    if (block == kSymbol) {
        lines.insert(lines.end(), {"$SYM", line, ""});
    } else {
        // "NAME" does not begin with "$", so it ends the symbols and starts the entries; only then
        // does the "$REF" line open a component block instead of a symbol.
        lines.insert(lines.end(), {"NAME", "$REF,0,0,0,0,0,U?", line, ""});
    }
    Library library(lines);
    EXPECT_EQ(ConvertLegacySourceLibrary(library.head), 1);
    // The line under test stands just before the closing empty line: index 6 of 8 in a symbol, 7
    // of 9 in a component. This holds because conversion neither adds nor removes lines.
    return library.Lines()[lines.size() - 2];
}

struct LineCase {
    const char* name;
    // The same input can give two results: a pad gains a rotation of 0 before its pin only in a
    // component, and "L300" is a pin only there.
    Block block;
    const char* input;
    const char* converted;
};

// Whole-number lengths are thousandths and are divided by 1000, so 35 becomes .035; a decimal
// point among a line's numbers means they are inches already. Angles count 256 to the turn: 64 is
// 90 degrees and -32 is -45. A negative sweep is made positive by moving the start back, so start
// 64 with sweep -32 becomes 90 - 45 = 45 with sweep 45. Eccentricity is divided by 256 as well, 64
// giving .25, while the rotation after it is an angle, 32 giving 45.
const LineCase kLineCases[] = {
    {"pad in a component gets a rotation", kComponent, "3 CT 1 100 200 60 60 35 1", "3 CT 1 .1 .2 .06 .06 .035 0 1"},
    {"pad in a symbol", kSymbol, "3 CT 1 100 200 60 60 35 1", "3 CT 1 .1 .2 .06 .06 .035 1"},
    {"pad keeps its pin text", kComponent, "3 CT 1 100 200 60 60 35 A1  x", "3 CT 1 .1 .2 .06 .06 .035 0 A1  x"},
    {"pad without pin", kSymbol, "3 CT 2 0 0 60 60 0", "3 CT 2 0 0 .06 .06 0"},
    {"arc with negative sweep", kComponent, "2 ST 10 0 0 100 64 -32 0 0", "2 ST .01 0 0 .1 45 45 0 0"},
    {"arc start stays negative", kSymbol, "2 ST 10 0 0 100 0 -64 0 0", "2 ST .01 0 0 .1 -90 90 0 0"},
    {"arc eccentricity and rotation", kComponent, "2 ST 10 0 0 100 0 128 64 32 NET", "2 ST .01 0 0 .1 0 180 .25 45"},
    {"text", kComponent, "4 ST 50 100 200 300 0 R1", "4 ST .05 .1 .2 .3 0 0 0 R1"},
    {"text keeps its blanks", kSymbol, "4 ST 50 0 0 100 0  two  words", "4 ST .05 0 0 .1 0 0 0  two  words"},
    // The text's own decimals say nothing about its lengths.
    {"text 1.5K in thousandths", kComponent, "4 ST 50 100 200 300 0 1.5K", "4 ST .05 .1 .2 .3 0 0 0 1.5K"},
    {"text in inches", kComponent, "4 ST .05 .1 .2 .3 0 1.5K", "4 ST .05 .1 .2 .3 0 0 0 1.5K"},
    {"line loses its signal name", kComponent, "1 CT 10 0 0 100 100 GND", "1 CT .01 0 0 .1 .1"},
    {"line signal name 3.3V", kComponent, "1 CT 10 0 0 100 100 3.3V", "1 CT .01 0 0 .1 .1"},
    {"line without second point", kSymbol, "1 CT 10 0 0", "1 CT .01 0 0"},
    {"line in inches", kSymbol, "1 CT .01 0 0 .1 -.1", "1 CT .01 0 0 .1 -.1"},
    {"line with missing numbers", kComponent, "1 CT", "1 CT 0 0 0"},
    {"layer field cut to two", kComponent, "1 CTX 10 0 0", "1 CT .01 0 0"},
    // A "." not followed by a digit hides the character after it as well.
    {"point point digit", kComponent, "1 CT 10 0 0 2..5", "1 CT .01 0 0 .002 .005"},
    {"pin with tab, name and number", kComponent, "L300\tIN\t1", "L.3\tIN\t1"},
    {"pin at the end of the line", kComponent, "L300", "L.3"},
    {"pin with flags", kComponent, "T150-\tCLK\t3", "T.15-\tCLK\t3"},
    {"pin in inches", kComponent, "R.25\tQ\t4", "R.25\tQ\t4"},
    {"pin in a symbol stays", kSymbol, "L300\tIN\t1", "L300\tIN\t1"},
    {"reference line", kComponent, "$DIP14,0,0,700,300,50,U?,7400", "$DIP14,0,0,.7,.3,.05,U?,7400"},
    {"reference named with a decimal", kComponent, "$RAD.2,0,0,200,100,50,C?,10u", "$RAD.2,0,0,.2,.1,.05,C?,10u"},
    {"reference value 1.5K", kComponent, "$R0805,0,0,80,50,50,R?,1.5K", "$R0805,0,0,.08,.05,.05,R?,1.5K"},
    {"reference without comma", kComponent, "$DIP14", "$DIP14"},
    {"reference in a symbol stays", kSymbol, "$DIP14,0,0,700,300,50", "$DIP14,0,0,700,300,50"},
    {"unknown line", kComponent, "5 ST 10 0 0", "5 ST 10 0 0"},
    {"comment", kSymbol, "; drawn 1994", "; drawn 1994"},
    {"leading blank", kComponent, " 1 ST 10 0 0", " 1 ST 10 0 0"},
    {"symbol text signs made ANSI", kSymbol, "4 ST 50 0 0 100 0 10\xea \xf1\xab", "4 ST .05 0 0 .1 0 0 0 10ohms \xb1\xbd"},
    {"symbol comment keeps its signs", kSymbol, "; 90\xf8", "; 90\xf8"},
    {"component text keeps its signs", kComponent, "4 ST 50 0 0 100 0 10\xea", "4 ST .05 0 0 .1 0 0 0 10\xea"},
};

TEST(ConvertLegacySourceLibrary, RebuildsEachKindOfLineByItsBlock) {
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConvertedLine(c.block, c.input), c.converted);
    }
}

TEST(ConvertLegacySourceLibrary, ConvertsANumberOfHundredsOfDigitsWhole) {
    // Written without that number, the fields after it would shift.
    const std::string converted = ConvertedLine(kComponent, "1 ST 10 " + std::string(300, '9') + " 0");
    // The prefix is 9 characters long, which is where the big number must begin.
    ASSERT_EQ(converted.substr(0, 9), "1 ST .01 ");
    EXPECT_EQ(converted.substr(converted.size() - 2), " 0");
    const char* number = converted.c_str() + 9;
    // 300 nines read as a double are 1e300, and a thousandth of that is 1e297.
    EXPECT_DOUBLE_EQ(ReadReal(number), 1e297);
    // 1e297 written out is a 1 and 297 zeros, 298 digits, between the 9 characters of the prefix
    // and the 2 of " 0". An exponent or a cut number would change the length.
    EXPECT_EQ(converted.size(), 9 + 298 + 2u);
}

TEST(ConvertLegacySourceLibrary, ConvertsLinesLongerThanAnyFixedBuffer) {
    // Both a text record and a pin line are tried, since each carries its free text over in its
    // own form.
    const std::string text(6000, 'w');
    EXPECT_EQ(ConvertedLine(kComponent, "4 ST 50 0 0 100 0 " + text), "4 ST .05 0 0 .1 0 0 0 " + text);
    EXPECT_EQ(ConvertedLine(kComponent, "L300\t" + text), "L.3\t" + text);
}

// ---- The walk

TEST(ConvertLegacySourceLibrary, WalksAWholeLibraryToItsExpectedText) {
    const std::string input = TestData("/library/v3_entries.lib");
    const std::string expectedPath = TestData("/library/v3_entries.v40.lib");
    Library library(ReadLines(input));
    // Stops here if the input file is missing or cut short, which ReadLines would pass on as few
    // or no lines.
    ASSERT_GT(library.Lines().size(), 30u);
    ASSERT_EQ(ConvertLegacySourceLibrary(library.head), 1);
    const std::vector<std::string> converted = library.Lines();
    const std::vector<std::string> expected = ReadLines(expectedPath);
    if (converted != expected) {
        std::ofstream out(expectedPath + ".new", std::ios::binary);
        for (const std::string& line : converted) out << line << '\n';
        // Counts the equal lines at the start. If one text is merely longer, the count stops at
        // the shorter one's end, and the message names the first extra line.
        size_t row = 0;
        while (row < converted.size() && row < expected.size() && converted[row] == expected[row]) row++;
        ADD_FAILURE() << "first difference in line " << row + 1 << "; the result is in " << expectedPath << ".new";
    }
}

TEST(ConvertLegacySourceLibrary, KeepsEachLineDisplayWidthAndTheLineCount) {
    Library library({kBanner31, "", "", "$GND", "1 ST 10 0 0 100 100 NET1", "", "D", "$D,0,0,700,300,50,U?",
                     "L300\tA\t1", "3 CT 1 0 0 60 60 35 1"});
    // Cells are kept, not texts: comparing them afterwards shows that lines are rewritten in
    // place, in the same order, with none replaced.
    const std::vector<Cell*> before = library.TextLines();
    ASSERT_EQ(ConvertLegacySourceLibrary(library.head), 1);
    EXPECT_EQ(library.TextLines(), before);
    for (Cell* line : before) {
        std::string text(256, '\0');
        text.resize(size_t(CopyCellTextRaw(text.data(), text.size(), line->link)));
        // A line's value is the display width of its text, so it has to be worked out again when
        // the text changes, as when "L300" shrinks to "L.3". The tabs in the pin line make width
        // differ from length.
        EXPECT_EQ(line->value, TextDisplayWidth(text.c_str())) << text;
    }
    // This last line has no empty line after it: the end of the document closes a block too, and
    // the pad still gets its rotation.
    EXPECT_EQ(library.Lines()[9], "3 CT 1 0 0 .06 .06 .035 0 1");
}

TEST(ConvertLegacySourceLibrary, FindsTheSectionsByTheirEmptyAndDollarLines) {
    struct Case { const char* name; std::vector<std::string> input, expected; };
    // Two head blocks come first, then symbols while blocks open with "$", then entries, in which
    // a "$" line opens the component block and an empty line closes it. Pads show which block the
    // walk believes it is in: unchanged outside, divided in a symbol, divided with an added 0 in a
    // component. A reference line that ends after its sixth field gains a comma there, as
    // "$R,0,0,80,50,50" shows.
    const Case cases[] = {
        // Shape-like lines of the two head blocks are no shapes.
        {"head blocks stay", {kBanner31, "1 ST 10 0 0", "", "3 CT 1 0 0 60 60 35 1", "", "$S", "1 ST 10 0 0"},
         {kSourceLibraryBanner40, "1 ST 10 0 0", "", "3 CT 1 0 0 60 60 35 1", "", "$S", "1 ST .01 0 0"}},
        // A line of blanks ends a block as an empty line does.
        {"blank line ends a block", {kBanner31, "  ", "\t", "$S", "3 CT 1 0 0 60 60 35 1", "  ", "3 CT 1 0 0 60 60 35 1"},
         {kSourceLibraryBanner40, "  ", "\t", "$S", "3 CT 1 0 0 .06 .06 .035 1", "  ", "3 CT 1 0 0 60 60 35 1"}},
        // The first block not opened by "$" starts the entries; after that
        // lines outside a block stay, whatever they begin with.
        {"symbols then entries", {kBanner31, "", "", "$S", "3 CT 1 0 0 60 60 35 1", "", "NAME", "3 CT 1 0 0 60 60 35 1", "$R,0,0,80,50,50", "3 CT 1 0 0 60 60 35 1", "", "L300"},
         {kSourceLibraryBanner40, "", "", "$S", "3 CT 1 0 0 .06 .06 .035 1", "", "NAME", "3 CT 1 0 0 60 60 35 1", "$R,0,0,.08,.05,.05,", "3 CT 1 0 0 .06 .06 .035 0 1", "", "L300"}},
        // Entries may follow the head blocks directly; a "$" block there
        // would be a symbol, so an entry's name line comes first.
        {"no symbols", {kBanner31, "", "", "R", "$R,0,0,80,50,50,R?", "L300"},
         {kSourceLibraryBanner40, "", "", "R", "$R,0,0,.08,.05,.05,R?", "L.3"}},
        {"symbol where an entry was meant", {kBanner31, "", "", "$R,0,0,80,50,50,R?", "L300"},
         {kSourceLibraryBanner40, "", "", "$R,0,0,80,50,50,R?", "L300"}},
        // A reference line without a comma still opens its block.
        {"reference without comma", {kBanner31, "", "", "N", "$R", "L300", ""},
         {kSourceLibraryBanner40, "", "", "N", "$R", "L.3", ""}},
        {"cut after the head", {kBanner31, "text", ""}, {kSourceLibraryBanner40, "text", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Library library(c.input);
        // The answer is 1 even for a library cut off after its head, since the banner alone
        // decides whether it is taken.
        EXPECT_EQ(ConvertLegacySourceLibrary(library.head), 1);
        EXPECT_EQ(library.Lines(), c.expected);
    }
}

}  // namespace
