// Tests of the CircuitMaker text and photo-plot status text importers:
// records, labels and line groups; apertures, pads and line paths; the
// content tests; counts and indexes from the file that must stay bounded
// (huge or negative counts end at the end of the file, layers never wrap).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "filters/textimport.h"
#include "tests/filters/importtests.h"
#include "tests/testpaths.h"

namespace {

using importtests::ImportDocument;
using importtests::Items;
using Lines = std::vector<std::string>;

// Both importers are run on short texts built in memory, and the answer and the resulting item
// list are compared with expected strings. Record wraps CircuitMaker content in the lines that
// must precede it, and the status cases share a header and an aperture table. Many rows give
// counts, layers or coordinates far out of range and expect the import to finish with whatever
// valid items the text holds. Refused content must give 0.
constexpr uint32_t kCircuitMakerAnswer = 0x3434B;
constexpr uint32_t kStatusAnswer = 0x2544E;

// A CircuitMaker record: an empty line, six lines not read, then the line
// that says what it is, then its own lines.
std::string Record(const std::string& seventh, const std::string& rest) {
    // The leading newline is the empty line that opens the record, so records can simply be
    // joined, as the two-record case does.
    return "\nskip1\nskip2\nskip3\nskip4\nskip5\nskip6\n" + seventh + "\n" + rest;
}

TEST(CircuitMakerImport, LabelsAndLineGroups) {
    // The first line is the one recognised; the second is skipped whatever it says.
    const std::string head = "CircuitMaker Text\nnot read\n";
    // 401 digits, beyond the largest double of about 1.8e308, so converting it cannot give a
    // finite coordinate.
    const std::string huge = "1" + std::string(400, '5');
    struct Case {
        const char* name;
        std::string body;
        Lines items;
    };
    // Coordinates are hundredths: 150 becomes 1.5. The file's layer n comes out as n + 1, so 1
    // gives 2 and 0 gives 1, while both 65535 and -7 end on 65534. The last number of a group
    // header is its point count, and n points make n - 1 lines. In the oversized-number row the
    // middle point is dropped and its neighbours are joined, leaving one line from (0,0) to (1,0).
    const Case cases[] = {
        {"label", Record("3 R1", "0 150 200\n"), {"Text 1 h0.03 (1.5,2) r0 'R1'"}},
        {"label cut to 16 characters", Record("3 ABCDEFGHIJKLMNOPQRST", "0 0 0\n"),
         {"Text 1 h0.03 (0,0) r0 'ABCDEFGHIJKLMNOP'"}},
        {"blank label", Record("3  ", "0 150 200\n"), {}},
        {"line group", Record("16", "1 9 3\n0 0\n100 0\n100 100\n"),
         {"Line 2 w0.01 (0,0)-(1,0)", "Line 2 w0.01 (1,0)-(1,1)"}},
        {"two records", Record("3 R1", "0 0 0\n") + Record("17", "0 2\n0 0\n0 100\n"),
         {"Text 1 h0.03 (0,0) r0 'R1'", "Line 1 w0.01 (0,0)-(0,1)"}},
        {"lines before the first empty line are not read", "3 R9\n0 0 0\n" + Record("3 R1", "0 0 0\n"),
         {"Text 1 h0.03 (0,0) r0 'R1'"}},
        {"group header without a count", Record("16", "1\n0 0\n"), {}},
        {"a huge group count ends at the end of the file", Record("2000000000", "1 2\n0 0\n100 0\n"),
         {"Line 2 w0.01 (0,0)-(1,0)"}},
        {"a huge point count ends too", Record("16", "1 2000000000\n0 0\n100 0\n"), {"Line 2 w0.01 (0,0)-(1,0)"}},
        {"layer numbers past the last share one", Record("16", "65535 2\n0 0\n100 0\n"),
         {"Line 65534 w0.01 (0,0)-(1,0)"}},
        {"negative layer numbers too", Record("16", "-7 2\n0 0\n100 0\n"), {"Line 65534 w0.01 (0,0)-(1,0)"}},
        {"a record cut by the end of the file", "\nskip1\nskip2\n", {}},
        {"a number too large for a double makes no point", Record("16", "1 3\n0 0\n" + huge + " 0\n100 0\n"),
         {"Line 2 w0.01 (0,0)-(1,0)"}},
        {"nor a label", Record("3 R1", "0 " + huge + " 0\n"), {}},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorSchematic);
        // Cut or empty records still count as a successful import, so the answer is the same for
        // all rows.
        EXPECT_EQ(doc.ReadBytes(ImportCircuitMakerText, "s.txt", head + c.body), kCircuitMakerAnswer) << c.name;
        EXPECT_EQ(Items(doc.head), c.items) << c.name;
    }
    // The fuzzer's find: a coordinate of hundreds of digits among damaged records.
    {
        ImportDocument doc(kEditorSchematic);
        EXPECT_EQ(doc.Read(ImportCircuitMakerText, TestData("/../damaged/circuitmaker-huge-number.txt"),
                           kFileTypeCircuitMaker),
                  kCircuitMakerAnswer);
        for (const std::string& item : Items(doc.head)) EXPECT_EQ(item.find("inf"), std::string::npos) << item;
    }
    // One document takes both refused texts, the first wrong only in the case of one letter and
    // the second cut short, so that the layer check below covers both.
    ImportDocument doc(kEditorSchematic);
    EXPECT_EQ(doc.ReadBytes(ImportCircuitMakerText, "s.txt", "CircuitMaker text\n"), 0u);
    EXPECT_EQ(doc.ReadBytes(ImportCircuitMakerText, "s.txt", "Circuit"), 0u);
    // A refusal has to come before anything is added to the document, layers included.
    Lines layers = importtests::Layers(doc.head);
    EXPECT_TRUE(layers.empty());
}

TEST(ApertureStatusImport, AperturesPadsAndLines) {
    // Both marks are needed for recognition; the refusal loop at the end of this test leaves one
    // out.
    const std::string head = "*STATUS\n*END_STATUS\n";
    // The header gives the first and last index, followed by one line per aperture with index,
    // shape, width and height in ten-millionths: 200000 becomes 0.02.
    const std::string apertures = "*APERTURES 10 11\n10 Rectangle 200000 100000\n11 Round 300000 300000\n";
    struct Case {
        const char* name;
        std::string body;
        Lines items;
    };
    // A pad on layer 0 is a through pad, and on other layers it is surface mounted and changes the
    // current layer, which the LINE after it uses. Lines start on layer 1 with width 0.02; APERID
    // 10 makes that 0.01 from the 0.02x0.01 rectangle, while APERID 99, not defined here, leaves
    // it alone. Points may run on to the next line, so six of them give five segments. A huge
    // count stops with the data: four points give three lines.
    const Case cases[] = {
        {"through pad on layer 0", apertures + "*PADS 1\n10000000 5000000 0 10\n",
         {"Pad 0 t2 0.02x0.01 h0 (1,0.5)"}},
        {"SMT pad on another layer, which becomes current",
         apertures + "*PADS 1\n10000000 5000000 2 10\nAPERID 10\nLINE 2 0 0 10000000 0\n",
         {"Pad 2 t6 0.02x0.01 h0 (1,0.5)", "Line 2 w0.01 (0,0)-(1,0)"}},
        {"round aperture", apertures + "*PADS 1\n0 0 0 11\n", {"Pad 0 t1 0.03x0.03 h0 (0,0)"}},
        {"index 100 and negative indexes are round 0.052", apertures + "*PADS 2\n0 0 0 100\n0 0 0 -5\n",
         {"Pad 0 t1 0.052x0.052 h0 (0,0)", "Pad 0 t1 0.052x0.052 h0 (0,0)"}},
        {"six points over two lines", "LAYER 3\nLINE 6 0 0 1000000 0 2000000 0 3000000 0\n 4000000 0 5000000 0\n",
         {"Line 3 w0.02 (0,0)-(0.1,0)", "Line 3 w0.02 (0.1,0)-(0.2,0)", "Line 3 w0.02 (0.2,0)-(0.3,0)",
          "Line 3 w0.02 (0.3,0)-(0.4,0)", "Line 3 w0.02 (0.4,0)-(0.5,0)"}},
        {"aperture list ended early", "*APERTURES 10 20\n10 Square 100000 100000\n*END_APERTURES\n*PADS 1\n0 0 1 10\n",
         {"Pad 1 t6 0.01x0.01 h0 (0,0)"}},
        {"aperture indexes outside the table", "*APERTURES -5 500\n-5 Round 1 1\n*END_APERTURES\nAPERID 99\nLINE 2 0 0 0 1\n",
         {"Line 1 w0.02 (0,0)-(0,1e-07)"}},
        {"a huge pad count ends at the end of the file", "*PADS 2000000000\n0 0 0 1\n",
         {"Pad 0 t1 0.052x0.052 h0 (0,0)"}},
        {"a huge point count too", "LINE 2000000000 0 0 10000000 0 20000000 0 30000000 0\n",
         {"Line 1 w0.02 (0,0)-(1,0)", "Line 1 w0.02 (1,0)-(2,0)", "Line 1 w0.02 (2,0)-(3,0)"}},
        {"layers past the last share one", "LAYER 70000\nLINE 2 0 0 10000000 0\n",
         {"Line 65534 w0.02 (0,0)-(1,0)"}},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorPcb);
        EXPECT_EQ(doc.ReadBytes(ImportApertureStatusText, "s.txt", head + c.body), kStatusAnswer) << c.name;
        EXPECT_EQ(Items(doc.head), c.items) << c.name;
    }
    // In turn: no end mark, a first mark in lower case, and a text shorter than the mark itself.
    for (const char* text : {"*STATUS\nno end mark\n", "*status\n*END_STATUS\n", "*STAT"}) {
        ImportDocument doc(kEditorPcb);
        EXPECT_EQ(doc.ReadBytes(ImportApertureStatusText, "s.txt", text), 0u) << text;
    }
}

}  // namespace
