// The system's sounds and keyboard on Windows: WAV resources of type "SND"
// played from memory by winmm, MessageBeep, and the thread's keyboard state.
// None of these calls waits for a sound, so a machine without a sound device
// (Wine on a headless server) just stays quiet.
#include "platform/sound.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstring>

const void* PlatformFindSound(const char* name) {
    if (!name) return nullptr;
    HRSRC resource = FindResourceA(nullptr, name, "SND");
    if (!resource) return nullptr;
    HGLOBAL loaded = LoadResource(nullptr, resource);
    return loaded ? LockResource(loaded) : nullptr;   // resources are never unloaded
}

int PlatformPlayWave(const void* wav) {
    if (!wav) return 0;
    // SND_NODEFAULT: a WAV that cannot be played must not turn into the
    // system's default sound; the caller decides what to do instead.
    return sndPlaySoundA(static_cast<const char*>(wav), SND_ASYNC | SND_MEMORY | SND_NODEFAULT) ? 1 : 0;
}

void PlatformBeep() { MessageBeep(MB_OK); }

int PlatformKeyboardState(uint8_t state[256]) {
    if (GetKeyboardState(state)) return 1;
    std::memset(state, 0, 256);
    return 0;
}
