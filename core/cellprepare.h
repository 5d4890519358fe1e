// Readying the Cell pool (cell.h) ahead of a large build, such as a big
// file read into a document: the memory the build will take is supplied
// up front, by a few threads side by side, instead of one block at a time
// on the building thread. Apart from cell.h so that the few readers that
// call it need it alone.
#pragma once

// Readies the pool for a build of about `cells` Cells: the blocks that the
// free cells fall short by are supplied now and handed out as the pool
// grows. Answers the blocks added (0 when enough is free, the pool is full
// or the system refuses the memory; the pool then grows as it is used, as
// ever).
int PrepareCellPool(long long cells);
