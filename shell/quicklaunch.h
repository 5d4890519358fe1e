// The program timer and what the hidden quick-launch window does without
// touching a window itself: the duties of every 55 ms tick and their order,
// taking in a command line forwarded by a second start, opening a new
// editing window from the tray menu, the shutdown question and the clock
// text. The window procedure, the tray icon and the menu are in
// shell/win32/quicklaunch.cpp; the calls into the window system that these
// duties need are declared at the end of this file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/editwindow.h"
#include "core/programstate.h"
#include "core/textcursor.h"
#include "platform/clock.h"

// The hidden window: its class is how a second start finds the program.
constexpr const char* kQuickLaunchClass = "Quorvanta-6";
constexpr const char* kQuickLaunchTitle = "Quorvanta Hidden Frame";
constexpr unsigned kProgramTimerId = 1;
constexpr unsigned kProgramTimerMilliseconds = 55;

// The tag of a forwarded command line (WM_COPYDATA's dwData): the letters
// "QV05", the first in the most significant byte. The receiver answers with
// the tag, so the sender knows it arrived.
constexpr uint32_t kForwardTag = (uint32_t('Q') << 24) | (uint32_t('V') << 16) | (uint32_t('0') << 8) | '5';
// A forwarded text is cut to this many characters: more than any command
// line the system can pass.
constexpr size_t kForwardedTextLimit = 65535;

// The tray icon's callback message (lParam: the mouse message) and its id.
constexpr unsigned kTrayCallbackMessage = 4020;
constexpr unsigned kTrayIconId = 21582;

// The commands of the tray menu.
enum TrayMenuCommand {
    kTrayAbout = 8513,          // "&About Quorvanta"
    kTrayProperties = 8528,     // "&Quorvanta Properties"
    kTrayEmptyWindow = 8549,    // "&Empty Window"
    kTrayTextEditor = 8564,     // "&Text Editor"
    kTrayCadEditor = 8547,      // "&Cad Editor"
    kTrayAstroImaging = 8545,   // "&Astro Imaging"
    kTrayShutdown = 8531,       // "&Shutdown Quorvanta"
    kTrayCloseQuickLaunch = 8515,   // "&Close Quorvanta Quick Launch"
};
// Ticks before the program may quit for want of windows (about 5.3 s), the
// age below which a window takes a forwarded start's files (about 14 s), and
// the tick at which sounds and cursors are loaded.
constexpr uint32_t kQuitAfterTicks = 96;
constexpr uint32_t kYoungWindowTicks = 256;
constexpr uint32_t kResourceLoadTick = 9;

// The program-wide modeless windows that get every tick as WM_TIMER (0, 0);
// their owners set and clear them (CalculatorWindow: core/programstate.h).
extern WindowHandle ContextHelpWindow;
extern WindowHandle MenuHelpWindow;
// The time read at the latest tick.
extern LocalTime LocalTimeNow;
// 1 once the first tick's start-up has run. Until then the hidden window
// turns a forwarded start away (the sender asks again): a window made then
// would lack the menus, fonts and classes of its bars and view.
extern int StartUpDone;

// What a tick did.
enum ProgramTickResult {
    kTickRan = 0,           // every duty ran
    kTickInitialised = 1,   // the first tick's start-up ran and ended it (tray start)
    kTickQuit = 2,          // no window and no tray icon left: the program was told to quit
};

// One tick of the program timer, its duties in this order: count the tick
// (TimerTicks reads 1 during the first); on the first tick the start-up,
// which ends the tick when it put up only the tray icon; the settings
// write-back; the clock's second and the visual sound's age; the drag
// counter; WM_TIMER to the program-wide windows and to every editing
// window's frame (last window first) with the clock on a new second; the
// repaint of views that other windows uncovered; the quit rule (no editing window, at least kQuitAfterTicks ticks, no tray
// icon); the keystroke-macro replay; at kResourceLoadTick the sounds and
// cursors.
int RunProgramTick();

// Takes the text of a forwarded command line out of the message's data:
// only a message tagged kForwardTag with data is taken. Exactly `size` bytes
// are read; the text ends at the first NUL among them or after them, and is
// cut to kForwardedTextLimit characters. 1 when taken, 0 (text empty) for
// anything else.
int TakeForwardedText(uint64_t tag, const void* data, size_t size, std::string& text);

// The editing window made last: the smallest age TimerTicks - creation tick
// in the EditingWindowList (the first of equal ages); null when none.
EditingWindow* FindYoungestWindow();

// Applies a forwarded command line: it clears the search text's origin; the
// youngest editing window, when younger than kYoungWindowTicks, takes the
// line's files; otherwise a new editing window is made for it, with the
// editor kind and option word of the youngest one when there is one (its
// four bar bits cleared when that window has hidden its bars) and the
// line's switches. Answers the window that got the files, to be brought
// forward; null when no window could be made.
EditingWindow* ReceiveForwardedStart(const char* text);

// A new editing window of the editor kind, shown, sharing nothing. Null when
// it cannot be made.
EditingWindow* OpenNewEditingWindow(int editorKind);

// The shutdown question, from the editing windows, their documents and the
// documents among them that need saving (a document shared by several
// windows counted once); `windowGiven` is not 0 when a window asks. Answers
// the characters written.
int BuildShutdownQuestion(OutCursor& out, int windowGiven);

// The clock pane's text: the visual sound while one is shown, else the time
// in 12-hour form with a colon that blinks with the seconds (" 9:05pm",
// "12:30am"). Answers the characters written.
int AppendClockText(OutCursor& out, const LocalTime& time);
// The clock's date tip: "Sunday, January 5, 2025".
int AppendDateTip(OutCursor& out, const LocalTime& time);

// ---- What the tick asks of the window system (shell/win32/quicklaunch.cpp
// on Windows, a recording fake natively).

// Posts WM_TIMER (0, 0) to the window.
void PostTickMessage(WindowHandle window);
// Ends the message loop: PostQuitMessage(0).
void PostProgramQuit();
// Draws the clock into the last pane of the window's status bar and, at
// second 0, sets the date tip; nothing when the window has no status bar.
void UpdateClock(EditingWindow* window);
// Loads the cursors "Hand", "Drag" and "Null" and the cross cursor.
void LoadProgramCursors();
// Moves the hidden window to the screen point, size 0 x 0, without painting.
void MoveQuickLaunchWindow(int32_t x, int32_t y);
