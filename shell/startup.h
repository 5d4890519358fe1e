// The program's start as far as it is plain code: whether a start only hands
// its command line to the program already running (and the text it sends),
// where the program and its settings file are, moving the settings of older
// program versions into the SettingsList, and the first tick's start-up.
// The Win32 entry, the search for a running instance and the message loop
// are in shell/win32/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/editwindow.h"
#include "core/textcursor.h"
#include "shell/openclose.h"   // CreateEditingWindow, CloseEditingWindow

// ---- Program path

// The program's path without its extension ("C:\Tools\Quorvanta"), and the
// length of its folder part (up to and including the last backslash). The
// settings file is the stem with ".ini"; files beside the program are the
// folder part and a name.
extern std::string ProgramPathStem;
extern int ProgramFolderLength;

// Sets both from the full path of the program file. The extension is cut at
// the last "." of the file name only, so a dot in a folder name stays.
void SetProgramPathStem(const char* programPath);
// The settings file's path: the stem and ".ini".
std::string SettingsFilePathOfProgram();

// ---- A second start

// Where the arguments of a command line begin: behind the program path,
// which is either quoted (up to its closing quote) or runs up to and
// including its first ".exe" (any case; the whole text when there is none);
// one blank behind it is passed over. Sets `pathLength` to the path's length
// as written.
const char* SplitProgramPath(const char* commandLine, size_t* pathLength);

// 1 when the command line holds nothing but the program path (and blanks):
// such a start never looks for a running instance.
int IsBareProgramStart(const char* commandLine);

// The text a second start sends to the running one: the program path in
// double quotes, a blank, the current folder in double quotes ending with a
// backslash, a blank, then the rest of the command line unchanged. The
// receiver reads the folder as a name ending in a backslash, which makes it
// the folder of the names after it.
std::string BuildForwardingRecord(const char* commandLine, const char* currentFolder);

// ---- Settings of older versions

// The name a byte-block setting taken from an old version gets: the name
// without the characters a file name cannot carry (separators, ":", wildcards,
// quotes, "<", ">", "|" and control characters). May be empty.
std::string CleanBlobName(const char* name);

// Moves the old recent-file list "File Re-Call List.bin" beside the settings
// into "Re-Call List": its ";"-separated fields (cut to 239 characters,
// trailing blanks dropped) are pushed while they are at least 19 characters
// long; the first shorter one ends the list. The file is then deleted.
// Answers the number of fields moved; 0 and nothing done when the file is
// missing or empty.
int MoveOldReCallList();

// What an old version kept in the registry, one value at a time: a binary
// value becomes the byte-block setting of its cleaned name, any other value
// the setting of its name with its data as text (up to the first NUL, at
// most kOldSettingTextLimit bytes); a value without data is dropped. 1 when
// it was stored.
constexpr size_t kOldSettingTextLimit = 16384;
int MoveOldSettingValue(const char* name, int isBinary, const void* data, size_t size);

// ---- The first tick

// The editor kind of windows opened without one (the tray icon's double
// click).
extern int DefaultEditorKind;

// Runs once, on the first tick of the program timer (shell/initialise.cpp):
// measures the monitors, loads resources, reads every program-wide setting
// with its default, makes the first editing window's record from the window
// settings and the program's own command line, loads the word list, help
// texts, stroke fonts and built-in pictures; when the command line put up
// the tray icon (-t) no editing window opens and the answer is 1, otherwise
// the first editing window opens and the answer is 0.
int InitialiseApplication();

// The program's own command line as the system gives it (set by the entry).
extern std::string ProgramCommandLine;
