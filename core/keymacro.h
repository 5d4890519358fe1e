// The text form of a keystroke macro: the parser that turns macro text (a
// setting or what the set-up dialog holds) into key events, and the writer
// that turns recorded events back into text. Both name keys through the
// key-name table of core/keys.h. Recording and replaying belong to the views
// that take keys; this file only converts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/cell.h"

constexpr int kMacroKeyEvent = 0;     // a key pressed or released
constexpr int kMacroDelayEvent = 15;  // a pause

// Key data bits, as a key message's lParam holds them.
constexpr uint32_t kMacroExtendedKey = 0x01000000;
constexpr uint32_t kMacroAltHeld = 0x20000000;
constexpr uint32_t kMacroKeyRelease = 0xC0000000;   // previous state and released

// Modifier bits a macro holds down while it is parsed or written.
constexpr int kMacroShift = 1;
constexpr int kMacroCtrl = 2;
constexpr int kMacroAlt = 4;

// One key event or pause of a macro.
struct MacroEvent {
    int kind;             // kMacroKeyEvent or kMacroDelayEvent
    uint32_t virtualKey;  // key events: the Windows virtual-key code
    uint32_t keyData;     // key events: scan code in bits 16 to 23 and the flags above
    double seconds;       // pauses: how long
};

struct MacroEventList {
    std::vector<MacroEvent> events;
};

// An item of macro text is cut at this many characters.
constexpr int kMacroItemLength = 12;
// A repeat count ("3Down") presses a key at most this many times.
constexpr int kMacroRepeatLimit = 1000;

// Looks the item up in the key-name table (a one-character name exactly, a
// longer one ignoring case, after an optional decimal repeat count) and
// appends the modifier presses and releases it needs and its presses and
// releases. `held` holds the kMacro* modifiers down now and is updated.
// 1 when found; 0, with nothing appended, otherwise.
int LookupKeyName(const char* name, std::vector<MacroEvent>& events, int& held);
// Appends releases of the held Alt, Ctrl and Shift, in that order, and
// clears them. 1 when one was held.
int ReleaseMacroModifiers(std::vector<MacroEvent>& events, int& held);
// Replaces the macro's events by those of the text (null reads as empty):
// blank-separated key names, "<seconds>" pauses and quoted texts typed
// character by character. Unknown names are skipped. Always 1.
int ParseKeystrokeMacro(MacroEventList& macro, const char* text);
// Writes the macro as text into `buffer` (`length` bytes, NUL included),
// stopping before an item that would not fit; never writes past it. Answers
// the characters written.
int FormatKeystrokeMacro(const MacroEventList& macro, char* buffer, size_t length);

// A macro as the shell records and replays it: a chain of Cells on the link
// word of a head cell.
//  an event (tag kMacroEventTag): word A = the virtual-key code, word B =
//    the key data (bits 16-23 scan code, bit 24 extended key, bit 31
//    released);
//  a delay (tag kMacroDelayTag): word A = seconds, a double.
constexpr uint8_t kMacroEventTag = 1;
constexpr uint8_t kMacroDelayTag = 15;

// Appends the events to the chain after its last cell (the caller frees an
// old list first). Answers the cells appended; an exhausted pool ends the
// list early.
int StoreMacroEvents(Cell* head, const MacroEventList& macro);
// The events of a chain.
MacroEventList ReadMacroEvents(const Cell* head);

// The index in the key-name table of the key an event presses with the
// modifiers held (scan code back from the data, the extended cursor block
// and keypad Enter to their own rows); -1 when it is no key of the table.
int MacroEventKeyIndex(const MacroEvent& event, int held);
// Follows a modifier event (virtual keys 16, 17, 18) in `held`; 1 when the
// event was one.
int TrackMacroModifier(const MacroEvent& event, int& held);
