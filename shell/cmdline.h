// The command line: the program's own at start-up and the ones that later
// starts forward to the running program. File names (quoted or not,
// wildcards allowed) go to an editing window's file queue; switches set the
// tray icon, the window's monitor, placement, editor kind and bars, and the
// search text that files must contain to be opened. Opening the queued files
// is the open sequence's job, not this file's.
#pragma once

#include <cstdint>
#include <string>

struct EditingWindow;

// Added to ParseCommandLine's count when -t put the tray icon up.
constexpr int kCommandLineTrayFlag = 0x10000;

// The four bar bits of a window's option word that -b sets or clears: its
// bit 1 the title bar (0x20000), 2 the menu bar, 4 the file tab bar, 8 the
// status bar (0x100000).
constexpr int kCommandLineBarShift = 17;
constexpr uint32_t kCommandLineBarBits = 0xFu << kCommandLineBarShift;

// Position mode of a window placed by the rectangle of -s.
constexpr int kPositionModeRectangle = 9;

// Reads a command line (beginning with the program path, which is passed
// over) into the record. Answers the number of file names met, plus
// kCommandLineTrayFlag when -t put the tray icon up; 0 for a null record or
// text.
//
// Switches are "-" or "/" and one letter (either case), the argument joined
// to it:
//   -t             tray icon up (TrayIconShown already up counts as done)
//   -s<d>[,l,t,w,h] monitor: the low three bits of d, lowered to the last
//                  measured monitor; with four integers also the placement
//                  rectangle (left, top, width, height) and position mode 9
//   -p<c>          position mode: the low four bits of c
//   -e<c>          editor kind k = the low four bits of c (a k above 9 counts
//                  as 0): files named after it are queued with kind k; the
//                  record's editor kind becomes k when k is not 0
//   -b<n>          the bar bits of the record's option word from n
//   -f<text>, -F<text>  search text (in double quotes, or up to a blank) into
//                  TextSearchString, cut to 255 characters; SearchTextGiven =
//                  1; -F also sets TextSearchFlags to case-sensitive
// Any other letter is passed over with its token. Only -e's file kind and -f
// apply to an existing window (newWindow 0); the others only to a new one.
//
// Every other token is a file name (ReadCommandLineName). One whose first
// character is above the blank is counted and handed to QueueFilesByPattern
// whole, with the file kind of the latest -e: wildcards queue each match in
// natural order, a name of no file is queued as named (its opening reports
// it), and a name ending in a backslash makes that folder the current
// folder for the names after it. A name too long for a path, or wildcards
// that match nothing, are counted but queue nothing; a name too long is told
// (a box, caption "Quorvanta", owned by the window's frame). A new window's
// record that got anything queued is marked OpenedForNames: it closes again
// when none of its files opens.
int ParseCommandLine(EditingWindow* window, const char* text, int newWindow);

// Reads one file name at the cursor into `name` and leaves the cursor behind
// it. A name in double quotes is everything up to the closing quote (passed
// over; a missing one means the end of the text). An unquoted name may hold
// single blanks: a blank ends it only when the name so far holds a ".", when
// the text ends behind it or another blank follows, or when a letter and ":"
// or two backslashes follow (the start of the next full path). Never reads
// past the text's NUL.
void ReadCommandLineName(const char*& cursor, std::string& name);
