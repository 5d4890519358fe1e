// What the Place commands ask of the dialogs, which sit above them: the item
// property dialog that rewrites a default record before placing, and the
// signal-name question. The dialogs define them (dialogs/win32/placedialogs.cpp;
// natively dialogs/posix/placedialogs.cpp, a scriptable stand-in for tests),
// so that commands/ includes nothing of dialogs/.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/editwindow.h"

struct EditingWindow;

// Opens the place dialog of the CommandCode on the window's frame, modally:
// the item property dialog of a line, ortho line, fill, arc, spiral, pad or
// text, which rewrites the kind's default record. Answers above 0 when the
// record was confirmed, 0 when the dialog was escaped. A code without a
// dialog of its own (the component commands) answers 1: the default record
// is placed from as it stands.
int OpenPlaceDialog(EditingWindow* window, uint32_t code, int32_t source);

// The Place Component dialog (components/win32/placecomponent.cpp; natively
// components/posix/placecomponent.cpp): prepares the document's pending
// component from the libraries. Answers 1 when confirmed, 0 when escaped.
int OpenPlaceComponentDialog(EditingWindow* window);

// The build-component wizard of the window's kind (components/win32/
// wizards.cpp; natively the Place commands' dialog fake answers for it):
// the schematic wizard in a schematic, the footprint wizard in a PCB. It
// leaves a built component as the document's DefaultComponent. Answers 1
// after "&Place in File", 0 otherwise (also for other kinds).
int OpenBuildComponentDialog(EditingWindow* window);

// The Edit Components dialog (components/win32/editcomponents.cpp; natively
// a stand-in that answers 0): every Component of the document in a list,
// changed cell by cell and written back on Confirm as one undo step.
// `initialRow` is the 1-based position of a Component to select, 0 none.
// Answers the number of undo records written.
int OpenEditComponentsDialog(EditingWindow* window, int initialRow);

// The library manager ("Library Management"; components/win32/libmanager.cpp,
// natively a stand-in that opens "SetupLibraryAddDel" through the command
// dialogs' fake): the document's libraries, groups and components, stored
// back at Confirm. `built` null: the document's own Components are the
// source (the Setup menu); else the preview document of a build-component
// wizard, whose library entry is the one source, and `owner` the wizard's
// dialog. Answers the number of library files saved, 0 when escaped.
int OpenLibraryManagerDialog(EditingWindow* window, WindowHandle owner, Cell* built);

// The signal-name question of rat-lines, signal names and ports: shows the
// window's SignalNameText for editing ("PlaceSignalName", or with withLayer
// set "PlaceSignalNameBg", whose background-layer choice may change the
// current layer). 1 when it was confirmed and the entry then begins with a
// name (a character above blank), else 0.
int AskSignalName(EditingWindow* window, int withLayer);
