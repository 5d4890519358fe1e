// The indexes of the engine and of the milling order against plain walks:
// flood fills and track isolations of random boards make the same items,
// in the same order, with and without the steps' grids; the nearest-point
// grid answers what a scan of the work list in order answers.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/undo.h"
#include "isolation/isolation.h"
#include "isolation/nearest.h"
#include "tests/isolation/isofixture.h"

namespace {

using isofixture::IsoRunTest;
using namespace testitems;

TEST_F(IsoRunTest, IndexedRunsMakeWhatPlainWalksMake) {
    struct Case {
        const char* name;
        unsigned seed;
        int tracks;
        bool flood;
    } cases[] = {
        {"flood fill, sparse", 1, 12, true},
        {"flood fill, dense", 2, 60, true},
        {"track isolation, three passes and an area flood", 3, 40, false},
        {"track isolation, dense", 4, 90, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Cell* m = NextMember(head); m != head;) m = m->tag == kTagHeaderRecord ? NextMember(m) : DeleteRecord(m);
        Square(0, 0, 1, 1);
        // Through pads are copper of layer 0: they are obstacles, and on the
        // flood's layer they get thermal spokes.
        CellWord zero = {}, none = {};
        if (c.flood) {
            FloodSetup(0.01, 0.008);
            ChainAppendValue(GetHeaderRecord(head, kHeaderKeyFloodFill), kFloodSourceLayer, 0, zero, none);
        } else {
            ChainAppendValue(Side(kHeaderKeyTopIsolation, 3, 0.01, 0.002, 0.005, 0.01, 0.25), kIsoSourceLayer, 0, zero,
                             none);
        }
        RandomCopper(c.seed, c.tracks);
        size_t made = 0;
        auto run = [&](IsolationSearch search) {
            window->WorkerCommand = c.flood ? kFloodHorizontal | kFloodDiagonal : kIsolateTop;
            if (c.flood) FloodFillRun(window, search);
            else TrackIsolationRun(window, search);
            std::string text = doc.Write();
            made = Made().size();
            EXPECT_EQ(UndoStep(window, 0), 1);
            return text;
        };
        std::string indexed = run(IsolationSearch::kIndexed);
        EXPECT_GT(made, 100u);
        std::string plain = run(IsolationSearch::kPlainLoops);
        EXPECT_TRUE(indexed == plain) << "the index changed the items made";
    }
}

// The scan the grid stands for: the smallest squared distance, the lowest
// entry on a tie, then its first point.
bool ScanNearest(const std::vector<std::vector<std::pair<double, double>>>& entries, const std::vector<bool>& gone,
                 double x, double y, uint32_t* entry, uint8_t* which) {
    bool found = false;
    double best = 0;
    for (uint32_t k = 0; k < entries.size(); k++) {
        if (gone[k]) continue;
        for (uint8_t w = 0; w < entries[k].size(); w++) {
            double dx = entries[k][w].first - x, dy = entries[k][w].second - y, d = dx * dx + dy * dy;
            if (!found || d < best) found = true, best = d, *entry = k, *which = w;
        }
    }
    return found;
}

TEST(NearestPoints, AnswersAsTheScanOfTheListInOrder) {
    struct Case {
        const char* name;
        int entries;
        double spread;     // points on a grid of 0.01 within this square: many ties
        double startX;     // the tool's first position
    } cases[] = {
        {"a few points", 5, 0.05, 0.0},
        {"many ties", 400, 0.1, 0.05},
        {"spread out, the tool far away", 2000, 5.0, -300.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> at(0, int(c.spread * 100));
        std::vector<std::vector<std::pair<double, double>>> entries(c.entries);
        NearestPoints grid;
        for (uint32_t k = 0; k < entries.size(); k++) {
            for (uint8_t w = 0; w < (k % 3 ? 2 : 1); w++) {
                entries[k].push_back({at(rng) * 0.01, at(rng) * 0.01});
                grid.Add(entries[k][w].first, entries[k][w].second, k, w);
            }
        }
        std::vector<bool> gone(entries.size(), false);
        double x = c.startX, y = 0;
        for (int step = 0; step <= c.entries; step++) {
            uint32_t want = 0, got = 0;
            uint8_t wantWhich = 0, gotWhich = 0;
            double d2;
            bool expected = ScanNearest(entries, gone, x, y, &want, &wantWhich);
            ASSERT_EQ(grid.Nearest(x, y, &got, &gotWhich, &d2), expected) << "step " << step;
            if (!expected) break;
            ASSERT_EQ(got, want) << "step " << step;
            ASSERT_EQ(gotWhich, wantWhich) << "step " << step;
            // The tool cuts to the entry's other end, as a milled piece does.
            const auto& ends = entries[got];
            x = ends.back().first, y = ends.back().second;
            gone[got] = true;
            grid.Remove(got);
        }
    }
}

}  // namespace
