/*
 * Keeps each thread's clean-ups in a fixed thread-local array used as a stack, so neither locks
 * nor allocation are needed.
 */
#include "platform/threadend.h"

namespace {

struct ThreadEndList {
    ThreadEndFn fns[kThreadEndLimit];
    int count;
    bool watched;
};

constinit thread_local ThreadEndList tEnd = {{}, 0, false};

}  // namespace

int AtThreadEnd(ThreadEndFn fn) {
    for (int i = 0; i < tEnd.count; i++)
        if (tEnd.fns[i] == fn) return 1;
    if (tEnd.count == kThreadEndLimit) return 0;
    if (!tEnd.watched) {
        tEnd.watched = true;
        WatchThreadEnd();
    }
    tEnd.fns[tEnd.count++] = fn;
    return 1;
}

void RunThreadEnd() {
    while (tEnd.count > 0) {
        // Popped before the call, so fn can register itself again and the loop still reaches it.
        ThreadEndFn fn = tEnd.fns[--tEnd.count];
        fn();
    }
}
