// Pool blocks on POSIX systems: aligned to 2 MB and, on Linux, offered to
// the kernel for transparent huge pages.
#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdlib>

void* AllocatePoolBlock(size_t bytes) {
    constexpr size_t kLargePage = size_t(1) << 21;
    void* block = std::aligned_alloc(kLargePage, bytes);
#ifdef MADV_HUGEPAGE
    if (block) madvise(block, bytes, MADV_HUGEPAGE);   // a hint: refused, the block still serves
#endif
    return block;
}
