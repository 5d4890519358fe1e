// Net > Auto-route on the window's worker: closing the window asks a run to
// stop, and the rat-nest build and the routing passes end at their next
// look at the cancel flag.
#include <thread>

#include "nets/ratnest.h"
#include "nets/router/autoroute.h"
#include "nets/router/inlineroutes.h"
#include "resources/commandcodes.rh"
#include "shell/worker.h"
#include "tests/nets/autoroutefixture.h"

using namespace netfixture;

namespace {

// Closing the window asks a run to stop: the passes look at the worker's
// cancel flag before each connection and leave the rest as it is.
PassCounts stoppedCounts;
uint32_t RouteOnceCancelled(EditingWindow* window) {
    while (!WorkerCancelled(window)) std::this_thread::yield();
    RouterState state;
    StartRouterState(&state, window);
    ReadRouterParameters(&state, window);
    AssignRatLineCosts(&state);
    stoppedCounts = RouteInlinePass(&state);
    return 1;
}

// The rat-nest build looks at the flag before each signal.
int stoppedJoins = -1;
uint32_t BuildRatNestCancelled(EditingWindow* window) {
    while (!WorkerCancelled(window)) std::this_thread::yield();
    int counter = 0;
    stoppedJoins = BuildRatNest(window, kRatNestAllSignals, &counter);
    return 1;
}

TEST_F(AutorouteTest, AStopRequestEndsTheRatNestBuild) {
    Cell* a = Signal("A");
    Cell* b = Signal("B");
    Part("U1", 0, 0, {{{0, 0}, a}, {{0, 0.5}, b}}, 0.1);
    Part("U2", 1, 0, {{{0, 0}, a}, {{0, 0.5}, b}}, 0.1);
    ASSERT_EQ(StartWorkerThread(window, BuildRatNestCancelled, (1u << 16) + CMD_NET_AUTO_ROUTE), 1);
    EXPECT_EQ(StopWorkerThread(window), 1u);
    EXPECT_EQ(stoppedJoins, 0);
    int counter = 0;
    EXPECT_EQ(BuildRatNest(window, kRatNestAllSignals, &counter), 2) << "without a stop request";
}

TEST_F(AutorouteTest, AStopRequestEndsTheRunBeforeItsNextConnection) {
    Cell* a = Signal("A");
    Cell* b = Signal("B");
    Cell* c = Signal("C");
    Part("U1", 0, 0, {{{0, 0}, a}, {{0, 0.5}, b}, {{0, 1}, c}}, 0.1);
    Part("U2", 1, 0, {{{0, 0}, a}, {{0, 0.5}, b}, {{0, 1}, c}}, 0.1);
    int counter = 0;
    BuildRatNest(window, kRatNestAllSignals, &counter);
    Choose(kRouteInline);
    stoppedCounts = PassCounts{-1, -1};
    ASSERT_EQ(StartWorkerThread(window, RouteOnceCancelled, (1u << 16) + CMD_NET_AUTO_ROUTE), 1);
    EXPECT_EQ(StopWorkerThread(window), 1u);
    EXPECT_EQ(stoppedCounts.processed, 0);
    EXPECT_EQ(stoppedCounts.routed, 0);
    EXPECT_FALSE(HasWorkerThread(window));
    // Without a stop request the same pass routes all three.
    RouterState state;
    StartRouterState(&state, window);
    ReadRouterParameters(&state, window);
    PassCounts control = RouteInlinePass(&state);
    EXPECT_EQ(control.routed, 3);
}

}  // namespace
