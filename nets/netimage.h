// The Net Image command of the Net menu: the picture (or any other file the
// program opens) that belongs to a net is the file beside the document named
// after the net's signal, with any extension. Finding the net and its file
// is here; showing it is the "NetImage" dialog's job.
#pragma once

#include <cstddef>

#include "core/cell.h"

struct EditingWindow;

// The size of the path handed to the dialog, its NUL included.
constexpr size_t kNetImagePathSize = 256;

// The SignalRecord of the first item with a highlight or grab mark that
// carries a signal, top-level items and Component members in walk order;
// null when there is none.
Cell* HighlightedSignal(Cell* dataFile);

// The first file (natural order of names, letter case aside) in the folder
// of `documentPath` (up to and including its last '\') whose name is the
// signal name, a '.' and any extension. Its full path goes into `out`;
// answers its length. 0, with `out` empty, when the document has no folder,
// the signal name is not a plain file name (it could reach another folder or
// file), nothing matches, or the path does not fit `size` (its NUL
// included): a path cut short would name another file.
size_t FindNetImageFile(const char* documentPath, const char* signalName, char* out, size_t size);

// Net Image: the signal of the highlighted net, its file beside the
// document, the dialog shown over the frame with the cross-hair given up.
// The window's SignalNameText holds the signal name afterwards. 1 when the
// dialog was shown; 0 with ErrorBeep when nothing highlighted carries a
// signal or no file belongs to it.
int ShowNetImage(EditingWindow* window);
