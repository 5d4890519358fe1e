// Pool blocks on POSIX systems: aligned to 2 MB and, on Linux, offered to
// the kernel for transparent huge pages. With the first block the C heap is
// also told to keep what it frees (see KeepFreedHeap). Large image blocks
// are mapped and offered for huge pages too: a 256 MB frame read from a
// file otherwise takes 65,536 page faults, which cost more than the read;
// freed, they are kept a while for the next image (see KeepBlock).
#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr size_t kLargeImageBlock = size_t(1) << 21;   // from here a block is mapped on its own
constexpr size_t kLargePage = size_t(1) << 21;

// The bytes a large image block maps: whole large pages, so that the
// system can back all of it with them. A block of 8 MB less a few rows
// mapped as it is leaves its last 2 MB in small pages, each faulted on its
// own, which on a virtual machine costs more than the rest of the block.
size_t MappedBytes(size_t bytes) { return (bytes + kLargePage - 1) & ~(kLargePage - 1); }

// A program that holds large documents frees and rebuilds them whole
// (reload, revert, close and open), and with them thousands of small heap
// blocks (image rows). By default the C library hands the freed top of the
// heap back to the system at once, so the next document faults every page
// in again, zeroed by the kernel one at a time: on a virtual machine that
// costs more than reading the document. Up to kHeapKeptBytes of freed heap
// stays with the program instead. Blocks from kHeapMapBytes up are mapped
// on their own, as the pool's blocks always are: a pool block never goes
// back, and a block that large is mapped fresh whatever the heap keeps.
constexpr int kHeapKeptBytes = 256 << 20;
constexpr int kHeapMapBytes = 4 << 20;

bool KeepFreedHeap() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kHeapMapBytes);
    mallopt(M_TRIM_THRESHOLD, kHeapKeptBytes);
#endif
    return true;
}

// Large image blocks freed are kept, up to kImageKeptBytes, for the next
// image of the same block size: an operation that makes a new image and
// frees the old one (a warp, a stretch, a slider step, undo) would
// otherwise fault in every page of its result afresh, and the kernel's
// clearing of them (on a virtual machine, the host's too) costs more than
// clearing kept memory ourselves. The oldest kept block goes first; kept
// blocks are offered back to the kernel (MADV_FREE), which takes them when
// memory runs short, so that an idle program does not hold them at that
// cost: a block taken back reads as zeros, kept content is cleared anyway.
constexpr size_t kImageKeptBytes = size_t(256) << 20;

struct KeptBlocks {
    struct Block {
        void* block;
        size_t bytes;
    };
    std::mutex lock;
    std::vector<Block> blocks;   // oldest first
    size_t bytes = 0;
};

// Never destroyed: an image freed by another static's destructor at exit
// still finds it.
KeptBlocks& Kept() {
    static KeptBlocks* kept = new KeptBlocks;
    return *kept;
}

// A kept block that maps `bytes` (MappedBytes), or null.
void* TakeKeptBlock(size_t bytes) {
    KeptBlocks& k = Kept();
    std::lock_guard<std::mutex> lock(k.lock);
    for (size_t i = k.blocks.size(); i-- > 0;)
        if (k.blocks[i].bytes == bytes) {
            void* block = k.blocks[i].block;
            k.blocks.erase(k.blocks.begin() + std::ptrdiff_t(i));
            k.bytes -= bytes;
            return block;
        }
    return nullptr;
}

// Keeps the block that maps `bytes` (MappedBytes), or unmaps it.
void KeepBlock(void* block, size_t bytes) {
    if (bytes > kImageKeptBytes) {
        munmap(block, bytes);
        return;
    }
#ifdef MADV_FREE
    madvise(block, bytes, MADV_FREE);   // a hint: refused, the block is kept as it is
#endif
    KeptBlocks& k = Kept();
    std::vector<KeptBlocks::Block> dropped;
    {
        std::lock_guard<std::mutex> lock(k.lock);
        while (k.bytes + bytes > kImageKeptBytes) {
            dropped.push_back(k.blocks.front());
            k.bytes -= k.blocks.front().bytes;
            k.blocks.erase(k.blocks.begin());
        }
        k.blocks.push_back({block, bytes});
        k.bytes += bytes;
    }
    for (const KeptBlocks::Block& d : dropped) munmap(d.block, d.bytes);
}

// A new mapping of `bytes` (whole large pages) that starts on a large page,
// or null. The mapping is taken a large page longer and trimmed at both ends.
void* MapAlignedBlock(size_t bytes) {
    void* mapped = mmap(nullptr, bytes + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    uint8_t* start = static_cast<uint8_t*>(mapped);
    size_t head = (kLargePage - reinterpret_cast<uintptr_t>(start) % kLargePage) % kLargePage;
    if (head) munmap(start, head);
    munmap(start + head + bytes, kLargePage - head);
    return start + head;
}

// A kept block of the size, cleared when asked, or a new mapped block.
void* LargeImageBlock(size_t bytes, bool cleared) {
    size_t mapped = MappedBytes(bytes);
    if (void* kept = TakeKeptBlock(mapped)) {
        if (cleared) std::memset(kept, 0, bytes);
        return kept;
    }
    void* block = MapAlignedBlock(mapped);
    if (!block) return nullptr;                // mapped memory comes zeroed
#ifdef MADV_HUGEPAGE
    madvise(block, mapped, MADV_HUGEPAGE);     // a hint: refused, the block still serves
#endif
    return block;
}

}  // namespace

void* AllocatePoolBlock(size_t bytes) {
    static const bool heapKept = KeepFreedHeap();
    (void)heapKept;
    void* block = std::aligned_alloc(kLargePage, bytes);
#ifdef MADV_HUGEPAGE
    if (block) madvise(block, bytes, MADV_HUGEPAGE);   // a hint: refused, the block still serves
#endif
    return block;
}

void* AllocateImageBlock(size_t bytes) {
    return bytes < kLargeImageBlock ? std::calloc(1, bytes) : LargeImageBlock(bytes, true);
}

void* AllocateUnclearedImageBlock(size_t bytes) {
    return bytes < kLargeImageBlock ? std::malloc(bytes) : LargeImageBlock(bytes, false);
}

void FreeImageBlock(void* block, size_t bytes) {
    if (!block) return;
    if (bytes < kLargeImageBlock) std::free(block);
    else KeepBlock(block, MappedBytes(bytes));
}

void PrefaultBlock(void* at, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    // madvise takes whole pages: the page that holds `at` may hold other
    // data too, which populating leaves as it is.
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    uintptr_t start = reinterpret_cast<uintptr_t>(at) / page * page;
    madvise(reinterpret_cast<void*>(start), reinterpret_cast<uintptr_t>(at) + bytes - start, MADV_POPULATE_WRITE);
#else
    (void)at;
    (void)bytes;
#endif
}
