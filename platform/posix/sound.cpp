// Native stand-in for the system's sounds and keyboard: a WAV "resource" is
// the name itself kept by the fake, playing records the name, and the
// keyboard state is whatever a test put into the fake.
#include "platform/posix/sound_fake.h"
#include "platform/sound.h"

#include <cstring>
#include <deque>
#include <string>

namespace {

// Every WAV image handed out, never freed: the addresses must stay valid.
std::deque<std::string>& FoundSounds() {
    static std::deque<std::string> found;
    return found;
}

}  // namespace

SoundFake& TheSoundFake() {
    static SoundFake fake;
    return fake;
}

void ResetSoundFake() { TheSoundFake() = SoundFake(); }

const void* PlatformFindSound(const char* name) {
    SoundFake& fake = TheSoundFake();
    if (!fake.resourcesPresent || !name) return nullptr;
    for (const std::string& known : FoundSounds())
        if (known == name) return known.c_str();
    FoundSounds().emplace_back(name);
    return FoundSounds().back().c_str();
}

int PlatformPlayWave(const void* wav) {
    SoundFake& fake = TheSoundFake();
    if (!wav || !fake.deviceWorks) return 0;
    fake.played.emplace_back(static_cast<const char*>(wav));
    return 1;
}

void PlatformBeep() { TheSoundFake().beeps++; }

int PlatformKeyboardState(uint8_t state[256]) {
    std::memcpy(state, TheSoundFake().keyboard, 256);
    return 1;
}
