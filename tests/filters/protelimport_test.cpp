// Tests of the Protel importer: small files of each of its three forms
// written here, line by line, and the items, components and nets they
// leave. File 4: records of each kind, arc quadrants, pad shapes and sides,
// components with their label texts, net blocks reaching the pads of every
// section of a part, plane nets, and a component left open at the end.
// Version 6: component and free tracks, numbered nets named by the net
// blocks in the order of their numbers (five digits too), layers out of
// range, label strings. Record form: layers by name, pads, arcs, texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "core/tables.h"
#include "filters/boardimport.h"
#include "tests/filters/importtests.h"

namespace {

using importtests::ImportDocument;
using importtests::Items;
using Lines = std::vector<std::string>;

// All three forms answer this same code, so it shows that a file was taken but not which form was
// read; only the items tell that. A refused file answers 0.
constexpr uint32_t kAnswer = 0x25041;

struct Case {
    const char* name;
    // The text after the recognition line. Each test's loop puts its own first line in front, and
    // without that line the importer would refuse the body.
    std::string body;
    // The whole list in order, so an item too many fails the case as much as a missing one. An
    // empty list means the file is still accepted but leaves nothing.
    Lines items;
};

// Every pad, in components too: "pin net layer".
Lines PadNets(Cell* head) {
    Lines pads;
    // Works as a queue of rings: components found on the way are appended and walked later. Pads
    // on the board therefore come first, then those of each component in file order, which is the
    // order the net test expects.
    std::vector<Cell*> rings = {head};
    for (size_t r = 0; r < rings.size(); r++) {
        // The pointer is copied out because push_back below may move the vector's storage while
        // this ring is still being walked.
        Cell* ring = rings[r];
        for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) {
            // A component's members hang in a ring of their own behind its link, so walking the
            // board's ring alone would miss their pads.
            if (ItemKind(m) == kItemComponent && m->link && m->tag == kItemComponent) rings.push_back(m->link);
            if (ItemKind(m) != kItemPad || m->tag == kTagHeaderRecord) continue;
            PadCells c;
            IndexPadCells(&c, m);
            // A pin has three forms: a zero cell is no pin name, a text cell holds a name such as
            // A1, and otherwise the name is the integer itself.
            std::string pin = IsZeroCell(c.pin) ? "-"
                              : c.pin->b.cell ? importtests::TextOf(c.pin->b.cell->link)
                                              : std::to_string(c.pin->a.i);
            std::string net = c.signal ? importtests::TextOf(c.signal->b.cell->link) : "-";
            pads.push_back(pin + " " + net + " " + std::to_string(ItemLayer(m)));
        }
    }
    return pads;
}

// Each Line and Pad item's signal name, in list order (top level).
Lines Signals(Cell* head) {
    Lines names;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (m->tag == kTagHeaderRecord) continue;
        // Stays null for an item without a signal, which then appears as "-" and keeps its place
        // in the list.
        Cell* signal = nullptr;
        if (ItemKind(m) == kItemLine) {
            LineCells c;
            IndexLineCells(&c, m);
            signal = c.signal;
        } else if (ItemKind(m) == kItemPad) {
            PadCells c;
            IndexPadCells(&c, m);
            signal = c.signal;
        } else {
            // Other kinds add no entry at all, so the names line up with the Lines and Pads only
            // and not with the list that Items gives.
            continue;
        }
        names.push_back(signal && signal->b.cell ? importtests::TextOf(signal->b.cell->link) : "-");
    }
    return names;
}

// A File 4 component: designator, name, comment, the two label lines, the
// position line, then its records.
std::string V4Component(const std::string& designator, const std::string& place, const std::string& records) {
    // The first label line places the comment (&2) and the second, turned and mirrored by its 17,
    // the designator (&1). Thus 100 300 60 17 becomes '&1' at (0.1,0.3) r0.25 mirrored. The third
    // and fourth numbers of the place line are the flags that hide the designator and the comment.
    // The records must end with a line break, since ENDCOMP follows them directly.
    return "COMP\r\n" + designator + "\r\nDIP14\r\n74HC00\r\n100 200 60 0 0 7\r\n100 300 60 17 0 7\r\n" + place +
           "\r\n" + records + "ENDCOMP\r\n";
}

// The pin name stands on a line of its own after the values. Layer 0 makes a through-hole pad;
// layer 1 makes a single-sided one on layer 7.
std::string V4Pad(int x, const std::string& pin, int layer = 0) {
    return "CP\r\n" + std::to_string(x) + " 0 60 60 1 30 0 " + std::to_string(layer) + "\r\n" + pin + "\r\n";
}

TEST(ProtelImport, File4Records) {
    // Sizes are in thousandths of an inch. File layers 1, 6 and 7 become 7, 8 and 3, and 17 wraps
    // to 1 and so to 7. The quadrant number is a set of bits, 1, 2, 4 and 8 for the first to the
    // fourth. 9 is 8 + 1, one run across 0 degrees: start 0.75, sweep 0.5. 14 is 2 + 4 + 8: start
    // 0.25, sweep 0.75. 5 and 10 are two separate quarters, which one arc cannot show, so they
    // become a full circle.
    const Case cases[] = {
        {"track, width 0 becomes 0.001", "FT\n0 0 1000 500 0 1\n", {"Line 7 w0.001 (0,0)-(1,0.5)"}},
        {"component track is a track too", "CT\n0 0 100 0 10 6\n", {"Line 8 w0.01 (0,0)-(0.1,0)"}},
        {"arc quadrants 1", "FA\n1000 2000 500 1 10 1\n", {"Arc 7 w0.01 c(1,2) r0.5 s0 sw0.25"}},
        {"arc quadrants 9: fourth and first", "FA\n0 0 500 9 10 1\n", {"Arc 7 w0.01 c(0,0) r0.5 s0.75 sw0.5"}},
        {"arc quadrants 5: opposite, a circle", "FA\n0 0 500 5 10 1\n", {"Arc 7 w0.01 c(0,0) r0.5 s0 sw0"}},
        {"arc quadrants 10: opposite, a circle", "FA\n0 0 500 10 10 1\n", {"Arc 7 w0.01 c(0,0) r0.5 s0 sw0"}},
        {"arc quadrants 15: all", "FA\n0 0 500 15 10 1\n", {"Arc 7 w0.01 c(0,0) r0.5 s0 sw0"}},
        {"arc quadrants 14 from the second", "FA\n0 0 500 14 10 1\n", {"Arc 7 w0.01 c(0,0) r0.5 s0.25 sw0.75"}},
        {"pad shape 3 is round, y size from x", "FP\n0 0 60 90 3 30 0 0\n1\n", {"Pad 0 t1 0.06x0.06 h0.03 (0,0)"}},
        {"pad shape 4 keeps both sizes", "FP\n0 0 60 90 4 30 0 0\n1\n", {"Pad 0 t1 0.06x0.09 h0.03 (0,0)"}},
        {"pad shape 2 is square", "FP\n0 0 60 90 2 30 0 0\n1\n", {"Pad 0 t2 0.06x0.09 h0.03 (0,0)"}},
        {"pad on the bottom: single-sided, no hole", "FP\n0 0 60 90 2 30 0 6\n1\n", {"Pad 8 t6 0.06x0.09 h0 (0,0)"}},
        {"via", "FV\n100 200 50 25\n", {"Pad 0 t3 0.05x0.05 h0.025 (0.1,0.2)"}},
        {"string mirrored and turned", "FS\n100 200 60 17 0 7\nHello world\n",
         {"Text 3 h0.06 (0.1,0.2) r0.25 mirrored 'Hello world'"}},
        {"layer number wraps at 16", "FT\n0 0 1 0 10 17\n", {"Line 7 w0.01 (0,0)-(0.001,0)"}},
        {"record cut off by the end", "FT\n", {}},
        {"three characters are no record", "FTX\n0 0 1 0 10 1\n", {}},
        {"values on the record's own line", "FP 0 0 60 60 1 28 1 13\nnone\nFV  100 200 50 25\n",
         {"Pad 0 t1 0.06x0.06 h0.028 (0,0)", "Pad 0 t3 0.05x0.05 h0.025 (0.1,0.2)"}},
        {"component with both labels shown", V4Component("U1", "500 600 0 0", V4Pad(0, "1")),
         {"Component 0", "  Text 3 h0.06 (0.1,0.3) r0.25 mirrored '&1'", "  Text 3 h0.06 (0.1,0.2) r0 '&2'",
          "  Pad 0 t1 0.06x0.06 h0.03 (0,0)"}},
        {"position line flag 2 hides the designator", V4Component("U1", "500 600 2 0", ""),
         {"Component 0", "  Text 3 h0.06 (0.1,0.2) r0 '&2'"}},
        {"position line flag 2 hides the comment", V4Component("U1", "500 600 0 2", ""),
         {"Component 0", "  Text 3 h0.06 (0.1,0.3) r0.25 mirrored '&1'"}},
        {"after ENDCOMP items go to the board", V4Component("U1", "0 0 2 2", "") + "FV\n0 0 50 25\n",
         {"Component 0", "Pad 0 t3 0.05x0.05 h0.025 (0,0)"}},
    };
    // Each case gets a fresh document, so no layers, nets or open component carry over from the
    // one before.
    for (const Case& c : cases) {
        ImportDocument doc(kEditorPcb);
        EXPECT_EQ(doc.ReadBytes(ImportProtelPcb, "b.pcb", "PCB FILE 4\r\n" + c.body), kAnswer) << c.name;
        EXPECT_EQ(Items(doc.head), c.items) << c.name;
    }
}

TEST(ProtelImport, File4NetsReachEverySectionOfAPart) {
    ImportDocument doc(kEditorPcb);
    // Pin 3 of U1 must also reach the sections U1a and U1b. U1u and U1A look alike but are parts
    // of their own and stay without a net. The lines also vary what is allowed: "Vcc junk" ends
    // the name at the blank, u1 and a1 match in either case, and a hyphen, a comma or a blank
    // parts designator and pin. R9-1 names no part and R7-9 no pin, and both are passed over.
    const std::string body = "PCB File 4\n" +
                             V4Component("U1", "0 0 0 0", V4Pad(0, "3") + V4Pad(100, "4")) +
                             V4Component("U1a", "0 0 0 0", V4Pad(200, "3")) +
                             V4Component("U1b", "0 0 0 0", V4Pad(300, "3") + V4Pad(400, "3", 1)) +
                             V4Component("U1u", "0 0 0 0", V4Pad(500, "3")) +
                             V4Component("U1A", "0 0 0 0", V4Pad(600, "3")) +
                             V4Component("R7", "0 0 0 0", V4Pad(700, "A1") + V4Pad(800, "2")) +
                             "NETDEF\nVcc junk\n(\n\nu1-3\nR7,a1\n)\n"
                             "NETDEF\nCLK\n(\n\nU1 4\nR9-1\nR7-9\n)\n";
    ASSERT_EQ(doc.ReadBytes(ImportProtelPcb, "b.pcb", body), kAnswer);
    // Vcc is a layer's name: its through-hole pads move to that layer (9),
    // a single-sided pad keeps its own.
    EXPECT_EQ(PadNets(doc.head), (Lines{"3 Vcc 9", "4 CLK 0", "3 Vcc 9", "3 Vcc 9", "3 Vcc 7", "3 - 0", "3 - 0",
                                        "A1 Vcc 9", "2 - 0"}));
}

TEST(ProtelImport, ComponentsGetTheirBoundsEvenWhenLeftOpen) {
    for (bool closed : {true, false}) {
        ImportDocument doc(kEditorPcb);
        // Both labels are hidden, so the bounds come from the track alone: its ends widened by
        // half of its width 10, which is 0.005. From x 1 to 3 that gives 0.995 and 3.005, and the
        // upper y of 2 gives 2.005.
        std::string component = V4Component("U1", "0 0 2 2", "CT\n1000 1000 3000 2000 10 1\n");
        // Cuts from ENDCOMP to the end, so the file stops inside the component and its bounds must
        // be set when the input ends.
        if (!closed) component.erase(component.find("ENDCOMP"));
        ASSERT_EQ(doc.ReadBytes(ImportProtelPcb, "b.pcb", "PCB FILE 4\n" + component), kAnswer);
        Cell* part = NextMember(doc.head);
        while (part != doc.head && ItemKind(part) != kItemComponent) part = NextMember(part);
        // The walk stops at the head when there is no component, and the head must not be indexed
        // as one below.
        ASSERT_NE(part, doc.head);
        ComponentCells c;
        ASSERT_TRUE(IndexComponentCells(&c, part));
        EXPECT_NEAR(GetCellValue(c.x1), 0.995, 1e-9) << closed;
        EXPECT_NEAR(GetCellValue(c.x2), 3.005, 1e-9) << closed;
        EXPECT_NEAR(GetCellValue(c.y2), 2.005, 1e-9) << closed;
    }
}

TEST(ProtelImport, Version6) {
    // Two leading words come before the coordinates, here quoted and in other cases bare, and the
    // last number is the net. Lengths are in millionths of an inch: 1000000 is 1 and width 10000
    // is 0.01.
    const std::string track = "FT\n\"a\" \"b\" 0 0 1000000 0 10000 1 0 3\n";
    // Width 0 becomes one unit, here 1e-06 where File 4 gives 0.001. Arcs have angles instead of
    // quadrants: 270 to 90 passes 0, so the sweep is 90 - 270 + 360 = 180 degrees, or 0.5. Unlike
    // in File 4, a hidden label is not left out but stays as a Text with an empty string.
    const Case cases[] = {
        {"free track in millionths", track, {"Line 7 w0.01 (0,0)-(1,0)"}},
        {"width 0", "CT\nx y 0 0 1 0 0 1 0 3\n", {"Line 7 w1e-06 (0,0)-(1e-06,0)"}},
        {"layer 40 and -1 give 0", "FT\nx y 0 0 1 0 10 40 0 0\nFT\nx y 0 0 1 0 10 -1 0 0\n",
         {"Line 0 w1e-05 (0,0)-(1e-06,0)", "Line 0 w1e-05 (0,0)-(1e-06,0)"}},
        {"layer 17 gives top silk", "FT\nx y 0 0 1 0 10 17 0 0\n", {"Line 3 w1e-05 (0,0)-(1e-06,0)"}},
        {"arc across 0 degrees", "FA\nx y 0 0 500000 270 90 10000 1\n", {"Arc 7 w0.01 c(0,0) r0.5 s0.75 sw0.5"}},
        {"pad single-sided on top", "FP\nx y 0 0 a b c d e f 60000 70000 2 30000 0 1 0\n1\n",
         {"Pad 7 t6 0.06x0.07 h0 (0,0)"}},
        {"via", "FV\nx y 100000 0 50000 25000 0 0 0\n", {"Pad 0 t3 0.05x0.05 h0.025 (0.1,0)"}},
        {"free string", "FS\nx y 0 0 60000 90 1 t 1\nHi\n", {"Text 7 h0.06 (0,0) r0.25 mirrored 'Hi'"}},
        {"component: second string shown, first not, fourth its own",
         "COMP\nU1\nx y 0 0 0 1 0 a b c d 90\nCS\nx y 0 0 60000 0 0 t 7\nU1\nCS\nx y 0 0 60000 0 0 t 7\n74HC00\n"
         "CS\nx y 0 0 60000 0 0 t 7\nthird\nCS\nx y 0 0 60000 0 0 t 7\nfourth\nENDCOMP\n",
         {"Component 0", "  Text 3 h0.06 (0,0) r0 ''", "  Text 3 h0.06 (0,0) r0 '&2'", "  Text 3 h0.06 (0,0) r0 ''",
          "  Text 3 h0.06 (0,0) r0 'fourth'"}},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorPcb);
        EXPECT_EQ(doc.ReadBytes(ImportProtelPcb, "b.pcb", "PCB FILE 6\n" + c.body), kAnswer) << c.name;
        EXPECT_EQ(Items(doc.head), c.items) << c.name;
    }
}

TEST(ProtelImport, Version6NetsAreNamedInTheOrderOfTheirNumbers) {
    struct NetCase {
        const char* name;
        std::string body;
        Lines signals;
    };
    // A free track whose last value is the net number; until a block names that net, its signal is
    // $$ and the number in at least four digits.
    auto free = [](int net) { return "FT\nx y 0 0 1 0 10 1 0 " + std::to_string(net) + "\n"; };
    // Names go to the numbers in rising order, not in the order of the tracks: of 12, 3 and 7, GND
    // takes 3, VCC takes 7 and 12 keeps $$0012. The FT after each closing brace is dropped; if it
    // were read, the first would take NETDEF for its values and the second would add a fourth
    // track. Net 10003 must not be confused with 3, whose padded form equals its last four digits.
    const NetCase cases[] = {
        {"a component track has no signal, a free one its number", "CT\nx y 0 0 1 0 10 1 0 3\n" + free(3),
         {"-", "$$0003"}},
        {"two blocks name the two smallest numbers; the line after each end is dropped",
         free(12) + free(3) + free(7) + "NETDEF\nGND\n(\n}\nFT\nNETDEF\nVCC\n}\nFT\nx y 0 0 1 0 10 1 0 12\n",
         {"$$0012", "GND", "VCC"}},
        {"five digits stay apart from four", free(10003) + free(3) + "NETDEF\nLOW\n}\nx\nNETDEF\nHIGH\n}\nx\n",
         {"HIGH", "LOW"}},
        {"pads and vias carry their nets", "FV\nx y 0 0 50 25 0 0 5\nCP\nx y 0 0 a b c d e f 6 6 1 3 0 0 5\n1\n",
         {"$$0005", "$$0005"}},
    };
    for (const NetCase& c : cases) {
        ImportDocument doc(kEditorPcb);
        ASSERT_EQ(doc.ReadBytes(ImportProtelPcb, "b.pcb", "PCB FILE 6\n" + c.body), kAnswer) << c.name;
        EXPECT_EQ(Signals(doc.head), c.signals) << c.name;
    }
}

TEST(ProtelImport, RecordForm) {
    // Lengths are in thousandths of an inch, with or without "mil", and the octagon without X and
    // Y lands at 0. Layer names match in either case, as TopOverlay and TOPOVERLAY both give 3.
    // The start angle has a leading blank and a four-digit exponent and must still read as 270. A
    // line counts only with its leading bar and the exact record name, so Tracks is not a Track.
    const Case cases[] = {
        {"track on the top", "|RECORD=Track|LAYER=TOP|WIDTH=10mil|X1=0|Y1=0|X2=1000|Y2=500\n",
         {"Line 7 w0.01 (0,0)-(1,0.5)"}},
        {"track on the top overlay", "|RECORD=Track|LAYER=TopOverlay|WIDTH=10|X1=0|Y1=0|X2=1|Y2=0\n",
         {"Line 3 w0.01 (0,0)-(0.001,0)"}},
        {"a mechanical layer is made", "|RECORD=Track|LAYER=MECHANICAL4|WIDTH=10|X1=0|Y1=0|X2=1|Y2=0\n",
         {"Line 20 w0.01 (0,0)-(0.001,0)"}},
        {"arc 270 to 90", "|RECORD=Arc|LAYER=BOTTOM|WIDTH=10|LOCATION.X=1000|LOCATION.Y=0|RADIUS=500"
                          "|STARTANGLE= 2.70000000000000E+0002|ENDANGLE=90\n",
         {"Arc 8 w0.01 c(1,0) r0.5 s0.75 sw0.5"}},
        {"multilayer pad", "|RECORD=Pad|LAYER=MULTILAYER|NAME=3|X=100|Y=200|XSIZE=60|YSIZE=70|HOLESIZE=30"
                           "|SHAPE=RECTANGLE|ROTATION=90\n",
         {"Pad 0 t2 0.06x0.07 h0.03 (0.1,0.2)"}},
        {"top pad without a hole is single-sided",
         "|RECORD=Pad|LAYER=TOP|NAME=1|X=0|Y=0|XSIZE=60|YSIZE=60|HOLESIZE=0|SHAPE=ROUND\n",
         {"Pad 7 t5 0.06x0.06 h0 (0,0)"}},
        {"top pad with a hole is not", "|RECORD=Pad|LAYER=TOP|NAME=1|X=0|Y=0|XSIZE=60|YSIZE=60|HOLESIZE=30|SHAPE=ROUND\n",
         {"Pad 7 t1 0.06x0.06 h0.03 (0,0)"}},
        {"octagon", "|RECORD=Pad|LAYER=MULTILAYER|NAME=1|XSIZE=60|YSIZE=60|HOLESIZE=30|SHAPE=OCTAGONAL\n",
         {"Pad 0 t3 0.06x0.06 h0.03 (0,0)"}},
        {"via", "|RECORD=Via|X=100|Y=0|DIAMETER=50|HOLESIZE=25\n", {"Pad 0 t3 0.05x0.05 h0.025 (0.1,0)"}},
        {"designator text", "|RECORD=Text|LAYER=TOPOVERLAY|HEIGHT=60|X=100|Y=200|ROTATION=90|TEXT=.designator\n",
         {"Text 3 h0.06 (0.1,0.2) r0.25 '&1'"}},
        {"text without TEXT= makes nothing", "|RECORD=Text|LAYER=TOP|HEIGHT=60|X=100|Y=200\n", {}},
        {"a track without a layer stays off the Ratnest", "|RECORD=Track|WIDTH=10|X1=0|Y1=0|X2=1|Y2=0\n",
         {"Line 65534 w0.01 (0,0)-(0.001,0)"}},
        {"other records and lines", "|RECORD=Component|X=1\nRECORD=Track|LAYER=TOP\n|RECORD=Tracks|LAYER=TOP\n", {}},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorPcb);
        // The Board record comes first because a file that opens with another record is not
        // recognised.
        EXPECT_EQ(doc.ReadBytes(ImportProtelPcb, "b.pcb", "|RECORD=Board|\n" + c.body), kAnswer) << c.name;
        EXPECT_EQ(Items(doc.head), c.items) << c.name;
    }
    // The loop sees only the number of the made layer; here its name and colour are checked as
    // well.
    ImportDocument doc(kEditorPcb);
    doc.ReadBytes(ImportProtelPcb, "b.pcb", "|RECORD=Board|\n|RECORD=Track|LAYER=MECHANICAL4|X2=1\n");
    Cell* layer = FindLayerByExactName(doc.head, "MECHANICAL4");
    ASSERT_NE(layer, nullptr);
    // The mask leaves the 24 colour bits, so whatever the top byte holds does not matter.
    EXPECT_EQ(FindSubCell(layer, kLayerCodeScreen)->a.u & 0xFFFFFF, 0xFFFF00u);
}

TEST(ProtelImport, RecognitionAndRequestedCodes) {
    struct Recognition {
        std::string bytes;
        // With 0 the content alone decides. The Protel code does not replace the content test: a
        // bare FT record is refused even then. Any other code tried here refuses a good file.
        uint16_t code;
        uint32_t answer;
    };
    // FILE and File are both taken but file is not, and the version digit must be there and be 4
    // or 6.
    const Recognition cases[] = {
        {"PCB File 4\n", 0, kAnswer},      {"PCB FILE 4\n", 0, kAnswer},       {"PCB FILE 6\n", 0, kAnswer},
        {"|RECORD=Board|\n", 0, kAnswer},  {"PCB file 4\n", 0, 0},             {"PCB FILE 5\n", 0, 0},
        {"|RECORD=Track|\n", 0, 0},        {"PCB FILE", 0, 0},                 {"PCB FILE 4\n", kFileTypeProtel, kAnswer},
        {"FT\n0 0 1 0 1 1\n", kFileTypeProtel, 0}, {"PCB FILE 4\n", 0xFFFF, 0}, {"PCB FILE 4\n", 0x4750, 0},
    };
    for (const Recognition& c : cases) {
        ImportDocument doc(kEditorPcb);
        EXPECT_EQ(doc.ReadBytes(ImportProtelPcb, "p.pcb", c.bytes, c.code), c.answer) << c.bytes << c.code;
    }
}

}  // namespace
