// The sound signals: a table of names, the WAVs found at the ninth timer tick,
// and the choice between playing, beeping and showing the name. The visual
// sound is written by worker threads too (the autoguider, the camera), so its
// text and age are atomics: a reader sees a whole name or none.
#include "core/sound.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "core/options.h"
#include "core/textbuild.h"
#include "platform/sound.h"

namespace {

struct SoundSignalRow {
    const char* resource;   // WAV resource of type "SND"
    const char* visual;     // shown in the clock pane, at most 8 characters
};

constexpr SoundSignalRow kSoundSignals[kSoundSignalCount] = {
    {"Tick", "TICK"},     {"Peep", "Peep"},   {"Beep", "Beep"},     {"Beop", "BEOP"},
    {"BeeBeep", "BeeBeep"}, {"Ahha", "Ah-Ha"}, {"Ohoh", "Oh-Oh"},   {"Skid", "Screech"},
    {"Alarm", "Blast"},   {"Fini", "Finished"},
};

std::atomic<const void*> LoadedSounds[kSoundSignalCount];

constexpr int kVisualSoundChars = 8;
constexpr int kVisualSoundSeconds = 3;

// The visual sound: up to 8 characters packed into one word (0: none shown),
// and its age in changes of the clock's second.
struct VisualSoundState {
    std::atomic<uint64_t> text;
    std::atomic<int> age;
};
VisualSoundState VisualSound;

bool IsSignal(int signal) { return signal >= 0 && signal < kSoundSignalCount; }

int PlaySignal(int signal) {
    return PlaySoundResource(LoadedSounds[signal].load(), kSoundSignals[signal].visual);
}

}  // namespace

const char* SoundResourceName(int signal) { return IsSignal(signal) ? kSoundSignals[signal].resource : ""; }
const char* SoundVisualName(int signal) { return IsSignal(signal) ? kSoundSignals[signal].visual : ""; }

void LoadSoundResources() {
    for (int signal = 0; signal < kSoundSignalCount; signal++)
        LoadedSounds[signal].store(PlatformFindSound(kSoundSignals[signal].resource));
}

const void* SoundResource(int signal) { return IsSignal(signal) ? LoadedSounds[signal].load() : nullptr; }

int PlaySoundResource(const void* wav, const char* name) {
    if (OptionFlags & kOptionSoundblasterTones) {
        if (wav && PlatformPlayWave(wav)) return 1;
        PlatformBeep();
        return 0;
    }
    char packed[kVisualSoundChars] = {};
    for (int i = 0; name && i < kVisualSoundChars && name[i]; i++) packed[i] = name[i];
    uint64_t text;
    std::memcpy(&text, packed, sizeof text);
    VisualSound.age.store(0);
    VisualSound.text.store(text);
    return 0;
}

int PlayTick() { return PlaySignal(kSoundTick); }
int PlayPeep() { return PlaySignal(kSoundPeep); }
int ErrorBeep() { return PlaySignal(kSoundBeep); }
int PlayBeop() { return PlaySignal(kSoundBeop); }
int PlayBeeBeep() { return PlaySignal(kSoundBeeBeep); }
int PlayAhHa() { return PlaySignal(kSoundAhHa); }
int PlayOhOh() { return PlaySignal(kSoundOhOh); }
int PlayScreech() { return PlaySignal(kSoundScreech); }
int PlayBlast() { return PlaySignal(kSoundBlast); }
int PlayFinished() { return PlaySignal(kSoundFinished); }

int AppendVisualSound(OutCursor& out) {
    uint64_t text = VisualSound.text.load();
    char name[kVisualSoundChars + 1] = {};
    std::memcpy(name, &text, kVisualSoundChars);
    return AppendText(out, name);
}

int AgeVisualSound() {
    if (VisualSound.text.load() == 0) return 0;
    if (VisualSound.age.fetch_add(1) + 1 >= kVisualSoundSeconds) {
        VisualSound.text.store(0);
        VisualSound.age.store(0);
    }
    return 1;
}
