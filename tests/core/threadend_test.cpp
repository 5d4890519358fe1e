// What a thread leaves behind as it ends: its registered clean-ups run once,
// the last registered first, when its guard ends (or natively when a thread
// without a guard ends), and its scratch is its own and deleted with it.
#include "platform/threadend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::mutex seenLock;
// Note appends under the lock, but the tests clear and read this without it: they do so before a
// thread starts, on the only thread that is noting, or after join().
std::string seen;

void Note(char c) {
    std::lock_guard<std::mutex> hold(seenLock);
    seen += c;
}
void NoteA() { Note('a'); }
void NoteB() { Note('b'); }
void NoteC() { Note('c'); }

// Atomic because the four scratch threads construct and destroy their objects concurrently.
std::atomic<int> scratchAlive{0};
struct CountedScratch {
    CountedScratch() { scratchAlive++; }
    ~CountedScratch() { scratchAlive--; }
    int value = 0;
};

}  // namespace

TEST(ThreadEnd, CleanUpsRunOnceLastFirst) {
    struct Case {
        const char* name;
        bool guarded;
    };
    for (const Case& c : {Case{"guarded", true}, Case{"unguarded", false}}) {
        seen.clear();
        std::thread([&] {
            auto body = [] {
                EXPECT_EQ(AtThreadEnd(NoteA), 1);
                EXPECT_EQ(AtThreadEnd(NoteB), 1);
                EXPECT_EQ(AtThreadEnd(NoteA), 1);   // already there: not added again
                EXPECT_EQ(AtThreadEnd(NoteC), 1);
            };
            if (c.guarded) {
                // Scoped to this block, so the clean-ups run at its closing brace, after the check
                // that registering alone has run nothing.
                ThreadEndGuard ending;
                body();
                EXPECT_EQ(seen, "");
            } else {
                body();
            }
        }).join();
        // Registered a, b, a, c: the second a adds no entry and doesn't move the first, which
        // would give "cab".
        EXPECT_EQ(seen, "cba") << c.name;
    }
}

TEST(ThreadEnd, AFullListRefusesAndRunNowEmptiesIt) {
    seen.clear();
    std::thread([] {
        ThreadEndGuard ending;
        // Seven distinct functions, since a repeated one would take no new place.
        ThreadEndFn fns[] = {[] { Note('1'); }, [] { Note('2'); }, [] { Note('3'); }, [] { Note('4'); },
                             [] { Note('5'); }, [] { Note('6'); }, [] { Note('7'); }};
        // One short of the limit, so NoteA below takes the last place and NoteB is refused.
        static_assert(sizeof fns / sizeof fns[0] == kThreadEndLimit - 1);
        for (ThreadEndFn fn : fns) EXPECT_EQ(AtThreadEnd(fn), 1);
        EXPECT_EQ(AtThreadEnd(NoteA), 1);
        EXPECT_EQ(AtThreadEnd(NoteB), 0);
        RunThreadEnd();
        EXPECT_EQ(seen, "a7654321");
        EXPECT_EQ(AtThreadEnd(NoteB), 1);   // room again
    }).join();
    // The guard's end adds only the b registered after RunThreadEnd; the eight already run don't
    // repeat.
    EXPECT_EQ(seen, "a7654321b");
}

TEST(ThreadEnd, ScratchIsEachThreadsOwnAndEndsWithIt) {
    const int before = scratchAlive;
    std::vector<std::thread> threads;
    std::atomic<int> sharedSeen{0};
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([t, &sharedSeen] {
            ThreadEndGuard ending;
            CountedScratch& mine = ThreadScratch<CountedScratch>();
            // A fresh scratch holds 0; another value would be one that a different thread had
            // stored.
            if (mine.value != 0) sharedSeen++;
            mine.value = t + 1;
            EXPECT_EQ(&ThreadScratch<CountedScratch>(), &mine);
            EXPECT_EQ(ThreadScratch<CountedScratch>().value, t + 1);
        });
    }
    // The counts are final only once every thread has ended and dropped its scratch.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(sharedSeen, 0);
    EXPECT_EQ(scratchAlive, before);
}
