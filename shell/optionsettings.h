// Program-wide settings read at start-up and changed from the preferences:
// the Yes/No option bits, component parameter names, the mouse-wheel step
// and zoom steps, backup and auto-save folders and timers, the Capture
// tool's item flags, the font descriptions and the administrator password.
// ApplyOptionSetting turns one settings key into these; the start-up
// (shell/initialise.h) reads them all in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/options.h"
#include "core/sha256.h"

struct EditingWindow;

// ---- The Yes/No keys of OptionFlags, in bit order.
struct OptionKey {
    uint32_t bit;
    const char* key;
    bool onByDefault;   // "N" keys: on unless the value begins with N
};
constexpr int kSettingsKeyCount = 21;
extern const OptionKey kSettingsKeys[kSettingsKeyCount];

// ---- Other globals of ApplyOptionSetting (the backup and auto-save folders
// and levels are format/backupcopies.h's, ZoomStepTable and MouseWheelStep
// are core/options.h's, as the views read them).
constexpr int kComponentParameterCount = 10;
constexpr int kComponentParameterNameLimit = 63;
extern char ComponentParameterNames[kComponentParameterCount][kComponentParameterNameLimit + 1];
extern int32_t AutosaveTicks;              // "Autosave Timer" minutes x 1092; 0 never
extern int CaptureItemFlags;               // "Capture Item Flags"
extern uint32_t AdministratorFlags;        // "Administrator Flags", hexadecimal

constexpr int kTicksPerMinute = 1092;
constexpr int kDefaultAutosaveMinutes = 4;
constexpr int kDefaultCaptureItemFlags = 69;

// Applies one settings key: a Yes/No key (letter case aside) sets or clears
// its bit in OptionFlags and then gives the window (when not null) the
// program's option word; "Component P" and a digit (first 11 characters,
// letter case aside) names a component parameter (at most 63 characters);
// "Mouse Wheel Step", "Zoom Factor Values", "Backup Path", "Backup Levels",
// "Autosave Path", "Autosave Timer" and "Capture Item Flags" (exact case)
// set their globals, an empty or bad value giving the default. 1 for a key
// it knows; 0 for any other, nothing changed.
int ApplyOptionSetting(EditingWindow* window, const char* key, const char* value);

// Restores every global above, OptionFlags and the password to what the
// program has before any setting is read.
void ResetOptionSettings();

// ---- Fonts: the thirteen integer fields of a Windows LOGFONT and the face.
struct FontDescription {
    int32_t height, width, escapement, orientation, weight;
    uint8_t italic, underline, strikeOut, charSet, outPrecision, clipPrecision, quality, pitchAndFamily;
    char face[32];   // NUL-terminated, at most 31 characters
};

// A description with the house defaults and the given height and face.
FontDescription DefaultFontDescription(int32_t height, const char* face);

// Reads a font setting's value: thirteen integers each followed by exactly
// one separator character, then the face name (the rest of the value, cut
// to 31 characters). 1 with `font` filled; 0 and `font` unchanged for an
// empty value or one that ends before its face.
int ParseFontSetting(const char* value, FontDescription* font);

// The fonts of the start-up, in the order they are read.
enum SharedFont {
    kPrinterFont = 0,   // a description only
    kScreenFont,
    kPreviewFont,
    kStatusFont,
    kTabFont,
    kDialogFont,
    kSharedFontCount
};
extern FontDescription SharedFonts[kSharedFontCount];
extern const char* const kSharedFontKeys[kSharedFontCount];

// Reads the six font settings into SharedFonts with their defaults; the
// dialog font's default height is minus 8 points at `pixelsPerInchY`.
void ReadFontSettings(int pixelsPerInchY);

// ---- The administrator password. The setting never holds the password:
// it holds "$S1$", sixteen hexadecimal digits of salt, "$" and the 64
// hexadecimal digits of the SHA-256 of the salt and the password in lower
// case, iterated, so the prompt can compare letter case aside.
constexpr int kAdministratorPasswordLimit = 30;   // characters the prompt compares
constexpr const char* kAdministratorPasswordKey = "Administrator Password";

// The stored form of a password (its first 30 characters) with the given
// salt; an empty password gives an empty text (no password).
std::string EncodeAdministratorPassword(const char* password, uint64_t salt);
// Takes the setting's value: the stored form, or (a settings file edited by
// hand) a plain password, which is kept only as its check value. An empty
// value means no password.
void SetAdministratorPasswordSetting(const char* value);
// 1 while a password is set.
int HasAdministratorPassword();
// 1 when the typed text (its first 30 characters, letter case aside)
// matches the password; 0 otherwise and when no password is set.
int CheckAdministratorPassword(const char* typed);
// The stored form of a new password with a fresh random salt; "" for an
// empty password.
std::string NewAdministratorPasswordValue(const char* password);
// The start-up's reading of "Administrator Password": the check value is
// taken from the setting, and a plain password found there (a settings file
// edited by hand) is rewritten at once in the stored form, so the file holds
// it in the clear no longer than until the next write-back. Answers 1 when
// the setting was rewritten.
int ReadAdministratorPasswordSetting();
// Overwrites a text that held a password and empties it, so the bytes do not
// linger in freed memory.
void WipePasswordText(std::string& text);
void WipePasswordText(char* text, size_t size);
// Cuts a typed password to the 30 characters the prompt compares, wiping
// the characters cut off.
void LimitPasswordText(std::string& text);
