// Document locks on Windows: the file opened for reading with no sharing, so
// that no other program can read or write it while the document is open.
// The handle word is the file HANDLE itself.
#include "platform/filelock.h"

#include <windows.h>

void* OpenDocumentLock(const char* path) {
    if (!path) return nullptr;
    HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return file;
}

int CloseDocumentLock(void* handle) {
    if (!handle) return 0;
    CloseHandle(static_cast<HANDLE>(handle));
    return 1;
}
