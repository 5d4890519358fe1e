// Net list output: names proposed from the file name, the sorted component
// list and its reference check, the nodes of each format, the connection
// scan with its automatic names, its undo step and its junction checks.
#include "nets/netlistout.h"

#include "core/textchain.h"
#include "core/undo.h"
#include "tests/nets/netfixture.h"

using namespace netfixture;

namespace netlistout_test {

// The tests follow the two halves of net list output. One half collects the Components, sorts them
// and writes them with their nodes as text in the own, Protel, Pads or Allegro form, which the
// fixture's Text does in one call with a fixed header. The other half is ScanNetlistConnections,
// which strips signals, follows the copper or the wires, and gives each net a name. It is judged
// by its answer and message and by the signals left on the items. The last test runs the whole
// command, with a scripted dialog choosing the file.
TEST(NetlistNames, OutputNamesAndAutomaticSignalNames) {
    struct Case {
        const char* file;
        const char* output;
        const char* firstSignal;
    } cases[] = {
        {"C:\\x\\BOARD.P12", "C:\\x\\BOARD.N12", "$120001"},
        {"BOARD.SA5", "BOARD.NT5", "$50001"},
        {"BOARD.S5", "BOARD.NT5", "$50001"},
        {"BOARD.PCB", "BOARD.NET", "$0001"},
        {"BOARD.SC", "BOARD.NET", "$0001"},
        {"BOARD.S", "BOARD.NET", "$0001"},
        {"BOARD.", "BOARD.NET", "$0001"},
        {"BOARD", "BOARD.NET", "$0001"},
        {"C:\\a.dir\\BOARD", "C:\\a.dir\\BOARD.NET", "$0001"},
    };
    // Digits at the end of the extension are kept and the places before them filled from NET: P12
    // gives N12, and both SA5 and S5 give NT5. The same digits lead the automatic names, so that
    // sheets numbered differently do not share them. The dot in a.dir belongs to a folder and does
    // not start an extension.
    for (const Case& k : cases) {
        EXPECT_EQ(NetlistOutputName(k.file), k.output) << k.file;
        EXPECT_EQ(AutomaticSignalName(AutomaticSignalStart(k.file), 1), k.firstSignal) << k.file;
    }
    // Past 9,999 nets the count takes a fifth digit instead of wrapping
    // onto the names already given.
    EXPECT_EQ(AutomaticSignalName(10000, 9999), "$9999");
    EXPECT_EQ(AutomaticSignalName(10000, 10000), "$10000");
    // The start 1120000 holds the prefix 12 between a leading 1 and four zeros. The count is set
    // behind the prefix, giving 12 and then 10001. Adding the two numbers would give 1130001,
    // which is the first name of a sheet numbered 13.
    EXPECT_EQ(AutomaticSignalName(1120000, 10001), "$1210001");
}

struct NetlistOutTest : NetTest {
    // Source and date are fixed here so that whole texts can be compared on any day.
    std::string Text(int format, int options = 0) {
        NetlistComponents components;
        EXPECT_EQ(CollectNetlistComponents(head, &components), 1);
        NetlistHeader h;
        h.source = "BOARD.PCB";
        h.date = "12/15/26";
        // The index is the field number. Entries 2 to 8 appear in the own format's heading between
        // Symbol and Pattern, while the blank ones are not used there.
        const char* names[10] = {"", "", "Type/Value", "Modifier", "Part number", "Manufacturer",
                                 "Vendor", "Price", "Description", ""};
        for (int n = 0; n < 10; n++) h.parameterNames[n] = names[n];
        return WriteNetlistText(head, components, format, options, h);
    }
    Component Labelled(const char* reference, std::vector<std::pair<WorldPoint, Cell*>> pads) {
        Component c = Part(reference, 0, 0, std::move(pads));
        return c;
    }
};

TEST_F(NetlistOutTest, EmptyDocumentInTheOwnFormat) {
    EXPECT_EQ(Text(kNetlistOwn), "Contents: PCB Net List\r\nSource: BOARD.PCB\r\nDate: 12/15/26\r\n\r\n"
                                 "|Ref ID|Symbol|Type/Value|Modifier|Part number|Manufacturer|Vendor|Price|"
                                 "Description|Pattern\r\n\r\n|Signal|Nodes\r\n\r\nEND OF FILE\r\n");
    // The Protel form is made of blocks alone, with no heading and no end line, so an empty
    // document gives an empty text.
    EXPECT_EQ(Text(kNetlistProtel), "");
    EXPECT_EQ(Text(kNetlistAllegro), "FILE_TYPE = EXPANDEDNETLIST;\r\n{ Using TAVREL V6 }\r\nEND.\r\n");
}

TEST_F(NetlistOutTest, ComponentsSortedAndNodesInEachFormat) {
    Cell* vcc = Signal("VCC");
    Cell* gnd = Signal("GND");
    Cell* lone = Signal("$0003");
    // R10 is added before R2 and R1 so that the order in the output can only come from sorting.
    Part("R10", 0, 0, {{{0, 0}, vcc}});
    Part("R2", 1, 0, {{{0, 0}, vcc}, {{0.1, 0}, gnd}});
    // Part numbers the pads without signal too, which makes the connected one pin 5 and its node
    // U3-5.
    Part("U3a", 2, 0, {{{0, 0}, nullptr}, {{0.1, 0}, nullptr}, {{0.2, 0}, nullptr}, {{0.3, 0}, nullptr},
                       {{0.4, 0}, gnd}});
    Component r1 = AddComponent(head, "DIP", 3, 0);
    AddPinLabel(r1, 1, "R1");
    AddPinLabel(r1, 2, "10K");
    int pin = 1;
    // Pin 1 gets VCC and pin 2 gets $0003, which thereby has a single node.
    for (Cell* s : {vcc, lone}) {
        Cell* pad = WithSignal(SizedPad(r1.head, 3, 0, 1, 1, 0.06, 0.06), s);
        ChainAppendValue(LastNumberCell(pad), kPadPin, 0, WordOfInt(pin++), WordOfInt(0));
    }
    Component j = AddComponent(head, "HDR", 4, 0);
    AddPinLabel(j, 1, "J1-4");
    WithSignal(SizedPad(j.head, 4, 0, 1, 1, 0.06, 0.06), gnd);   // no pin: the reference is the node
    std::string own = Text(kNetlistOwn);
    // The text searched for runs over several lines, so it proves their order as well: R2 stands
    // before R10, which a plain comparison of characters would turn around. J1-4 is listed as J1,
    // without its pin.
    EXPECT_NE(own.find("|J1|?||||||||HDR\r\n|R1|?|10K|||||||DIP\r\n|R2|?||||||||DIP\r\n|R10|?|"),
              std::string::npos)
        << own;
    EXPECT_NE(own.find("|GND|J1-4|R2-2|U3-5\r\n"), std::string::npos) << own;
    EXPECT_NE(own.find("|VCC|R1-1|R2-1|R10-1\r\n"), std::string::npos) << own;
    EXPECT_NE(own.find("|$0003|R1-2\r\n"), std::string::npos);
    // A net counts as unconnected here when it has an automatic name and one node. CLK below has
    // one node as well, but a user's name, and stays in the own format.
    EXPECT_EQ(Text(kNetlistOwn, kNetlistExcludeUnconnected).find("$0003"), std::string::npos);
    std::string protel = Text(kNetlistProtel);
    EXPECT_NE(protel.find("[\r\nR1\r\n?\r\n10K\r\n]\r\n"), std::string::npos) << protel;
    EXPECT_NE(protel.find("(\r\nGND\r\nJ1-4\r\nR2-2\r\nU3-5\r\n)\r\n"), std::string::npos) << protel;
    std::string pads = Text(kNetlistPads);
    EXPECT_NE(pads.find("*SIG GND\r\nJ1-4                    R2.2                    U3.5\r\n"), std::string::npos)
        << pads;
    std::string allegro = Text(kNetlistAllegro);
    // Where the other nodes have a blank before the pin, J1-4 keeps its hyphen, because the whole
    // text is the Component's reference.
    EXPECT_NE(allegro.find("NET_NAME\r\n'GND'\r\nNODE_NAME       J1-4\r\nNODE_NAME       R2 2\r\n"
                           "NODE_NAME       U3 5\r\n"),
              std::string::npos)
        << allegro;
    // A user's signal with one node stays but in the Allegro form.
    Cell* single = Signal("CLK");
    Part("R20", 5, 0, {{{0, 0}, single}});
    EXPECT_NE(Text(kNetlistOwn, kNetlistExcludeUnconnected).find("|CLK|R20-1"), std::string::npos);
    EXPECT_EQ(Text(kNetlistAllegro, kNetlistExcludeUnconnected).find("CLK"), std::string::npos);
}

// At 29 characters each, these nodes are longer than the column that keeps short nodes apart, so
// padding alone would run them together.
TEST_F(NetlistOutTest, LongPadsNodesKeepABlankBetweenThem) {
    Cell* s = Signal("S");
    Part("CONNECTOR_WITH_A_LONG_NAME1", 0, 0, {{{0, 0}, s}, {{0.1, 0}, s}});
    std::string pads = Text(kNetlistPads);
    EXPECT_NE(pads.find("CONNECTOR_WITH_A_LONG_NAME1.1 CONNECTOR_WITH_A_LONG_NAME1.2\r\n"), std::string::npos) << pads;
}

TEST_F(NetlistOutTest, ReferenceNotBeginningWithACapitalStops) {
    AddComponent(head, "NOFIELDS", 0, 0);
    Part("R1", 0, 0, {});
    Part("1R", 0, 0, {});
    NetlistComponents components;
    // The sequence number follows the document and not the sorted list: NOFIELDS is 1, R1 is 2 and
    // 1R is 3. The Component without fields does not stop the collection itself.
    EXPECT_EQ(CollectNetlistComponents(head, &components), 0);
    EXPECT_EQ(components.badSequence, 3);   // the component without fields counts
    EXPECT_EQ(components.badReference, "1R");
    EXPECT_NE(NetlistReferenceErrorText(3, "1R").find("Component sequence number:  3\nComponent Reference ID:  1R"),
              std::string::npos);
}

// An item without signal gives an empty name, so the tests can compare names without asking for
// the record first.
std::string SignalOf(Cell* item) {
    char name[64] = "";
    if (Cell* s = ItemSignal(item)) CopyRecordText(name, sizeof name, s);
    return name;
}

TEST_F(NetlistOutTest, ScanNamesNetsAndIsOneUndoStep) {
    Cell* old = Signal("$0007");
    // The pads at (0, 0) and (2, 0) lie at the two ends of the track, while the pads half a unit
    // above them touch nothing. That makes three nets: one with two nodes and two with one node
    // each.
    Component a = Part("R1", 0, 0, {{{0, 0}, old}, {{0, 0.5}, nullptr}});
    Component b = Part("R2", 2, 0, {{{0, 0}, nullptr}, {{0, 0.5}, nullptr}});
    Cell* track = WithSignal(Line(0, 0, 2, 0, 1), Signal("STALE"));
    NetlistScanResult r = ScanNetlistConnections(window, head, kNetlistScan, AutomaticSignalStart("BOARD.PCB"));
    ASSERT_EQ(r.answer, 1) << r.message;
    // The first pad is the third member of the ring. The number of steps depends on what Part puts
    // ahead of the pads and has to change with it.
    Cell* a1 = NextMember(NextMember(NextMember(a.head)));
    // The old automatic name $0007 is dropped and numbering starts again at 1. The track's STALE
    // goes as well, although it is not an automatic name.
    EXPECT_EQ(SignalOf(a1), "$0001");
    EXPECT_EQ(SignalOf(track), "$0001");
    std::string names = Text(kNetlistOwn);
    EXPECT_NE(names.find("|$0001|R1-1|R2-1\r\n|$0002|R1-2\r\n|$0003|R2-2\r\n"), std::string::npos) << names;
    EXPECT_NE(UndoStackTop(head), nullptr);
    EXPECT_EQ(UndoStep(window, 0), 1);   // one step takes strip and names back
    EXPECT_EQ(PurgeUndoStack(head, 1), 0);
    EXPECT_EQ(SignalOf(a1), "$0007");
    EXPECT_EQ(SignalOf(track), "STALE");
    (void)b;
}

TEST_F(NetlistOutTest, CrosslinkStopsAndLeavesTheDocumentAsItWas) {
    Component a = Part("R1", 0, 0, {{{0, 0}, Signal("A")}});
    Component b = Part("R2", 2, 0, {{{0, 0}, Signal("B")}});
    Cell* track = WithSignal(Line(0, 0, 2, 0, 1), Signal("A"));
    // 10000 is the start with an empty prefix, the one a file name without digits gives.
    NetlistScanResult r = ScanNetlistConnections(window, head, kNetlistScan, 10000);
    EXPECT_EQ(r.answer, 0);
    EXPECT_EQ(r.message, "Signal <A> is crosslinked to signal <B>.");
    // The place reported is that of R2's pad, where the second signal was met.
    EXPECT_EQ(r.x, 2);
    // The track's signal, stripped for the scan, is back.
    EXPECT_EQ(SignalOf(track), "A");
    EXPECT_EQ(PurgeRedoStack(head, 1), 0);
    (void)a;
    (void)b;
}

// The name becomes part of the test's name, so it must be unique and hold letters, digits and
// underscores only. An empty message means that the scan has to succeed.
struct JunctionCase {
    const char* name;
    double x1, y1, x2, y2;   // the second wire; the first runs from (0, 0) to (1, 0)
    int options;
    const char* message;
};

// Each check is shown failing and passing. Two wires have free ends whatever their junction, so
// every case but the last permits naked ends; without that, this finding would hide the one being
// tested. NakedEnd has the same wires as Corner, with (0, 0) and (1, 1) free. The wire from (0.5,
// 0) to (1.5, 1) rises by 1 over a length of 1, which is the 45 degrees.
const JunctionCase kJunctionCases[] = {
    {"TeeAtARightAngle", 0.5, 0, 0.5, 1, kNetlistPermitNaked, ""},
    {"TeeAt45Degrees", 0.5, 0, 1.5, 1, kNetlistPermitNaked, "The highlighted signal contains an off-angle junction."},
    {"TeeAt45DegreesPermitted", 0.5, 0, 1.5, 1, kNetlistPermitNaked | kNetlistPermitOffAngle, ""},
    {"EndToEndInLine", 1, 0, 2, 0, kNetlistPermitNaked, "The highlighted signal contains collinear segments."},
    {"EndToEndPermitted", 1, 0, 2, 0, kNetlistPermitNaked | kNetlistPermitCollinear, ""},
    {"Corner", 1, 0, 1, 1, kNetlistPermitNaked, ""},
    {"NakedEnd", 1, 0, 1, 1, 0, "The highlighted signal contains a naked endpoint."},
};

struct NetlistJunctionTest : NetTest, testing::WithParamInterface<JunctionCase> {};

TEST_P(NetlistJunctionTest, SchematicWireEnds) {
    const JunctionCase& k = GetParam();
    // This comes before the wires, since layer 2 is the board's Bottom until the layers are
    // exchanged.
    MakeSchematic();
    Line(0, 0, 1, 0, 2, 0.01);
    Line(k.x1, k.y1, k.x2, k.y2, 2, 0.01);
    NetlistScanResult r = ScanNetlistConnections(window, head, kNetlistScan | k.options, 10000);
    EXPECT_EQ(r.message, k.message);
    EXPECT_EQ(r.answer, *k.message ? 0 : 1);
}

// The last argument names each test after its case, so a failure shows Corner instead of an index.
INSTANTIATE_TEST_SUITE_P(Cases, NetlistJunctionTest, testing::ValuesIn(kJunctionCases),
                         [](const testing::TestParamInfo<JunctionCase>& info) { return std::string(info.param.name); });


#include <cstdio>
#include <fstream>
#include <sstream>

#include "dialogs/posix/commanddialogs_fake.h"


TEST_F(NetlistOutTest, CommandWritesTheChosenFile) {
    ResetCommandDialogFake();
    Cell* s = Signal("S");
    Part("R1", 0, 0, {{{0, 0}, s}});
    Part("R2", 1, 0, {{{0, 0}, s}});
    std::string path = testing::TempDir() + "netlist_out_test.net";
    // The entry scripts the answer to the next NetListOut dialog: the path is the file chosen, and
    // an empty one plays Escape.
    TheCommandDialogFake().script.push_back({"NetListOut", 0, path});
    EXPECT_EQ(WriteNetlist(window), 1);
    ASSERT_FALSE(TheCommandDialogFake().opened.empty());
    EXPECT_EQ(TheCommandDialogFake().opened[0], "NetListOut 20047");
    // Binary mode keeps the line ends as written, so \r\n can be found on every platform.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("|S|R1-1|R2-1\r\n"), std::string::npos) << text.str();
    std::remove(path.c_str());
    // Escape writes nothing.
    TheCommandDialogFake().script.push_back({"NetListOut", 0, ""});
    EXPECT_EQ(WriteNetlist(window), 0);
    ResetCommandDialogFake();
}

}  // namespace netlistout_test
