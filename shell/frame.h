// The editing window's frame as far as it is plain code: what each editor
// kind's frame and view are called, where the children of a frame go for a
// client size, the status bar's part edges and tool rectangles, the minimum
// frame size, the per-window duties of the program tick, the placement of a
// frame on its monitor, and making and closing editing windows (the list,
// the shared document ring and the record). EditingWindowProc and the calls
// that make real windows are in shell/win32/frame.cpp; natively a recording
// fake (shell/posix/frame.cpp) stands in for them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/editwindow.h"

// ---- Editor kinds

// What a frame of an editor kind shows: the view's window class, the
// frame's title, the class icon ("a01" ...) and the menu bar resource.
struct FrameKind {
    const char* viewClass;
    const char* title;
    const char* icon;
    const char* menu;
};
// The entry of editor kind 1 to 9; null for any other kind.
const FrameKind* FrameKindOf(int editorKind);

// Option bits of the window's option word that the frame reads.
constexpr uint32_t kOptionPopupFileInfo = 0x4000;   // "Display Pop-up File Information"
constexpr uint32_t kOptionTitleBar = 0x20000;       // "Display Title Bar"
constexpr uint32_t kOptionMenuBar = 0x40000;        // "Display Menu Bar"
constexpr uint32_t kOptionFileTabBar = 0x80000;     // "Display File Tab Bar"
constexpr uint32_t kOptionStatusBar = 0x100000;     // "Display Status Bar"

// ---- Frame window classes

// Each frame and sub-window registers a class of its own, named by a
// program-wide counter: "Quorvanta" (frames) or "Quorvanta-6" (sub-windows)
// and the counter's low 12 bits as three upper-case hexadecimal digits.
// Each call takes the next number.
extern uint32_t WindowClassCounter;
std::string NextFrameClassName(int subWindow);

// ---- Layout

constexpr int kFrameMinimumWidth = 240;
constexpr int kFrameMinimumHeight = 180;

// Where the children go in a frame client area of width x height: the tab
// bar across the top (tabHeight, 0 without one), the view below it down to
// the status bar (statusHeight, 0 without one). Rectangles are left, top,
// right, bottom (exclusive) in client pixels.
struct FrameLayout {
    ScreenRect tabBar;
    ScreenRect view;
};
FrameLayout LayoutFrameChildren(int width, int height, int tabHeight, int statusHeight);

// A frame being dragged to a size below the minimum: the right edge moves
// to left + 240 and the bottom to top + 180. 1 when it changed the rectangle.
int ClampSizingRect(ScreenRect* rect);

// The right edges of the five status parts for a status bar `width` pixels
// wide: text windows 120, 120, 210; graphic windows 200, 360 with the
// angle/distance readout (else 200), that + 90; then width - 100 and width.
void StatusPartEdges(int editorKind, uint32_t drawModes, int width, int edges[5]);

// One tool of the status bar's tool-tip control.
struct StatusTool {
    int id;
    ScreenRect rect;   // status-bar client pixels
};
// The tools over the five parts' rectangles (`parts`, status-bar client
// pixels) with the status font's average character width `charWidth`:
// 0 and 1 the halves of part 0; 100 and 101 the halves of part 1 (empty when
// part 1 is); 200 to 203 four cells of two characters in part 2; 300 all of
// part 3, 301 and 302 empty at its right edge; 400 part 4 less 4 pixels
// each side. In that order.
std::vector<StatusTool> LayoutStatusTools(const ScreenRect parts[5], int charWidth);
// The tip of a status tool when the bar is made (the coordinate tools by
// the window's kind); null for an unknown tool.
const char* StatusToolTip(int tool, int editorKind);

// The frame rectangle (left, top, right, bottom) of a new window on a
// monitor: half its width and height, a quarter of them in from its left
// and top edges.
ScreenRect NewFramePlacement(const ScreenRect& monitor);

// A placement command's frame rectangle for position mode 0 to 10 on the
// monitor and whether the frame is then maximised. Modes 3, 7 and 10 give
// this frame's share; mode 9 the stored rectangle (left, top, width,
// height) when it is at least 240 x 160 and lies inside the monitor, else
// mode 8. 0 for a mode outside 0 to 10.
int PlacementRect(int mode, const ScreenRect& monitor, const ScreenRect& stored, ScreenRect* frame, int* maximise);

// ---- The program tick of one window

// Ticks during which the cross-hair stays where a menu left it; each
// frame's tick counts it down, a menu selection sets it to 0.
extern uint32_t CursorHoldTicks;

// What the window system has to do after RunFrameTimerDuties.
enum FrameTickAction : uint32_t {
    kTickInvalidateStatus = 0x1,   // the grid hold ran out: repaint the status bar
    kTickCloseFunctionPopup = 0x2, // the function pop-up ran out: close it, repaint under it
    kTickInvalidateView = 0x4,     // the view overlay ran out, or a document came in: repaint the view
    kTickOpenMenuLetter = 0x8,     // the pending menu letter's time ran out: open that menu
    kTickDocumentOpened = 0x10,    // a queued file was opened: title and tabs follow
};
// The frame's countdowns for one tick, in their order: CursorHoldTicks,
// auto-save (only with
// an active document), one queued file from program tick 12 on, the grid
// hold, the function pop-up (decreased by 1 + the view's hover countdown
// `hoverCountdown`), the view overlay and the pending menu letter (cleared
// when its time runs out). Answers the FrameTickAction bits to carry out.
uint32_t RunFrameTimerDuties(EditingWindow* window, int hoverCountdown);

// Opens the next queued file of the window as a new document and shows it:
// the frame's way in to the open sequence. 1 when a document came in; 0
// when the queue was empty or the file could not be read (the open
// sequence told the user; nothing of it is kept).
int OpenQueuedFileOfWindow(EditingWindow* window);

// ---- Making and closing editing windows

// Puts the record into the EditingWindowList. Sharing `share`'s documents:
// the record takes its creation tick, option word and editor kind, joins its
// ring just before it, and its node goes just before `share`'s; otherwise
// its node goes to the end of the list.
void InsertEditingWindow(EditingWindow* record, EditingWindow* share);

// Makes the frame of the window (class, view, bars, menu) for the record,
// a new one when null, sharing `share`'s documents when given. Answers the
// record; null when no record or window could be made (a record it made is
// freed then; a given one is closed).
EditingWindow* CreateEditingWindow(EditingWindow* record, EditingWindow* share);

// Stops the worker, takes the record out of the list, destroys the frame and
// its children and frees the record. Windows it owns (its log window) lose
// their owner and stay open; windows whose log it was forget it. The documents of its ring are released
// too unless another record shares them (the closing commands normally did
// so before). 1, or 0 for null.
int CloseEditingWindow(EditingWindow* record);

// The Quit command: the window's documents close only when no other window
// shares them. For each document that needs saving the question "Exit Save
// Warning" (Yes saves it under its name; a save that fails, or a document
// without a name, keeps the window open); Cancel keeps everything. 1 when
// the window was closed, 0 when it stays.
int QuitEditingWindow(EditingWindow* window);

// The Exit command: closes the window's SiblingWindows, then Quit.
int ExitEditingWindow(EditingWindow* window);

// The Save command (18003, and "&Save this file" of the tab pop-up): the
// active document, when it begins with its FileNameRecord, is written under
// its own name. One without changes is saved only after Yes to "Save File
// Warning". After a save the undo and redo stacks are emptied (unless "Un-Do
// Beyond Save to Disk"), the indicator panes of the windows showing it are
// redrawn, and the context help is read again when the file is the one
// beside the program. 1 when written; 0 otherwise (a failed save told the
// user and changed nothing).
int SaveActiveDocument(EditingWindow* window);

// ---- Files changed on disk

// Nonzero while a change check runs: its message boxes activate frames
// again, which must not start a second check.
extern uint32_t ChangeCheckBusy;
// A file counts as changed when its disk time is later than the stored one
// by this many 100 ns steps (about 4.19 s) or more.
constexpr uint64_t kFileChangeMargin = 0x2800000;

// The question of the change check for a file with the stored and the disk
// time (system file times).
std::string FileChangedQuestion(const std::string& path, uint64_t storedTime, uint64_t diskTime);

// The frame's check when it is activated: each document of the window that
// begins with its FileNameRecord and holds the file time of its last load or
// save is compared with its file on disk (a missing file is passed over).
// For a changed one the stored time takes the disk time first (the question
// is not asked twice for one change), then "File Update Warning" asks to
// reload; a document with unsaved changes is asked about once more ("Refresh
// Update Warning"). A reload reads the file into a new document, which
// replaces the old one only when the read succeeded, and is shown in every
// window of the ring that showed the old one. Answers the number of
// documents reloaded; 0 at once while a check runs.
int CheckFilesChangedOnDisk(EditingWindow* window);

// What the frame does itself with a command id: 1 for the commands the
// frame keeps (files, windows, placement, set-up, tab, document list and
// the status-bar pop-ups), 0 for those posted on to the view.
int IsFrameCommand(uint32_t id);

// ---- What the frame asks of the window system (shell/win32/frame.cpp on
// Windows, the recording fake of shell/posix/frame.cpp natively).

// Registers the frame class and creates the frame with its children for the
// record (WM_CREATE does the rest); 1 when the frame exists.
int OpenFrameWindow(EditingWindow* record, const char* className);
// Hides and destroys the frame and every child and tool window it has;
// clears the handles in the record.
void DestroyFrameWindows(EditingWindow* record);
// The frame no longer has an owner: it stays when its former owner goes.
void ReleaseFrameOwner(WindowHandle frame);
