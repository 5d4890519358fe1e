// The Name Net command of the Net menu: the items the user highlighted (a
// net scan, Hilight Net) or carries get the signal name typed into the
// "PlaceSignalName" dialog. Not the signal records' own rules (core/tables.h)
// nor the dialog (dialogs/).
#pragma once

struct EditingWindow;

// Asks for a name, starting from the signal of the first highlighted or
// carried item that has one, and gives that name to every highlighted or
// carried item: a Text item's text becomes the name, a Line, Fill, Arc,
// Spiral or Pad points at the name's SignalRecord (found, or made). A new
// spelling of the same name in other letter case renames the record itself,
// so every item of it follows. The changes are one undo step.
// Answers 1 when items were named; 0 with ErrorBeep when nothing is
// highlighted or carried or the name is blank, and 0 when the dialog was
// escaped (nothing changed either way).
int NameNet(EditingWindow* window);
