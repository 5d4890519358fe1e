// Native stand-in for pauses: records each one and runs the test's action
// instead of waiting.
#include "platform/pause.h"
#include "platform/posix/pause_fake.h"

PauseFake& ThePauseFake() {
    static PauseFake fake;
    return fake;
}

void ResetPauseFake() { ThePauseFake() = PauseFake(); }

void PauseMilliseconds(int milliseconds) {
    PauseFake& fake = ThePauseFake();
    fake.pauses.push_back(milliseconds);
    if (fake.action) fake.action(int(fake.pauses.size()));
}
