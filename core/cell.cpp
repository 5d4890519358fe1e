// The Cell pool and the ring and chain operations. The pool hands out Cells
// from 8 MB blocks that are never returned. Worker threads allocate and free
// Cells while the user-interface thread does too, so the shared free list is
// guarded by a spin lock; each thread keeps a cache of free Cells in front of
// it (cell.h holds its fast paths) and moves whole batches under one lock.
#include "core/cell.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/memory.h"

constinit thread_local CellCache tCellCache = {nullptr, nullptr, 0};

namespace {

struct CellPool {
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
    Cell* freeList = nullptr;
    int blockCount = 0;
    Cell* blocks[kCellBlockLimit] = {};
};

CellPool pool;

void LockPool() {
    while (pool.busy.test_and_set(std::memory_order_acquire)) {
        while (pool.busy.test(std::memory_order_relaxed)) std::this_thread::yield();
    }
}

void UnlockPool() { pool.busy.clear(std::memory_order_release); }

// Caller holds the lock.
int GrowLocked() {
    if (pool.blockCount >= kCellBlockLimit) return 0;
    Cell* block = static_cast<Cell*>(AllocatePoolBlock(kCellBlockBytes));
    if (!block) return 0;
    pool.blocks[pool.blockCount++] = block;
    // Pushed in ascending order, so the highest cell is handed out first and
    // allocation runs downwards through the block.
    Cell* top = pool.freeList;
    for (int i = 0; i < kCellsPerBlock; i++) {
        block[i].link = top;
        top = &block[i];
    }
    pool.freeList = top;
    return 512 - pool.blockCount;
}

constexpr int kCacheBatch = 256;              // cells moved per lock

// Gives the whole cache back to the shared list in one splice.
void ReturnCache() {
    if (!tCellCache.first) return;
    LockPool();
    tCellCache.last->link = pool.freeList;
    pool.freeList = tCellCache.first;
    UnlockPool();
    tCellCache = CellCache{nullptr, nullptr, 0};
}

// Hands a thread's cache back when the thread ends, so no Cell is stranded.
struct CacheReturner {
    ~CacheReturner() { ReturnCache(); }
};

// Takes up to one batch from the shared list (growing the pool when it is
// empty) into the empty cache; keeps the list's order, so cells still come
// downwards through a fresh block.
void RefillCache() {
    static thread_local CacheReturner returner;
    (void)&returner;
    LockPool();
    if (!pool.freeList) GrowLocked();
    Cell* first = pool.freeList;
    Cell* last = nullptr;
    int count = 0;
    for (Cell* c = first; c && count < kCacheBatch; c = c->link) {
        last = c;
        count++;
    }
    if (last) {
        pool.freeList = last->link;
        last->link = nullptr;
    }
    UnlockPool();
    tCellCache = CellCache{count ? first : nullptr, last, count};
}

}  // namespace

int GrowCellPool() {
    LockPool();
    int answer = GrowLocked();
    UnlockPool();
    return answer;
}

Cell* AllocCellSlow() {
    RefillCache();
    return tCellCache.first ? AllocCell() : nullptr;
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
    tCellCache = CellCache{cell, cell, 1};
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
    long long count = tCellCache.count;
    for (Cell* c = pool.freeList; c; c = c->link) count++;
    UnlockPool();
    return count;
}

// ---- Rings

int ListInsertBefore(Cell* cell, Cell* member) {
    if (!cell || !member) return 0;
    Cell* previous = member->a.cell;
    cell->b.cell = member;
    cell->a.cell = previous;
    previous->b.cell = cell;
    member->a.cell = cell;
    return 1;
}

Cell* ListUnlink(Cell* cell) {
    if (!cell) return nullptr;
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
    Cell* first = cell->link;
    cell->link = nullptr;
    if (!first) return 1;
    // The chain is already linked through its link words: splice it onto the
    // free list whole, under one lock.
    Cell* last = first;
    PoisonFreeCell(last);
    while (last->link) {
        last = last->link;
        PoisonFreeCell(last);
    }
    LockPool();
    last->link = pool.freeList;
    pool.freeList = first;
    UnlockPool();
    return 1;
}

Cell* DropChainText(Cell* cell) {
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
