// The SettingsList: every user setting of the program as one ring of text
// lines "key=value" in key order, where a key repeated on several lines is a
// most-recent list, newest first. Also the settings file the list is read
// from and written back to, the byte-block settings kept in files of their
// own beside it, and the built-in defaults of the keystroke-macro keys.
// Only the user-interface thread touches the list; there is no lock.
#pragma once

#include <cstddef>

#include "core/cell.h"

// The head of the ring. Each member is a tag-13 Cell whose chain holds the
// key (as it was last set), "=" and, from a text cell of its own, the value.
// The head's 16-bit value is the dirty counter: 0 when the list is in step
// with the file, set to 1 by every change, counted up by the program timer.
extern Cell SettingsListHead;

// Ticks (55 ms) from the last change to the write-back of the file.
constexpr int kSettingsWriteDelay = 24;

// Keys compare case-insensitively (ASCII letters only). A line belongs to a
// key when its text begins with the key followed by "=". A key is refused
// (0, nothing changed) when it is null or empty, begins with a blank or a
// control character, or holds "=", CR or LF: such a key could not be read
// back from the file as the same setting.

// Copies the value of the key's index-th line (counted from 0; 0 or less is
// the first), untrimmed and cut to size - 1 characters, into the buffer and
// answers the number of characters copied. -1 with an empty buffer when the
// key has no such line. Nothing is written into a null buffer or one of size 0.
int GetSettingN(const char* key, char* buffer, size_t size, int index);
int GetSetting(const char* key, char* buffer, size_t size);
// The number of lines of the key.
int CountSetting(const char* key);

// Gives the key's first line the value. An empty (or null) value deletes the
// first line instead and answers as DeleteSetting. A value equal to the one
// stored (case-sensitive) changes nothing, not even the key's case, and
// answers 0. Otherwise the line is rebuilt as key, "=", value (the key in the
// case given), or a new line goes to the key's sorted place; the list is
// marked changed and the answer is 1. 0 when the pool gives out (unchanged).
int SetSetting(const char* key, const char* value);

// Yes/No switches. A switch that is on by default is turned off only by a
// value beginning with the capital N; one that is off by default is turned on
// only by a value beginning with the capital Y. Answers 1 for on, 0 for off.
int GetSettingSwitch(const char* key, int onByDefault);
// Stores "Yes" or "No"; answers as SetSetting.
int SetSettingSwitch(const char* key, int on);

// Most-recent lists: the low 16 bits of `limits` are the greatest number of
// lines including the new one, the high 16 bits the offset from which two
// values are compared; 0 or less means 16 lines compared from the start.
constexpr int kReCallListLimits = (18 << 16) | 96;   // after the time stamp
constexpr int kReOpenListLimits = 10;
constexpr int kTextSearchListLimits = 16;
constexpr int kTextReplaceListLimits = 16;
constexpr int kAstroStackListLimits = 16;

// Puts a line of the key with the value in front of the key's first line (or
// at the key's sorted place), then walks the key's older lines: one whose
// value equals the new one (case-insensitive, from the offset) is deleted;
// the others are counted and the ones beyond the greatest number deleted.
// Marks the list changed and answers the number of distinct older lines met.
// 0 for a null or refused key, a null value, or when the pool gives out.
int PushRecentEntry(const char* key, const char* value, int limits);

// Deletes the key's index-th line (0 or less: the first) and marks the list
// changed; 1, or 0 when there is no such line.
int DeleteSettingN(const char* key, int index);
int DeleteSetting(const char* key);

// The first line whose key (its text before the first "=") sorts after the
// given key, or the head when there is none: where a new key is inserted.
Cell* FindSettingInsertPoint(const char* key);

// Deletes every line and marks the list in step with the file.
void ClearSettingsList();

// ---- The settings file. Its text, with CR LF line ends:
//   "Quorvanta Initialization File", an empty line, every line of the list
//   in list order, an empty line, "End of File".
// A line break inside a line of the list is written as the byte 0x10
// followed by "n" (LF) or "r" (CR); a run of 0x10 bytes that stands before a
// line break or a letter n or r is written doubled, so that every text has
// one written form that reads back to it. Values without 0x10 bytes, which is
// every value a person writes (Windows paths with their backslashes
// included), therefore go into the file byte for byte, and a value can never
// start a line of its own.

// Names the file that WriteSettingsFile writes; the byte-block files live in
// its folder. Before a path is set the byte blocks use the program's folder
// and WriteSettingsFile has nowhere to write.
void SetSettingsFilePath(const char* path);

// Reads the settings file, appending its lines to the list in file order,
// and remembers its path for WriteSettingsFile. Answers 1 when the file was
// read, 0 when it could not be opened (the list is then unchanged). Only the
// first kSettingsFileLimit bytes of a larger file are read.
constexpr size_t kSettingsFileLimit = 16u << 20;
int ReadSettingsFile(const char* path);
// The reading of ReadSettingsFile over a text in memory (`length` bytes, NULs
// allowed: a line ends at its first NUL). Every line that begins with a
// character above the blank and holds "=" becomes a list member; the title,
// empty lines and "End of File" are passed over. Lines of the old one-line
// lists ("File Re-Open List=", "History for Search=", "History for Replace=",
// "Astro Directory List=") are split into lines of their new repeated keys.
// Answers the number of lines added.
int ReadSettingsText(const char* text, size_t length);

// Writes the list to the settings file through a temporary file beside it,
// which replaces the old file only when every byte was written and the close
// succeeded. Answers 1 and leaves the list in step; on failure answers 0 and
// marks the list changed again (the old file is untouched), so that the
// program timer tries again kSettingsWriteDelay ticks later.
int WriteSettingsFile();

// The program timer's share, once per tick: counts the dirty counter up and
// writes the file once the list has been unchanged for kSettingsWriteDelay
// ticks. Answers 1 when it wrote the file.
int TickSettingsWriteBack();

// ---- Byte-block settings: the file "<key>.bin" in the settings folder. A
// key that could leave that folder or is no file name (a separator, a colon,
// a wildcard, a quote, "<", ">", "|" or a control character) is refused.

// Reads up to `size` bytes of the key's file; the number read, 0 when the
// file is missing or the key refused.
int ReadSettingsBlob(const char* key, void* buffer, size_t size);
// Replaces the key's file by the data, written safely as the settings file
// is; a size of 0 or less deletes the file. 1 on success, 0 on failure or a
// refused key (an old file then stays as it was).
int WriteSettingsBlob(const char* key, const void* data, int size);

// Writes the file through a temporary file in the same folder that replaces
// the old file only when every write and the close succeeded. 1 on success;
// on failure the old file is as it was and the temporary file is gone.
int WriteFileSafely(const char* path, const void* data, size_t size);

// ---- Keystroke macros

// The text of a keystroke-macro key: the setting of that name when it is
// present and not empty, else the built-in default (for the names "F1" to
// "F10", "Alt-F", "Ctl-F" and "Shift-F" with 1 to 10, and "Alt-" with a
// digit, each optionally after "Keystroke ", compared case-insensitively).
// Copies it into the buffer (cut to size - 1) and answers the characters
// copied; a name without a default gives an empty text and 0.
int GetKeystrokeSetting(const char* name, char* buffer, size_t size);
