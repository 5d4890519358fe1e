// The Cell: the one record that every piece of document data is made of, the
// process-wide pool it comes from, and the rings and chains that join Cells.
// Texts kept in chains of Cells live in textchain.h; HeaderRecords and
// sub-cell look-ups belong to the document model.
#pragma once

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define QV_POISON_CELLS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_POISON_CELLS 1
#endif
#endif
#ifdef QV_POISON_CELLS
#include <sanitizer/asan_interface.h>
#endif

struct Cell;

// A data word of a Cell: wide enough for a native pointer or a double, so that
// no caller has to cast. A ring member keeps its neighbours in `cell`.
union CellWord {
    Cell* cell;
    void* ptr;
    uint64_t u;
    int64_t i;
    double d;
    float f[2];      // a ratio of two floats
    uint32_t u32[2];
};

// 32 bytes: link, tag, sub-type, value, then words A and B. The 4 spare bytes
// only keep A and B aligned; a text cell's 11 characters start right after
// the tag (see CellChars).
struct Cell {
    Cell* link;       // first sub-cell; in a sub-cell, the next one of the chain
    uint8_t tag;      // kind of record, or attribute code in a sub-cell
    uint8_t subType;  // flags, precision, editor kind (meaning set by the tag)
    uint16_t value;   // layer number, key half, width, count
    uint32_t spare;
    CellWord a;       // previous ring member, or data
    CellWord b;       // next ring member, or data
};
static_assert(sizeof(Cell) == 32, "a Cell is four 64-bit words");

constexpr int kCellTextSize = 11;          // characters a text cell holds
constexpr int kCellBlockBytes = 8388608;   // the pool grows by 8 MB blocks
constexpr int kCellsPerBlock = kCellBlockBytes / int(sizeof(Cell));
constexpr int kCellBlockLimit = 511;

// The characters of a text cell: the 11 bytes behind the tag.
inline char* CellChars(Cell* cell) { return reinterpret_cast<char*>(cell) + 9; }
inline const char* CellChars(const Cell* cell) { return reinterpret_cast<const char*>(cell) + 9; }

// A tag word: tag in bits 0-7, sub-type in bits 8-15, value in bits 16-31.
inline uint32_t CellTagWord(const Cell* cell) {
    return cell->tag | (uint32_t(cell->subType) << 8) | (uint32_t(cell->value) << 16);
}
inline void SetCellTagWord(Cell* cell, uint32_t tagWord) {
    cell->tag = uint8_t(tagWord);
    cell->subType = uint8_t(tagWord >> 8);
    cell->value = uint16_t(tagWord >> 16);
}

// Neighbours of a ring member.
inline Cell* NextMember(const Cell* cell) { return cell->b.cell; }
inline Cell* PrevMember(const Cell* cell) { return cell->a.cell; }

// Makes a detached cell a ring of one (an empty ring when it is a head).
inline void MakeRingOfOne(Cell* cell) { cell->a.cell = cell; cell->b.cell = cell; }

// ---- Pool. Safe from any thread: worker threads allocate and free too.

// In the sanitizer build a free Cell is poisoned but for its link word (the
// free list runs through it), so any use of a freed Cell is reported.
inline void PoisonFreeCell(Cell* cell) {
#ifdef QV_POISON_CELLS
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(cell) + sizeof(Cell*), sizeof(Cell) - sizeof(Cell*));
#else
    (void)cell;
#endif
}
inline void UnpoisonCell(Cell* cell) {
#ifdef QV_POISON_CELLS
    ASAN_UNPOISON_MEMORY_REGION(cell, sizeof(Cell));
#else
    (void)cell;
#endif
}

// Each thread's own free Cells in front of the shared free list, so that the
// common allocation and free take no lock; and a run of never-used Cells of a
// block, handed out downwards by moving a pointer, so that building a large
// document touches each Cell once and walks no list. Only the pool touches it.
struct CellCache {
    Cell* first;       // freed cells, linked through their link words
    int count;         // how many: at kCellCacheLimit they go back as one batch
    Cell* freshLow;    // never-used cells: freshLow up to (not including) freshTop
    Cell* freshTop;
};
extern constinit thread_local CellCache tCellCache;
constexpr int kCellCacheLimit = 512;
Cell* AllocCellSlow();
int FreeCellSlow(Cell* cell);

// A zeroed Cell, growing the pool by one block when no free Cell is left;
// null when the pool cannot grow. Freed Cells are used again first.
inline Cell* AllocCell() {
    Cell* cell = tCellCache.first;
    if (cell) {
        tCellCache.first = cell->link;
        tCellCache.count--;
        // Freed cells lie scattered: fetching the next one now keeps the
        // following allocation from waiting on memory to learn its link.
        __builtin_prefetch(tCellCache.first, 1);
    } else if (tCellCache.freshTop != tCellCache.freshLow) {
        cell = --tCellCache.freshTop;
    } else {
        return AllocCellSlow();
    }
    UnpoisonCell(cell);
    *cell = Cell{};
    return cell;
}
Cell* AllocTaggedCell(uint32_t tagWord);
// Adds one block; answers 512 minus the new block count, or 0 when the pool
// is full or the system refuses the memory. Only the allocators call it.
int GrowCellPool();
// Pushes the cell on the free list (only its link is overwritten; its chain is
// not touched). 0 for a null cell.
inline int FreeCell(Cell* cell) {
    if (!cell) return 0;
    if (tCellCache.count >= kCellCacheLimit) return FreeCellSlow(cell);
    cell->link = tCellCache.first;
    PoisonFreeCell(cell);
    tCellCache.first = cell;
    tCellCache.count++;
    return 1;
}

// Figures for tests and benchmarks.
int CellPoolBlockCount();
long long CellPoolFreeCount();   // the shared cells plus this thread's; walks the batches: not for hot paths

// ---- Rings (circular, through word A = previous and word B = next).

int ListInsertBefore(Cell* cell, Cell* member);
Cell* ListUnlink(Cell* cell);
Cell* ListAppendCell(Cell* ring);
Cell* ListAppendTagged(Cell* ring, uint32_t tagWord);
Cell* ListDeleteCell(Cell* cell);
Cell* DeleteRecord(Cell* cell);
Cell* ListMoveBefore(Cell* cell, Cell* member);

// ---- Chains (singly linked through the link word). The appenders answer null
// when the pool is exhausted; the chain is then unchanged.

Cell* ChainAppend(Cell* owner, uint32_t tagWord);
Cell* ChainAppendValue(Cell* owner, uint8_t tag, uint8_t subType, CellWord a, CellWord b);
Cell* ChainAppendFields(Cell* owner, uint8_t tag, uint8_t subType, uint16_t value, CellWord a, CellWord b);
Cell* PushCellCopy(Cell** linkWord, const Cell* source);
int FreeChain(Cell* cell);
Cell* DropChainText(Cell* cell);

// Word constructors, so that callers of ChainAppendValue need no casts.
inline CellWord WordOf(double d) { CellWord w; w.d = d; return w; }
inline CellWord WordOfInt(int64_t i) { CellWord w; w.i = i; return w; }
inline CellWord WordOfPtr(void* p) { CellWord w; w.u = 0; w.ptr = p; return w; }
