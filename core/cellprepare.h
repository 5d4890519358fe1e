// Readying the Cell pool (cell.h) ahead of a large build, such as a big
// file read into a document: the memory the build will take is supplied
// by a few threads side by side, instead of one block at a time on the
// building thread, which may begin building at once. Apart from cell.h so
// that the few readers that call it need it alone.
#pragma once

// Starts readying the pool for a build of about `cells` Cells: the blocks
// that the free cells (and blocks already on their way) fall short by are
// supplied by helper threads while the caller goes on, each handed out as
// soon as it is there; a thread that needs a block before then supplies one
// not yet begun, or waits for one on its way. Answers the blocks set out to
// supply (0 when enough is free or coming, or the pool is full). A block
// the system refuses is left out; the pool then grows as it is used, as
// ever. End with FinishPreparingCellPool.
int StartPreparingCellPool(long long cells);
// Supplies on this thread the blocks no helper has begun and waits for
// those on their way, so that the pool's figures are settled. Cheap when
// nothing is being prepared.
void FinishPreparingCellPool();

// Both in one: readies the pool for about `cells` Cells and answers the
// blocks added (0 when enough is free, the pool is full or the system
// refuses the memory).
int PrepareCellPool(long long cells);
