// The native build's pauses: nothing waits; every pause is recorded here and
// a test may give an action that runs in its place (releasing a file another
// "program" held, say). Only native tests include this; the program itself
// sees platform/pause.h alone.
#pragma once

#include <functional>
#include <vector>

struct PauseFake {
    std::vector<int> pauses;               // milliseconds asked for, in order
    std::function<void(int count)> action; // run after each pause with the pause count so far
};

// The one fake; ResetPauseFake brings it back to no pauses and no action.
PauseFake& ThePauseFake();
void ResetPauseFake();
