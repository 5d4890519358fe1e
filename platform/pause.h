// Making the calling thread wait: the pause between two attempts to open a
// file that another program holds. Windows sleeps; the native build only
// records the pause and runs what a test asked for in its place
// (posix/pause_fake.h), so tests of retries neither wait nor race a clock.
#pragma once

// Waits about that many milliseconds; 0 or less returns at once.
void PauseMilliseconds(int milliseconds);
