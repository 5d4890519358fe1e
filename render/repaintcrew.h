// The helper threads a thread's repaints share: a crew started once and kept
// between repaints, each helper taking one call of a phase and waiting for
// the next. What the calls draw or decode is the repaint's (render/repaint.h);
// this file only starts, hands out, waits for and ends the threads.
#pragma once

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The helper threads of the repaints on one thread, started when a phase
// first wants them (or as the program starts, StartRepaintHelpers) and kept
// between repaints, waiting for the next phase: a thread took half a
// millisecond or more to start, the first ones of a process several, and
// a repaint that started its own began drawing its bands that much later.
// Each phase hands helper i the call job(i); the lock orders what the
// handing thread wrote before a phase before what the helpers read, and
// what they wrote before Wait returns. Ended and joined as their thread
// ends.
class RepaintCrew {
public:
    RepaintCrew() = default;
    RepaintCrew(const RepaintCrew&) = delete;
    RepaintCrew& operator=(const RepaintCrew&) = delete;
    ~RepaintCrew();
    // Starts `count` helpers when none runs yet, without waiting for them:
    // the first starts two others, each of those two more, and so on, so
    // that the caller goes on with its own work and no one thread starts
    // them all one after another. When given, `work` is a phase that Wait
    // ends: each helper, running or as it starts, takes the call work(i),
    // up to `count` of them. Its calls must share out the work among those
    // that come, as a helper that cannot be started takes none. False when
    // no helper runs or takes `work`.
    bool StartEarly(int count, std::function<void(int)> work = nullptr);
    // Hands job(0) .. job(count - 1) to as many helpers, starting those
    // not yet running; answers how many took a call (fewer when no more
    // threads are to be had: the calls left are the caller's).
    int Start(int count, std::function<void(int)> work);
    // Waits for the calls handed out to end, calling `meanwhile` every
    // `interval` until they have.
    template <typename Fn>
    void Wait(std::chrono::milliseconds interval, Fn&& meanwhile) {
        std::unique_lock<std::mutex> hold(lock);
        while (!ended.wait_for(hold, interval, [&] { return busy == 0; })) {
            hold.unlock();
            meanwhile();
            hold.lock();
        }
    }
    void Wait();

private:
    void StartAndServe(int index);
    bool Ending();
    void Forgo(int index, int count);
    void Settle(int settled);
    void Serve(int index);
    std::mutex lock;
    std::condition_variable wake, ended, made;
    std::vector<std::thread> threads;   // a place for each helper, started or not
    int unsettled = 0;                  // StartEarly's helpers not yet started, nor given up
    int usable = INT_MAX;               // helpers below this one can be handed calls
    std::function<void(int)> job;   // the phase's
    uint64_t phase = 0;
    int handed = 0, busy = 0;
    bool ending = false;
};
