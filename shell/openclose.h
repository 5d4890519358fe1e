// Making and closing editing windows: the EditingWindowList, the shared
// document ring and the record, and what that asks of the window system
// (shell/win32/openclose.cpp on Windows, the recording fake of
// shell/posix/frame.cpp natively).
#pragma once

#include "core/editwindow.h"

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

// Stops the worker, takes the record out of the list, releases the view's
// holds (ReleaseViewHolds), destroys the frame and
// its children and frees the record. Windows it owns (its log window) lose
// their owner and stay open; windows whose log it was forget it. The documents of its ring are released
// too unless another record shares them (the closing commands normally did
// so before). 1, or 0 for null.
int CloseEditingWindow(EditingWindow* record);

// Lets go of what the view holds in the documents before a record is freed:
// a text typed in place is dropped unstored, the carried items are dropped
// (document items unmarked, new ones freed), the click steps are cleared.
void ReleaseViewHolds(EditingWindow* record);

// True when another editing window shares the record's document ring.
bool SharesRing(EditingWindow* record);

// Registers the frame class and creates the frame with its children for the
// record (WM_CREATE does the rest); 1 when the frame exists.
int OpenFrameWindow(EditingWindow* record, const char* className);
// Hides and destroys the frame and every child and tool window it has;
// clears the handles in the record.
void DestroyFrameWindows(EditingWindow* record);
// The frame no longer has an owner: it stays when its former owner goes.
void ReleaseFrameOwner(WindowHandle frame);
