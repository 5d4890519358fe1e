// The Cell pool and the ring and chain operations. The pool hands out Cells
// from 8 MB blocks that are never returned. Worker threads allocate and free
// Cells while the user-interface thread does too, so the shared free list is
// guarded by a spin lock; each thread keeps a cache of free Cells in front of
// it (cell.h holds its fast paths) and moves whole batches under one lock.
#include "core/cell.h"
#include "core/cellprepare.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <thread>

#include "platform/memory.h"
#include "platform/threadend.h"

constinit thread_local CellCache tCellCache = {nullptr, 0, nullptr, nullptr};

namespace {

// Freed cells wait in batches: chains linked through their link words whose
// first cell also holds, in word A, the first cell of the next batch and, in
// word B, its own count. A thread takes or gives back a whole batch under one
// lock without walking it.
struct CellPool {
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
    Cell* batches = nullptr;    // first cell of the latest batch
    Cell* freshLow = nullptr;   // never-used cells of the newest block: freshLow
    Cell* freshTop = nullptr;   //   up to (not including) freshTop
    long long batchCells = 0;   // cells waiting in batches
    int blockCount = 0;
    int toSupply = 0;           // blocks a preparation will supply, not yet begun
    int inFlight = 0;           // blocks a preparation's helper is supplying now
    int readyCount = 0;         // blocks supplied ahead, not yet handed out
    Cell* blocks[kCellBlockLimit] = {};
    Cell* ready[kCellBlockLimit] = {};
};

CellPool pool;

constexpr int kFreshRun = 4096;   // never-used cells a thread takes at a time (128 KB)
constexpr unsigned kPrepareThreads = 3;   // helper threads that supply blocks side by side

void LockPool() {
    while (pool.busy.test_and_set(std::memory_order_acquire)) {
        while (pool.busy.test(std::memory_order_relaxed)) std::this_thread::yield();
    }
}

void UnlockPool() { pool.busy.clear(std::memory_order_release); }

// A batch's first cell keeps words A and B readable while it waits, so the
// pool can read them in the sanitizer build.
void OpenBatchWords(Cell* cell) {
#ifdef QV_POISON_CELLS
    ASAN_UNPOISON_MEMORY_REGION(&cell->a, 2 * sizeof(CellWord));
#else
    (void)cell;
#endif
}

// Caller holds the lock.
void PushBatchLocked(Cell* first, long long count) {
    OpenBatchWords(first);
    first->a.cell = pool.batches;
    first->b.i = count;
    pool.batches = first;
    pool.batchCells += count;
}

void PushBatch(Cell* first, long long count) {
    LockPool();
    PushBatchLocked(first, count);
    UnlockPool();
}

// Never-used cells from low up to top become a batch, linked downwards in
// the order they would have been handed out. Caller holds the lock.
void PushFreshLocked(Cell* low, Cell* top) {
    if (low == top) return;
    Cell* next = nullptr;
    for (Cell* c = low; c != top; c++) {
        UnpoisonCell(c);
        c->link = next;
        PoisonFreeCell(c);
        next = c;
    }
    PushBatchLocked(next, top - low);
}

// Caller holds the lock. What is left of the previous block's never-used
// cells becomes a batch; the new block (one supplied ahead, if any) is
// handed out from its top down. While a preparation's blocks are on their
// way the caller rather supplies one that no helper has begun, or waits
// for one, than ask the system for one more; the lock is let go meanwhile,
// so that the helpers can hand theirs in.
int GrowLocked() {
    Cell* block = nullptr;
    while (!block) {
        if (pool.readyCount > 0) {
            block = pool.ready[--pool.readyCount];
        } else if (pool.toSupply > 0) {
            pool.toSupply--;
            pool.inFlight++;
            UnlockPool();
            block = static_cast<Cell*>(AllocatePoolBlock(kCellBlockBytes));
            LockPool();
            pool.inFlight--;
            if (block) pool.blocks[pool.blockCount++] = block;
        } else if (pool.inFlight > 0) {
            UnlockPool();
            std::this_thread::yield();
            LockPool();
        } else {
            if (pool.blockCount >= kCellBlockLimit) return 0;
            block = static_cast<Cell*>(AllocatePoolBlock(kCellBlockBytes));
            if (!block) return 0;
            pool.blocks[pool.blockCount++] = block;
        }
    }
    PushFreshLocked(pool.freshLow, pool.freshTop);
#ifdef QV_POISON_CELLS
    ASAN_POISON_MEMORY_REGION(block, kCellBlockBytes);
#endif
    pool.freshLow = block;
    pool.freshTop = block + kCellsPerBlock;
    return 512 - pool.blockCount;
}

// Has the system supply the pages of the cells from low up to top now, the
// highest first, as the pool hands them out from the top down.
void PrefaultCells(Cell* low, Cell* top) {
    constexpr long long kStep = (2 << 20) / sizeof(Cell);   // a large page of cells
    for (Cell* end = top; end > low; end -= std::min<long long>(kStep, end - low)) {
        Cell* start = end - std::min<long long>(kStep, end - low);
        PrefaultBlock(start, size_t(end - start) * sizeof(Cell));
    }
}

// Supplies a preparation's blocks not yet begun, one at a time, each handed
// to the pool as soon as the system has cleared its pages. Runs on the
// helper threads and, for what they leave, on the thread that ends a
// preparation.
void SupplyReadyBlocks() {
    LockPool();
    while (pool.toSupply > 0) {
        pool.toSupply--;
        pool.inFlight++;
        UnlockPool();
        Cell* block = static_cast<Cell*>(AllocatePoolBlock(kCellBlockBytes));
        if (block) PrefaultCells(block, block + kCellsPerBlock);
        LockPool();
        pool.inFlight--;
        if (!block) continue;
#ifdef QV_POISON_CELLS
        ASAN_POISON_MEMORY_REGION(block, kCellBlockBytes);
#endif
        pool.blocks[pool.blockCount++] = block;
        pool.ready[pool.readyCount++] = block;
    }
    UnlockPool();
}

// The cells a thread frees while it holds an OrderedCellRelease: a bit a
// cell of each block of the pool, made as a block's first cell is marked.
struct ReleasedCells {
    Cell* bases[kCellBlockLimit];   // the pool's blocks as the release began, in address order
    uint64_t* marks[kCellBlockLimit] = {};
    int blocks = 0;
    int last = 0;   // the block the latest cell lay in
};
constexpr int kMarkWords = kCellsPerBlock / 64;

struct CellOrdering {
    int depth;                // OrderedCellRelease scopes open on the thread
    ReleasedCells* released;  // made as the first full cache is marked
};
constinit thread_local CellOrdering tOrdering = {0, nullptr};

// The block of the pool that holds `cell`, or -1.
int BlockOf(ReleasedCells& r, const Cell* cell) {
    auto holds = [&](int i) { return cell >= r.bases[i] && cell < r.bases[i] + kCellsPerBlock; };
    if (r.blocks > 0 && holds(r.last)) return r.last;
    int i = int(std::upper_bound(r.bases, r.bases + r.blocks, cell, std::less<const Cell*>()) - r.bases) - 1;
    if (i < 0 || !holds(i)) return -1;
    r.last = i;
    return i;
}

// Marks the cells of the thread's cache in `r` and empties it; answers
// those it cannot mark (of a block the pool gained since, or when there is
// no memory for the block's bits), linked, and their count.
Cell* MarkCache(ReleasedCells& r, long long* strays) {
    Cell* stray = nullptr;
    *strays = 0;
    for (Cell* c = tCellCache.first; c;) {
        Cell* next = c->link;
        const int b = BlockOf(r, c);
        if (b >= 0 && !r.marks[b]) r.marks[b] = new (std::nothrow) uint64_t[kMarkWords]();
        if (b < 0 || !r.marks[b]) {
            c->link = stray;
            stray = c;
            ++*strays;
        } else {
            const size_t at = size_t(c - r.bases[b]);
            r.marks[b][at / 64] |= uint64_t(1) << (at % 64);
        }
        c = next;
    }
    tCellCache.first = nullptr;
    tCellCache.count = 0;
    return stray;
}

// Gives the thread's freed cells back to the pool as one batch; during an
// ordered release, marks them instead (unless there is no memory to mark
// them in: freeing never fails).
void ReturnCache() {
    if (!tCellCache.first) return;
    if (tOrdering.depth > 0 && !tOrdering.released) {
        if (auto* r = new (std::nothrow) ReleasedCells()) {
            LockPool();
            r->blocks = pool.blockCount;
            std::copy(pool.blocks, pool.blocks + pool.blockCount, r->bases);
            UnlockPool();
            std::sort(r->bases, r->bases + r->blocks, std::less<Cell*>());
            tOrdering.released = r;
        }
    }
    if (tOrdering.released) {
        long long strays = 0;
        if (Cell* stray = MarkCache(*tOrdering.released, &strays)) PushBatch(stray, strays);
        return;
    }
    PushBatch(tCellCache.first, tCellCache.count);
    tCellCache.first = nullptr;
    tCellCache.count = 0;
}

// Hands a thread's cells back when the thread ends, so no Cell is stranded.
void ReturnThreadCells() {
    ReturnCache();
    LockPool();
    PushFreshLocked(tCellCache.freshLow, tCellCache.freshTop);
    UnlockPool();
    tCellCache = CellCache{nullptr, 0, nullptr, nullptr};
}

// Fills the thread's empty cache: a waiting batch whole, else a run of
// never-used cells (growing the pool when the newest block is used up).
void RefillCache() {
    AtThreadEnd(ReturnThreadCells);
    LockPool();
    if (Cell* batch = pool.batches) {
        pool.batches = batch->a.cell;
        pool.batchCells -= batch->b.i;
        tCellCache.first = batch;
        tCellCache.count = int(batch->b.i);
        PoisonFreeCell(batch);
    } else {
        if (pool.freshTop == pool.freshLow) GrowLocked();
        Cell* top = pool.freshTop;
        Cell* low = top - (top - pool.freshLow < kFreshRun ? top - pool.freshLow : kFreshRun);
        pool.freshTop = low;
        tCellCache.freshLow = low;
        tCellCache.freshTop = top;
    }
    UnlockPool();
}

// Hands the marked cells to the pool in batches of consecutive cells, each
// linked upwards, the lowest batch on top: the pool hands them out from the
// lowest address up.
void ReturnReleased(ReleasedCells& r) {
    Cell* first = nullptr;
    int count = 0;
    for (int b = r.blocks - 1; b >= 0; b--) {
        const uint64_t* marks = r.marks[b];
        if (!marks) continue;
        for (int w = kMarkWords - 1; w >= 0; w--) {
            for (uint64_t bits = marks[w]; bits;) {
                const int bit = 63 - __builtin_clzll(bits);
                bits &= ~(uint64_t(1) << bit);
                Cell* c = r.bases[b] + (size_t(w) * 64 + size_t(bit));
                c->link = first;
                first = c;
                if (++count == kCellCacheLimit) {
                    PushBatch(first, count);
                    first = nullptr;
                    count = 0;
                }
            }
        }
        delete[] marks;
    }
    if (count > 0) PushBatch(first, count);
}

}  // namespace

OrderedCellRelease::OrderedCellRelease() { tOrdering.depth++; }

OrderedCellRelease::~OrderedCellRelease() {
    if (--tOrdering.depth > 0 || !tOrdering.released) return;
    ReleasedCells* r = tOrdering.released;
    tOrdering.released = nullptr;
    ReturnReleased(*r);
    delete r;
}

#ifdef QV_POISON_CELLS
void CellCheckFailed(const char* rule, const Cell* cell) {
    std::fprintf(stderr, "Cell pool: %s (cell %p)\n", rule, static_cast<const void*>(cell));
    __sanitizer_print_stack_trace();
    std::abort();
}
#endif

int GrowCellPool() {
    LockPool();
    int answer = GrowLocked();
    UnlockPool();
    return answer;
}

int StartPreparingCellPool(long long cells) {
    LockPool();
    long long coming = (long long)pool.readyCount + pool.toSupply + pool.inFlight;
    long long have = tCellCache.count + (tCellCache.freshTop - tCellCache.freshLow) + pool.batchCells +
                     (pool.freshTop - pool.freshLow) + coming * kCellsPerBlock;
    long long wanted = (cells - have + kCellsPerBlock - 1) / kCellsPerBlock;
    int count = int(std::min<long long>(std::max<long long>(wanted, 0),
                                        kCellBlockLimit - pool.blockCount - pool.toSupply - pool.inFlight));
    pool.toSupply += count;
    Cell* freshLow = pool.freshLow;
    Cell* freshTop = pool.freshTop;
    UnlockPool();
    if (count == 0) return 0;

    // The system clears each page of a new block as it is first written,
    // which costs about as much as filling the cells: helper threads take
    // that on side by side while the building thread goes on, the first
    // helper beginning with the pages of the block now being handed out.
    // They end by themselves once every block is begun, and touch nothing
    // but the pool's memory.
    unsigned helpers = std::min({std::thread::hardware_concurrency(), kPrepareThreads, unsigned(count)});
    std::thread([freshLow, freshTop] {
        PrefaultCells(freshLow, freshTop);
        SupplyReadyBlocks();
    }).detach();
    for (unsigned t = 1; t < helpers; t++) std::thread(SupplyReadyBlocks).detach();
    return count;
}

void FinishPreparingCellPool() {
    SupplyReadyBlocks();
    LockPool();
    while (pool.inFlight > 0) {
        UnlockPool();
        std::this_thread::yield();
        LockPool();
    }
    UnlockPool();
}

int PrepareCellPool(long long cells) {
    const int before = CellPoolBlockCount();
    if (StartPreparingCellPool(cells) == 0) return 0;
    FinishPreparingCellPool();
    return CellPoolBlockCount() - before;
}

Cell* AllocCellSlow() {
    RefillCache();
    if (!tCellCache.first && tCellCache.freshTop == tCellCache.freshLow) return nullptr;
    return AllocCell();
}

Cell* AllocTaggedCell(uint32_t tagWord) {
    Cell* cell = AllocCell();
    if (cell) SetCellTagWord(cell, tagWord);
    return cell;
}

int FreeCellSlow(Cell* cell) {
    // The cache is full: hand it back whole and start a new one with the cell.
    ReturnCache();
    cell->link = nullptr;
    PoisonFreeCell(cell);
    tCellCache.first = cell;
    tCellCache.count = 1;
    return 1;
}

int CellPoolBlockCount() {
    LockPool();
    int count = pool.blockCount;
    UnlockPool();
    return count;
}

long long CellPoolFreeCount() {
    LockPool();
    long long count = tCellCache.count + (tCellCache.freshTop - tCellCache.freshLow);
    count += pool.freshTop - pool.freshLow + (long long)pool.readyCount * kCellsPerBlock;
    for (Cell* batch = pool.batches; batch; batch = batch->a.cell) count += batch->b.i;
    UnlockPool();
    return count;
}

// ---- Rings

int ListInsertBefore(Cell* cell, Cell* member) {
    if (!cell || !member) return 0;
    CheckLinkedMember(member);
    Cell* previous = member->a.cell;
    cell->b.cell = member;
    cell->a.cell = previous;
    previous->b.cell = cell;
    member->a.cell = cell;
    return 1;
}

Cell* ListUnlink(Cell* cell) {
    if (!cell) return nullptr;
    CheckLinkedMember(cell);
    Cell* previous = cell->a.cell;
    Cell* next = cell->b.cell;
    previous->b.cell = next;
    next->a.cell = previous;
    MakeRingOfOne(cell);
    return next;
}

Cell* ListAppendCell(Cell* ring) {
    return ListAppendTagged(ring, 0);
}

Cell* ListAppendTagged(Cell* ring, uint32_t tagWord) {
    if (!ring) return nullptr;
    Cell* cell = AllocTaggedCell(tagWord);
    if (!cell) return nullptr;
    ListInsertBefore(cell, ring);
    return cell;
}

Cell* ListDeleteCell(Cell* cell) {
    if (!cell) return nullptr;
    Cell* next = ListUnlink(cell);
    // A ring of one answers itself as its follower; it is freed, so answer null.
    if (next == cell) next = nullptr;
    FreeCell(cell);
    return next;
}

Cell* DeleteRecord(Cell* cell) {
    if (!cell) return nullptr;
    FreeChain(cell);
    return ListDeleteCell(cell);
}

Cell* ListMoveBefore(Cell* cell, Cell* member) {
    if (!cell || !member || cell == member) return nullptr;
    Cell* next = ListUnlink(cell);
    ListInsertBefore(cell, member);
    return next;
}

int ListAppendRing(Cell* to, Cell* from) {
    if (!to || !from || to == from) return 0;
    if (NextMember(from) == from) return 1;
    CheckLinkedMember(to);
    CheckLinkedMember(from);
    Cell* first = NextMember(from);
    Cell* last = PrevMember(from);
    Cell* end = PrevMember(to);
    end->b.cell = first;
    first->a.cell = end;
    last->b.cell = to;
    to->a.cell = last;
    MakeRingOfOne(from);
    return 1;
}

// ---- Chains

Cell* ChainAppend(Cell* owner, uint32_t tagWord) {
    Cell* cell = AllocTaggedCell(tagWord);
    if (!cell) return nullptr;
    if (owner) {
        cell->link = owner->link;
        owner->link = cell;
    }
    return cell;
}

Cell* ChainAppendValue(Cell* owner, uint8_t tag, uint8_t subType, CellWord a, CellWord b) {
    return ChainAppendFields(owner, tag, subType, 0, a, b);
}

Cell* ChainAppendFields(Cell* owner, uint8_t tag, uint8_t subType, uint16_t value, CellWord a, CellWord b) {
    Cell* cell = ChainAppend(owner, tag | (uint32_t(subType) << 8) | (uint32_t(value) << 16));
    if (!cell) return nullptr;
    cell->a = a;
    cell->b = b;
    return cell;
}

Cell* PushCellCopy(Cell** linkWord, const Cell* source) {
    Cell* cell = AllocCell();
    if (!cell) return nullptr;
    if (source) {
        std::memcpy(cell, source, sizeof(Cell));
        cell->link = nullptr;
    }
    if (linkWord) {
        cell->link = *linkWord;
        *linkWord = cell;
    }
    return cell;
}

int FreeChain(Cell* cell) {
    if (!cell) return 0;
    Cell* c = cell->link;
    cell->link = nullptr;
    // Cell by cell into the thread's cache: the chain has to be walked to
    // find its end anyway, and the cache goes back to the pool in batches.
    while (c) {
        Cell* next = c->link;
        FreeCell(c);
        c = next;
    }
    return 1;
}

Cell* DropChainText(Cell* cell) {
    if (!cell) return nullptr;
    Cell* kept = cell;
    Cell* sub = cell->link;
    while (sub) {
        Cell* next = sub->link;
        if (sub->tag == 0) {
            kept->link = next;
            FreeCell(sub);
        } else {
            kept = sub;
        }
        sub = next;
    }
    return kept;
}
