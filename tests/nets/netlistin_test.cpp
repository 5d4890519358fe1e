// Net list input: the own and Protel forms read back what the output wrote,
// pin by pin; nodes reaching every gate; components missing from the
// document generated from a library and laid out below the drawing;
// parameter and pattern findings; a file that is no net list changing
// nothing.
#include "nets/netlistin.h"

#include <map>

#include "components/libtext.h"
#include "core/componentfields.h"
#include "core/decode.h"
#include "core/textchain.h"
#include "nets/netlistout.h"
#include "tests/nets/netfixture.h"

using namespace netfixture;

namespace {

// The tests build a document, pass net list text to Run as a string, and then look at the pads'
// signals, the Component fields and the log kept in the returned NetlistRun. Run puts
// ReadNetlistText between BeginNetlistRun and EndNetlistRun. For the round trip, Written produces
// the text from the same document and StripPads takes the signals away before it is read back. Log
// lines are compared whole, so their column widths are tested along with their words.
std::string SignalOf(Cell* item) {
    char name[64] = "";
    if (Cell* s = ItemSignal(item)) CopyRecordText(name, sizeof name, s);
    return name;
}

struct NetlistInTest : NetTest {
    // The keys are the pads' own cells, so two maps can be compared only while the document keeps
    // the same pads. A Component's pad without signal is entered with an empty name, which also
    // catches a signal given to the wrong pad; pads outside Components are left out.
    std::map<Cell*, std::string> PadSignals() {
        std::map<Cell*, std::string> signals;
        WalkDocumentItems(head, [&](Cell* item, Cell* component) {
            if (component && ItemKind(item) == kItemPad) signals[item] = SignalOf(item);
        });
        return signals;
    }
    // Only the pointer to the signal is cleared. The sub cell stays in the pad, and the signal
    // records stay in the document.
    void StripPads() {
        WalkDocumentItems(head, [&](Cell* item, Cell*) {
            if (ItemKind(item) != kItemPad) return;
            if (Cell* s = FindSubCell(item, kPadSignal)) s->b.cell = nullptr;
        });
    }
    std::string Written(int format) {
        NetlistComponents components;
        CollectNetlistComponents(head, &components);
        NetlistHeader h;
        return WriteNetlistText(head, components, format, 0, h);
    }
    NetlistRun Run(int options, const std::string& text, Cell* library = nullptr) {
        NetlistRun run;
        EXPECT_EQ(BeginNetlistRun(&run, window, options), 1);
        // The library has to be in the run before the text is read, because missing Components are
        // generated from it.
        if (library) run.libraries.push_back(library);
        ReadNetlistText(&run, text);
        EndNetlistRun(&run);
        return run;
    }
    static bool Logged(const NetlistRun& run, const std::string& line) {
        for (const std::string& l : run.log)
            if (l == line) return true;
        return false;
    }
    // Seven pads, six of them with a signal. U3a is one gate of a part, so its nodes are written
    // under U3 and have to find their way back to the gate.
    void Board() {
        Cell* vcc = Signal("VCC");
        Cell* gnd = Signal("GND");
        Part("R1", 0, 0, {{{0, 0}, vcc}, {{0.1, 0}, gnd}});
        Part("R2", 1, 0, {{{0, 0}, vcc}, {{0.1, 0}, Signal("$0001")}});
        Part("U3a", 2, 0, {{{0, 0}, gnd}, {{0.1, 0}, nullptr}, {{0.2, 0}, vcc}});
    }
};

TEST_F(NetlistInTest, OwnAndProtelFormsReadBackTheSameSignals) {
    for (int format : {kNetlistOwn, kNetlistProtel}) {
        Board();
        std::map<Cell*, std::string> before = PadSignals();
        std::string text = Written(format);
        StripPads();
        NetlistRun run = Run(0, text);
        EXPECT_EQ(PadSignals(), before) << format << "\n" << text;
        // Two nodes each from R1, R2 and U3a; the pad of U3a without signal is not in the list.
        EXPECT_EQ(run.nodeCount, 6) << format;
        EXPECT_TRUE(head->subType & kDocModified);
        // A fresh document for the second format. The calls stay paired, since the framework's own
        // TearDown ends the last SetUp made here.
        TearDown();
        SetUp();
    }
}

TEST_F(NetlistInTest, NodesReachEveryGateAndBadNodesAreLogged) {
    for (const char* ref : {"U7a", "U7b"}) Part(ref, 0, 0, {{{0, 0}, nullptr}, {{0.1, 0}, nullptr}});
    Part("R9", 3, 0, {{{0, 0}, Signal("OTHER")}});
    NetlistRun run = Run(0, "(\nCLK\nU7-2\nU7:1\nR9-1\nR9-5\nQ1-1\n)\n(\nRST\nR9-1\n)\n");
    // Nodes that fail are counted too: U7-2, R9-1, R9-5 and Q1-1 in the first block, and R9-1
    // again in the second.
    EXPECT_EQ(run.nodeCount, 5);   // U7:1 holds no separator and is not counted
    int clocked = 0;
    for (auto& [pad, name] : PadSignals()) clocked += name == "CLK";
    EXPECT_EQ(clocked, 3);   // pin 2 of both gates, and R9's pad once its old signal is stripped
    EXPECT_TRUE(Logged(run, "Line: 6     Pin not found           Name:  R9-5"));
    EXPECT_TRUE(Logged(run, "Line: 7     Component not found     Name:  Q1"));
    // The first block has already given this pad CLK, so RST conflicts with it. The count of three
    // above shows that the pad keeps CLK.
    EXPECT_TRUE(Logged(run, "Line: 11    Crosslinked pin         Name:  R9-1"));
    EXPECT_EQ(run.log.back(), "END OF FILE");
}

TEST_F(NetlistInTest, ParametersAndPatternsAreComparedAndReplaced) {
    Component r = AddComponent(head, "0805", 0, 0);
    AddPinLabel(r, 1, "R1");
    AddPinLabel(r, 2, "10\x80");
    AddPinLabel(r, 4, "OLD");
    // After the reference come the pattern and then the parameters from 2 on. The first block thus
    // gives 10ohms for parameter 2 and blanks for 3 and 4, and the blank 4 differs from OLD. The
    // second block names R1 again with the pattern 1206 instead of 0805.
    const std::string list = "[\nR1\n0805\n10ohms\n\n\n]\n[\nR1\n1206\n]\n";
    NetlistRun run = Run(0, list);
    const std::string blank16(16, ' ');
    EXPECT_TRUE(Logged(run, "R1          Parameter 4 mismatch    Input: " + blank16 + "File: OLD"));
    // The input column is 16 wide: the four characters of 1206 and twelve blanks.
    EXPECT_TRUE(Logged(run, "R1          Pattern mismatch        Input: 1206" + blank16.substr(4) + "File: 0805"));
    EXPECT_FALSE(head->subType & kDocModified);   // only findings
    run = Run(kNetlistInReplaceParameters, list);
    EXPECT_TRUE(Logged(run, "R1          Parameter 4 replaced    Input: " + blank16 + "File: OLD"));
    char text[32];
    GetComponentField(r.item, text, sizeof text, 4, -1);
    EXPECT_STREQ(text, "");
    GetComponentField(r.item, text, sizeof text, 2, -1);
    EXPECT_STREQ(text, "10ohms");   // the ohm sign kept
    EXPECT_TRUE(head->subType & kDocModified);
    run = Run(kNetlistInReplaceMismatched, list);
    EXPECT_TRUE(Logged(run, "R1          Pattern not found       Name:  1206"));
}

TEST_F(NetlistInTest, MissingComponentsArePlacedGateByGateBelowTheDrawing) {
    Part("R1", 0, 0, {});
    Line(-2, -2, 2, 2, 4);   // the drawing spans -2 to 2
    Cell* library = CreateDataFile(nullptr, "C:\\lib\\TTL.LIB", 1u << 16);
    for (const char* line : {kLibraryBanner, "", "", "7400,Quad NAND", "$,-.3,-.4,.3,.4,0,U?d,,,DIP14",
                             "L.2\tA\t1", ""})
        AppendTextLine(library, line);
    NetlistRun run = Run(0, "[\nU7\n7400\n]\n[\nU8\nNOSUCH\n]\n", library);
    std::vector<std::pair<std::string, ComponentData>> placed;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (ItemKind(m) != kItemComponent) continue;
        char ref[16];
        GetComponentField(m, ref, sizeof ref, 1, -1);
        ComponentData d;
        DecodeComponent(&d, m);
        placed.emplace_back(ref, d);
    }
    // R1 and the four gates of U7. U8 adds nothing, as its pattern is not in the library.
    ASSERT_EQ(placed.size(), 5u);
    EXPECT_EQ(placed[0].first, "R1");
    // Gate k is at index k + 1, behind R1, so index k is the gate to its left. The first gate has
    // none and is not compared.
    for (int k = 0; k < 4; k++) {
        const ComponentData& d = placed[size_t(k) + 1].second;
        EXPECT_EQ(placed[size_t(k) + 1].first, std::string("U7") + char('a' + k));
        EXPECT_LT(d.y2, -2.0) << k;   // below the drawing
        if (k) EXPECT_GT(d.x1, placed[size_t(k)].second.x2) << k;   // side by side
    }
    EXPECT_TRUE(Logged(run, "U8          Component not found     Name:  NOSUCH"));
    ReleaseCellTree(library->link);
}

TEST_F(NetlistInTest, AFileThatIsNoNetListChangesNothing) {
    Board();
    std::map<Cell*, std::string> before = PadSignals();
    NetlistRun run = Run(0, "just some text\nwith no blocks\n");
    // Reading a list strips old signals, as with R9 above, so unchanged pads show that no strip
    // takes place when the text holds no block.
    EXPECT_EQ(PadSignals(), before);
    EXPECT_FALSE(run.changed);
    EXPECT_FALSE(head->subType & kDocModified);
}

}  // namespace
