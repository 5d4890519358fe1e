// The Cell: the one record that every piece of document data is made of, the
// process-wide pool it comes from, and the rings and chains that join Cells.
// Texts kept in chains of Cells live in textchain.h; HeaderRecords and
// sub-cell look-ups belong to the document model.
#pragma once

#include <cstddef>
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
// the tag and cover the fields behind it (see CellChars).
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

// The characters of a text cell: the 11 bytes behind the tag, at byte 9 (the
// 8-byte link, then the tag). They lie over the sub-type, the value, the spare
// bytes and the low half of word A, so a text cell keeps only its link and
// tag (0) and word B; a cell whose word A is in use (a ring member, a value)
// cannot hold characters.
constexpr int kCellTextOffset = 9;
static_assert(offsetof(Cell, tag) + 1 == kCellTextOffset && offsetof(Cell, subType) == kCellTextOffset,
              "a text cell's characters start right behind its tag");
static_assert(kCellTextOffset + kCellTextSize <= offsetof(Cell, a) + sizeof(uint32_t),
              "a text cell's characters end within the low half of word A, leaving word B alone");
inline char* CellChars(Cell* cell) { return reinterpret_cast<char*>(cell) + kCellTextOffset; }
inline const char* CellChars(const Cell* cell) { return reinterpret_cast<const char*>(cell) + kCellTextOffset; }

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

// ---- The pool's own invariants. The sanitizer build checks them and stops
// with the broken rule and a stack trace: they catch our own mistakes, never
// a damaged file (a reader answers bad input on its failure path).

#ifdef QV_POISON_CELLS
[[noreturn]] void CellCheckFailed(const char* rule, const Cell* cell);
#endif

// A ring operation's member must be linked: its neighbours point back at it.
inline void CheckLinkedMember(const Cell* member) {
#ifdef QV_POISON_CELLS
    const Cell* previous = member->a.cell;
    const Cell* next = member->b.cell;
    if (!previous || !next || previous->b.cell != member || next->a.cell != member)
        CellCheckFailed("a ring operation on a cell that is not linked", member);
#else
    (void)member;
#endif
}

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

// A Cell to be freed must be in use: a poisoned tag means the pool holds it
// already (freed before, or never handed out). Cells from outside the pool
// (records that start with a Cell header) are never poisoned.
inline void CheckCellInUse(const Cell* cell) {
#ifdef QV_POISON_CELLS
    if (__asan_address_is_poisoned(&cell->tag)) CellCheckFailed("a free Cell freed again", cell);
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
// AllocCell with the tag word set (tag, sub-type and value).
Cell* AllocTaggedCell(uint32_t tagWord);
// Adds one block; answers 512 minus the new block count, or 0 when the pool
// is full or the system refuses the memory. Only the allocators call it.
int GrowCellPool();
// Pushes the cell on the free list and answers 1 (only its link is
// overwritten; its chain is not touched, so free that first). 0 for a null
// cell. Freeing a free Cell stops the sanitizer build.
inline int FreeCell(Cell* cell) {
    if (!cell) return 0;
    CheckCellInUse(cell);
    if (tCellCache.count >= kCellCacheLimit) return FreeCellSlow(cell);
    cell->link = tCellCache.first;
    PoisonFreeCell(cell);
    tCellCache.first = cell;
    tCellCache.count++;
    return 1;
}

// While one lives on a thread, the Cells the thread frees go back to the
// pool in address order as the outermost one ends, rather than in the order
// they were freed: a document read after another was closed would otherwise
// be built from Cells shuffled further with every document, and each walk
// over it would wait on memory at every Cell. Held while a tree of Cells is
// released (ReleaseCellTree).
class OrderedCellRelease {
public:
    OrderedCellRelease();
    ~OrderedCellRelease();
    OrderedCellRelease(const OrderedCellRelease&) = delete;
    OrderedCellRelease& operator=(const OrderedCellRelease&) = delete;
};

// Figures for tests and benchmarks.
int CellPoolBlockCount();
long long CellPoolFreeCount();   // the shared cells plus this thread's; walks the batches: not for hot paths

// ---- Rings (circular, through word A = previous and word B = next). A ring
// has a head; "before the head" is the ring's end. The member named must be
// linked (the sanitizer build checks it). Several operations answer the
// follower, so that a walk can go on from it.

// Links the cell into member's ring just before member and answers 1. The
// cell's words A and B are overwritten: it must not be linked elsewhere.
// 0 when either is null; nothing changes.
int ListInsertBefore(Cell* cell, Cell* member);
// Takes the cell out of its ring, leaving it a ring of one, and answers its
// former follower (the cell itself when it was alone). Frees nothing. Null
// for null.
Cell* ListUnlink(Cell* cell);
// A new zeroed cell (ListAppendTagged: with the tag word) linked just before
// `ring`: at the end when `ring` is a head. Null when `ring` is null or the
// pool cannot grow; the ring is then unchanged.
Cell* ListAppendCell(Cell* ring);
Cell* ListAppendTagged(Cell* ring, uint32_t tagWord);
// Unlinks and frees the cell alone (a chain hanging from it is not freed:
// see DeleteRecord). Answers its former follower; null when it was alone or
// is null.
Cell* ListDeleteCell(Cell* cell);
// Frees the cell's chain (FreeChain), then unlinks and frees the cell;
// answers as ListDeleteCell.
Cell* DeleteRecord(Cell* cell);
// Moves the cell from its ring to just before member (in the same ring or
// another) and answers its former follower. Null when either is null or they
// are the same cell; nothing moves then.
Cell* ListMoveBefore(Cell* cell, Cell* member);
// Moves every member of the ring headed by `from` to the end of the ring
// headed by `to`, in their order, leaving `from` an empty ring. 0 when
// either is null or they are the same head; nothing moves then.
int ListAppendRing(Cell* to, Cell* from);

// ---- Chains (singly linked through the link word: a record's link is its
// first sub-cell, a sub-cell's link the next one, null at the end).

// A new cell with the tag word, inserted right behind `owner`: it becomes
// owner's link and takes the rest of owner's chain behind it. So appending to
// a record again and again builds its chain in reverse order; appending to
// the cell answered last keeps call order. A null owner gives a cell linked
// nowhere. Null when the pool is exhausted; the chain is then unchanged.
Cell* ChainAppend(Cell* owner, uint32_t tagWord);
// ChainAppend with the tag, sub-type and both data words set (value 0, or
// the value given).
Cell* ChainAppendValue(Cell* owner, uint8_t tag, uint8_t subType, CellWord a, CellWord b);
Cell* ChainAppendFields(Cell* owner, uint8_t tag, uint8_t subType, uint16_t value, CellWord a, CellWord b);
// A copy of `source` (zeroed for null) pushed in front of the chain that
// *linkWord starts: it becomes *linkWord, the former first cell its link.
// With a null linkWord it is linked nowhere (its link null). Null when the
// pool is exhausted; nothing changes then.
Cell* PushCellCopy(Cell** linkWord, const Cell* source);
// Frees every cell of the chain hanging from `cell` and clears its link; the
// cell itself is kept (what data words point to is not freed). Answers 1; 0
// for null.
int FreeChain(Cell* cell);
// Frees the text cells (tag 0) of the chain hanging from `cell`, keeping the
// other sub-cells in their order, and answers the last cell of what is left
// (the cell itself when its chain is left empty). Null for null.
Cell* DropChainText(Cell* cell);

// Word constructors, so that callers of ChainAppendValue need no casts.
inline CellWord WordOf(double d) { CellWord w; w.d = d; return w; }
inline CellWord WordOfInt(int64_t i) { CellWord w; w.i = i; return w; }
inline CellWord WordOfPtr(void* p) { CellWord w; w.u = 0; w.ptr = p; return w; }
