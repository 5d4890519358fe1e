// Document locks are files held open for reading with no sharing: the file
// layer already refuses any other open of such a file (natively through an
// exclusive flock), so a lock is just that handle.
#include "platform/filelock.h"

#include "platform/file.h"

void* OpenDocumentLock(const char* path) {
    return path ? OpenFileForReading(path, kShareNone) : nullptr;
}

int CloseDocumentLock(void* handle) {
    return CloseFileHandle(handle);
}
