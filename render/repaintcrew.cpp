// The repaint's crew of helper threads (render/repaintcrew.h): starting
// them, handing each phase's calls to them and ending them with their thread.
#include "render/repaintcrew.h"

#include <algorithm>
#include <system_error>

#include "platform/threadend.h"

RepaintCrew::~RepaintCrew() {
    {
        std::unique_lock<std::mutex> hold(lock);
        ending = true;
        made.wait(hold, [&] { return unsettled == 0; });
    }
    wake.notify_all();
    for (std::thread& t : threads)
        if (t.joinable()) t.join();
}

bool RepaintCrew::StartEarly(int count, std::function<void(int)> work) {
    std::lock_guard<std::mutex> hold(lock);
    if (unsettled > 0 || count < 1) return false;
    if (!threads.empty()) {
        if (!work) return true;
        const int helpers = std::min({count, int(threads.size()), usable});
        if (helpers < 1) return false;   // none can take the phase: the caller does its work
        handed = busy = helpers;
        job = std::move(work);
        phase++;
        wake.notify_all();
        return true;
    }
    if (work) {
        job = std::move(work);
        handed = busy = count;
        phase++;
    }
    threads.resize(size_t(count));
    unsettled = count;
    try {
        threads[0] = std::thread([this] { StartAndServe(0); });
    } catch (const std::system_error&) {
        threads.clear();
        unsettled = handed = busy = 0;
        return false;
    }
    return true;
}

int RepaintCrew::Start(int count, std::function<void(int)> work) {
    {
        std::unique_lock<std::mutex> hold(lock);
        made.wait(hold, [&] { return unsettled == 0; });
        count = std::min(count, usable);
        job = std::move(work);
        handed = busy = count;
        phase++;
    }
    wake.notify_all();
    // Those running work meanwhile; a thread started takes its call at once.
    for (int index = 0; index < count; index++) {
        if (index < int(threads.size()) && threads[size_t(index)].joinable()) continue;
        try {
            std::thread helper([this, index] { Serve(index); });
            if (index < int(threads.size())) threads[size_t(index)] = std::move(helper);
            else threads.push_back(std::move(helper));
        } catch (const std::system_error&) {
            std::lock_guard<std::mutex> hold(lock);
            busy -= count - index;
            handed = usable = index;
            if (busy == 0) ended.notify_one();
            return handed;
        }
    }
    return count;
}

void RepaintCrew::Wait() {
    std::unique_lock<std::mutex> hold(lock);
    ended.wait(hold, [&] { return busy == 0; });
}

// On a helper of StartEarly: starts helpers 2i + 1 and 2i + 2 of those
// asked for, then serves. No one else touches `threads` while some are
// unsettled, and each helper writes only its children's places. A
// helper that cannot be started takes its children with it, and no
// later phase hands calls to it or beyond.
void RepaintCrew::StartAndServe(int index) {
    const int count = int(threads.size());
    for (int child = 2 * index + 1; child <= 2 * index + 2 && child < count; child++) {
        bool started = false;
        if (!Ending()) {
            try {
                threads[size_t(child)] = std::thread([this, child] { StartAndServe(child); });
                started = true;
            } catch (const std::system_error&) {
            }
        }
        if (!started) Forgo(child, count);
    }
    {
        std::lock_guard<std::mutex> hold(lock);
        Settle(1);
    }
    Serve(index);
}

bool RepaintCrew::Ending() {
    std::lock_guard<std::mutex> hold(lock);
    return ending;
}

// Helper `index` and those it would have started will not run: the
// early phase's calls for them are not made.
void RepaintCrew::Forgo(int index, int count) {
    int skipped = 0;
    for (int low = index, high = index; low < count; low = 2 * low + 1, high = 2 * high + 2)
        skipped += std::min(high, count - 1) - low + 1;
    std::lock_guard<std::mutex> hold(lock);
    usable = std::min(usable, index);
    if (handed > 0) {   // only the first phase is handed out while helpers are unsettled
        busy -= skipped;
        if (busy == 0) ended.notify_one();
    }
    Settle(skipped);
}

// Under the lock: `settled` more of StartEarly's helpers have started
// theirs, or will not run.
void RepaintCrew::Settle(int settled) {
    unsettled -= settled;
    if (unsettled == 0) made.notify_all();
}

void RepaintCrew::Serve(int index) {
    ThreadEndGuard threadEnd;
    uint64_t seen = 0;
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        wake.wait(hold, [&] { return phase != seen || ending; });
        if (phase != seen && index < handed) {
            hold.unlock();
            job(index);
            hold.lock();
            if (--busy == 0) ended.notify_one();
        }
        seen = phase;
        if (ending) return;
    }
}
