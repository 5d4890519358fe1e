// The stacking worker on the window's worker thread: it idles between the
// wizard's steps and quits on command.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "astro/stackthread.h"
#include "shell/worker.h"
#include "tests/astro/stackfixture.h"

namespace {

using stackfixture::StackThreadTest;

TEST_F(StackThreadTest, TheWorkerIdlesBetweenStepsAndQuitsOnCommand) {
    std::vector<std::string> darks = {Constant("w-1.fit", 8, 6, -32, 10), Constant("w-2.fit", 8, 6, -32, 20)};
    PickStackFiles(stack.wizard, 2);
    stack.picked = darks;
    // The step command is handed over at the start, so the worker has work at once and needs no
    // separate SetStackCommand.
    ASSERT_EQ(StartWorkerThread(window, AstroStackThread, kStackCommandStep), 1);
    // Polls for at most 500 waits of 10 ms, about five seconds, so a stuck worker fails the check
    // below instead of hanging the test.
    for (int i = 0; i < 500 && StackCommand(window) != kStackCommandIdle; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(StackCommand(window), kStackCommandIdle);
    {
        // The worker is still alive and shares the wizard's log, so it is read under the lock.
        std::lock_guard<std::mutex> hold(stack.lock);
        EXPECT_EQ(stack.wizard.log.back(), "The average of two Dark-frames has been computed.");
    }
    EXPECT_EQ(stack.running.load(), 1);   // alive between steps
    // Quit is set before StopWorkerThread, and running is checked right after that call without
    // polling, so the worker must have finished by its return.
    SetStackCommand(window, kStackCommandQuit);
    StopWorkerThread(window);
    EXPECT_EQ(stack.running.load(), 0);
    EXPECT_EQ(StackCommand(window), kStackCommandIdle);
}

}  // namespace
