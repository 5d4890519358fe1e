// KiCad's demonstration boards from outside: converted to native text
// (tests/nets/kicad_to_native.py), read, their signals stripped, then
// scanned net by net from every item not yet reached. Each KiCad net must
// come back as one scanned net, and no scanned net may hold copper of two;
// with their signals the net scan log finds no fault on them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/textchain.h"
#include "nets/netscan.h"
#include "nets/netscanlog.h"
#include "nets/scanindex.h"
#include "tests/graphic/graphicdoc.h"
#include "tests/testpaths.h"

namespace {

struct KiCadBoard {
    const char* name;
    size_t nets;   // KiCad nets with copper on the board
};

class KiCadNets : public ::testing::TestWithParam<KiCadBoard> {};

std::string NetOf(Cell* item) {
    Cell* signal = ItemSignal(item);
    char name[64] = "";
    if (signal) CopyRecordText(name, sizeof name, signal);
    return name;
}

// The board converted to native text (empty when the converter failed).
std::string ConvertedBoard(const std::string& source) {
    std::string script = TestData("/../nets/kicad_to_native.py");
    std::filesystem::path text =
        std::filesystem::temp_directory_path() /
        ("qv-kicad-" + std::to_string(getpid()) + "-" + std::filesystem::path(source).stem().string() + ".txt");
    if (std::system(("python3 '" + script + "' '" + source + "' '" + text.string() + "'").c_str()) != 0) return "";
    std::string board = testfiles::ReadWholeFile(text.string());
    std::filesystem::remove(text);
    return board;
}

TEST_P(KiCadNets, EachNetIsOneScannedNet) {
    const KiCadBoard& board = GetParam();
    std::string source = std::string("/usr/share/kicad/demos/") + board.name + "/" + board.name + ".kicad_pcb";
    if (!std::filesystem::exists(source)) GTEST_SKIP() << source << " is missing (package kicad-demos)";
    if (std::system("python3 -c '' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is missing";
    graphicdoc::GraphicDocument doc;
    uint32_t answer = doc.Read(ConvertedBoard(source));
    ASSERT_EQ(answer & 0xFFFF, kFileTypeNative6);

    // Every copper item's KiCad net, then no signal left.
    std::vector<std::pair<Cell*, std::string>> items;
    std::set<std::string> nets;
    WalkDocumentItems(doc.head, [&](Cell* item, Cell*) {
        uint8_t kind = ItemKind(item);
        if (kind != kItemLine && kind != kItemArc && kind != kItemPad) return;
        items.push_back({item, NetOf(item)});
        if (!items.back().second.empty()) nets.insert(items.back().second);
        if (Cell* cell = FindSubCell(item, kLineSignal)) cell->b.cell = nullptr;
    });
    EXPECT_EQ(nets.size(), board.nets);

    NetScanState state;
    ASSERT_EQ(FillNetScanState(&state, doc.window, doc.head, 0), 1);
    std::map<std::string, int> scannedNetsOf;   // KiCad net -> scanned nets holding it
    std::map<Cell*, const std::string*> netOfItem;
    for (const auto& [item, net] : items) netOfItem[item] = &net;
    for (const auto& [seed, net] : items) {
        if (net.empty() || (seed->tag & kItemMarkHighlight) == kItemMarkHighlighted) continue;
        ASSERT_GT(RunNetScan(&state, seed, 0, 0, 0, 0), 0) << net;
        std::set<std::string> reached;
        for (Cell* item : state.queue) {
            auto it = netOfItem.find(item);
            if (it != netOfItem.end()) reached.insert(*it->second);
        }
        EXPECT_EQ(reached, std::set<std::string>{net}) << "the scan from an item of " << net << " reached other nets";
        for (const std::string& n : reached) scannedNetsOf[n]++;
    }
    for (const std::string& net : nets) EXPECT_EQ(scannedNetsOf[net], 1) << net << " is split";
}

// The same boards through the net scan log, as File > Signal Net Scan runs
// it: their nets are whole and apart (above), and the boards ask for no
// clearance, so the log finds nothing to report.
TEST(KiCadNetScanLog, SoundDemoBoardsLogNoError) {
    struct Board {
        const char* path;   // under /usr/share/kicad/demos
        int nets;
    };
    const Board boards[] = {{"ecc83/ecc83-pp.kicad_pcb", 9}, {"pic_programmer/pic_programmer.kicad_pcb", 111}};
    if (std::system("python3 -c '' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is missing";
    for (const Board& board : boards) {
        SCOPED_TRACE(board.path);
        std::string source = std::string("/usr/share/kicad/demos/") + board.path;
        if (!std::filesystem::exists(source)) GTEST_SKIP() << source << " is missing (package kicad-demos)";
        graphicdoc::GraphicDocument doc;
        ASSERT_EQ(doc.Read(ConvertedBoard(source)) & 0xFFFF, kFileTypeNative6);
        doc.window->LogWindow = reinterpret_cast<WindowHandle>(uintptr_t(0x901));
        std::vector<std::string> log;
        EXPECT_EQ(NetScanLog(doc.window, &log), 0);
        std::string summary = std::to_string(board.nets) + " nets scanned, no errors detected.";
        EXPECT_NE(std::find(log.begin(), log.end(), summary), log.end());
        for (size_t i = 4; i < log.size() && !log[i].empty(); i++) ADD_FAILURE() << log[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Demos, KiCadNets,
                         ::testing::Values(KiCadBoard{"pic_programmer", 111}, KiCadBoard{"video", 486},
                                           KiCadBoard{"test_pads_inside_pads", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
