// Replacing and deleting files on Windows. rename() refuses a target that
// exists there, so the replace goes through MoveFileEx, which swaps the file
// in one step and, with write-through, returns only once the move is on disk.
#include "platform/replacefile.h"

#include <windows.h>

int ReplaceFileWith(const char* tempPath, const char* targetPath) {
    if (!tempPath || !targetPath) return 0;
    return MoveFileExA(tempPath, targetPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

int DeleteFileAt(const char* path) {
    if (!path) return 0;
    if (DeleteFileA(path)) return 1;
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}
