// The native build's record of what showing a document asked of the frame.
// Only native tests include this.
#pragma once

#include <string>

#include "core/editwindow.h"

struct DocumentFrameFake {
    int shows = 0;            // ShowDocumentInFrame calls
    int viewsRemade = 0;      // calls with the editor kind changed
    int relayouts = 0;
    std::string lastTitle;
    EditingWindow* lastWindow = nullptr;
};
DocumentFrameFake& TheDocumentFrameFake();
void ResetDocumentFrameFake();
