// Keystroke macros: recording the keys typed between two presses of F11,
// replaying them with F12, and the program timer's share that plays the rest
// of a replay one event per tick. The keyboard hook of the user-interface
// thread feeds KeystrokeMacroKey; writing and reading macro text is the text
// editor's job. User-interface thread only.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/keymacro.h"

// The cells of a macro list (kMacroEventTag, kMacroDelayTag) are laid out in
// core/keymacro.h. Only the low byte of a virtual key is replayed; delays
// come only from macro text, never from recording.

constexpr uint32_t kMacroRecordKey = 0x7A;   // F11: start or stop recording
constexpr uint32_t kMacroReplayKey = 0x7B;   // F12: replay the recorded macro
constexpr uint32_t kKeyDataReleased = 0x80000000u;
constexpr uint32_t kKeyDataExtended = 0x01000000u;

// Events an F12 sends at once; the rest follow one per tick.
constexpr int kMacroBurstEvents = 256;
// Ticks of the program timer per second of a macro delay.
constexpr double kTicksPerSecond = 18.207;

struct KeystrokeMacroState {
    Cell recorded;            // head of the recorded macro
    Cell functionKeys;        // head of the graphic views' function-key macro
    Cell* recordingCursor;    // last cell while recording, else null
    Cell* currentReplayCell;  // last cell sent; not null while a replay runs
    Cell* replayCursor;       // the timer goes on after this cell
    int32_t delayCountdown;   // ticks left of a delay
    // The keys of the last burst may still wait in the input queue: the
    // timer's message comes only when the queue is empty, so its next tick
    // knows they have all been handled.
    bool burstQueued;
};
extern KeystrokeMacroState KeystrokeMacros;

// The hook's share of one key message (virtual key and key data as the
// keyboard hook gets them): F11 and F12 presses drive recording and replay
// (during a replay they only sound "Beop"), other keys are appended while
// recording. The caller passes the message on in every case.
void KeystrokeMacroKey(uint32_t virtualKey, uint32_t keyData);

// Sends the events of the list after `head` at once, up to
// kMacroBurstEvents and stopping before a delay; the timer plays the rest.
// Answers the number of events sent.
int ReplayKeystrokeMacro(Cell* head);

// The timer's share, once per tick: counts a delay down, then, when a replay
// runs and no delay is left, takes the next cell: a delay sets the
// countdown, an event is sent; past the last cell the replay is over.
void TickKeystrokeReplay();

// Frees the cells of a list and stops a replay or recording of it.
void ClearKeystrokeMacro(Cell* head);

// ---- What replay asks of the system: one key event as keybd_event makes
// it (virtual key, scan code, key-up and extended-key flags from the data).
void SendMacroKeyEvent(uint32_t virtualKey, uint32_t keyData);
