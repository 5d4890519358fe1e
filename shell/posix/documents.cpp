// The native stand-in for the frame's share of showing a document: it
// records the calls (documents_fake.h).
#include "shell/documents.h"
#include "shell/posix/documents_fake.h"

namespace {
DocumentFrameFake fake;
}

DocumentFrameFake& TheDocumentFrameFake() { return fake; }
void ResetDocumentFrameFake() { fake = DocumentFrameFake(); }

void ShowDocumentInFrame(EditingWindow* window, const char* title, int kindChanged, int relayout) {
    fake.shows++;
    if (kindChanged) fake.viewsRemade++;
    if (relayout) fake.relayouts++;
    fake.lastTitle = title ? title : "";
    fake.lastWindow = window;
}
