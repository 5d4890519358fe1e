// Pool blocks on POSIX systems: aligned to 2 MB and, on Linux, offered to
// the kernel for transparent huge pages and faulted in whole. With the first block the C heap is
// also told to keep what it frees (see KeepFreedHeap). Large image blocks
// are mapped and offered for huge pages too: a 256 MB frame read from a
// file otherwise takes 65,536 page faults, which cost more than the read.
#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr size_t kLargeImageBlock = size_t(1) << 21;   // from here a block is mapped on its own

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

}  // namespace

void* AllocatePoolBlock(size_t bytes) {
    static const bool heapKept = KeepFreedHeap();
    (void)heapKept;
    constexpr size_t kLargePage = size_t(1) << 21;
    void* block = std::aligned_alloc(kLargePage, bytes);
#ifdef MADV_HUGEPAGE
    if (block) madvise(block, bytes, MADV_HUGEPAGE);   // a hint: refused, the block still serves
#endif
#ifdef MADV_POPULATE_WRITE
    // The pool hands the whole block out: its pages are faulted in by one
    // call rather than one fault at a time as the cells are first written,
    // which on a virtual machine is the larger part of a first load. Refused
    // (an older system), the pages fault in as they are used.
    if (block) madvise(block, bytes, MADV_POPULATE_WRITE);
#endif
    return block;
}

void* AllocateImageBlock(size_t bytes) {
    if (bytes < kLargeImageBlock) return std::calloc(1, bytes);
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;   // mapped memory comes zeroed
#ifdef MADV_HUGEPAGE
    madvise(block, bytes, MADV_HUGEPAGE);      // a hint: refused, the block still serves
#endif
    return block;
}

void FreeImageBlock(void* block, size_t bytes) {
    if (!block) return;
    if (bytes < kLargeImageBlock) std::free(block);
    else munmap(block, bytes);
}
