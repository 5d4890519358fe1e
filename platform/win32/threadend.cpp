// On Windows the toolchain frees an ending thread's thread_local storage
// before it runs the destructors of the objects in it, so no watcher object
// can run the clean-ups safely: a thread's body holds a ThreadEndGuard.
#include "platform/threadend.h"

void WatchThreadEnd() {}
