// The signal wire list and the IPC-D signal list on small boards: traced
// chains, vias, plane vias, dangling ends and layer-bound surface pads; test
// records with their units, access codes, holes, sizes, rotations and
// mid-point marks, and a record whose numbers do not fit.
#include "nets/signalreports.h"

#include <cstring>

#include "tests/nets/netfixture.h"

using namespace netfixture;

namespace {

// A line made of texts at their columns, trailing blanks dropped.
std::string Columns(std::initializer_list<std::pair<int, const char*>> fields, size_t width = 0) {
    std::string line;
    for (auto [column, text] : fields) {
        // Blanks fill the line up to the column first: after "S" at 0, a text for 16 finds 1
        // character and pads to 16 before it is put in.
        if (line.size() < size_t(column)) line.resize(size_t(column), ' ');
        // The count is cut to what the line still holds past the column, so a text at the end is
        // simply appended, while one given for an earlier column overwrites what stands there.
        line.replace(size_t(column), std::min(line.size() - size_t(column), std::strlen(text)), text);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // Padding comes after the trim, so a width gives exactly that many characters; a longer line
    // would be cut to it. Width 0 leaves the line trimmed, as the wire list is compared.
    if (width) line.resize(width, ' ');
    return line;
}

// A struct, so that its builders are public: the cases below are plain functions outside the class
// and reach them through a pointer to the fixture.
struct SignalReportTest : NetTest {
    using NetTest::Part;   // for the cases' builders
    void SetUp() override {
        NetTest::SetUp();
        // Inches alone are the default, which makes one document unit 10000 steps in the IPC-D
        // records; a test wanting other units calls SetUnits again.
        SetUnits({{1, "\""}});
    }
    void SetUnits(std::initializer_list<std::pair<double, const char*>> units) {
        // The whole table is cleared first, so no entry of an earlier call survives, and the
        // zeroed name keeps its terminator when strncpy copies at most one character less than the
        // array.
        for (UnitEntry& u : window->UnitsTable) u = {};
        int n = 0;
        for (auto [factor, name] : units) {
            window->UnitsTable[n].factor = factor;
            std::strncpy(window->UnitsTable[n].name, name, sizeof window->UnitsTable[n].name - 1);
            n++;
        }
    }
    // The report's data lines: after the four heading lines, before the end.
    std::vector<std::string> WireLines() {
        std::vector<std::string> lines;
        EXPECT_EQ(SignalWireList(window, &lines), 0);
        // Four heading lines and three closing ones make seven, so with this met the slice
        // returned below may be empty but never runs backwards.
        EXPECT_GE(lines.size(), 7u);
        EXPECT_EQ(lines[1], "SIGNAL          FROM-PIN        TO-PIN          LENGTH      REMARKS");
        EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
                  (std::vector<std::string>{"", "END OF FILE", ""}));
        return std::vector<std::string>(lines.begin() + 4, lines.end() - 3);
    }
    // Returns what stands between the five heading lines and the two closing ones. Blank comments
    // that part one signal from the next would be among them, so the tests that count records use
    // a single signal.
    std::vector<std::string> IpcdRecords() {
        std::vector<std::string> lines;
        EXPECT_EQ(IpcdSignalList(window, &lines), 0);
        EXPECT_GE(lines.size(), 7u);
        std::vector<std::string> records(lines.begin() + 5, lines.end() - 2);
        for (const std::string& l : records) EXPECT_EQ(l.size(), 80u) << l;
        return records;
    }
    // The defaults suit most cases: layer 1 and a width above 0. The width matters, since a track
    // of width 0 is expected to join nothing at its far end.
    Cell* Track(double x1, double y1, double x2, double y2, Cell* signal, uint16_t layer = 1, double width = 0.02) {
        return WithSignal(Line(x1, y1, x2, y2, layer, width), signal);
    }
    // Layer 0 is the ordinary via that joins tracks; a case passes a plane's layer to get a via
    // that ends the chain. The size 0.05 shows up as 500 in the IPC-D record.
    Cell* Via(double x, double y, Cell* signal, uint16_t layer = 0) {
        return WithSignal(Pad(x, y, kPadVia, layer, 0.05), signal);
    }
    // A Component with one pad of the type, layer, size, hole and rotation.
    Cell* OnePadPart(const char* reference, double x, double y, uint8_t type, uint16_t layer, double sx, double sy,
                     double hole, double rotation, Cell* signal) {
        Component c = AddComponent(head, "P", x, y);
        // The label for pin 1 carries the reference, and the pad below is given pin 1 as well;
        // together they yield names such as "U1-1" in the reports.
        AddPinLabel(c, 1, reference);
        Cell* pad = AddItem(c.head, MakeItemTagWord(kItemPad, type, layer),
                            {{kPadCenterX, x}, {kPadCenterY, y}, {kPadSizeX, sx}, {kPadSizeY, sy}, {kPadHole, hole},
                             {kPadRotation, rotation}});
        // The pin is a whole number, so it is appended to the pad's values separately from the
        // coordinates and sizes listed above.
        ChainAppendValue(LastNumberCell(pad), kPadPin, 0, WordOfInt(1), WordOfInt(0));
        return WithSignal(pad, signal);
    }
    // Tells whether a report left marks behind on the document's items. Marks on Components
    // themselves are not counted; one marked item of another kind is enough.
    bool AnyMarks() {
        bool marked = false;
        WalkDocumentItems(head, [&](Cell* item, Cell*) { marked |= ItemKind(item) != kItemComponent && ItemMarks(item); });
        return marked;
    }
};

TEST_F(SignalReportTest, WireListFollowsChainsThroughPinsAndVias) {
    Cell* s = Signal("NET1");
    // U1-1 to U2-3 to U3-5, gaps of 0.003 at the pins.
    Part("U1", 0, 0, {{{0, 0}, s}});
    // Positions are relative to the part, so pin 3 is at (1, 0), while pins 1 and 2 at 0.8 and 0.9
    // lie on the first track. Having no signal, they must not break the chain.
    Part("U2", 1, 0, {{{-0.2, 0}, nullptr}, {{-0.1, 0}, nullptr}, {{0, 0}, s}});
    Part("U3", 3, 0, {{{-0.4, 0}, nullptr}, {{-0.3, 0}, nullptr}, {{-0.2, 0}, nullptr}, {{-0.1, 0}, nullptr}, {{0, 0}, s}});
    // The track is only 0.994 long, yet 1.000 is expected: the gaps of 0.003 to both pin centres
    // count. Likewise 1.994 becomes 2.000 for the next one. The signal's name stands on its first
    // line only.
    Track(0.003, 0, 0.997, 0, s);
    Track(1.003, 0, 2.997, 0, s);
    EXPECT_EQ(WireLines(), (std::vector<std::string>{
                               Columns({{0, "NET1"}, {16, "U1-1"}, {32, "U2-3"}, {48, "1.000"}}),
                               Columns({{16, "U2-3"}, {32, "U3-5"}, {48, "2.000"}}),
                           }));
    EXPECT_FALSE(AnyMarks());
}

TEST_F(SignalReportTest, WireListEndsOfTraces) {
    // The builder is a plain function pointer, so its lambda can capture nothing and gets the
    // fixture and the signal as arguments.
    struct Case {
        const char* what;
        void (*build)(SignalReportTest*, Cell*);
        std::vector<std::string> lines;
    } cases[] = {
        {"one via on layer 0",
         [](SignalReportTest* t, Cell* s) {
             // The via joins the two tracks into one line: the lengths add up to 2.000 and the via
             // is only counted under the remarks.
             t->Part("J1", 0, 0, {{{0, 0}, s}});
             t->Part("J2", 2, 0, {{{0, 0}, s}});
             t->Track(0, 0, 1, 0, s);
             t->Via(1, 0, s);
             t->Track(1, 0, 2, 0, s);
         },
         {Columns({{0, "S"}, {16, "J1-1"}, {32, "J2-1"}, {48, "2.000"}, {60, "1 via"}})}},
        {"two vias",
         [](SignalReportTest* t, Cell* s) {
             // The middle track is on layer 2, so the chain changes layer at each via; 1 + 1 + 1
             // gives 3.000 in one line.
             t->Part("J1", 0, 0, {{{0, 0}, s}});
             t->Part("J2", 3, 0, {{{0, 0}, s}});
             t->Track(0, 0, 1, 0, s);
             t->Via(1, 0, s);
             t->Track(1, 0, 2, 0, s, 2);
             t->Via(2, 0, s);
             t->Track(2, 0, 3, 0, s);
         },
         {Columns({{0, "S"}, {16, "J1-1"}, {32, "J2-1"}, {48, "3.000"}, {60, "2 vias"}})}},
        {"a via on a plane",
         [](SignalReportTest* t, Cell* s) {
             // Layer 3 is a plane, so the via is where the chain ends; it is named as the end and
             // not counted in the remarks.
             t->Part("J1", 0, 0, {{{0, 0}, s}});
             t->Track(0, 0, 1.5, 0, s);
             t->Via(1.5, 0, s, 3);
         },
         {Columns({{0, "S"}, {16, "J1-1"}, {32, "[via to plane]"}, {48, "1.500"}})}},
        {"a dangling end",
         [](SignalReportTest* t, Cell* s) {
             // Nothing is at the far end, so its coordinates stand in for a pin. The length is the
             // root of 4 + 0.25, which rounds to 2.062.
             t->Part("J1", 0, 0, {{{0, 0}, s}});
             t->Track(0, 0, 2, 0.5, s);
         },
         {Columns({{0, "S"}, {16, "J1-1"}, {32, "[2.000,0.500]"}, {48, "2.062"}})}},
        {"tracks without pins start at their least joined end",
         [](SignalReportTest* t, Cell* s) {
             // Both tracks are stored from their common point (1, 1), where two ends meet. The
             // chain must still start at (0, 0), where only one does, to give a single line of
             // 1.414 + 1.
             t->Track(1, 1, 0, 0, s);
             t->Track(1, 1, 1, 2, s);
         },
         {Columns({{0, "S"}, {16, "[0.000,0.000]"}, {32, "[1.000,2.000]"}, {48, "2.414"}})}},
        {"a track of width 0 is a dead end",
         [](SignalReportTest* t, Cell* s) {
             // The track ends exactly on J2-1, yet the pin is not named; its length of 1.000 is
             // still reported.
             t->Part("J1", 0, 0, {{{0, 0}, s}});
             t->Part("J2", 1, 0, {{{0, 0}, s}});
             t->Track(0, 0, 1, 0, s, 1, 0);
         },
         {Columns({{0, "S"}, {16, "J1-1"}, {32, "[1.000,0.000]"}, {48, "1.000"}})}},
    };
    Cell* s = Signal("S");
    for (const Case& k : cases) {
        // The items of the case before are taken out of the document.
        for (Cell* m = NextMember(head); m != head;) {
            // The next member is read before m leaves the ring. Header records stay in, since the
            // signal made once above serves every case.
            Cell* next = NextMember(m);
            if (m->tag != kTagHeaderRecord) ListUnlink(m);
            m = next;
        }
        k.build(this, s);
        EXPECT_EQ(WireLines(), k.lines) << k.what;
    }
}

TEST_F(SignalReportTest, WireListLeavesASurfacePadOnlyOnItsLayer) {
    // All the copper meets at (0, 0) but splits by layer: the track on layer 2 ends in bare
    // coordinates, and the one on layer 1 starts a second line at U1-1.
    Cell* s = Signal("S");
    Part("U3", -1, 0, {{{0, 0}, s}});
    OnePadPart("U1", 0, 0, 5, 1, 0.06, 0.06, 0, 0, s);   // an oval SMT pad on Top
    Part("U2", 1, 0, {{{0, 0}, s}});
    Track(-1, 0, 0, 0, s, 2);   // on Bottom: it meets the pad but not its layer
    Track(0, 0, 1, 0, s, 1);
    EXPECT_EQ(WireLines(), (std::vector<std::string>{
                               Columns({{0, "S"}, {16, "U3-1"}, {32, "[0.000,0.000]"}, {48, "1.000"}}),
                               Columns({{16, "U1-1"}, {32, "U2-1"}, {48, "1.000"}}),
                           }));
}

TEST_F(SignalReportTest, WireListSeparatesSignalsAndSkipsThoseWithoutTracks) {
    Cell* a = Signal("A");
    Cell* b = Signal("B");
    Cell* c = Signal("C");
    // Pins are numbered in the order given, so signal C is on pin 3 of both parts. B has pins but
    // no track, and must leave neither a line nor a second blank between A and C.
    Part("R1", 0, 0, {{{0, 0}, a}, {{0, 1}, b}, {{0, 2}, c}});
    Part("R2", 1, 0, {{{0, 0}, a}, {{0, 1}, b}, {{0, 2}, c}});
    Track(0, 0, 1, 0, a);
    Track(0, 2, 1, 2, c);
    EXPECT_EQ(WireLines(), (std::vector<std::string>{
                               Columns({{0, "A"}, {16, "R1-1"}, {32, "R2-1"}, {48, "1.000"}}),
                               "",
                               Columns({{0, "C"}, {16, "R1-3"}, {32, "R2-3"}, {48, "1.000"}}),
                           }));
    std::vector<std::string> lines;
    SignalWireList(window, &lines);
    EXPECT_EQ(lines[0], std::string(80, '-'));
    EXPECT_EQ(lines[3], "");
}

TEST(IpcdScale, UnitsTableChoosesTheScale) {
    struct Case {
        std::vector<std::pair<double, const char*>> units;
        // Steps per document unit: 25.4 mm at 1000 steps and 2.54 cm at 10000 both make 25400. The
        // MM row wins over the inch entry after it, whereas micrometres give way to one; an
        // unknown unit or an empty table falls back to 10000.
        double scale;
        int code;
    } cases[] = {
        {{{1, "\""}, {25.4, "mm"}}, 10000, 0},
        {{{25.4, "MM"}, {1, "\""}}, 25400, 1},
        {{{2.54, "cm"}}, 25400, 1},
        {{{0.0254, "m"}}, 25400, 1},
        {{{25400, "\xB5m"}}, 25400, 1},
        {{{25400, "\xB5m"}, {1, "\""}}, 10000, 0},   // a later known unit still decides
        {{{12, "pt"}}, 10000, 0},
        {{}, 10000, 0},
    };
    for (const Case& k : cases) {
        EditingWindow window{};
        for (size_t i = 0; i < k.units.size(); i++) {
            window.UnitsTable[i].factor = k.units[i].first;
            std::strcpy(window.UnitsTable[i].name, k.units[i].second);
        }
        // Starts at a value no row expects, so a code that was never written fails the comparison.
        int code = -1;
        EXPECT_DOUBLE_EQ(IpcdOutputScale(&window, &code), k.scale) << k.units.size();
        EXPECT_EQ(code, k.code);
    }
}

TEST_F(SignalReportTest, IpcdReportFramesItsRecords) {
    Cell* a = Signal("A");
    Cell* b = Signal("B");
    Signal("UNUSED");
    Part("R1", 1, 1, {{{0, 0}, a}, {{0, 1}, b}});
    std::vector<std::string> lines;
    IpcdSignalList(window, &lines);
    std::string blankComment = "C" + std::string(79, ' ');
    // Five heading lines, a record and a blank comment for each of A and B, and two closing lines.
    // B gets its blank because UNUSED still follows it.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "C  " + std::string(77, '-'));
    EXPECT_EQ(lines[1], "C  Signal           Ref#   Pin  Hole     X pos   Y pos   X sz Y sz Rot");
    EXPECT_EQ(lines[2], lines[0]);
    EXPECT_EQ(lines[3], "P  UNITS CUST 0" + std::string(65, ' '));
    EXPECT_EQ(lines[4], blankComment);
    // Compares columns 0 to 30 and stops just before column 31, which holds the mid-point mark.
    EXPECT_EQ(lines[5].substr(0, 31), "317A                R1    -1   ");
    EXPECT_EQ(lines[6], blankComment);
    EXPECT_EQ(lines[7].substr(0, 31), "317B                R1    -2   ");
    EXPECT_EQ(lines[8], blankComment);   // B wrote, UNUSED did not
    EXPECT_EQ(lines[9], blankComment);
    EXPECT_EQ(lines[10], "C  END OF FILE" + std::string(76, ' '));
    EXPECT_FALSE(AnyMarks());
}

TEST_F(SignalReportTest, IpcdRecordsOfPads) {
    // The pad on layer 5 must come out as access code A02, so the code cannot simply be the
    // layer's number.
    testfiles::AddLayer(head, 5, kLayerCopper + 8, "Bottom Copper");   // replaces Bottom
    Cell* s = Signal("SIG");
    // At 10000 steps to the inch, 1.25 is written 12500, the size 0.125 is 1250 and the hole
    // 0.0625 is D0625.
    OnePadPart("U1", 1.25, 0.5, 1, 0, 0.125, 0.125, 0.0625, 0, s);      // through, plated
    OnePadPart("U2", -1.25, 0.05, 1, 0, 0.05, 0.05, 0.0625, 0, s);      // hole over the pad: unplated
    // Rotation is in turns, so 0.1 is written as 36 degrees; a rotation of 0 leaves the field out.
    OnePadPart("C12", 2, 1, 6, 5, 0.1, 0.05, 0, 0.1, s);                 // SMT on "Bottom Copper", turned
    // 0.375 of a turn is 135 degrees: one quarter turn is taken off by swapping the sizes, 1000 by
    // 500 becoming 500 by 1000, and 45 degrees remain.
    OnePadPart("C13", 2, 2, 6, 1, 0.1, 0.05, 0, 0.375, s);                // SMT on Top, past a quarter turn
    OnePadPart("C14", 2, 3, 5, 3, 0.05, 0.05, 0, 0, s);                  // SMT on the plane: other layer
    Via(3, 3, s);
    std::vector<std::string> records = IpcdRecords();
    std::vector<std::string> expected = {
        Columns({{0, "317SIG"}, {20, "U1    -1"}, {32, "D0625PA00X  12500Y   5000X1250Y1250"}}, 80),
        Columns({{0, "317SIG"}, {20, "U2    -1"}, {32, "D0625UA00X- 12500Y    500X 500Y 500"}}, 80),
        Columns({{0, "327SIG"}, {20, "C12   -1"}, {38, "A02X  20000Y  10000X1000Y 500R 36"}}, 80),
        Columns({{0, "327SIG"}, {20, "C13   -1"}, {38, "A01X  20000Y  20000X 500Y1000R 45"}}, 80),
        Columns({{0, "327SIG"}, {20, "C14   -1"}, {38, "A03X  20000Y  30000X 500Y 500"}}, 80),
        Columns({{0, "317SIG"}, {20, "VIA"}, {38, "A00X  30000Y  30000X 500Y 500"}}, 80),
    };
    EXPECT_EQ(records, expected);
}

TEST_F(SignalReportTest, IpcdMetricDocumentWritesMicrometres) {
    // With millimetres first and a factor of 1, a document unit is 1000 steps: 12.5 is written
    // 12500 and the hole 0.8 is D0800.
    SetUnits({{1, "mm"}, {1.0 / 25.4, "\""}});
    Cell* s = Signal("S");
    OnePadPart("U1", 12.5, 1, 1, 0, 1.5, 1.5, 0.8, 0, s);
    std::vector<std::string> lines;
    IpcdSignalList(window, &lines);
    EXPECT_EQ(lines[3].substr(0, 16), "P  UNITS CUST 1 ");
    EXPECT_EQ(lines[5].substr(32), Columns({{0, "D0800PA00X  12500Y   1000X1500Y1500"}}, 48));
}

TEST_F(SignalReportTest, IpcdMidPointNeedsTwoTrackEnds) {
    Cell* s = Signal("S");
    Part("J1", 0, 0, {{{0, 0}, s}});
    Part("J2", 1, 0, {{{0, 0}, s}});
    // J1 meets one track end and keeps a blank mark; J2 meets the end of this track and the start
    // of the next, which makes it a mid-point.
    Track(0, 0, 1, 0, s);
    Track(1, 0, 1, 1, s);
    Track(1, -0.005, 1, 0.005, s);   // both ends on J2: not an end there
    Track(1, 1, 2, 1, s, 2);
    std::vector<std::string> records = IpcdRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0][31], ' ');
    EXPECT_EQ(records[1][31], 'M');
}

TEST_F(SignalReportTest, IpcdRecordThatDoesNotFitBecomesAComment) {
    Cell* s = Signal("S");
    OnePadPart("U1", 1000, 0, 1, 0, 0.06, 0.06, 0.03, 0, s);   // 10,000,000 needs 8 digits
    OnePadPart("U2", -100, 0, 1, 0, 0.06, 0.06, 0.03, 0, s);   // -1,000,000 needs a sign and 7
    OnePadPart("U3", 0, 0, 1, 0, 1, 1, 0.03, 0, s);            // a size of 10000 needs 5
    OnePadPart("U4", 999.9999, -99.9999, 1, 0, 0.06, 0.06, 0.03, 0, s);   // fits just
    std::vector<std::string> records = IpcdRecords();
    // A record that does not fit is replaced by its comment in the same place, so four lines still
    // come back. The comment gives the position in document units, not in steps.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0], Columns({{0, "C  S U1-1 [1000.000,0.000] does not fit the record"}}, 80));
    EXPECT_EQ(records[1], Columns({{0, "C  S U2-1 [-100.000,0.000] does not fit the record"}}, 80));
    EXPECT_EQ(records[2], Columns({{0, "C  S U3-1 [0.000,0.000] does not fit the record"}}, 80));
    // Both values fill their seven columns: 999.9999 becomes 9999999, and -99.9999 becomes a sign
    // and six digits.
    EXPECT_EQ(records[3].substr(41, 16), "X9999999Y-999999");
}

}  // namespace
