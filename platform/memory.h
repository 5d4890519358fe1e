// Memory for the Cell pool: large blocks that live as long as the program.
// Where the system can back them with large pages it is asked to, because
// first touching millions of small pages (a big document's Cells) costs more
// than reading the document.
#pragma once

#include <cstddef>

// A block of `bytes` (a multiple of 2 MB) that is never freed; null when the
// system refuses it. Its contents are undefined.
void* AllocatePoolBlock(size_t bytes);
