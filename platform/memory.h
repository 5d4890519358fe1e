// Memory for the Cell pool (large blocks that live as long as the program)
// and for the row blocks of images. Where the system can back them with
// large pages it is asked to, because first touching millions of small pages
// (a big document's Cells, the rows of a large image as a file is read into
// them) costs more than reading the document.
#pragma once

#include <cstddef>

// A block of `bytes` (a multiple of 2 MB) that is never freed; null when the
// system refuses it. Its contents are undefined. Its pages are supplied as
// they are first written, or at once by PrefaultBlock.
void* AllocatePoolBlock(size_t bytes);

// A zeroed block of `bytes` for image rows; null when the system refuses
// it. Blocks of 2 MB and more are mapped on their own and offered for large
// pages where the system has them; freed, some are kept for the next block
// of their size. Freed only by FreeImageBlock with the same size.
void* AllocateImageBlock(size_t bytes);
// AllocateImageBlock without the clearing: the contents are undefined.
void* AllocateUnclearedImageBlock(size_t bytes);
void FreeImageBlock(void* block, size_t bytes);

// Has the system supply the pages of `bytes` of a pool or image block from
// `at` now, as writing them would, without changing what they hold: a
// thread may run this while another writes the same cells or rows, sparing
// the writer the page faults. Where the system has no such call, nothing
// happens.
void PrefaultBlock(void* at, size_t bytes);
