// Work a thread leaves behind as it ends: caches kept per thread (the Cell
// pool's cells, drawing scratch) hand back what they hold. A cache
// registers its clean-up the first time a thread uses it, and every thread
// body the program starts holds a ThreadEndGuard, whose destructor runs the
// clean-ups while the thread's thread_local data still lives.
//
// Per-thread data therefore holds only trivially destructible values
// (plain records, pointers): on the Windows toolchain the thread_local
// storage of an ending thread is freed before the destructors of its
// thread_local objects run, so such a destructor would work on freed memory.
// Natively a thread without a guard still runs its clean-ups as it ends;
// on Windows it leaves them undone (what it held leaks, nothing breaks).
#pragma once

using ThreadEndFn = void (*)();

constexpr int kThreadEndLimit = 8;   // clean-ups one thread may register

// Has fn run once when the calling thread ends, after those registered
// later. A function already registered is not added again. Answers 0 when
// the thread's list is full (fn will not run).
int AtThreadEnd(ThreadEndFn fn);

// Runs the calling thread's clean-ups now, the last registered first, and
// forgets them; a clean-up may register again (it then runs again).
void RunThreadEnd();

// Held by a thread's body: its end runs the thread's clean-ups.
struct ThreadEndGuard {
    ThreadEndGuard() = default;
    ThreadEndGuard(const ThreadEndGuard&) = delete;
    ThreadEndGuard& operator=(const ThreadEndGuard&) = delete;
    ~ThreadEndGuard() { RunThreadEnd(); }
};

// The calling thread's own T (a type of its user's, so that no two users
// share one), made on first use and deleted as the thread ends.
template <typename T>
T& ThreadScratch() {
    static constinit thread_local T* kept = nullptr;
    if (!kept) {
        kept = new T();
        AtThreadEnd([] {
            delete kept;
            kept = nullptr;
        });
    }
    return *kept;
}

// Platform part: makes the ending of the calling thread run RunThreadEnd
// where the system allows it (called once a thread, at its first
// registration).
void WatchThreadEnd();
