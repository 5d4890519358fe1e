// Threads that end under Windows: the thread_local storage of an ending
// thread is freed before the destructors of its thread_local objects would
// run, so the per-thread caches are handed back by the thread's guard. A
// thread hands its Cells back to the pool, drawing threads free their
// scratch and many of them end without a fault, drawing what this thread
// draws.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/cell.h"
#include "platform/threadend.h"
#include "render/circles.h"
#include "render/raster.h"

namespace {

std::atomic<int> scratchAlive{0};
struct CountedScratch {
    CountedScratch() { scratchAlive++; }
    ~CountedScratch() { scratchAlive--; }
};

constexpr int32_t kSide = 1200;   // room for circles of the radii kept per thread

// Rings, thick and thin arcs and discs of small and large radii on a Canvas
// of its own.
std::vector<uint32_t> DrawShapes() {
    std::vector<uint32_t> pixels(size_t(kSide) * kSide, 0);
    Canvas canvas = {0, -1, pixels.data(), kSide - 1, kSide - 1, kSide * 4};
    for (int32_t r : {2, 40, 300, 580}) {
        CanvasRing(&canvas, 0x112233, 0x445566, r, r / 2, 600, 600);
        CanvasThickArc(&canvas, 0x778899, 7, r, 600, 600, 0x1000, 0x9000);
        CanvasArc(&canvas, 0xAABBCC, r, 600, 600, 0x3000, 0x4000);
        CanvasDisc(&canvas, 0x0F0F0F, 2 * (r / 3) + 1, 600, 600);
    }
    return pixels;
}

}  // namespace

TEST(ThreadEnd, EndingThreadsHandTheirCellsBack) {
    // Warm the pool so that the count below does not include a new block.
    std::vector<Cell*> warm;
    for (int i = 0; i < 40000; i++) warm.push_back(AllocCell());
    for (Cell* c : warm) FreeCell(c);
    const long long freeBefore = CellPoolFreeCount();
    const int blocksBefore = CellPoolBlockCount();
    for (int round = 0; round < 3; round++) {
        std::vector<std::thread> workers;
        for (int t = 0; t < 4; t++) {
            workers.emplace_back([] {
                ThreadEndGuard ending;
                std::vector<Cell*> mine;
                for (int i = 0; i < 3000; i++) mine.push_back(AllocCell());
                for (size_t i = 0; i < mine.size(); i += 2) FreeCell(mine[i]);
                for (size_t i = 1; i < mine.size(); i += 2) FreeCell(mine[i]);
            });
        }
        for (std::thread& w : workers) w.join();
    }
    const long long added = CellPoolBlockCount() - blocksBefore;
    EXPECT_EQ(CellPoolFreeCount(), freeBefore + added * kCellsPerBlock);
}

TEST(ThreadEnd, ScratchEndsWithItsThread) {
    const int before = scratchAlive;
    for (int t = 0; t < 20; t++) {
        std::thread([] {
            ThreadEndGuard ending;
            ThreadScratch<CountedScratch>();
        }).join();
        EXPECT_EQ(scratchAlive, before) << t;
    }
}

TEST(ThreadEnd, ManyDrawingThreadsEndAndDrawAlike) {
    InitRasterTables();
    const std::vector<uint32_t> here = DrawShapes();
    for (int round = 0; round < 25; round++) {
        std::vector<std::vector<uint32_t>> drawn(4);
        std::vector<std::thread> threads;
        for (size_t t = 0; t < drawn.size(); t++)
            threads.emplace_back([&drawn, t] {
                ThreadEndGuard ending;
                drawn[t] = DrawShapes();
            });
        for (std::thread& t : threads) t.join();
        for (const std::vector<uint32_t>& d : drawn) ASSERT_TRUE(d == here) << "round " << round;
    }
}
