// Splitting a command line into switches and file names and applying them to
// an editing window's record. Every read stops at the text's NUL; a switch's
// argument is taken from its own token only, so a malformed switch can never
// swallow the file name behind it.
#include "shell/cmdline.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/casefold.h"
#include "core/charclass.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/filequeue.h"
#include "core/programstate.h"
#include "core/textbuild.h"
#include "core/textscan.h"
#include "core/searchtext.h"
#include "platform/file.h"
#include "platform/messagebox.h"
#include "shell/trayicon.h"

namespace {

// A file name that the queue refused because its full path does not fit the
// system's file calls would otherwise open nothing and say nothing.
void TellPathTooLong(EditingWindow* window, const std::string& name) {
    if (name.find_first_of("*?") != std::string::npos) return;
    std::vector<char> full(name.size() + 4 * kMaxPathSize);
    if (CompletePath(name.c_str(), full.data(), full.size()) < kMaxPathSize) return;
    std::string text = "The data file: \"" + name + "\" cannot be opened for input:\n" +
                       "its full path is longer than " + std::to_string(kMaxPathSize - 1) + " characters.";
    ShowMessageBox(window->Frame, text.c_str(), "Quorvanta", kMessageBoxOk);
}

// The program path: a quoted one up to and including its closing quote; an
// unquoted one up to its first "." and on to the next blank. Answers where
// the rest of the line begins.
const char* SkipProgramPath(const char* at) {
    if (*at == '"') {
        const char* close = std::strchr(at + 1, '"');
        return close ? close + 1 : at + std::strlen(at);
    }
    const char* dot = std::strchr(at, '.');
    if (!dot) return at + std::strlen(at);
    const char* blank = std::strchr(dot, ' ');
    return blank ? blank : dot + std::strlen(dot);
}

// A run up to the closing double quote (passed over) or up to the next blank
// (passed over too), as the search text of -f is written.
std::string ReadSearchArgument(const char*& at) {
    const char* start;
    if (*at == '"') {
        start = ++at;
        while (*at && *at != '"') at++;
    } else {
        start = at;
        while (*at && *at != ' ') at++;
    }
    std::string text(start, at);
    if (*at) at++;
    return text;
}

// Four integers separated by commas ("100,50,800,600"); false unless all four
// are there, and then `values` may be partly written.
bool ReadFourInts(const char* at, int32_t values[4]) {
    for (int i = 0; i < 4; i++) {
        const char* digits = at;
        if (*digits == '+') digits++;
        if (*digits == '-') digits++;
        if (!IsDigit(*digits)) return false;
        values[i] = ReadInt(at);   // passes over the comma behind the number
        if (i < 3 && at[-1] != ',') return false;
    }
    return true;
}

// -s: `argument` is what follows the letter.
void ApplyMonitorSwitch(EditingWindow* window, const char* argument) {
    int monitor = *argument & 7;
    if (monitor >= MonitorTable.count) monitor = MonitorTable.count > 0 ? MonitorTable.count - 1 : 0;
    window->Monitor = monitor;
    int32_t placement[4];
    if (argument[1] == ',' && ReadFourInts(argument + 2, placement)) {
        // Until the frame lays the window out the rectangle holds left, top,
        // width and height.
        window->WindowRect = ScreenRect{placement[0], placement[1], placement[2], placement[3]};
        window->PositionMode = kPositionModeRectangle;
    }
}

// -b: `argument` is what follows the letter; without a number nothing changes.
void ApplyBarSwitch(EditingWindow* window, const char* argument) {
    const char* digits = argument;
    if (*digits == '+') digits++;
    if (*digits == '-') digits++;
    if (!IsDigit(*digits)) return;
    uint32_t bars = uint32_t(ReadInt(argument)) & 0xF;
    window->OptionFlags = (window->OptionFlags & ~kCommandLineBarBits) | (bars << kCommandLineBarShift);
}

}  // namespace

void ReadCommandLineName(const char*& cursor, std::string& name) {
    const char* at = cursor;
    const char* start;
    if (*at == '"') {
        start = ++at;
        while (*at && *at != '"') at++;
        name.assign(start, at);
        cursor = *at ? at + 1 : at;
        return;
    }
    start = at;
    bool dot = false;
    for (; *at; at++) {
        if (*at == ' ') {
            // A single blank stays in a name like "My File"; the checks of
            // the two characters behind it stop at the NUL.
            char next = at[1];
            if (dot || next == ' ' || next == 0) break;
            if (IsLetter(next) && at[2] == ':') break;
            if (next == '\\' && at[2] == '\\') break;
        }
        if (*at == '.') dot = true;
    }
    name.assign(start, at);
    cursor = at;
}

int ParseCommandLine(EditingWindow* window, const char* text, int newWindow) {
    if (!window || !text) return 0;
    const char* at = SkipProgramPath(text);
    int count = 0;
    int tray = 0;
    uint32_t fileKind = 0;   // EditorKind of the files named after the latest -e
    std::string name;
    for (;;) {
        while (*at == ' ') at++;
        if (!*at) break;

        if (*at == '-' || *at == '/') {
            at++;
            char letter = char(LowerAscii(*at));
            if (letter == 'f') {
                bool caseSensitive = *at == 'F';
                at++;
                CopyText(TextSearchString, sizeof TextSearchString, ReadSearchArgument(at).c_str());
                SearchTextGiven = 1;
                if (caseSensitive) TextSearchFlags = kTextSearchCaseSensitive;
                continue;
            }
            // Every other switch is its letter and the rest of its token.
            const char* letterAt = at;
            while (*at && *at != ' ') at++;
            std::string argument = letterAt < at ? std::string(letterAt + 1, at) : std::string();
            switch (letter) {
            case 't':   // tray icon, and no editing window
                if (newWindow && (TrayIconShown || ShowTrayIcon(kTrayIconAdd))) tray = kCommandLineTrayFlag;
                break;
            case 's':   // monitor, optionally with a placement rectangle
                if (newWindow && !argument.empty()) ApplyMonitorSwitch(window, argument.c_str());
                break;
            case 'p':   // position mode
                if (newWindow && !argument.empty()) window->PositionMode = argument[0] & 0xF;
                break;
            case 'e': {  // editor kind of the files after it, and of a new window
                uint32_t kind = argument.empty() ? 0 : uint32_t(argument[0] & 0xF);
                if (kind > kEditorImageMap) kind = 0;   // no editor of that kind
                fileKind = kind;
                if (newWindow && kind) window->Header.subType = uint8_t((window->Header.subType & 0xF0) | kind);
                break;
            }
            case 'b':   // bars
                if (newWindow) ApplyBarSwitch(window, argument.c_str());
                break;
            default:    // unknown: passed over with its token
                break;
            }
            continue;
        }

        ReadCommandLineName(at, name);
        if (!name.empty() && static_cast<unsigned char>(name[0]) > ' ') {
            // A new window made for files goes again when none of them opens.
            const int queued = QueueFilesByPattern(window, name.c_str(), fileKind << 16, 0);
            if (queued == 0) TellPathTooLong(window, name);
            if (queued > 0 && newWindow) window->OpenedForNames = 1;
            count++;
        }
    }
    return count + tray;
}
