// What the document model tells the windows that show a document: that its
// modified or read-only flag changed (their status bar, title and file tab
// follow it), and notices for the status bar. The document code decides who
// is told; the frame decides how it looks. Until the frame exists these only
// record, for tests.
#pragma once

#include "core/cell.h"

struct EditingWindow;

// A document's modified or read-only flag changed; `window` shows it.
void DocumentFlagsChanged(EditingWindow* window, Cell* dataFile);

// A notice about a document for the status bar of `window`.
void ShowDocumentNotice(EditingWindow* window, const char* text);

// ---- Test hook: while a log is set every call above is counted in it.
struct DocumentEventLog {
    int flagsChanged;               // calls of DocumentFlagsChanged
    int notices;                    // calls of ShowDocumentNotice
    EditingWindow* windows[16];     // the windows told, in call order (the first 16)
    int windowCount;
    const char* lastNotice;         // the text of the last notice
};
void RecordDocumentEventsForTest(DocumentEventLog* log);
