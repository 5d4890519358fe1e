// Cross-probing from the reports into the board: each report is written by
// its own code into a text window linked to the board's window, then a
// line and column are probed; the test checks what lights up and which
// text block is set.
#include "nets/crossprobe.h"

#include <cstring>

#include "core/textchain.h"
#include "core/textscan.h"
#include "nets/componentreports.h"
#include "nets/highlight.h"
#include "nets/signalreports.h"
#include "resources/commandcodes.rh"
#include "tests/nets/netfixture.h"

using namespace netfixture;

namespace crossprobe_test {

uint8_t Marks(const Cell* item) { return item->tag & kItemMarkHighlight; }

std::string Columns(std::initializer_list<std::pair<int, const char*>> fields) {
    std::string line;
    for (auto [column, text] : fields) {
        if (line.size() < size_t(column)) line.resize(size_t(column), ' ');
        line.replace(size_t(column), std::min(line.size() - size_t(column), std::strlen(text)), text);
    }
    return line;
}

struct Block {
    int kind, firstLine, firstColumn, lastLine, lastColumn;
    bool operator==(const Block&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Block& b) {
    return out << "{" << b.kind << ", " << b.firstLine << ", " << b.firstColumn << ", " << b.lastLine << ", "
               << b.lastColumn << "}";
}

struct CrossProbeTest : NetTest {
    EditingWindow* text = NewEditingWindowRecord(kEditorText, 0);
    std::vector<Cell*> pads;   // every component pad, in order of making

    void SetUp() override {
        NetTest::SetUp();
        window->UnitsTable[0].factor = 1;
        std::strcpy(window->UnitsTable[0].name, "\"");
    }
    void TearDown() override {
        ReleaseCellTree(WindowRing(text));
        FreeEditingWindowRecord(text);
        NetTest::TearDown();
    }
    // The report's title and lines as the text window's document.
    void Show(const char* title, const std::vector<std::string>& lines) {
        Cell* document = CreateDataFile(text, nullptr, uint32_t(kEditorText) << 16);
        text->ActiveDataFile = document;
        AppendTextLine(document, title);
        for (const std::string& line : lines) AppendTextLine(document, line.c_str());
        text->Text.BlockFlags = 0;
    }
    void ShowReport(const char* title, int (*report)(EditingWindow*, std::vector<std::string>*)) {
        std::vector<std::string> lines;
        report(window, &lines);
        Show(title, lines);
    }
    Component Named(const char* reference, double x, double y, std::vector<Cell*> signals, const char* value = "10n") {
        Component c = AddComponent(head, "DIP", x, y);
        AddPinLabel(c, 1, reference);
        AddPinLabel(c, 2, value);
        int pin = 1;
        for (Cell* s : signals) {
            Cell* pad = SizedPad(c.head, x + pin - 1, y, 1, 1, 0.06, 0.06);
            ChainAppendValue(LastNumberCell(pad), kPadPin, 0, WordOfInt(pin++), WordOfInt(0));
            if (s) WithSignal(pad, s);
            pads.push_back(pad);
        }
        return c;
    }
    Block TextBlock() {
        if (!text->Text.BlockFlags) return {0, 0, 0, 0, 0};
        return {text->Text.BlockFlags, text->Text.BlockStartLine, text->Text.BlockStartColumn,
                text->Text.BlockEndLine, text->Text.BlockEndColumn};
    }
    // The marks of the component pads, in order of making.
    std::vector<int> PadMarks() {
        std::vector<int> marks;
        for (Cell* p : pads) marks.push_back(Marks(p));
        return marks;
    }
    void ClearMarks() { ClearItemHighlights(window, head); }
};

constexpr int H = kItemMarkHighlighted, A = kItemMarkAttention;

TEST_F(CrossProbeTest, PinListLines) {
    Cell* s1 = Signal("S1");
    Cell* s2 = Signal("S2");
    Named("U1", 0, 0, {s1, s2});
    Named("U2", 0, 5, {s1});
    ShowReport("COMPONENT PIN LIST -- BOARD.PCB", ComponentPinList);
    // Line 5: U1-1, line 6: U1-2 (blank REF ID), line 7 empty, line 8: U2-1.
    struct Case {
        const char* what;
        int line, column, answer;
        std::vector<int> marks;
        Block block;
    } cases[] = {
        {"line 3 of the heading", 3, 22, 0, {0, 0, 0}, {0, 0, 0, 0, 0}},
        {"a pin", 5, 20, 1, {H, A, 0}, {kProbeBlockCharacters, 5, 20, 5, 47}},
        {"a pin on a line that continues its component", 6, 30, 1, {A, H, 0}, {kProbeBlockCharacters, 6, 20, 6, 47}},
        {"the reference of a continuation line", 6, 3, 1, {A, A, 0}, {kProbeBlockCharacters, 5, 0, 5, 19}},
        // the signal and the pin both: S1's other pin lights up too
        {"a signal", 8, 49, 1, {H, 0, H}, {kProbeBlockCharacters, 8, 20, 8, 50}},
        {"past the last line", 40, 20, 0, {0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearMarks();
        text->Text.BlockFlags = 0;
        EXPECT_EQ(CrossProbePinListLine(text, window, c.line, c.column), c.answer);
        EXPECT_EQ(PadMarks(), c.marks);
        EXPECT_EQ(TextBlock(), c.block);
    }
}

TEST_F(CrossProbeTest, TypeListRowsAndReferences) {
    for (int n = 1; n <= 8; n++) Named(("C" + std::to_string(n)).c_str(), n, 0, {nullptr});
    Named("R1", 0, 3, {nullptr}, "5K");
    Named("R2", 0, 4, {nullptr}, "1K");
    ShowReport("COMPONENT TYPE LIST -- BOARD.PCB", ComponentTypeList);
    // Line 5: C1 to C6, line 6: C7 and C8 continued, line 7: R2 (1K), line 8: R1 (5K).
    const std::vector<int> all8 = {A, A, A, A, A, A, A, A, 0, 0};
    struct Case {
        const char* what;
        int line, column, answer;
        std::vector<int> marks;
        Block block;
    } cases[] = {
        {"left of the references: the whole row", 5, 3, 1, all8, {kProbeBlockLines, 5, 0, 6, 32767}},
        {"a continuation line's blank start", 6, 0, 1, all8, {kProbeBlockLines, 5, 0, 6, 32767}},
        {"one reference", 6, 53, 1, {0, 0, 0, 0, 0, 0, 0, A, 0, 0}, {kProbeBlockCharacters, 6, 52, 6, 54}},
        {"a blank between references", 5, 49, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"a row of one", 8, 0, 1, {0, 0, 0, 0, 0, 0, 0, 0, A, 0}, {kProbeBlockLines, 8, 0, 8, 32767}},
        {"the heading", 2, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearMarks();
        text->Text.BlockFlags = 0;
        EXPECT_EQ(CrossProbeBomLine(text, window, c.line, c.column), c.answer);
        EXPECT_EQ(PadMarks(), c.marks);
        EXPECT_EQ(TextBlock(), c.block);
    }
}

TEST_F(CrossProbeTest, PartsListLineLightsTheComponent) {
    Named("U2", 0, 0, {nullptr});
    Named("U10", 3, 0, {nullptr});
    ShowReport("COMPONENT PARTS LIST -- BOARD.PCB", ComponentPartsList);
    EXPECT_EQ(CrossProbePartsListLine(text, window, 6, 40), 1);   // U10, listed after U2
    EXPECT_EQ(PadMarks(), (std::vector<int>{0, A}));
    EXPECT_EQ(TextBlock(), (Block{kProbeBlockLines, 6, 0, 6, 32767}));
    EXPECT_EQ(CrossProbePartsListLine(text, window, 2, 0), 0);
}

TEST_F(CrossProbeTest, NetScanLogMessages) {
    Cell* s1 = Signal("S1");
    Cell* s2 = Signal("S2");
    Named("U1", 0, 0, {s1, nullptr});
    Cell* track = WithSignal(Line(0, 2, 1, 2, 1), s1);
    Cell* pad = WithSignal(Pad(2, 2, 1, 1), s2);
    Cell* freePin = Pad(3, 3, 0, 1);   // a schematic pin, labelled "pin (x,y)"
    Cell* arc = Arc(5, 5, 1, 0, 0.25);
    Show("NETSCAN ERROR LOG -- BOARD.PCB",
         {"-", "SOURCE SIGNAL", "-",
          Columns({{0, "S1"}, {24, "S2"}, {48, "Clearance from line (0.000,2.000),(1.000,2.000) to pad (2.000,2.000)"}}),
          Columns({{0, "S1"}, {48, "Discontinuity from pin (3.000,3.000) to U1-1"}}),
          Columns({{0, "S1"}, {24, "S2"}, {48, "clearance from arc (5.000,5.000) to via (9.000,9.000)"}})});
    EXPECT_EQ(CrossProbeNetScanLogLine(text, window, 4, 1), 1);
    EXPECT_EQ(Marks(track), H);
    EXPECT_EQ(TextBlock(), (Block{kProbeBlockCharacters, 4, 0, 4, 2}));
    EXPECT_EQ(CrossProbeNetScanLogLine(text, window, 4, 25), 1);
    EXPECT_EQ(Marks(pad), H);
    EXPECT_EQ(Marks(track), 0);
    EXPECT_EQ(TextBlock(), (Block{kProbeBlockCharacters, 4, 24, 4, 26}));
    EXPECT_EQ(CrossProbeNetScanLogLine(text, window, 4, 60), 1);   // both items of the message
    EXPECT_EQ(Marks(track), A);
    EXPECT_EQ(Marks(pad), A);
    EXPECT_EQ(TextBlock().firstColumn, 48);
    EXPECT_EQ(CrossProbeNetScanLogLine(text, window, 5, 60), 1);
    EXPECT_EQ(Marks(freePin), A) << "the log's own pin label probes as a pad";
    EXPECT_EQ(Marks(pads[0]), H);
    EXPECT_EQ(Marks(track), 0);
    EXPECT_EQ(CrossProbeNetScanLogLine(text, window, 6, 60), 1);   // the via names nothing
    EXPECT_EQ(Marks(arc), A);
    EXPECT_EQ(CrossProbeNetScanLogLine(text, window, 5, 30), 0) << "a blank target column";
    EXPECT_EQ(CrossProbeNetScanLogLine(text, window, 3, 0), 0);
    EXPECT_EQ(CrossProbeNetScanLogLine(text, window, 4, 500), 0);
}

// The log's caret rests on the name of the net being scanned while the
// run scans it: a probe then would highlight that net under the run, whose
// scan takes marked items for reached ones (false discontinuities and
// clearance faults in the log). The probe waits for the run's end.
TEST_F(CrossProbeTest, NothingWhileTheNetScanLogRuns) {
    Cell* s1 = Signal("S1");
    Cell* track = WithSignal(Line(0, 2, 1, 2, 1), s1);
    Show("NETSCAN ERROR LOG -- BOARD.PCB", {"-", "SOURCE SIGNAL", "-", "", "S1"});
    window->WorkerThread = reinterpret_cast<ThreadHandle>(uintptr_t(0x77));
    window->WorkerCommand = CMD_NET_SCAN_LOG;
    EXPECT_EQ(CrossProbeNetScanLogLine(text, window, 5, 0), 0);
    EXPECT_EQ(CrossProbeWireListLine(text, window, 5, 0), 0);
    EXPECT_EQ(Marks(track), 0);
    EXPECT_EQ(TextBlock(), (Block{0, 0, 0, 0, 0}));
    window->WorkerThread = nullptr;   // the run is over
    EXPECT_EQ(CrossProbeNetScanLogLine(text, window, 5, 0), 1);
    EXPECT_EQ(Marks(track), H);
}

TEST_F(CrossProbeTest, WireListWords) {
    Cell* s = Signal("NET1");
    Named("U1", 0, 0, {s});
    Named("U2", 2, 0, {s});
    Show("SIGNAL WIRE LIST -- BOARD.PCB",
         {"-", "SIGNAL", "-", "",
          Columns({{0, "NET1"}, {16, "U1-1"}, {32, "U2-1"}, {48, "2.000"}, {60, "1 via"}}),
          Columns({{16, "U2-1"}, {32, "[via to plane]"}, {48, "1.000"}}),
          std::string(16, ' ') + std::string(400, 'U')});
    EXPECT_EQ(CrossProbeWireListLine(text, window, 5, 2), 1);
    EXPECT_EQ(PadMarks(), (std::vector<int>{H, H}));
    EXPECT_EQ(TextBlock(), (Block{kProbeBlockCharacters, 5, 0, 5, 4}));
    EXPECT_EQ(CrossProbeWireListLine(text, window, 5, 34), 1);
    EXPECT_EQ(PadMarks(), (std::vector<int>{0, H}));
    EXPECT_EQ(CrossProbeWireListLine(text, window, 5, 49), 0) << "a length is only marked";
    EXPECT_EQ(TextBlock(), (Block{kProbeBlockCharacters, 5, 48, 5, 53}));
    EXPECT_EQ(CrossProbeWireListLine(text, window, 6, 33), 0) << "[via to plane]";
    EXPECT_EQ(CrossProbeWireListLine(text, window, 5, 10), 0) << "a blank";
    // A line is read cut at its buffer: a column past the cut is past its end.
    EXPECT_EQ(CrossProbeWireListLine(text, window, 7, 300), 0);
    EXPECT_EQ(CrossProbeWireListLine(text, window, 7, 20), 1);
    EXPECT_EQ(TextBlock(), (Block{kProbeBlockCharacters, 7, 16, 7, kCrossProbeLineSize - 1}));
}

TEST_F(CrossProbeTest, IpcdRecords) {
    Cell* s = Signal("NET1");
    Named("U1", 0, 0, {s});
    Cell* via = WithSignal(Pad(1.25, 0.5, kPadVia, 0, 0.05), s);
    ShowReport("C  IPC-D SIGNAL LIST -- BOARD.PCB", IpcdSignalList);
    // Line 5 is the comment after the units; line 6 U1-1, line 7 the via.
    Cell* line7 = nullptr;
    {
        Cell* c = text->ActiveDataFile;
        for (int i = 0; i <= 7; i++) NextItem(c, text->ActiveDataFile);
        line7 = c;
    }
    char record[128];
    CopyRecordText(record, sizeof record, line7);
    ASSERT_EQ(std::string(record).substr(0, 3), "317");
    ASSERT_EQ(std::string(record).substr(20, 3), "VIA");
    EXPECT_EQ(CrossProbeIpcdListLine(text, window, 7, 44), 1);   // the X column: the via alone
    EXPECT_EQ(Marks(via), H);
    EXPECT_EQ(PadMarks(), (std::vector<int>{0}));
    EXPECT_EQ(TextBlock().firstColumn, 20);
    EXPECT_EQ(CrossProbeIpcdListLine(text, window, 7, 5), 1);    // the signal column: the signal only
    EXPECT_EQ(PadMarks(), (std::vector<int>{H}));
    EXPECT_EQ(TextBlock(), (Block{kProbeBlockCharacters, 7, 3, 7, 20}));
    EXPECT_EQ(CrossProbeIpcdListLine(text, window, 6, 22), 1);   // a pin record
    EXPECT_EQ(PadMarks(), (std::vector<int>{H}));
    EXPECT_EQ(Marks(via), 0);
    EXPECT_EQ(CrossProbeIpcdListLine(text, window, 5, 0), 0) << "a comment";
}

}  // namespace crossprobe_test
