// What the camera image document asks of the shell (astro/cameracalls.h).
#include "astro/cameracalls.h"

#include "core/datafile.h"
#include "format/chains.h"
#include "shell/documents.h"
#include "shell/filetabs.h"

Cell* NewCameraImageDocument(EditingWindow* owner, const char* name) {
    if (!owner || !name || !*name) return nullptr;
    Cell* head = CreateDataFile(owner, name, KindAndCode(kEditorAstro, kFileTypeFits));
    if (!head) return nullptr;
    // A camera image has the records of a pasted picture.
    if (!AddClipboardImageRecords(head)) {
        ReleaseCellTree(head->link);
        return nullptr;
    }
    RebuildFileTabs(owner);
    return head;
}

void ShowCameraImageDocument(EditingWindow* owner, Cell* document) {
    if (owner && document) ActivateDataFile(owner, document);
}
