// Natively the C library runs the destructors of a thread's thread_local
// objects before it frees their storage, so a watcher object can run the
// clean-ups of a thread that holds no guard.
#include "platform/threadend.h"

namespace {

struct EndWatcher {
    ~EndWatcher() { RunThreadEnd(); }
};

}  // namespace

void WatchThreadEnd() {
    static thread_local EndWatcher watcher;
    (void)&watcher;
}
