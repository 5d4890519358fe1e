// Opening the library files a document names, for the place dialog and the
// library manager. The file is opened into an editing window's document
// ring (a built-in library when the file is missing); the shell does the
// opening (shell/libraryfiles.cpp), which components/ declares here so as
// to need nothing of the shell.
#pragma once

#include "core/cell.h"

struct EditingWindow;

// Opens the library file at the path into the window's ring, or finds it
// there when it is open already; null when it cannot be opened.
Cell* OpenLibraryFile(EditingWindow* window, const char* path);
