// Key codes of the editors: every WM_KEYDOWN and WM_KEYUP becomes a 16-bit
// code of the form scan code x 256 + character, as the PC keyboard BIOS gave
// them, read from one table of 128 scan codes by four modifier columns. The
// same table names every key for the keystroke macro text. The window
// procedures that call the converters live in the views; this file only maps.
#pragma once

#include <cstddef>
#include <cstdint>

// One combination of a key and a modifier column.
struct KeyNameEntry {
    uint16_t keyCode;     // character in the low byte, scan code in the high; 0: no key
    uint16_t virtualKey;  // Windows virtual-key code of the key
    char name[8];         // NUL-padded, at most 7 characters
};
static_assert(sizeof(KeyNameEntry) == 12, "twelve bytes an entry");

constexpr int kKeyRows = 128;
constexpr int kKeyColumns = 4;   // plain, Shift, Ctrl, Alt
constexpr int kKeyNameEntries = kKeyRows * kKeyColumns;

// Entry r * 4 + c is row (scan code) r in column c. Rows 0x00 to 0x58 are the
// main keyboard and the keypad, row 0x54 the keypad Enter, rows 0x5B to 0x67
// the separate cursor block; unlisted rows are all zero.
extern const KeyNameEntry (&KeyNameTable)[kKeyNameEntries];

// Modifier bits as the BIOS keyboard flags.
constexpr uint8_t kKeyRightShift = 0x01;
constexpr uint8_t kKeyLeftShift = 0x02;
constexpr uint8_t kKeyAnyShift = 0x03;
constexpr uint8_t kKeyCtrl = 0x04;
constexpr uint8_t kKeyAlt = 0x08;
constexpr uint8_t kKeyScrollLock = 0x10;
constexpr uint8_t kKeyNumLock = 0x20;
constexpr uint8_t kKeyCapsLock = 0x40;

// The modifiers now. The text converter rebuilds it at every key from the
// system; the graphic converter keeps it from the messages it sees; the
// keystroke-macro hook and the views read it. User-interface thread only.
extern uint8_t ModifierKeyState;
// The toggle-key bits (0x10, 0x20, 0x40) of the toggle keys held down now, so
// that auto-repeat does not toggle again (graphic converter).
extern uint8_t ToggleKeysHeld;
// A character being typed as Alt plus keypad digits, modulo 256: one for the
// text converter, one for the graphic converter.
extern int AltNumberCode;
extern int GraphicAltNumberCode;

// Sets ModifierKeyState from the system's keyboard state and clears
// ToggleKeysHeld; answers the new state (callers do not need it).
int ReadModifierState();

// The key code of a key message for the text editor, from the message's
// lParam; 0 when the message makes no key (a release, a modifier, a digit of
// an Alt number). The release of Alt answers the Alt number's character.
// Keypad digits with Num Lock give the main keyboard's digits. Asks the
// system for the modifiers at every call.
int KeyCodeFromScan(uint32_t lParam);
// As KeyCodeFromScan for the graphic editors, which keep the keypad apart
// (Num7 is 0x4737, not the main 7) and learn the modifiers only from the
// messages converted here, so every modifier message must pass through.
int GraphicKeyCodeFromScan(uint32_t lParam);

// The key code of the first entry of that name, ignoring case, with the
// entry's virtual-key code in the upper 16 bits; 0 when no entry has it. The
// name ends at its first character of code 0x20 or below and counts at most
// 7 characters; an empty name means "Space".
int KeyCodeFromName(const char* name);
// Writes the name of the first entry with that key code into the buffer
// (`size` bytes; 8 hold any name), or an empty text; answers its length.
int KeyNameFromCode(int keyCode, char* buffer, size_t size);
