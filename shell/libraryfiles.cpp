// Opening library files for the component dialogs: see
// components/libraryfiles.h.
#include "components/libraryfiles.h"

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "shell/documents.h"

Cell* OpenLibraryFile(EditingWindow* window, const char* path) {
    Cell* head = LoadDataFile(window, path, 0, 0);
    if (head) UnlockDataFile(head);
    return head;
}
