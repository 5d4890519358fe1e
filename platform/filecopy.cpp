// The whole-file copy that backups and the recycle bin share: the one loop
// of reads at an offset and writes.
#include <vector>

#include "platform/file.h"

int CopyFileContents(FileHandle source, FileHandle out) {
    std::vector<char> block(1 << 16);
    for (int64_t at = 0;;) {
        int64_t got = ReadFromFileAt(source, block.data(), int64_t(block.size()), at);
        if (got < 0) return 0;
        if (got == 0) return 1;
        if (!WriteToFile(out, block.data(), got)) return 0;
        at += got;
    }
}
