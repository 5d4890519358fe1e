// The ten sound signals of the program and the visual sound. With the option
// "Use Soundblaster Tones" on a signal plays its WAV resource (the system beep
// while the resources are not loaded); with it off the signal's name is shown
// in the clock pane of the status bar for about three seconds instead.
#pragma once

#include "core/textcursor.h"

// The signals, in the order of their resources.
enum SoundSignal {
    kSoundTick,
    kSoundPeep,
    kSoundBeep,
    kSoundBeop,
    kSoundBeeBeep,
    kSoundAhHa,
    kSoundOhOh,
    kSoundScreech,
    kSoundBlast,
    kSoundFinished,
    kSoundSignalCount
};

// The WAV resource name (type "SND") and the name shown as visual sound.
const char* SoundResourceName(int signal);
const char* SoundVisualName(int signal);

// Finds the ten WAV resources; a missing one stays null. Called once, at the
// program timer's ninth tick; until then every signal beeps.
void LoadSoundResources();
// The loaded WAV of a signal, or null.
const void* SoundResource(int signal);

// With the option on: starts the WAV without waiting and answers 1, or gives
// the system beep and answers 0 when the WAV is null or cannot be played.
// With the option off: makes the name (its first 8 characters) the visual
// sound, with age 0, and answers 0. Safe on worker threads.
int PlaySoundResource(const void* wav, const char* name);

int PlayTick();       // nothing in the program plays it
int PlayPeep();       // a change of state
int ErrorBeep();      // refused input or command
int PlayBeop();       // before a warning or question
int PlayBeeBeep();    // autoguider
int PlayAhHa();       // nothing in the program plays it
int PlayOhOh();       // graphic file or PostScript output failed
int PlayScreech();    // autoguider
int PlayBlast();      // autoguider
int PlayFinished();   // camera frame processing done

// ---- Visual sound. Written by any thread, read and aged by the timer.

// Appends the visual sound text, or nothing when none is shown; answers its
// length.
int AppendVisualSound(OutCursor& out);
// Counts one change of the clock's second while a text is shown; the third
// change clears it. Answers 1 when a text was shown, else 0.
int AgeVisualSound();
