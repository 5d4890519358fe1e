// The seeded net board from outside: the net scan log finds its gaps,
// shorts and clearance faults, and pcb-rnd, given the same board as gEDA
// PCB text with its net list, finds the same with its netlist check
// (AddRats) and DRC(); the board routed by our autorouter passes pcb-rnd's
// checks; pcb-rnd's IPC-D-356 export of a board gives our records, and its
// Protel importer reads our Protel/Tango net list into the nets the board
// holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/netboard.h"
#include "core/undo.h"
#include "nets/autoroutechoice.h"
#include "nets/netlistout.h"
#include "nets/router/autoroute.h"
#include "nets/netscanlog.h"
#include "nets/signalreports.h"
#include "tests/filters/image_support.h"
#include "tests/nets/gedaboard.h"
#include "tests/nets/netfixture.h"

namespace {

using Pair = std::pair<std::string, std::string>;

Pair Unordered(std::string a, std::string b) { return a < b ? Pair{a, b} : Pair{b, a}; }

std::string Trim(const std::string& s) {
    size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? "" : s.substr(0, end + 1);
}

// The faults of a net scan log: crosslinked and too near pairs of signals,
// and the discontinuities of each signal.
struct LogFaults {
    std::set<Pair> crosslinked, near;
    std::map<std::string, int> gaps;
};

LogFaults ReadLog(const std::vector<std::string>& log) {
    LogFaults f;
    for (const std::string& line : log) {
        if (line.size() < 48) continue;
        std::string source = Trim(line.substr(0, 24)), target = Trim(line.substr(24, 24)), message = line.substr(48);
        if (message.rfind("Crosslinked signals", 0) == 0) f.crosslinked.insert(Unordered(source, target));
        // A net scanned before its neighbour meets the neighbour's copper
        // without a signal yet; the neighbour's own scan names both.
        else if (message.rfind("Clearance from", 0) == 0 && !target.empty()) f.near.insert(Unordered(source, target));
        else if (message.rfind("Discontinuity from", 0) == 0) f.gaps[source]++;
    }
    return f;
}

// What pcb-rnd writes on its standard output and error for the actions.
std::string RunPcbRnd(const std::string& board, const std::string& actions, const std::string& options) {
    std::string out;
    imagetest::RunCommand("printf '" + actions + "' | pcb-rnd --gui batch " + options + " '" + board + "'", &out);
    return out;
}

bool HavePcbRnd() { return std::system("command -v pcb-rnd >/dev/null 2>&1") == 0; }
constexpr const char* kNoPcbRnd = "pcb-rnd is missing: scripts/setup installs it";

class SeededBoard : public ::testing::Test {
protected:
    // 12 x 8 components: every fault kind, a short included, in a second.
    netboard::NetBoard board{12, 8};
};

TEST_F(SeededBoard, TheNetScanLogFindsTheSeededFaults) {
    const netboard::Faults& seeded = board.faults;
    ASSERT_FALSE(seeded.unrouted.empty());
    ASSERT_FALSE(seeded.near.empty());
    ASSERT_FALSE(seeded.shorts.empty());
    board.window->LogWindow = reinterpret_cast<WindowHandle>(uintptr_t(0x901));
    std::vector<std::string> log;
    int errors = NetScanLog(board.window, &log);
    LogFaults found = ReadLog(log);

    std::set<Pair> shorts, near;
    for (const auto& [a, b] : seeded.shorts) shorts.insert(Unordered(a, b));
    for (const auto& [a, b] : seeded.near) near.insert(Unordered(a, b));
    EXPECT_EQ(found.crosslinked, shorts);
    EXPECT_EQ(found.near, near);
    std::map<std::string, int> gaps{{"GND", board.rows - 1}, {"VCC", board.rows - 1}};
    for (const std::string& name : seeded.unrouted) gaps[name] = 1;
    EXPECT_EQ(found.gaps, gaps);
    EXPECT_GT(errors, 0);
}

TEST_F(SeededBoard, PcbRndFindsTheFaultsOurLogFinds) {
    ASSERT_TRUE(HavePcbRnd()) << kNoPcbRnd;
    gedaboard::Writer writer(board.head);
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qv-pcbrnd-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string path = (folder / "seeded.pcb").string();
    std::ofstream(path) << writer.Board();

    // The board's clearances; the checks of rings, drills and widths off.
    std::string options =
        "-c design/bloat=8mil -c design/shrink=0 -c design/min_ring=0 -c design/min_drill=0 -c design/min_wid=0";
    std::string out = RunPcbRnd(path, "AddRats(AllRats)\\nDRC()\\n", options);
    std::filesystem::remove_all(folder);

    // Netlist check: the shorts by name, and a rat line for every gap:
    // each unrouted signal, and GND and VCC between their rows.
    std::set<Pair> shorts, expectedShorts;
    for (const auto& [a, b] : board.faults.shorts) expectedShorts.insert(Unordered(a, b));
    std::regex shortLine("SHORT: net \"([^\"]+)\" is shorted to \"([^\"]+)\"");
    for (std::sregex_iterator it(out.begin(), out.end(), shortLine), end; it != end; ++it)
        shorts.insert(Unordered((*it)[1], (*it)[2]));
    EXPECT_EQ(shorts, expectedShorts) << out;
    std::smatch rats;
    ASSERT_TRUE(std::regex_search(out, rats, std::regex("(\\d+) rat lines? remaining"))) << out;
    EXPECT_EQ(std::stoi(rats[1]), int(board.faults.unrouted.size()) + 2 * (board.rows - 1));

    // DRC: only nets too near each other, each at a seeded spur or bridge,
    // and every spur found.
    std::regex violation("\\n\\d+: ([^\\n]*)\\nwithin \\(([-\\d.]+), ([-\\d.]+), ([-\\d.]+), ([-\\d.]+)\\) mil");
    std::vector<bool> siteFound(board.faults.sites.size());
    int violations = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), violation), end; it != end; ++it, ++violations) {
        const std::smatch& m = *it;
        EXPECT_EQ(m[1].str().rfind("shorted nets", 0), 0u) << m[0];
        double x1 = writer.BoardX(std::stod(m[2])), y1 = writer.BoardY(std::stod(m[5]));
        double x2 = writer.BoardX(std::stod(m[4])), y2 = writer.BoardY(std::stod(m[3]));
        bool atSite = false;
        for (size_t i = 0; i < siteFound.size(); i++) {
            const std::vector<double>& s = board.faults.sites[i].first;
            if (x1 <= s[2] && s[0] <= x2 && y1 <= s[3] && s[1] <= y2) atSite = siteFound[i] = true;
        }
        EXPECT_TRUE(atSite) << m[0];
    }
    EXPECT_GT(violations, 0) << out;
    // A bridge is the netlist check's short; DRC() leaves shorted nets to it.
    for (size_t i = 0; i < siteFound.size(); i++) {
        if (!board.faults.sites[i].second) {
            EXPECT_TRUE(siteFound[i]) << "spur " << i;
        }
    }
}

// The board's faults seen from outside: after our run (its pre-routes, the
// seeded faults among them, deleted first) pcb-rnd's netlist check finds no
// short and as many connections missing as our rat lines left, and its
// DRC() no copper of two nets nearer than the board's clearances.
TEST(RoutedBoard, PcbRndFindsNoShortOrClearanceFaultInOurRoutes) {
    if (!HavePcbRnd()) GTEST_SKIP() << "pcb-rnd is not installed (package pcb-rnd)";
    netboard::NetBoard board(8, 3);
    ASSERT_EQ(StoreAutoRouteChoice(board.head, {kDefaultRoutePasses, {1, 2}}), 1);
    std::vector<std::string> log;
    int64_t routed = AutorouteRun(board.window, &log);
    ASSERT_GT(routed, 0);
    int ratLines = 0;
    for (Cell* m = NextMember(board.head); m != board.head; m = NextMember(m))
        ratLines += m->tag == kItemLine && m->value == kRatnestLayer;

    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qv-pcbrnd-routed-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string path = (folder / "routed.pcb").string();
    std::ofstream(path) << gedaboard::GedaBoardText(board.head);
    // The clearance 0.008" less the 0.01 mil by which positions written in
    // centimils may bring a gap of exactly the clearance nearer; the checks
    // of rings, drills and widths off.
    std::string options =
        "-c design/bloat=7.98mil -c design/shrink=0 -c design/min_ring=0 -c design/min_drill=0 -c design/min_wid=0";
    std::string out = RunPcbRnd(path, "AddRats(AllRats)\\nDRC()\\n", options);
    std::filesystem::remove_all(folder);

    EXPECT_EQ(out.find("SHORT"), std::string::npos) << out;
    std::smatch rats;
    ASSERT_TRUE(std::regex_search(out, rats, std::regex("(\\d+) rat lines? remaining"))) << out;
    EXPECT_EQ(std::stoi(rats[1]), ratLines) << out;
    std::regex violation("\\n\\d+: ([^\\n]*)\\nwithin \\(");
    EXPECT_FALSE(std::regex_search(out, violation)) << out;
    // pcb-rnd ran its DRC: the report ends in a count.
    EXPECT_NE(out.find("DRC"), std::string::npos) << out;
}

// An IPC-D-356 test record, read by its columns (both writers keep them;
// the number forms differ: signs, leading zeros, a round pad's Y size).
struct IpcdRecord {
    std::string net, reference, pin;
    int hole = 0, access = -1;
    char plated = ' ';
    long x = 0, y = 0, sizeX = 0, sizeY = 0;
};

std::map<std::string, IpcdRecord> ReadIpcd(const std::vector<std::string>& lines) {
    std::map<std::string, IpcdRecord> records;
    auto number = [](const std::string& line, size_t at, size_t n) {
        std::string digits;
        for (char c : line.substr(at, n))
            if (c != ' ') digits += c;
        return digits.empty() || digits == "-" ? 0L : std::stol(digits);
    };
    for (const std::string& line : lines) {
        if (line.size() < 67 || (line.rfind("317", 0) != 0 && line.rfind("327", 0) != 0)) continue;
        // pcb-rnd lists pads without a net as "N/C", and (3.0.6) no vias;
        // we list neither.
        if (line.compare(20, 3, "VIA") == 0 || line.compare(3, 4, "N/C ") == 0) continue;
        IpcdRecord r;
        r.net = Trim(line.substr(3, 14));
        r.reference = Trim(line.substr(20, 6));
        r.pin = Trim(line.substr(27, 4));
        if (line[32] == 'D') r.hole = int(number(line, 33, 4)), r.plated = line[37];
        r.access = int(number(line, 39, 2));
        r.x = number(line, 42, 7), r.y = number(line, 50, 7);
        r.sizeX = number(line, 58, 4), r.sizeY = number(line, 63, 4);
        records[r.reference + "-" + r.pin] = r;
    }
    return records;
}

TEST(SeededBoardIpcd, PcbRndWritesTheRecordsWeWrite) {
    ASSERT_TRUE(HavePcbRnd()) << kNoPcbRnd;
    netboard::NetBoard board(3, 2);   // no short
    ASSERT_TRUE(board.faults.shorts.empty());
    board.window->LogWindow = reinterpret_cast<WindowHandle>(uintptr_t(0x901));
    std::vector<std::string> ours;
    ASSERT_EQ(IpcdSignalList(board.window, &ours), 0);

    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qv-ipcd-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string path = (folder / "seeded.pcb").string(), list = (folder / "seeded.net").string();
    // pcb-rnd names the list after the board: seeded.net.
    std::ofstream(path) << gedaboard::GedaBoardText(board.head);
    ASSERT_EQ(std::system(("cd '" + folder.string() + "' && pcb-rnd -x IPC-D-356 seeded.pcb >/dev/null 2>&1").c_str()),
              0);
    std::vector<std::string> theirs;
    {
        std::ifstream in(list);
        for (std::string line; std::getline(in, line);) theirs.push_back(line);
    }
    std::filesystem::remove_all(folder);

    std::map<std::string, IpcdRecord> a = ReadIpcd(ours), b = ReadIpcd(theirs);
    ASSERT_FALSE(b.empty()) << "pcb-rnd wrote no records";
    // The pins by reference and pin, with pcb-rnd's origin at the layout's
    // corner: one shift for every record.
    const IpcdRecord& first = b.begin()->second;
    ASSERT_TRUE(a.count(b.begin()->first)) << b.begin()->first;
    long dx = first.x - a[b.begin()->first].x, dy = first.y - a[b.begin()->first].y;
    std::map<std::string, IpcdRecord> shifted;
    for (const auto& [key, record] : a) {
        IpcdRecord r = record;
        r.x += dx, r.y += dy;
        shifted[key] = r;
    }
    std::set<std::string> keysA, keysB;
    for (const auto& [key, r] : shifted) keysA.insert(key);
    for (const auto& [key, r] : b) keysB.insert(key);
    EXPECT_EQ(keysA, keysB);
    for (const auto& [key, theirsRecord] : b) {
        auto it = shifted.find(key);
        if (it == shifted.end()) continue;
        const IpcdRecord& r = it->second;
        EXPECT_EQ(r.net, theirsRecord.net) << key;
        EXPECT_EQ(r.hole, theirsRecord.hole) << key;
        EXPECT_EQ(r.plated, theirsRecord.plated) << key;
        EXPECT_EQ(r.access, theirsRecord.access) << key;
        // Ours cuts 0.09999... to 999, pcb-rnd rounds it.
        EXPECT_NEAR(r.x, theirsRecord.x, 1) << key;
        EXPECT_NEAR(r.y, theirsRecord.y, 1) << key;
        EXPECT_EQ(r.sizeX, theirsRecord.sizeX) << key;
        if (theirsRecord.sizeY) {
            EXPECT_EQ(r.sizeY, theirsRecord.sizeY) << key;
        }
    }
}

// A folder of its own for one run of pcb-rnd, removed at the end.
struct RunFolder {
    std::filesystem::path path;
    explicit RunFolder(const std::string& name)
        : path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~RunFolder() { std::filesystem::remove_all(path); }
    std::string operator/(const std::string& file) const { return (path / file).string(); }
};

using Nets = std::map<std::string, std::set<std::string>>;

// The nets of a tEDAx net list: "conn", the net, the reference, the pin.
Nets ReadTedaxNets(const std::string& path) {
    Nets nets;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string conn, net, reference, pin;
        if (words >> conn >> net >> reference >> pin && conn == "conn") nets[net].insert(reference + "-" + pin);
    }
    return nets;
}

struct ProtelNetlistOutside : netfixture::NetTest {};

TEST_F(ProtelNetlistOutside, PcbRndReadsOurNetListIntoTheSameNets) {
    ASSERT_TRUE(HavePcbRnd()) << kNoPcbRnd;
    Cell* vcc = Signal("VCC");
    Cell* gnd = Signal("GND");
    Cell* clock = Signal("CLK_IN");
    Part("R10", 0, 0, {{{0, 0}, clock}, {{0.1, 0}, nullptr}});
    Part("R2", 1, 0, {{{0, 0}, vcc}, {{0.1, 0}, Signal("$0001")}});
    Part("R1", 2, 0, {{{0, 0}, vcc}, {{0.1, 0}, gnd}});
    Part("U3a", 3, 0, {{{0, 0}, gnd}, {{0.1, 0}, nullptr}, {{0.2, 0}, vcc}});
    // A connector pin of its own: the reference carries the pin.
    testitems::Component j = testitems::AddComponent(head, "PIN", 4, 0);
    testitems::AddPinLabel(j, 1, "J1-4");
    WithSignal(SizedPad(j.head, 4, 0, 1, 1, 0.06, 0.06), clock);
    Signal("UNUSED");   // no pad: not written

    NetlistComponents components;
    ASSERT_EQ(CollectNetlistComponents(head, &components), 1);
    const std::string text = WriteNetlistText(head, components, kNetlistProtel, 0, NetlistHeader{});
    // The board without its own net list, so that what pcb-rnd holds
    // afterwards is what it read.
    std::string board = gedaboard::GedaBoardText(head);
    board = board.substr(0, board.find("NetList()"));
    RunFolder folder("qv-protel");
    std::ofstream(folder / "board.pcb") << board;
    std::ofstream(folder / "board.net", std::ios::binary) << text;
    const std::string out =
        RunPcbRnd(folder / "board.pcb",
                  "LoadProtelNetFrom(" + folder / "board.net" + ")\\nSaveTedax(netlist, " + folder / "nets.tdx" + ")\\n",
                  "");
    const Nets theirs = ReadTedaxNets(folder / "nets.tdx");
    const Nets expected = {{"$0001", {"R2-2"}},
                           {"CLK_IN", {"J1-4", "R10-1"}},
                           {"GND", {"R1-2", "U3-1"}},
                           {"VCC", {"R1-1", "R2-1", "U3-3"}}};
    EXPECT_EQ(theirs, expected) << text << out;
}

}  // namespace
