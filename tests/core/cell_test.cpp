// The Cell pool, rings and chains.
#include "core/cell.h"
#include "core/cellprepare.h"
#include "tests/core/test_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace {

using testitems::FreeRecord;
using testitems::FreeRing;
using testitems::NewRing;

bool IsAllZero(const Cell* cell) {
    static const Cell zero = {};
    return std::memcmp(cell, &zero, sizeof(Cell)) == 0;
}

// Walks a ring from its head and collects the members' values, checking the
// back links on the way.
std::vector<int> RingValues(Cell* head) {
    std::vector<int> values;
    for (Cell* c = NextMember(head); c != head; c = NextMember(c)) {
        EXPECT_EQ(NextMember(PrevMember(c)), c);
        values.push_back(c->value);
    }
    return values;
}

std::vector<int> ChainValues(Cell* owner) {
    std::vector<int> values;
    for (Cell* c = owner->link; c; c = c->link) values.push_back(c->value);
    return values;
}

// Takes `count` cells from the pool (fewer when it runs dry); `zeroed` says
// whether every one came cleared.
std::vector<Cell*> TakeCells(long long count, bool& zeroed) {
    std::vector<Cell*> taken;
    taken.reserve(size_t(count));
    zeroed = true;
    for (long long i = 0; i < count; i++) {
        Cell* c = AllocTaggedCell(9);
        if (!c) break;
        zeroed = zeroed && c->link == nullptr && c->a.u == 0 && c->b.u == 0;
        taken.push_back(c);
    }
    return taken;
}

// Takes `all` cells while a preparation is under way, then checks that
// they came zeroed from the readied blocks alone (`blocks` in all after
// it), each once, and that every one comes back.
void TakeAllFromTheReadiedBlocks(long long all, int blocks) {
    bool zeroed = false;
    std::vector<Cell*> taken = TakeCells(all, zeroed);
    ASSERT_EQ(taken.size(), size_t(all));
    FinishPreparingCellPool();
    EXPECT_TRUE(zeroed);
    EXPECT_EQ(CellPoolBlockCount(), blocks) << "no block beyond the readied ones";
    EXPECT_EQ(CellPoolFreeCount(), 0);
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end()) << "a cell handed out twice";
    for (Cell* c : taken) FreeCell(c);
    EXPECT_EQ(CellPoolFreeCount(), all);
}

}  // namespace

TEST(CellPool, CellsComeZeroedAndFreedOnesFirst) {
    Cell* first = AllocCell();
    ASSERT_NE(first, nullptr);
    EXPECT_GE(CellPoolBlockCount(), 1);
    EXPECT_TRUE(IsAllZero(first));

    Cell* second = AllocCell();
    std::memset(second, 0xA5, sizeof(Cell));
    FreeCell(second);
    Cell* again = AllocCell();
    EXPECT_EQ(again, second) << "the free list is a stack";
    EXPECT_TRUE(IsAllZero(again)) << "a reused cell is cleared";
    FreeCell(again);
    FreeCell(first);
    EXPECT_EQ(FreeCell(nullptr), 0);
}

TEST(CellPool, GrowsOnlyWhenEmptyAndHandsANewBlockOutDownwards) {
    FreeCell(AllocCell());  // the pool exists before counting
    const long long left = CellPoolFreeCount();
    const int blocks = CellPoolBlockCount();
    std::vector<Cell*> taken;
    taken.reserve(size_t(left) + 2);
    for (long long i = 0; i < left; i++) taken.push_back(AllocCell());
    EXPECT_EQ(CellPoolBlockCount(), blocks) << "every free cell is used before the pool grows";
    EXPECT_EQ(CellPoolFreeCount(), 0);

    Cell* first = AllocCell();
    Cell* second = AllocCell();
    EXPECT_EQ(CellPoolBlockCount(), blocks + 1);
    EXPECT_EQ(second + 1, first) << "a later cell lies just below the earlier one";
    taken.push_back(first);
    taken.push_back(second);
    for (Cell* c : taken) FreeCell(c);
    EXPECT_EQ(CellPoolFreeCount(), left + kCellsPerBlock);
}

// Readied blocks count as free, serve the next growths before any new
// block is asked for, and hand out zeroed cells; a pool already holding
// enough adds nothing.
TEST(CellPool, ReadiedBlocksServeTheBuildThatFollows) {
    FreeCell(AllocCell());
    const long long left = CellPoolFreeCount();
    const int blocks = CellPoolBlockCount();
    EXPECT_EQ(PrepareCellPool(left), 0) << "enough is free already";
    EXPECT_EQ(PrepareCellPool(left + 2 * kCellsPerBlock + 1), 3);
    EXPECT_EQ(CellPoolBlockCount(), blocks + 3);
    EXPECT_EQ(CellPoolFreeCount(), left + 3 * kCellsPerBlock);
    EXPECT_EQ(PrepareCellPool(left + 3 * kCellsPerBlock), 0) << "the readied blocks count";

    const long long all = left + 3 * kCellsPerBlock;
    bool zeroed = false;
    std::vector<Cell*> taken = TakeCells(all, zeroed);
    ASSERT_EQ(taken.size(), size_t(all));
    EXPECT_TRUE(zeroed);
    EXPECT_EQ(CellPoolBlockCount(), blocks + 3) << "no block beyond the readied ones";
    EXPECT_EQ(CellPoolFreeCount(), 0);
    for (Cell* c : taken) FreeCell(c);
    EXPECT_EQ(CellPoolFreeCount(), all);
}

// A build that starts while the readied blocks are still on their way gets
// zeroed cells from them alone: it takes a block that has arrived, supplies
// one no helper has begun, or waits for one, but never asks for a block
// more, and no block is lost or handed out twice.
TEST(CellPool, BuildBeforeTheReadiedBlocksArriveTakesOnlyThem) {
    FreeCell(AllocCell());
    const long long left = CellPoolFreeCount();
    const int blocks = CellPoolBlockCount();
    const long long all = left + 3 * kCellsPerBlock;
    ASSERT_EQ(StartPreparingCellPool(all), 3);

    TakeAllFromTheReadiedBlocks(all, blocks + 3);
}

// Blocks on their way, begun or not, count as coming: a second estimate
// made while a preparation is under way adds only what the first fell
// short by, and the build takes exactly the blocks of both.
TEST(CellPool, EstimateMadeAgainAddsOnlyTheShortfall) {
    FreeCell(AllocCell());
    const long long left = CellPoolFreeCount();
    const int blocks = CellPoolBlockCount();
    ASSERT_EQ(StartPreparingCellPool(left + 2 * kCellsPerBlock), 2);
    EXPECT_EQ(StartPreparingCellPool(left + 2 * kCellsPerBlock), 0) << "the blocks on their way count";
    EXPECT_EQ(StartPreparingCellPool(left + 3 * kCellsPerBlock), 1);

    TakeAllFromTheReadiedBlocks(left + 3 * kCellsPerBlock, blocks + 3);
}

TEST(CellPool, TaggedCellSplitsTheTagWord) {
    Cell* cell = AllocTaggedCell(0x1234020E);
    EXPECT_EQ(cell->tag, 0x0E);
    EXPECT_EQ(cell->subType, 0x02);
    EXPECT_EQ(cell->value, 0x1234);
    EXPECT_EQ(CellTagWord(cell), 0x1234020Eu);
    FreeCell(cell);
}

TEST(CellPool, GrowAnswersBlocksLeft) {
    int before = CellPoolBlockCount();
    EXPECT_EQ(GrowCellPool(), 512 - (before + 1));
    EXPECT_EQ(CellPoolBlockCount(), before + 1);
}

TEST(CellPool, ThreadsAllocateAndFreeWithoutLosingCells) {
    // Warm the pool so that the count below does not include a new block.
    std::vector<Cell*> warm;
    for (int i = 0; i < 40000; i++) warm.push_back(AllocCell());
    for (Cell* c : warm) FreeCell(c);
    long long freeBefore = CellPoolFreeCount();
    int blocksBefore = CellPoolBlockCount();

    std::vector<std::thread> workers;
    for (int t = 0; t < 4; t++) {
        workers.emplace_back([] {
            std::vector<Cell*> mine;
            for (int round = 0; round < 50; round++) {
                for (int i = 0; i < 200; i++) {
                    Cell* c = AllocTaggedCell(7);
                    ASSERT_NE(c, nullptr);
                    ASSERT_EQ(c->tag, 7);
                    mine.push_back(c);
                }
                for (Cell* c : mine) FreeCell(c);
                mine.clear();
            }
        });
    }
    for (auto& w : workers) w.join();
    // Every cell came back; the count rose only by the cells of any block
    // the workers added.
    const long long added = CellPoolBlockCount() - blocksBefore;
    EXPECT_EQ(CellPoolFreeCount(), freeBefore + added * kCellsPerBlock);
}

// Cells freed in any order while an ordered release lives come back from
// the lowest address up; none is lost, those of a block the pool gained
// meanwhile included, and an inner release leaves the ordering to the
// outer one.
TEST(CellPool, AnOrderedReleaseHandsCellsBackInAddressOrder) {
    FreeCell(AllocCell());   // the pool exists before counting
    const long long freeBefore = CellPoolFreeCount();
    const int blocksBefore = CellPoolBlockCount();
    bool zeroed = false;
    std::vector<Cell*> cells = TakeCells(20000, zeroed);
    std::shuffle(cells.begin(), cells.end(), std::mt19937(5));
    std::vector<Cell*> grown;
    {
        OrderedCellRelease outer;
        {
            OrderedCellRelease inner;
            for (size_t i = 0; i < cells.size() / 2; i++) FreeCell(cells[i]);
        }
        // The pool grows while the release goes on; those cells are freed in it too.
        while (CellPoolBlockCount() == blocksBefore) grown.push_back(AllocCell());
        ASSERT_NE(grown.back(), nullptr);
        for (size_t i = 0; i < 1000; i++) grown.push_back(AllocCell());
        std::shuffle(grown.begin(), grown.end(), std::mt19937(6));
        for (Cell* c : grown) FreeCell(c);
        for (size_t i = cells.size() / 2; i < cells.size(); i++) FreeCell(cells[i]);
    }
    EXPECT_EQ(CellPoolFreeCount(), freeBefore + (CellPoolBlockCount() - blocksBefore) * kCellsPerBlock);
    // A new thread's cache is empty: it takes from the pool's batches alone.
    std::vector<Cell*> again;
    std::thread([&] {
        for (int i = 0; i < 20000; i++) again.push_back(AllocCell());
        for (Cell* c : again) FreeCell(c);
    }).join();
    ASSERT_EQ(again.size(), 20000u);
    EXPECT_TRUE(std::is_sorted(again.begin(), again.end(), std::less<Cell*>()));
    EXPECT_EQ(CellPoolFreeCount(), freeBefore + (CellPoolBlockCount() - blocksBefore) * kCellsPerBlock);
}

TEST(Ring, InsertUnlinkAndMove) {
    Cell* head = NewRing();
    Cell* one = AllocTaggedCell(1 << 16);
    ASSERT_EQ(ListInsertBefore(one, head), 1);
    EXPECT_EQ(NextMember(head), one);
    EXPECT_EQ(PrevMember(head), one) << "a ring of two";

    Cell* two = ListAppendTagged(head, 2 << 16);
    Cell* three = ListAppendTagged(head, 3 << 16);
    EXPECT_EQ(RingValues(head), (std::vector<int>{1, 2, 3}));

    // Appending in front of a member inserts there.
    Cell* between = ListAppendTagged(three, 9 << 16);
    EXPECT_EQ(RingValues(head), (std::vector<int>{1, 2, 9, 3}));
    EXPECT_EQ(ListDeleteCell(between), three);

    EXPECT_EQ(ListMoveBefore(three, one), head) << "answers the former follower";
    EXPECT_EQ(RingValues(head), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(ListMoveBefore(two, two), nullptr);
    EXPECT_EQ(ListMoveBefore(nullptr, two), nullptr);
    EXPECT_EQ(RingValues(head), (std::vector<int>{3, 1, 2}));

    EXPECT_EQ(ListUnlink(one), two);
    EXPECT_EQ(NextMember(one), one);
    EXPECT_EQ(PrevMember(one), one);
    FreeCell(one);
    FreeRing(head);
}

TEST(Ring, AppendingARingMovesAllItsMembersInOrder) {
    Cell* to = NewRing();
    Cell* from = NewRing();
    EXPECT_EQ(ListAppendRing(to, from), 1) << "an empty ring moves nothing";
    EXPECT_TRUE(RingValues(to).empty());
    ListAppendTagged(to, 1 << 16);
    for (int value : {2, 3}) ListAppendTagged(from, uint32_t(value) << 16);
    EXPECT_EQ(ListAppendRing(to, from), 1);
    EXPECT_EQ(RingValues(to), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(PrevMember(NextMember(to)), to) << "linked both ways";
    EXPECT_EQ(NextMember(PrevMember(to)), to);
    EXPECT_TRUE(RingValues(from).empty());
    EXPECT_EQ(ListAppendRing(to, to), 0);
    EXPECT_EQ(ListAppendRing(nullptr, from), 0);
    EXPECT_EQ(RingValues(to), (std::vector<int>{1, 2, 3}));
    FreeRing(to);
    FreeRing(from);
}

TEST(Ring, UnlinkOfTheOnlyMemberAnswersTheHead) {
    Cell* head = NewRing();
    Cell* only = ListAppendCell(head);
    EXPECT_EQ(ListUnlink(only), head);
    EXPECT_EQ(NextMember(head), head);
    EXPECT_EQ(PrevMember(head), head);
    EXPECT_EQ(ListDeleteCell(only), nullptr) << "a ring of one has no follower to answer";
    FreeCell(head);
}

TEST(Ring, NullArgumentsChangeNothing) {
    Cell* head = NewRing();
    EXPECT_EQ(ListInsertBefore(nullptr, head), 0);
    EXPECT_EQ(ListInsertBefore(head, nullptr), 0);
    EXPECT_EQ(ListUnlink(nullptr), nullptr);
    EXPECT_EQ(ListAppendCell(nullptr), nullptr);
    EXPECT_EQ(ListAppendTagged(nullptr, 5), nullptr);
    EXPECT_EQ(ListDeleteCell(nullptr), nullptr);
    EXPECT_EQ(DeleteRecord(nullptr), nullptr);
    EXPECT_EQ(NextMember(head), head);
    FreeCell(head);
}

TEST(Chain, AppendOrderDependsOnWhatIsGiven) {
    Cell* record = AllocCell();
    Cell* c = record;
    for (int v = 1; v <= 3; v++) c = ChainAppend(c, uint32_t(v) << 16);
    EXPECT_EQ(ChainValues(record), (std::vector<int>{1, 2, 3})) << "on the returned cell: call order";
    FreeChain(record);
    for (int v = 1; v <= 3; v++) ChainAppend(record, uint32_t(v) << 16);
    EXPECT_EQ(ChainValues(record), (std::vector<int>{3, 2, 1})) << "on the record: reverse order";

    // Inserting behind a sub-cell keeps the rest of the chain behind it.
    ChainAppend(record->link, 7u << 16);
    EXPECT_EQ(ChainValues(record), (std::vector<int>{3, 7, 2, 1}));

    Cell* loose = ChainAppend(nullptr, 5);
    EXPECT_EQ(loose->link, nullptr);
    EXPECT_EQ(loose->tag, 5);
    FreeCell(loose);
    FreeRecord(record);
}

TEST(Chain, ValuesKeepDoublesAndPointers) {
    Cell* record = AllocCell();
    int target = 0;
    Cell* v = ChainAppendValue(record, 9, 3, WordOf(-2.5e300), WordOfPtr(&target));
    EXPECT_EQ(v->a.d, -2.5e300);
    EXPECT_EQ(v->b.ptr, &target);
    Cell* f = ChainAppendFields(v, 10, 4, 0xBEEF, WordOfInt(-7), WordOfInt(1ll << 40));
    EXPECT_EQ(CellTagWord(f), 0xBEEF040Au);
    EXPECT_EQ(f->a.i, -7);
    EXPECT_EQ(f->b.i, 1ll << 40);
    FreeRecord(record);
}

TEST(Chain, PushCellCopyClearsTheLinkAndPushesInFront) {
    Cell* record = AllocCell();
    Cell* source = AllocTaggedCell(0x00050403);
    source->a.d = 1.25;
    source->link = record;  // must not be copied
    Cell* first = ChainAppend(record, 1);
    Cell* copy = PushCellCopy(&record->link, source);
    EXPECT_EQ(record->link, copy);
    EXPECT_EQ(copy->link, first);
    EXPECT_EQ(CellTagWord(copy), 0x00050403u);
    EXPECT_EQ(copy->a.d, 1.25);

    Cell* zero = PushCellCopy(nullptr, nullptr);
    EXPECT_TRUE(IsAllZero(zero));
    FreeCell(zero);
    FreeCell(source);
    FreeRecord(record);
}

TEST(Chain, FreeChainAndDropChainText) {
    FreeCell(AllocCell());  // the pool exists before counting
    long long freeBefore = CellPoolFreeCount();
    Cell* record = AllocCell();
    EXPECT_EQ(FreeChain(record), 1) << "no chain: nothing happens";
    EXPECT_EQ(FreeChain(nullptr), 0);
    EXPECT_EQ(DropChainText(nullptr), nullptr);

    // attribute, text, text, attribute
    Cell* c = ChainAppend(record, 3);
    c = ChainAppend(c, 0);
    c = ChainAppend(c, 0);
    Cell* second = ChainAppend(c, 4);
    Cell* kept = DropChainText(record);
    EXPECT_EQ(kept, second);
    std::vector<int> tags;
    for (Cell* s = record->link; s; s = s->link) tags.push_back(s->tag);
    EXPECT_EQ(tags, (std::vector<int>{3, 4}));

    FreeChain(record);
    EXPECT_EQ(record->link, nullptr);
    EXPECT_EQ(DropChainText(record), record);
    FreeCell(record);
    EXPECT_EQ(CellPoolFreeCount(), freeBefore) << "every cell went back";
}

#ifdef QV_POISON_CELLS
// The sanitizer build stops on a broken pool rule instead of corrupting the
// free list or a ring.
TEST(CellPoolDeathTest, BrokenRulesStopTheProgram) {
    const struct {
        const char* name;
        void (*fault)();
        const char* message;
    } cases[] = {
        {"a cell freed twice", [] { Cell* c = AllocCell(); FreeCell(c); FreeCell(c); }, "freed again"},
        {"a cell freed twice after its batch went back",
         [] {
             std::vector<Cell*> more;
             for (int i = 0; i < kCellCacheLimit; i++) more.push_back(AllocCell());
             Cell* c = AllocCell();
             FreeCell(c);
             for (Cell* m : more) FreeCell(m);   // the thread's cache goes back with c in it
             FreeCell(c);
         },
         "freed again"},
        {"a loose cell unlinked", [] { ListUnlink(AllocCell()); }, "not linked"},
        {"inserting before a loose cell", [] { ListInsertBefore(AllocCell(), AllocCell()); }, "not linked"},
        {"a copy of a member unlinked",
         [] {
             Cell* head = NewRing();
             Cell* member = ListAppendCell(head);
             ListUnlink(PushCellCopy(nullptr, member));
         },
         "not linked"},
    };
    for (const auto& c : cases) EXPECT_DEATH(c.fault(), c.message) << c.name;
}
#endif
