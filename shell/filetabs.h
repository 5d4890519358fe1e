// The file tab bar of an editing window: one tab per document of the
// window's ring, kept in step with the ring, a tab dragged to a new place
// reordering the documents, the information tip of a tab, and the search for
// the neighbouring window in a direction. The tab control itself is the
// window system's: the calls it needs are declared at the end and answered
// by shell/win32/filetabs.cpp (a recording fake natively).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/editwindow.h"
#include "core/framehooks.h"

// ---- Tabs and the ring. Tab i stands for the i-th DataFileNode of the ring
// counted from the window's record, whatever else lies between them.

// The text of a document's tab: the part of the path after its last
// backslash (the whole path without one). Points into `path`.
const char* FileTabText(const char* path);
// The DataFileNode of tab `index`; null when the ring has no such node.
Cell* DataFileNodeOfTab(EditingWindow* window, int index);
// The tab index of the document (a DataFile head); -1 when its node is not in
// the window's ring or the head is null.
int TabIndexOfDataFile(EditingWindow* window, Cell* dataFile);

// Inserts a tab with the path's file-name part at `index` (appended when the
// index is negative or beyond the count) and selects it. Answers the tab
// count before the insertion; 0 without a tab bar.
int AddFileTab(EditingWindow* window, const char* path, int index);
// Deletes the tab; answers the control's result, -1 without a tab bar.
int DeleteFileTab(EditingWindow* window, int index);
// The selected tab; -1 without a tab bar or selection.
int SelectedTab(EditingWindow* window);
// Gives the tab the focus and the selection at once; 1, or -1 without a bar.
int SelectTab(EditingWindow* window, int index);
// Selects the document's tab by posting focus and selection to the bar
// (they take effect when the messages are handled). Null: no tab selected,
// -1. Else -1 when the node is not in the ring or there is no bar, 1.
int SelectDataFileTab(EditingWindow* window, Cell* dataFile);
// Deletes every tab and adds one per document of the ring that begins with
// its FileNameRecord, then selects the active document's tab.
void RebuildFileTabs(EditingWindow* window);
// Replaces the active document's tab by one with its present name at the
// same index; 0, or -1 without a bar, an active document or its node.
int RefreshActiveTab(EditingWindow* window);
// Adds the document's tab to every other window of its ring that has a tab
// bar, keeping each window's selected tab.
void AddFileTabToSiblings(EditingWindow* window, Cell* dataFile);
// Rebuilds the tabs of the window and of every other window of its ring.
void RebuildSiblingFileTabs(EditingWindow* window);

// ---- Dragging a tab

// What DragFileTab is told of a mouse message of the tab bar (tab-bar client
// coordinates).
enum TabMouseKind { kTabMouseLeftDown, kTabMouseMove, kTabMouseLeftUp, kTabMouseRightDown, kTabMouseRightUp };
struct TabMouseEvent {
    int kind;       // TabMouseKind
    int x, y;
    int leftDown;   // for a move: the left button is held
};

// The one drag of the program.
struct TabDragStatus {
    int state;              // 0 idle, 1 pressed, 2 and 3 first moves, 4 and above dragging
    int imageShown;         // the floating tab is up
    int draggedTab;         // -1 for none
    ScreenRect itemRect;    // the dragged tab's rectangle, right and bottom one larger; moves with the mouse
    ScreenPoint mousePos;   // last mouse position
};
extern TabDragStatus TabDragState;

// Follows the mouse messages of a window's tab bar; a release after three
// moves or more moves the dragged document before the drop place and
// rebuilds the tabs of the window and its SiblingWindows. A press and
// release without three moves between is a plain click. Always 1: the
// message goes on to the tab control.
int DragFileTab(EditingWindow* window, const TabMouseEvent& event);

// Moves the document of tab `dragged` to where a drop at x on tab `target`
// (-1 for none: after the last tab when x > 3, else before tab 0) puts it:
// before the target, or after it when x lies at or beyond the middle of
// `targetRect`. A drop that lands where the document already is moves
// nothing. 1 when the ring changed (the tabs are then rebuilt), else 0.
int DropFileTab(EditingWindow* window, int dragged, int target, const ScreenRect& targetRect, int x);

// ---- The tab pop-up ("TabPop"; a right click on a tab is
// RightClickFileTab of shell/documents.h)

// The items of the tab pop-up whose text tells the state of the document:
// protect and lock, of the file and of its project.
struct TabMenuText {
    uint32_t command;
    const char* text;
};
constexpr int kTabMenuStateItems = 4;
// Fills the four texts by the document's read-only and lock state.
void FileTabMenuTexts(Cell* dataFile, TabMenuText texts[kTabMenuStateItems]);

// ---- Tip and neighbours

// The information tip of tab `index`: path, file, stamp, type, counts, size
// and flags, lines joined by "\n". Empty for a negative index or a tab with
// no document.
std::string FileInformationTip(EditingWindow* window, int index);

// FocusNeighbourWindow is declared in core/framehooks.h, for the views.

// ---- What the tab code asks of the window system. Indexes outside the
// bar's tabs are the control's business: it answers as it answers.

int TabBarCount(WindowHandle bar);
// Inserts a tab; answers its index, -1 when refused.
int TabBarInsert(WindowHandle bar, int index, const char* text);
int TabBarDelete(WindowHandle bar, int index);   // the control's answer
void TabBarDeleteAll(WindowHandle bar);
int TabBarSelection(WindowHandle bar);           // -1 for none
// Focus and selection, sent (takes effect at once) or posted.
void TabBarSelect(WindowHandle bar, int index);
void TabBarPostSelect(WindowHandle bar, int index);
void TabBarClearSelection(WindowHandle bar);
// The tab's text into the buffer; 0 when there is no such tab.
int TabBarText(WindowHandle bar, int index, char* buffer, size_t size);
// The tab at a point of the bar's client area, -1 for none, and its rectangle.
int TabBarHitTest(WindowHandle bar, int x, int y);
int TabBarItemRect(WindowHandle bar, int index, ScreenRect* rect);
// The floating tab that follows a drag: made over `rect` (bar client
// coordinates) with the text, moved, taken down.
void ShowTabDragImage(WindowHandle bar, const char* text, const ScreenRect& rect);
void MoveTabDragImage(WindowHandle bar, const ScreenRect& rect);
void HideTabDragImage();
// The frame's rectangle on the screen; 0 when it has none.
int FrameScreenRect(WindowHandle frame, ScreenRect* rect);
