// Pool and image blocks on Windows: ordinary committed memory. Large pages
// there need a privilege that a user's program does not normally hold.
#include "platform/memory.h"

#include <cstdlib>

void* AllocatePoolBlock(size_t bytes) { return std::malloc(bytes); }

void* AllocateImageBlock(size_t bytes) { return std::calloc(1, bytes); }
void* AllocateUnclearedImageBlock(size_t bytes) { return std::malloc(bytes); }
void FreeImageBlock(void* block, size_t bytes) { std::free(block); }

// Windows commits these blocks' pages as they are first written; there is
// no call that faults them in without writing them.
void PrefaultBlock(void*, size_t) {}
