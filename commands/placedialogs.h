// What the Place commands ask of the dialogs, which sit above them: the item
// property dialog that rewrites a default record before placing, and the
// signal-name question. The dialogs define them (dialogs/win32/placedialogs.cpp;
// natively dialogs/posix/placedialogs.cpp, a scriptable stand-in for tests),
// so that commands/ includes nothing of dialogs/.
#pragma once

#include <cstdint>

struct EditingWindow;

// Opens the place dialog of the CommandCode on the window's frame, modally:
// the item property dialog of a line, ortho line, fill, arc, spiral, pad or
// text, which rewrites the kind's default record. Answers above 0 when the
// record was confirmed, 0 when the dialog was escaped. A code without a
// dialog of its own (the component commands) answers 1: the default record
// is placed from as it stands.
int OpenPlaceDialog(EditingWindow* window, uint32_t code, int32_t source);

// The signal-name question of rat-lines, signal names and ports: shows the
// window's SignalNameText for editing ("PlaceSignalName", or with withLayer
// set "PlaceSignalNameBg", whose background-layer choice may change the
// current layer). 1 when it was confirmed and the entry then begins with a
// name (a character above blank), else 0.
int AskSignalName(EditingWindow* window, int withLayer);
