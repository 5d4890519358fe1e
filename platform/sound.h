// What the sound signals and the key converters need of the system: the
// program's WAV resources, playing one of them without waiting, the system
// beep, and the keyboard state. Windows answers with winmm and user32; the
// native build records the calls so tests can see them (posix/sound_fake.h).
#pragma once

#include <cstdint>

// The WAV image of the program's resource of type "SND" with that name, kept
// in memory for the life of the process; null when there is none.
const void* PlatformFindSound(const char* name);

// Starts playing a WAV image held in memory and returns at once; 1 when the
// system took it, 0 when it cannot play it (no sound device, a damaged
// image). The image must stay in memory while it plays.
int PlatformPlayWave(const void* wav);

// The system's default beep; never waits for the sound to end.
void PlatformBeep();

// Fills 256 bytes, one per virtual-key code, as the system keeps the keyboard
// for this thread: bit 0x80 for a key held down, bit 0x01 for a toggle key
// that is on. Answers 0 (and all zeros) when the system refuses.
int PlatformKeyboardState(uint8_t state[256]);
