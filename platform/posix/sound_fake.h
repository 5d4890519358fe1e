// The native build's sound and keyboard: nothing is heard, every call is
// recorded here, and tests set what the "system" answers. Only native tests
// include this; the program itself sees platform/sound.h alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SoundFake {
    bool resourcesPresent = true;      // PlatformFindSound answers every name
    bool deviceWorks = true;           // PlatformPlayWave succeeds
    std::vector<std::string> played;   // resource names of the WAVs started, in order
    int beeps = 0;                     // PlatformBeep calls
    uint8_t keyboard[256] = {};        // what PlatformKeyboardState answers
};

// The one fake; ResetSoundFake brings it back to its defaults. The fake WAV
// images already handed out stay valid, as resources do.
SoundFake& TheSoundFake();
void ResetSoundFake();
