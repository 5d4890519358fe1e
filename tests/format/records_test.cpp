// Record lines of the native text format: every item kind written and parsed
// back into the same cells, the spellings the parser accepts, fills split
// over continuation lines, components with their parameters and ends,
// escaped names that cannot shift fields, lines that change nothing, and
// the pin order of pads checked against a plain simulation of its moves.
#include "format/records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/textmatch.h"
#include "core/textscan.h"
#include "format/recordlines.h"
#include "format/recordparts.h"
#include "tests/testfiles.h"

namespace {

using testfiles::AddLayer;

// Every cell of an item's chain (and of a Component's inner list) as text,
// so that two items compare with a readable difference.
std::string Describe(const Cell* item) {
    std::string text;
    char line[160];
    std::snprintf(line, sizeof line, "item %02X %02X %04X\n", item->tag, item->subType, item->value);
    text += line;
    // The low four bits of the tag give the item's kind. A Component's `link` leads to a ring of
    // members instead of a null-ended chain, so the loop below gets no cells for it; walking that
    // ring as a chain would not end at a null.
    bool component = (item->tag & 0x0F) == kItemComponent;
    for (const Cell* c = component ? nullptr : item->link; c; c = c->link) {
        if (c->tag == 0) {
            // The length is bounded by the cell's size, so text that fills the whole cell needs no
            // terminator to be read correctly.
            text += "  text '" + std::string(CellChars(c), strnlen(CellChars(c), kCellTextSize)) + "'\n";
            continue;
        }
        // Both payloads are printed as raw bits, so two items agree only when their values are bit
        // for bit the same. A payload that refers to another cell shows as an address, so
        // comparing such items makes sense only within one document, where equal names lead to the
        // same record.
        std::snprintf(line, sizeof line, "  %02X %02X %04X %016llX %016llX\n", c->tag, c->subType, c->value,
                      static_cast<unsigned long long>(c->a.u), static_cast<unsigned long long>(c->b.u));
        text += line;
    }
    if (component && item->link) {   // its link is the inner list
        const Cell* inner = item->link;
        // Each member is described in full, nested Components included. The "end" line after them
        // keeps an item inside the Component from looking like one that follows it.
        for (const Cell* m = NextMember(inner); m != inner; m = NextMember(m)) text += Describe(m);
        text += "end\n";
    }
    return text;
}

// `head` is the document's member ring and `context` is what the writer takes as its first
// argument; both come from the base class. Nothing is cleared between calls of `Parse` in one
// test, so items pile up at the end of the ring, and tests find the newest one with
// `PrevMember(head)`.
class RecordsTest : public testfiles::BoardTest {
protected:
    // Parses lines at the end of the document; answers the first new member.
    Cell* Parse(const std::vector<std::string>& lines, double dx = 0, double dy = 0, int headerFlag = 0) {
        // The last member is noted before parsing, because whatever is added at the end will
        // follow it. New items go in front of the cursor, and with `head` as the cursor that means
        // the end of the ring.
        Cell* last = PrevMember(head);
        Cell* cursor = head;
        // The cursor goes from line to line: a Component line moves it into the inner list and the
        // matching EndComp line brings it back. The lines of a Component must therefore be passed
        // in one call, its end included, or the check below fails.
        for (const std::string& line : lines) cursor = ParseNativeRecord(head, cursor, line.c_str(), dx, dy, 0, headerFlag);
        EXPECT_EQ(cursor, head) << "the text leaves the cursor where it began";
        // New signal and pin records go in among the header records.
        Cell* first = NextMember(last);
        while (first != head && first->tag == kTagHeaderRecord) first = NextMember(first);
        // Null means that the lines made no item at the end of the document.
        return first == head ? nullptr : first;
    }
    std::string Write(Cell* cell, double dx = 0, double dy = 0) {
        std::string text;
        WriteElementString(context, cell, text, dx, dy, 0);
        return text;
    }
    // The records of an item and, for a Component, of everything inside it.
    std::vector<std::string> WriteAll(Cell* item, double dx = 0, double dy = 0) {
        // The walk starts at the item and stops once every Component it entered is closed. For a
        // Component holding a Line and a Pad the depth runs 1, 1, 1, 0, which gives four records;
        // an item of any other kind leaves the depth at 0 and gives one.
        std::vector<std::string> lines;
        Cell* cell = item;
        int depth = 0;
        do {
            lines.push_back(Write(cell, dx, dy));
            if (ItemKind(cell) == kItemComponent) depth++;
            // The head of an inner list has tag 0. `NextItem` arrives there after the last item
            // inside, and the writer turns that cell into the EndComp line.
            if (cell->tag == 0) depth--;
            NextItem(cell);
        } while (depth > 0);
        return lines;
    }
    static Cell* FirstText(Cell* item) {
        Cell* c = item->link;
        while (c && c->tag != 0) c = c->link;
        // Null when the chain ends without a text cell.
        return c;
    }
    int CountMembers() {
        int n = 0;
        // Header records are left out, since reading an item may add signal or pin records that
        // are no items.
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) n += m->tag != kTagHeaderRecord;
        return n;
    }
};

// Each row is read by two tests: one writes it back, the other respells its field names. The byte
// \xB0 in the lines is the degree sign in Latin-1, a single character and not a UTF-8 sequence.
struct RoundTrip {
    const char* name;
    const char* line;
    const char* written;   // the record written back; null: the same as `line`
};

// Lines written as the writer writes them, unless `written` says otherwise.
const RoundTrip kRoundTrips[] = {
    {"line", "Line:: Layer:\"Top\" Origin:2 Style:2 Color:FF0000 Width:.010\" Bulge:.25 Vertices:1,2;3.5,-4 Signal:GND Data:hello world", nullptr},
    {"line on a numbered layer", "Line:: Layer:7 Width:.01\" Vertices:0,0;1,1", nullptr},
    {"line with a ratio width", "Line:: Layer:\"Bottom\" Width:1/64\" Vertices:.5,.25;-.5,0", nullptr},
    {"line in millimetres", "Line:: Layer:\"Top\" Width:.25mm Vertices:0,0;1,0", nullptr},
    {"fill", "Fill:: Layer:\"Top\" Style:3 Width:.01\" Bounds:0,0;2,2 Vertices:0,0;2,0;2,2;0,2 Signal:VCC", nullptr},
    {"fill without width", "Fill:: Layer:\"Top\" Bounds:0,0;1,1 Vertices:0,0;1,0;1,1", nullptr},
    {"arc", "Arc:: Layer:\"Top\" Color:00FF00 Center:1,1 Radius:.5\" Width:.01\" Angle:90\xB0 Sweep:.25 Eccentricity:.5 Rotation:30\xB0 Data:an arc", nullptr},
    {"full circle", "Arc:: Layer:\"Top\" Center:0,0 Radius:1.00\" Width:0\"", nullptr},
    {"arc type is not read", "Arc:: Layer:1 Type:3 Center:0,0 Radius:1\" Width:0\"", "Arc:: Layer:\"Top\" Center:0,0 Radius:1\" Width:0\""},
    {"spiral by radii", "Spiral:: Layer:\"Top\" Width:.01\" Center:0,0 Radii:.1\",.5\" Angles:.25,90\xB0 Signal:S1", nullptr},
    {"spiral by end points", "Spiral:: Layer:\"Top\" Width:.01\" Center:0,0 Vertices:1,0;0,2", nullptr},
    {"surface pad", "Pad:: Layer:\"Top\" Type:S2 Center:1,2 Size:.06\",.03\" Rotation:90\xB0 Pin:A1 Signal:GND", nullptr},
    {"through pad", "Pad:: Type:T1 Center:0,0 Size:.06\" Hole:.03\" Pin:12", nullptr},
    {"pad pin with a blank", "Pad:: Type:T0 Center:0,0 Size:.06\" Pin:\"pin 1\"", nullptr},
    {"pad pin named by digits", "Pad:: Type:T0 Center:0,0 Size:.06\" Pin:\"7\"", nullptr},
    {"square pad keeps no rotation", "Pad:: Type:T1 Center:0,0 Size:.06\" Rotation:45\xB0", "Pad:: Type:T1 Center:0,0 Size:.06\""},
    {"rectangular pad keeps its rotation", "Pad:: Type:T2 Center:0,0 Size:.06\" Rotation:45\xB0", nullptr},
    {"surface pad has no hole", "Pad:: Type:S1 Center:0,0 Size:.06\" Hole:.03\"", "Pad:: Type:S1 Center:0,0 Size:.06\""},
    {"pixel array", "PixelArray:: Layer:\"Top\" InsertionPoint:1,2 Resolution:1/100\" Anchor:C Width:640 Height:480 Name:\"C:\\pics\\a.png\"", nullptr},
    {"pixel array rotation is not written", "PixelArray:: InsertionPoint:0,0 Resolution:.01\" Anchor:BL Width:2 Height:3 Rotation:90 Name:\"x\"",
     "PixelArray:: InsertionPoint:0,0 Resolution:1/100\" Anchor:BL Width:2 Height:3 Name:\"x\""},
    {"pixel array named to the end", "PixelArray:: Layer:3 Width:1 Height:1 Name:C:\\a b.png",
     "PixelArray:: Layer:3 InsertionPoint:0,0 Resolution:0\" Anchor:BL Width:1 Height:1 Name:\"C:\\a b.png\""},
};

}  // namespace

// The lookup takes a length with the pointer and answers 0 for a word it does not know. "Lines"
// and "Lin" make sure that a keyword run on or cut short does not pass for "Line".
TEST(RecordKeywords, TableFindsEveryKeywordInAnyCase) {
    for (int i = 0; i < kRecordKeywordCount; i++) {
        std::string lower = kRecordKeywords[i].keyword;
        for (char& c : lower) c = char(LowerAscii(c));
        SCOPED_TRACE(lower);
        EXPECT_EQ(FindRecordKeyword(lower.c_str(), lower.size()), kRecordKeywords[i].code);
    }
    EXPECT_EQ(FindRecordKeyword("Bitmap", 6), kRecordPixelArray);
    EXPECT_EQ(FindRecordKeyword("DefaultXYDimension", 18), kHeaderKeyPlaceXYDimension);
    EXPECT_EQ(FindRecordKeyword("Lines", 5), 0);
    EXPECT_EQ(FindRecordKeyword("Lin", 3), 0);
}

// Each row goes from text to cells, back to text and to cells again. Comparing the text alone
// would miss a value that prints the same but is stored differently, so the cells are compared
// too.
TEST_F(RecordsTest, EveryItemKindRoundTripsIntoTheSameCells) {
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        Cell* first = Parse({c.line});
        ASSERT_NE(first, nullptr);
        std::string written = Write(first);
        EXPECT_EQ(written, c.written ? c.written : c.line);
        Cell* second = Parse({written});
        ASSERT_NE(second, nullptr);
        // A record written as it was read gives the same cells back; one
        // that dropped a field gives the same record again.
        if (!c.written) {
            EXPECT_EQ(Describe(second), Describe(first));
        }
        // The second writing must equal the first even where the first left something out. The
        // square pad loses its "Rotation:45" once, and from then on its record stays the same.
        EXPECT_EQ(Write(second), written);
    }
}

// The Length in the input is wrong on purpose: the reader has to replace the 9 with a measured
// length. That measured value is not spelt out here, so the written line is checked in two pieces,
// one up to "Length:" and one from " Anchor:" on.
TEST_F(RecordsTest, TextRecordsKeepTheirFieldsAndAreMeasured) {
    const char* line = "Text:: Layer:\"Top\" Color:0000FF InsertionPoint:1,2 Height:.1\" Length:9 Anchor:C Font:15 Style:2 "
                       "Aspect:.80 Arc:2\" Rotation:90\xB0 Data:two words";
    Cell* text = Parse({line});
    ASSERT_NE(text, nullptr);
    TextCells cells;
    IndexTextCells(&cells, text);
    char stored[32];
    CopyCellText(stored, sizeof stored, cells.text);
    EXPECT_STREQ(stored, "two words");
    EXPECT_EQ(cells.format->a.u, 5u);                                   // "C"
    // One payload of the format cell holds both numbers: the font in the bits under
    // `kTextFontMask` and the style in the sixteen bits from `kTextStyleShift` up. Both have to be
    // masked out before comparing.
    EXPECT_EQ(cells.format->b.u & kTextFontMask, 15u);
    EXPECT_EQ((cells.format->b.u >> kTextStyleShift) & 0xFFFF, 2u);
    EXPECT_NE(GetCellValue(cells.length), 9.0) << "the length is measured again";
    // Fields in chain order: the cells added while reading follow those
    // made with the item.
    std::string written = Write(text);
    // Searching backwards from position 0 can only match at position 0, so this asks whether the
    // line begins with the text, without scanning the rest.
    EXPECT_EQ(written.rfind("Text:: Layer:\"Top\" InsertionPoint:1,2 Height:.1\" Length:", 0), 0u) << written;
    EXPECT_NE(written.find(" Anchor:C Font:15 Style:2 Color:0000FF Aspect:.80 Arc:2\" Rotation:90\xB0 Data:two words"),
              std::string::npos)
        << written;
    Cell* again = Parse({written});
    EXPECT_EQ(Describe(again), Describe(text));
}

TEST_F(RecordsTest, FontsAreWrittenByName) {
    // The document gets font 16 under a name with capitals. The Text below asks for it in lower
    // case, must find this record, and is written back with the record's spelling instead of its
    // own.
    Cell* fontRecord = GetNumberedHeaderRecord(head, kHeaderKeyFont, 16);
    StoreCellText(fontRecord, "Arial/B");
    Cell* text = Parse({"Text:: Layer:1 InsertionPoint:0,0 Height:.1\" Font:\"arial/b\" Data:x"});
    std::string written = Write(text);
    EXPECT_NE(written.find(" Font:\"Arial/B\""), std::string::npos) << written;
    // A new name makes the next document font.
    Cell* other = Parse({"Text:: Layer:1 Height:.1\" Font:\"Courier New\" Data:y"});
    // Number 16 is taken by the record above, so the unknown name gets 17 and a font record of its
    // own.
    EXPECT_EQ(FindSubCell(other, kTextFormat)->b.u & kTextFontMask, 17u);
    EXPECT_NE(FindFontRecord(head, 17), nullptr);
}

// The three spellings cover the one-letter field names, any case with blanks before the "::", and
// unknown fields that are skipped even when their quoted value holds blanks. They also show that
// style 1 can be given as "Dotted" and that a width without a unit mark is read as inches.
TEST_F(RecordsTest, AliasesAndLowerCaseBuildTheSameLine) {
    Cell* written = Parse({"Line:: Layer:\"Top\" Style:1 Width:.01\" Vertices:1,2;3,4 Signal:GND Data:x y"});
    const char* spellings[] = {
        "line:: l:\"Top\" t:1 w:.01\" v:1,2;3,4 n:GND d:x y",
        "LINE  :: LAYER:\"top\" STYLE:dotted WIDTH:.01 VERTICES:1,2;3,4 SIGNAL:gnd DATA:x y",
        "Line:: Unknown:\"a b c\" Layer:\"Top\" Style:Dotted Width:.01\" Vertices:1,2;3,4 Cost:5 Signal:GND Data:x y",
    };
    for (const char* line : spellings) {
        SCOPED_TRACE(line);
        Cell* item = Parse({line});
        ASSERT_NE(item, nullptr);
        // Equal cells also mean that "gnd" and "top" lead to the same signal and layer as "GND"
        // and "Top".
        EXPECT_EQ(Describe(item), Describe(written));
    }
}

// Names spelt as the tables spell them are found in one pass with their
// colon; every other spelling goes the long way. Both must read every field
// of every kind alike, and a name that only begins or ends like a field's
// is no field.
TEST_F(RecordsTest, EveryFieldNameReadsAlikeInAnyCase) {
    const char* names[] = {"Layer", "Origin", "Style", "Color", "Width", "Bulge", "Vertices", "Signal", "Data",
                           "Bounds", "Center", "Radius", "Angle", "Sweep", "Eccentricity", "Rotation", "Radii",
                           "Angles", "Type", "Size", "Hole", "Pin", "InsertionPoint", "Height", "Length",
                           "Anchor", "Resolution", "Name"};
    // Only the field names are changed. Names, pins and data must keep their case, or the cells
    // would differ for a reason that has nothing to do with how field names are read.
    auto respell = [&](std::string line, auto change) {
        for (const char* name : names) {
            // The blank in front and the colon behind make this match whole names only: " Angle:"
            // is not found in " Angles:.25", so each name is replaced by its own entry.
            std::string field = std::string(" ") + name + ":";
            std::string other = field;
            for (char& c : other) c = change(c);
            // The replacement is as long as the original, so positions in the line stay valid.
            // Going on from `at + 1` moves the search forward even where the change left the name
            // as it was.
            for (size_t at = line.find(field); at != std::string::npos; at = line.find(field, at + 1))
                line.replace(at, field.size(), other);
        }
        return line;
    };
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        Cell* exact = Parse({c.line});
        ASSERT_NE(exact, nullptr);
        const std::string spellings[] = {
            respell(c.line, [](char ch) { return char(LowerAscii(ch)); }),
            respell(c.line, [](char ch) { return char(FoldCase(ch)); }),
        };
        for (const std::string& line : spellings) {
            SCOPED_TRACE(line);
            Cell* item = Parse({line});
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(Describe(item), Describe(exact));
        }
    }
    // Names that are a field's name cut short, run on, or with a blank
    // before the colon are unknown fields, passed over with their value.
    Cell* plain = Parse({"Pad:: Type:T1 Center:1,2 Size:.06\" Hole:.03\" Pin:12"});
    const char* nearNames[] = {"Siz:.5\"", "Sizes:.5\"", "Size :.5\"", "Hol:1", "Holes:1", "Pi:7",
                               "Pins:7", "Centre:5,5", "Rotation90:1", "RadiusX:1"};
    for (const char* near : nearNames) {
        SCOPED_TRACE(near);
        Cell* item = Parse({std::string("Pad:: ") + near + " Type:T1 Center:1,2 Size:.06\" Hole:.03\" Pin:12"});
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Describe(item), Describe(plain));
    }
}

TEST_F(RecordsTest, LongFillsAreSplitOverContinuationLines) {
    std::string line = "Fill:: Layer:\"Top\" Bounds:0,0;599,599 Vertices:";
    // The vertices run from 0,599 to 599,0, all inside the Bounds given. No two are alike, so a
    // vertex lost, doubled or out of order at a line break shows in the cells.
    for (int i = 0; i < 600; i++) line += (i ? ";" : "") + std::to_string(i) + "," + std::to_string(599 - i);
    line += " Signal:GND Data:outline";
    Cell* fill = Parse({line});
    std::string written = Write(fill);
    std::vector<std::string> lines;
    // The text is cut at each line break. After the last piece `start` is the size plus 2, which
    // ends the loop. A break at the very end of the text would give one more, empty piece, so the
    // count of three also shows that there is none.
    for (size_t start = 0; start <= written.size();) {
        size_t end = written.find("\r\n", start);
        if (end == std::string::npos) end = written.size();
        lines.push_back(written.substr(start, end - start));
        start = end + 2;
    }
    ASSERT_EQ(lines.size(), 3u);
    // A line holds at most 256 vertices: 256 + 256 + 88 = 600.
    const int expected[] = {256, 256, 88};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].rfind(i ? "FillMore:: Vertices:" : "Fill::", 0), 0u);
        std::string vertices = lines[i].substr(lines[i].find("Vertices:"));
        // One more than the number of semicolons. The first two lines end in a semicolon, so they
        // have 256 of them and count 257, from which one is taken off; the last has 87 and counts
        // 88.
        int points = 1;
        for (char c : vertices) points += c == ';';
        EXPECT_EQ(points - (i < 2 ? 1 : 0), expected[i]) << "a line ends in \";\" before the break";
    }
    EXPECT_NE(lines[2].find(" Signal:GND Data:outline"), std::string::npos);
    // Read back line by line (with and without the state of a run), and as
    // one text as block copies pass it.
    Cell* byLines = Parse(lines);
    // A run must start out zeroed and is then passed with every line of the same text, so that the
    // reader can keep what it has worked out from one line to the next.
    RecordRun run = {};
    Cell* cursor = head;
    for (const std::string& l : lines) cursor = ParseNativeRecord(head, cursor, l.c_str(), 0, 0, 0, 0, &run);
    // The FillMore lines add vertices to the fill and no members to the ring, so the last member
    // is the whole fill.
    Cell* withRun = PrevMember(head);
    Cell* whole = Parse({written});
    for (Cell* copy : {byLines, withRun, whole}) {
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(CountMembers() > 0, true);
        EXPECT_EQ(Describe(copy), Describe(fill));
    }
    int pairs = 0;
    for (Cell* v = FirstFillVertex(whole); v; v = NextFillVertex(v)) pairs++;
    EXPECT_EQ(pairs, 600);
}

// A continuation has no target of its own: it goes to the item just in front of the cursor, and
// only if that is a Line or a fill. The first part checks this without a run, the rest with one.
TEST_F(RecordsTest, FillMoreContinuesOnlyALine) {
    Cell* text = Parse({"Text:: Layer:1 Height:.1\" Data:t"});
    std::string before = Describe(text);
    Parse({"FillMore:: Vertices:1,1;2,2"});   // after a Text: ignored
    EXPECT_EQ(Describe(text), before);
    // The Text is still the last member, so the continuation made no item of its own either.
    EXPECT_EQ(NextMember(text), head);
    // After a plain Line the outline begins.
    Cell* line = Parse({"Line:: Layer:1 Vertices:0,0;1,1"});
    Cell* cursor = ParseNativeRecord(head, head, "FillMore:: Vertices:5,5;6,6 Width:.02", 0, 0, 0, 0);
    EXPECT_EQ(cursor, head);
    int pairs = 0;
    for (Cell* v = FirstFillVertex(line); v; v = NextFillVertex(v)) pairs++;
    // The Line's own ends 0,0 and 1,1 are not outline vertices; only the two from the continuation
    // count.
    EXPECT_EQ(pairs, 2);
    // The Line was given no Width, so the .02 comes from the continuation, whose other fields are
    // read as well.
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(line, kLineWidth)), 0.02);
    // With the state of a run each continuation still goes to the item just
    // before the cursor, never to a fill remembered from before.
    RecordRun run = {};
    auto count = [](Cell* item) {
        int n = 0;
        for (Cell* v = FirstFillVertex(item); v; v = NextFillVertex(v)) n++;
        return n;
    };
    ParseNativeRecord(head, head, "Fill:: Layer:1 Vertices:0,0;1,0", 0, 0, 0, 0, &run);
    Cell* fill = PrevMember(head);
    // The semicolon at the end announces more vertices and adds none itself: the fill has 2 from
    // its own line, 1 from here and 1 from the next, 4 in all.
    ParseNativeRecord(head, head, "FillMore:: Vertices:1,1;", 0, 0, 0, 0, &run);
    ParseNativeRecord(head, head, "FillMore:: Vertices:0,1", 0, 0, 0, 0, &run);
    ParseNativeRecord(head, head, "Line:: Layer:1 Vertices:0,0;2,2", 0, 0, 0, 0, &run);
    Cell* other = PrevMember(head);
    // The Line read just before is now the item in front of the cursor. It gets this vertex, and
    // the fill the run has been extending keeps its 4.
    ParseNativeRecord(head, head, "FillMore:: Vertices:3,3", 0, 0, 0, 0, &run);
    EXPECT_EQ(count(fill), 4);
    EXPECT_EQ(count(other), 1);
    std::string outline = Write(fill);
    EXPECT_NE(outline.find(" Vertices:0,0;1,0;1,1;0,1"), std::string::npos) << outline;
    // The run's outline end is where a continuation goes, without walking
    // the outline: shown here by pointing it at the first vertex.
    ParseNativeRecord(head, head, "Fill:: Layer:1 Vertices:0,0;1,0", 0, 0, 0, 0, &run);
    Cell* walked = PrevMember(head);
    // The remembered end is the cell after which the next vertex is linked. Set to the end of the
    // first vertex, it puts 5,5 between 0,0 and 1,0; a reader that walked the outline would put it
    // last. Code that changes an outline during a run must keep this in step.
    run.outlineEnd = FirstFillVertex(walked)->link;
    ParseNativeRecord(head, head, "FillMore:: Vertices:5,5", 0, 0, 0, 0, &run);
    outline = Write(walked);
    EXPECT_NE(outline.find(" Vertices:0,0;5,5;1,0"), std::string::npos) << outline;
}

// A run remembers the unit words it has read; every Units line, and a line
// of another document, must make it read them afresh. Each row is read with
// one run, in order, the Line rows into `head` or into a second document.
TEST_F(RecordsTest, ARunReadsUnitWordsAsTheUnitsNowSay) {
    testfiles::TestDocument otherDocument{kEditorPcb, "C:\\other.pcb", 0x4336};
    Cell* other = otherDocument.head;
    // The other document says 1000 cm to the inch, a factor that cannot be mistaken for the real
    // one. The last argument is the header flag, without which a Units line is ignored.
    ParseNativeRecord(other, other, "Units:: Default:1.000000\" Table:25.4mm,1000cm", 0, 0, 0, 1);
    struct Step {
        const char* line;
        bool inOther;
        double width;   // of the Line made, in inches
        int unit;       // its unit index
    };
    // A Table entry tells how many of the unit make an inch, and its place is the unit's index,
    // starting at 1; 0 is the default unit. With "25.4mm,2.54cm" a width of 1cm is 1/2.54 inch in
    // unit 2. In the other document 2cm is 2/1000 = .002. Once cm is gone from the table, "1cm" is
    // read as 1 in the default unit.
    const Step steps[] = {
        {"Units:: Default:1.000000\" Table:25.4mm,2.54cm", false, 0, 0},
        {"Line:: Layer:1 Width:1cm Vertices:0,0;1,1", false, 1 / 2.54, 2},
        {"Line:: Layer:1 Width:2cm Vertices:0,0;1,1", false, 2 / 2.54, 2},
        {"Line:: Layer:1 Width:2cm Vertices:0,0;1,1", true, 0.002, 2},           // another document's cm
        {"Line:: Layer:1 Width:1cm Vertices:0,0;1,1", false, 1 / 2.54, 2},
        {"Units:: Default:1.000000\" Table:25.4mm,1000cm", false, 0, 0},       // cm changes its factor
        {"Line:: Layer:1 Width:1cm Vertices:0,0;1,1", false, 0.001, 2},
        {"Units:: Default:1.000000\" Table:2.54cm,25.4mm", false, 0, 0},       // cm moves to unit 1
        {"Line:: Layer:1 Width:1cm Vertices:0,0;1,1", false, 1 / 2.54, 1},
        {"Line:: Layer:1 Width:1mm Vertices:0,0;1,1", false, 1 / 25.4, 2},
        {"Units:: Default:1.000000\" Table:25.4mm", false, 0, 0},              // cm is gone
        {"Line:: Layer:1 Width:1cm Vertices:0,0;1,1", false, 1, 0},
    };
    // One run serves all the rows and both documents. With a fresh run for each row nothing could
    // be left over, and the test would show nothing.
    RecordRun run = {};
    run.form = kRecordFormFile;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        Cell* into = step.inOther ? other : head;
        ParseNativeRecord(into, into, step.line, 0, 0, 0, 1, &run);
        // A Units row makes no Line, so there is no width to look at.
        if (step.line[0] == 'U') continue;
        Cell* width = FindSubCell(PrevMember(into), kLineWidth);
        ASSERT_NE(width, nullptr);
        // The tolerance allows for rounding where the reader's arithmetic does not match the
        // division in the table to the last bit.
        EXPECT_NEAR(GetCellValue(width), step.width, 1e-12);
        EXPECT_EQ(ValueUnit(width), step.unit);
    }
}

// Whether a Line's ends meet is decided with the decimals of the Units
// record as it stands when the line is read: a run that has read a Units
// line must not go on with the decimals of the one before. The line's ends
// meet at 3 decimals and not at 6.
TEST_F(RecordsTest, ARunDropsLinesWhoseEndsMeetInTheUnitsNowRead) {
    struct Step { const char* units; bool dropped; };
    // The digits behind the point of Default set the decimals. At three, 1.5002 rounds to 1.500
    // and 1.9998 to 2.000, which is the first end 1.5,2; at six the ends stay .0002 apart. The
    // third row goes back to six, so that a stale value shows in either direction.
    const Step steps[] = {{"1.000000", false}, {"1.000", true}, {"1.000000", false}};
    RecordLineRun lines = {};
    // The line reader takes the list and the cursor from this state, so both must be set before
    // the first line.
    lines.head = lines.cursor = head;
    lines.run.form = kRecordFormFile;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.units);
        std::string units = std::string("Units:: Default:") + step.units + "\" Table:25.4mm";
        ReadRecordTextLine(&lines, units.c_str(), 0, 0, 1, 0);
        Cell* made = ReadRecordTextLine(&lines, "Line:: Width:.01\" Vertices:1.5,2;1.5002,1.9998", 0, 0, 1, 0);
        ASSERT_NE(made, nullptr);
        // The Line is made in every case, and this separate call then decides whether it goes. A
        // reader of lines has to make the call itself after each Line.
        EXPECT_EQ(DropLineWhoseEndsMeet(&lines, kRecordLine, made), step.dropped);
    }
}

// The letter S sets the surface flag and the digit gives the shape in the same style value. A
// single Size stands for both sides, and the second must match the first in its unit as well as in
// its value.
TEST_F(RecordsTest, PadTypeAndSingleSize) {
    Cell* pad = Parse({"Pad:: Type:S1 Center:0,0 Size:.05"});
    PadCells cells;
    IndexPadCells(&cells, pad);
    EXPECT_EQ(ItemStyle(pad), kPadSurface | 1);
    EXPECT_DOUBLE_EQ(GetCellValue(cells.sizeX), 0.05);
    EXPECT_EQ(cells.sizeY->subType, cells.sizeX->subType);
    EXPECT_EQ(cells.sizeY->a.u, cells.sizeX->a.u);
}

// A spiral is given either by end points or by radii. After Vertices a Radii field is not accepted
// and reading stops there, so the Signal behind it is lost too. In the other form the order
// matters: Angles:10,20 in front of Radii has no effect, and the angle stays 0.
TEST_F(RecordsTest, SpiralsGivenByEndPointsTakeNoRadii) {
    Cell* spiral = Parse({"Spiral:: Layer:1 Center:0,0 Vertices:1,0;0,2 Radii:1,2 Signal:S"});
    EXPECT_EQ(FindSubCell(spiral, kSpiralRadius1), nullptr);
    EXPECT_EQ(FindSubCell(spiral, kSpiralSignal), nullptr) << "the Radii field ended the record";
    Cell* dropped = Parse({"Spiral:: Layer:1 Center:0,0 Angles:10,20 Radii:1,2"});
    SpiralCells cells;
    IndexSpiralCells(&cells, dropped);
    EXPECT_DOUBLE_EQ(GetCellValue(cells.radius2), 2.0);
    EXPECT_DOUBLE_EQ(GetCellValue(cells.angle1), 0.0) << "angles before the radii are dropped";
}

TEST_F(RecordsTest, ComponentsHoldTheirItemsAndEnd) {
    const std::vector<std::string> lines = {
        "Component:: Flags:3 Bounds:0,0;1,1 Rotation:90\xB0 Name:\"U1\" P1:\"10k\" P3:\"0805\"",
        "Line:: Layer:\"Top\" Width:.01\" Vertices:0,0;1,1",
        "Pad:: Type:T1 Center:.5,.5 Size:.06\" Hole:.03\" Pin:1",
        "EndComp:: InsertionPoint:1,2",
    };
    // The offsets 10 and 20 are added to every coordinate read, so the insertion point 1,2 is
    // stored as 11,22 and the right edge 1 as 11. That point stands on the EndComp line, so the
    // Component's header is complete only once it is closed.
    Cell* component = Parse(lines, 10, 20);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(NextMember(component), head) << "the cursor came back after the component";
    EXPECT_EQ(component->value, 3);
    ComponentCells cells;
    ASSERT_NE(IndexComponentCells(&cells, component), 0);
    EXPECT_DOUBLE_EQ(GetCellValue(cells.x), 11.0);
    EXPECT_DOUBLE_EQ(GetCellValue(cells.y), 22.0);
    EXPECT_DOUBLE_EQ(GetCellValue(cells.x2), 11.0);
    // Rotation is stored in turns: 90 degrees is .25.
    EXPECT_DOUBLE_EQ(GetCellValue(cells.rotation), 0.25);
    char name[16];
    CopyCellText(name, sizeof name, cells.name);
    EXPECT_STREQ(name, "U1");
    // The inner ring holds, in this order, the header record, the parameter records and then the
    // items. A parameter's number is its `subType`, so P3 stays 3 although there is no P2.
    Cell* inner = component->link;
    Cell* header = NextMember(inner);
    Cell* p1 = NextMember(header);
    Cell* p3 = NextMember(p1);
    EXPECT_EQ(p1->subType, 1);
    EXPECT_EQ(p3->subType, 3);
    EXPECT_EQ(ItemKind(NextMember(p3)), kItemLine);
    EXPECT_EQ(ItemKind(NextMember(NextMember(p3))), kItemPad);
    EXPECT_EQ(NextMember(NextMember(NextMember(p3))), inner);
    // Written back with the same offsets: the same lines.
    std::vector<std::string> written = WriteAll(component, 10, 20);
    // The writer takes the same offsets off again, so the coordinates come out as they were in the
    // input. Other offsets here would shift the whole Component.
    ASSERT_EQ(written.size(), lines.size());
    EXPECT_EQ(written[0], "Component:: Flags:3 Bounds:0,0;1,1 Rotation:90\xB0 Name:\"U1\" P1:\"10k\" P3:\"0805\"");
    EXPECT_EQ(written[3], "EndComp:: InsertionPoint:1,2");
    Cell* copy = Parse(written, 10, 20);
    EXPECT_EQ(Describe(copy), Describe(component));
}

// Words behind the name without a "P" number are counted from 1, quoted or bare. The empty "" uses
// up number 4 but makes no record, so "e" is 5; "i" is 9, and j, k and l are beyond the limit and
// dropped.
TEST_F(RecordsTest, ParametersAfterTheNameAndBeyondNine) {
    Cell* listed = Parse({"Component:: Name:\"U2\" \"a\" \"b c\" d \"\" \"e\" f g h i j k l", "EndComp::"});
    Cell* header = NextMember(listed->link);
    std::vector<std::string> params;
    // The loop ends at the first member that is no header record. Here that is the inner list's
    // own head, since the Component holds no items.
    for (Cell* m = NextMember(header); m->tag == kTagHeaderRecord; m = NextMember(m)) {
        char text[16];
        CopyRecordText(text, sizeof text, m);
        params.push_back(std::to_string(m->subType) + "=" + text);
    }
    const std::vector<std::string> expected = {"1=a", "2=b c", "3=d", "5=e", "6=f", "7=g", "8=h", "9=i"};
    EXPECT_EQ(params, expected);
    // Twelve parameters are written with their numbers; nine come back.
    Cell* place = listed->link;
    for (int n = 10; n <= 12; n++) {
        // The tag word carries the tag in its low byte and the `subType` in the next one, so the
        // shift by 8 makes this parameter number `n`. Inserting it before the inner list's head
        // puts it behind the others.
        Cell* record = AllocTaggedCell(kTagHeaderRecord | (uint32_t(n) << 8));
        StoreCellText(record, "x");
        ListInsertBefore(record, place);
    }
    std::string written = Write(listed);
    EXPECT_NE(written.find(" P9:\"i\" P10:\"x\" P11:\"x\" P12:\"x\""), std::string::npos) << written;
    Cell* copy = Parse({written, "EndComp::"});
    int count = 0;
    for (Cell* m = NextMember(NextMember(copy->link)); m->tag == kTagHeaderRecord; m = NextMember(m)) count++;
    EXPECT_EQ(count, 8);   // 1 to 9 without the empty 4
}

// The test opens more Components than may be nested and then counts how many levels really exist
// around the cursor.
TEST_F(RecordsTest, ComponentNestingIsCapped) {
    Cell* cursor = head;
    for (int i = 0; i < 40; i++) cursor = ParseNativeRecord(head, cursor, "Component:: Name:\"deep\"", 0, 0, 0, 0);
    cursor = ParseNativeRecord(head, cursor, "Line:: Layer:1 Vertices:0,0;1,1", 0, 0, 0, 0);
    // Walk out from the cursor: each inner-list head leads to its Component,
    // whose ring leads to the next head out.
    int depth = 0;
    // An inner list's head has tag and `subType` 0, and its `link` leads out to the Component that
    // owns it. The loop ends at the first head that does not look like this, which must be the
    // document's.
    for (Cell* c = cursor; c->tag == 0 && c->subType == 0 && c->link; depth++) {
        Cell* m = c->link;
        // Starting from the Component, its ring is followed until the cell with tag 0, the head of
        // the list that holds it.
        do m = NextMember(m);
        while (m->tag != 0);
        c = m;
    }
    EXPECT_EQ(depth, kComponentNestingLimit);
    for (int i = 0; i < 40; i++) cursor = ParseNativeRecord(head, cursor, "EndComp::", 0, 0, 0, 0);
    // As many ends as beginnings bring the cursor back to the document, although fewer levels were
    // really opened.
    EXPECT_EQ(cursor, head);
}

// A refused line must return the cursor unmoved and leave the document alone: no new item, no
// Units record, and the same first member as before.
TEST_F(RecordsTest, LinesThatAreNoItemRecordsChangeNothing) {
    const char* lines[] = {
        "",
        "garbage without colons",
        "Line: Layer:1",                         // one colon: not a record
        " Line:: Layer:1 Vertices:0,0;1,1",      // blanks before the keyword
        "Lines:: Layer:1",                       // not a keyword
        "AVeryLongKeywordThatIsLongerThan31Characters:: x:1",
        "Via:: Layer:1 Center:0,0",
        "EndComp:: InsertionPoint:1,2",          // outside a component
        "FillMore:: Vertices:1,1",               // nothing before it
        "Units:: Default:1.000000\" Table:25.4mm",   // a header without the flag
        "Layer:: Type:2 Screen:+FF0000 Print:+000000 Name:Extra",
        "|1 2 3",
        "3 1 0 0 1 1",
    };
    int before = CountMembers();
    Cell* firstHeader = NextMember(head);
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(ParseNativeRecord(head, head, line, 0, 0, 0, 0), head);
    }
    EXPECT_EQ(CountMembers(), before);
    EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyUnits), nullptr);
    EXPECT_EQ(NextMember(head), firstHeader);
    // Without a list or without a text the cursor comes back as it was given.
    EXPECT_EQ(ParseNativeRecord(nullptr, head, "Line::", 0, 0, 0, 0), head);
    EXPECT_EQ(ParseNativeRecord(head, head, nullptr, 0, 0, 0, 0), head);
}

TEST_F(RecordsTest, DefaultLayerReplacesAnUnreadableReference) {
    struct Case { const char* line; int layer; };
    // The default 9 is used only where a Layer field is there but cannot be read, as with "-3" or
    // an empty value. Without the field the layer is 0, "CB" names layer 2, and 999 is out of
    // range and gives 0xFFFF.
    const Case cases[] = {
        {"Line:: Layer:-3 Vertices:0,0;1,1", 9},
        {"Line:: Layer: Vertices:0,0;1,1", 9},
        {"Line:: Vertices:0,0;1,1", 0},
        {"Line:: Layer:CB Vertices:0,0;1,1", 2},
        {"Line:: Layer:999 Vertices:0,0;1,1", 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Taken anew for each row, since the Line of the row before is now the last member.
        Cell* last = PrevMember(head);
        ParseNativeRecord(head, head, c.line, 0, 0, 9, 0);
        ASSERT_NE(NextMember(last), head);
        EXPECT_EQ(ItemLayer(NextMember(last)), c.layer);
    }
}

TEST_F(RecordsTest, NamesAreEscapedSoTheyCannotShiftFields) {
    // The layer's name holds quotes and something that looks like a field. Written as it is, it
    // would end early, and the Line would be read back with a width of 9 instead of .01.
    AddLayer(head, 3, kLayerSilk, "Silk \"odd\" Width:9");
    Cell* line = Parse({"Line:: Layer:3 Width:.01\" Vertices:0,0;1,1 Data:first\xFFsecond"});
    // A line break in the text would cut the record in two. CR and LF are each written as the byte
    // \xFF, so the text comes back with two of them and one line stays one record.
    StoreCellText(DropChainText(line), "one\r\ntwo");
    std::string written = Write(line);
    EXPECT_EQ(written.find('\r'), std::string::npos);
    EXPECT_EQ(written.find('\n'), std::string::npos);
    Cell* copy = Parse({written});
    EXPECT_EQ(ItemLayer(copy), 3);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(copy, kLineWidth)), 0.01);
    char text[32];
    CopyCellText(text, sizeof text, FirstText(copy));
    EXPECT_STREQ(text, "one\xFF\xFFtwo");

    // In the record itself the name reads "say \"hi\" P1:x", with a backslash before each inner
    // quote, and the parameter is "a\\b". The P1 inside the name must not be taken for a
    // parameter.
    Cell* component = Parse({"Component:: Name:\"say \\\"hi\\\" P1:x\" P1:\"a\\\\b\"", "EndComp::"});
    std::string header = Write(component);
    Cell* again = Parse({header, "EndComp::"});
    EXPECT_EQ(Describe(again), Describe(component));
    // From the inner list's head three steps pass the header and P1 and come back to the head,
    // whose `subType` is 0. A second parameter would be met here with its own number.
    EXPECT_EQ(NextMember(NextMember(NextMember(component->link)))->subType, 0) << "one parameter only";

    Cell* pixels = Parse({"PixelArray:: Width:1 Height:1 Name:odd\"name"});
    std::string pixelText = Write(pixels);
    // The Name of a PixelArray is written with its backslashes as they are, as the paths in the
    // table above show, so a quote is not escaped there; it becomes an underscore and does not
    // come back.
    EXPECT_NE(pixelText.find("Name:\"odd_name\""), std::string::npos) << pixelText;
}

TEST_F(RecordsTest, ARecordThatDoesNotFitIsNotWritten) {
    Cell* line = Parse({"Line:: Layer:\"Top\" Width:.01\" Vertices:1,2;3,4 Data:some text"});
    std::string whole = Write(line);
    // The last size has room for every character but not for the terminating zero, which still
    // counts as not fitting.
    for (size_t size : {size_t(1), size_t(8), whole.size()}) {
        SCOPED_TRACE(size);
        std::vector<char> buffer(size);
        OutCursor out = OutCursorOf(buffer.data(), size);
        EXPECT_EQ(WriteElementRecord(context, line, out, 0, 0, 0), 0);
        EXPECT_TRUE(out.truncated);
        // What was begun is taken back: the buffer holds an empty string and not part of a record,
        // which could be read as a valid but different one.
        EXPECT_EQ(buffer[0], 0);
    }
    std::vector<char> buffer(whole.size() + 1);
    OutCursor out = OutCursorOf(buffer.data(), buffer.size());
    // One byte more is just enough. The answer is the length without the terminator.
    EXPECT_EQ(WriteElementRecord(context, line, out, 0, 0, 0), int(whole.size()));
    EXPECT_FALSE(out.truncated);
    EXPECT_EQ(std::string(buffer.data()), whole);
    // A string grows for a fill of many lines.
    std::string big = "Fill:: Layer:1 Vertices:";
    // Most of the 5000 vertices take 17 characters with their semicolon, so the record is far
    // longer than 50000. The string must end up exactly as long as the text, without zeros left
    // over at its end.
    for (int i = 0; i < 5000; i++) big += (i ? ";" : "") + std::to_string(i) + ".12345,-" + std::to_string(i);
    Cell* fill = Parse({big});
    std::string text;
    EXPECT_GT(WriteElementString(context, fill, text, 0, 0, 0), 50000);
    EXPECT_EQ(text.size(), std::strlen(text.c_str()));
}

TEST_F(RecordsTest, TheNodeWritesUnitNamesBehindCoordinates) {
    Cell* line = Parse({"Line:: Layer:7 Width:.5mm Vertices:1.5,2;3,4"});
    std::string text;
    // Here the writer gets the document's own `link` in place of the fixture's `context`. The
    // width keeps its millimetres, and the coordinates, read without a unit, are written without
    // one.
    WriteElementString(head->link, line, text, 0, 0, 0);
    EXPECT_EQ(text, "Line:: Layer:7 Width:.5mm Vertices:1.5,2;3,4");
    Cell* copy = Parse({text});
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(copy, kLineX1)), 1.5);
}

TEST_F(RecordsTest, OtherCellsAreWrittenAsTheyAre) {
    Cell* textLine = AppendTextLine(head, "a\tb\t\tcdefghijklmnopq");
    // Tabs become blanks up to the next multiple of eight. Counted from 0, "b" lands in column 8,
    // and the two tabs after it take "c" to column 24.
    EXPECT_EQ(Write(textLine), "a       b               cdefghijklmnopq");
    Cell* odd = ListAppendTagged(head, 0x99);
    // The code is written in decimal: 0x99 is 153. The document's head has tag 0 and is written
    // the same way, not as an EndComp line like the head of an inner list.
    EXPECT_EQ(Write(odd), "Unknown:: Code:153");
    EXPECT_EQ(Write(head), "Unknown:: Code:0");
    // A header record goes to the header record writer.
    Cell* display = GetHeaderRecord(head, kHeaderKeyDisplay);
    EXPECT_EQ(Write(display), "Display:: Layer:0");
    std::vector<char> buffer(16);
    OutCursor out = OutCursorOf(buffer.data(), buffer.size());
    EXPECT_EQ(WriteElementRecord(context, nullptr, out, 0, 0, 0), 0);
}

// ---- Pad order

namespace {

// The pin order as a plain simulation of its moves: the first pad that has
// a later pad with a smaller pin text gets that pad moved in front of it,
// and the scan starts again, until no pad has one.
std::string PinKey(const std::string& p) { return p.size() > 1 && p[0] == '#' ? p.substr(1) : p; }

// This is the slow but plain definition of the order that `SortPadsByPin` must give. Lines, pads
// without a pin and pins that begin with a blank are neither moved nor compared, though pads may
// pass over them.
std::vector<std::string> SimulatePinOrder(std::vector<std::string> pins) {
    auto takesPart = [](const std::string& p) { return !p.empty() && p[0] != ' ' && p != "-"; };
    bool moved = true;
    while (moved) {
        moved = false;
        for (size_t i = 0; i < pins.size() && !moved; i++) {
            if (!takesPart(pins[i])) continue;
            for (size_t j = i + 1; j < pins.size(); j++) {
                // The comparison is strict, so equal pins such as "a" and "A" never pass each
                // other. A number is compared by its digits without the "#", so it takes its place
                // among the names.
                if (!takesPart(pins[j]) || NaturalCompare(PinKey(pins[j]).c_str(), PinKey(pins[i]).c_str()) >= 0) continue;
                std::string pin = pins[j];
                // The pad is taken out before it is put in. As `j` lies behind `i`, taking it out
                // does not shift position `i`.
                pins.erase(pins.begin() + long(j));
                pins.insert(pins.begin() + long(i), pin);
                moved = true;
                break;
            }
        }
    }
    return pins;
}

// Members of a list: "-" a Line, "" a pad without pin, "#n" a pad with the
// pin number n, any other text a pad with that pin name.
Cell* BuildList(Cell* head, Cell* list, const std::vector<std::string>& members) {
    // The pads go into `list`, but the pin name records belong to the document, which is why
    // `head` is needed as well. A pad gets either a number or a name record; an empty member gets
    // neither.
    for (const std::string& m : members) {
        if (m == "-") {
            NewLineItem(list, 0, 0, 0, 0, 0, 0, 1, 1, nullptr);
            continue;
        }
        Cell* record = nullptr;
        int number = 0;
        if (m.size() > 1 && m[0] == '#') number = std::stoi(m.substr(1));
        else if (!m.empty()) record = GetPinName(head, m.c_str());
        NewPadItem(list, 1, 1, 0, .05, .05, 0, 0, 0, 0, number, record, nullptr);
    }
    return list;
}

// The reverse of `BuildList`, giving the same notation, so that a list can be compared with the
// strings it was built from. A member that is no pad comes out as "-".
std::vector<std::string> ListPins(Cell* list) {
    std::vector<std::string> pins;
    for (Cell* m = NextMember(list); m != list; m = NextMember(m)) {
        if (ItemKind(m) != kItemPad) {
            pins.push_back("-");
            continue;
        }
        Cell* pin = FindSubCell(m, kPadPin);
        char text[64] = "";
        // The name record is looked at first and the number only without one. A pad with neither
        // gives the empty string.
        if (pin && pin->b.cell) CopyRecordText(text, sizeof text, pin->b.cell);
        else if (pin && pin->a.i) std::snprintf(text, sizeof text, "#%d", int(pin->a.i));
        pins.push_back(text);
    }
    return pins;
}

}  // namespace

TEST_F(RecordsTest, PadsArePutInPinOrder) {
    // `moved` is not the number of moves but, in these rows, of pads taking part that end up at
    // another place in the list. For "- 3 - 2 1 -" two moves are enough, yet all three pads change
    // place, so it is 3; the Lines that shift along are not counted.
    struct Case { const char* name; std::vector<std::string> pins; std::vector<std::string> sorted; int moved; };
    const std::vector<Case> cases = {
        {"already in order", {"1", "2", "10"}, {"1", "2", "10"}, 0},
        {"natural order", {"A10", "a2", "A1"}, {"A1", "a2", "A10"}, 2},
        {"equal pins keep their order", {"B", "a", "b", "A"}, {"a", "A", "B", "b"}, 4},
        {"pin numbers", {"#12", "#3", "-", "#7"}, {"#3", "#7", "#12", "-"}, 3},
        {"other members keep their pads", {"-", "3", "-", "2", "1", "-"}, {"-", "1", "2", "3", "-", "-"}, 3},
        {"a blank pin takes no part", {"2", " x", "1"}, {"1", "2", " x"}, 2},
        {"in order among other members", {"-", "1", "-", "2", "2", "-", " x"}, {"-", "1", "-", "2", "2", "-", " x"}, 0},
        {"equal pins already in order", {"a", "A", "B", "b"}, {"a", "A", "B", "b"}, 0},
        {"in order up to the last pad", {"1", "2", "-", "3", "0"}, {"0", "1", "2", "-", "3"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a ring of its own outside the document, so that the pads of earlier rows
        // do not join in. It must be released here, members first and then the head, since no
        // document owns it.
        Cell* list = AllocTaggedCell(0);
        MakeRingOfOne(list);
        BuildList(head, list, c.pins);
        EXPECT_EQ(SortPadsByPin(list), c.moved);
        EXPECT_EQ(ListPins(list), c.sorted);
        // The expected order is checked against the simulation too, so that a mistake in the
        // simulation shows here before the random test relies on it.
        EXPECT_EQ(SimulatePinOrder(c.pins), c.sorted) << "the simulation agrees";
        ReleaseCellTree(list);
        FreeCell(list);
    }
    Cell* pad = NewPadItem(head, 1, 1, 0, .05, .05, 0, 0, 0, 0, 1, nullptr, nullptr);
    // Only the head of a list can be sorted. For an item or a null pointer the answer is -1, which
    // sets it apart from 0, a list already in order.
    EXPECT_EQ(SortPadsByPin(pad), -1);
    EXPECT_EQ(SortPadsByPin(nullptr), -1);
}

TEST_F(RecordsTest, PinOrderMatchesTheSimulationOnRandomLists) {
    // The seed is fixed, and the standard defines the numbers this generator gives, so a failing
    // trial comes back on every run.
    std::mt19937 random(7);
    const char* names[] = {"-", "1", "2", "10", "A", "a", "B2", "B10", "#3", " z", ""};
    for (int trial = 0; trial < 300; trial++) {
        std::vector<std::string> pins;
        int n = 1 + int(random() % 9);
        // The 11 is the number of names above and must follow when the list changes. With at most
        // nine members from so few names, equal pins and members that take no part turn up often.
        for (int i = 0; i < n; i++) pins.push_back(names[random() % 11]);
        Cell* list = AllocTaggedCell(0);
        MakeRingOfOne(list);
        BuildList(head, list, pins);
        SortPadsByPin(list);
        ASSERT_EQ(ListPins(list), SimulatePinOrder(pins)) << "trial " << trial;
        ReleaseCellTree(list);
        FreeCell(list);
    }
}

// ---- What the record, header and pixel-row readers share

TEST(RecordParts, FieldNamesCountAtMostThirtyOneCharacters) {
    struct Case { std::string line; bool found; std::string name; const char* rest; };
    // Longer than `kFieldNameLimit`, so that the name answered is cut while the pointer still
    // passes all forty characters and the colon.
    const std::string longName(40, 'W');
    const Case cases[] = {
        {"  Width:12 X:3", true, "Width", "12 X:3"},
        {"X:3", true, "X", "3"},
        {":3", true, "", "3"},
        // The whole name is passed over; only its first 31 characters count.
        {"  " + longName + ":7", true, longName.substr(0, kFieldNameLimit), "7"},
        {"   ", false, "", ""},
        {"  NoColon", false, "", "NoColon"},
    };
    for (const Case& c : cases) {
        const char* p = c.line.c_str();
        const char* name = nullptr;
        size_t length = 0;
        ASSERT_EQ(NextFieldName(p, name, length), c.found) << c.line;
        // With a name found, the pointer stands just behind its colon. Without one it has only
        // passed the blanks, so "NoColon" is still there to read.
        EXPECT_STREQ(p, c.rest) << c.line;
        if (c.found) {
            // The name points into the line and has no terminator of its own, so it can only be
            // used together with its length.
            EXPECT_EQ(std::string(name, length), c.name) << c.line;
        }
    }
}

TEST(RecordParts, RingHeadIsFoundFromAnyMemberOrIsNull) {
    Cell* head = AllocTaggedCell(0);
    Cell* a = AllocTaggedCell(kItemLine);
    Cell* b = AllocTaggedCell(kItemPad);
    ASSERT_TRUE(head && a && b);
    // The head must be a ring by itself before anything can be inserted. Inserting before it adds
    // at the end, so the ring is head, a, b.
    MakeRingOfOne(head);
    ListInsertBefore(a, head);
    ListInsertBefore(b, head);
    EXPECT_EQ(RingHead(head), head);
    EXPECT_EQ(RingHead(a), head);
    EXPECT_EQ(RingHead(b), head);
    // Damage: a ring without a head answers null instead of walking forever.
    ListUnlink(head);
    EXPECT_EQ(RingHead(a), nullptr);
    FreeCell(head);
    // `b` is taken out of the ring before either cell is freed, so that no link still leads to a
    // freed cell.
    ListUnlink(b);
    FreeCell(a);
    FreeCell(b);
}

TEST_F(RecordsTest, EmptyComponentsHoldTheHeaderCellsAsked) {
    // The empty list asks for no header cells, yet the Component still gets its inner ring with a
    // header record, whose chain is then null.
    Cell* plain = NewEmptyComponent(head, head, kItemComponent, {});
    Cell* bounded = NewEmptyComponent(head, head, MakeItemTagWord(kItemComponent, 0, 0x1234),
                                        {kCompX1, kCompY1, kCompRotation});
    ASSERT_TRUE(plain && bounded);
    for (Cell* component : {plain, bounded}) {
        ASSERT_TRUE(IsComponentListHead(component->link));
        EXPECT_EQ(RingHead(component->link), component->link) << "the inner list is a ring of its own";
        ASSERT_NE(ComponentHeaderOf(component), nullptr);
        EXPECT_EQ(NextMember(ComponentHeaderOf(component)), component->link) << "the header is its only member";
    }
    EXPECT_EQ(ComponentHeaderOf(plain)->link, nullptr);
    EXPECT_EQ(bounded->value, 0x1234);
    std::vector<int> codes;
    // The cells must stand in the order they were asked for, each with a value of zero.
    for (const Cell* c = ComponentHeaderOf(bounded)->link; c; c = c->link) {
        codes.push_back(c->tag);
        EXPECT_EQ(c->a.u, 0u);
    }
    EXPECT_EQ(codes, (std::vector<int>{kCompX1, kCompY1, kCompRotation}));
    ReleaseCellTree(plain);
    ReleaseCellTree(bounded);
}
