// Document locks for the native build: an open descriptor with an exclusive
// flock on it. The lock is advisory, which is all the tests need; the handle
// word is the descriptor plus one, so that 0 stays "not locked".
#include "platform/filelock.h"

#include <cstdint>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

void* OpenDocumentLock(const char* path) {
    if (!path) return nullptr;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return nullptr;
    }
    return reinterpret_cast<void*>(intptr_t(fd) + 1);
}

int CloseDocumentLock(void* handle) {
    if (!handle) return 0;
    close(int(reinterpret_cast<intptr_t>(handle) - 1));   // closing drops the flock
    return 1;
}
