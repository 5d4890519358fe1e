// What the document model tells the windows that show a document: that its
// modified or read-only flag changed (their status bar, title and file tab
// follow it), notices for the status bar, which part of the drawing
// changed under undo and redo (the view repaints it), and which lines of a
// text moved (the other text views move their caret, block and top line). The document code
// decides who is told; the frame decides how it looks. The document code
// here calls them and the shell defines them (shell/docevents.cpp), so the
// core needs nothing of the shell. Until the frame exists they only record,
// for tests.
//
// Worker threads (shell/worker.h) follow one rule. A worker that changes a
// document another thread may read or draw changes it only while holding
// it: inside a ScreenHold (render/screenhold.h), the lock the view's repaint
// takes, for one item or one record at a time, so that repaints and the
// user interface keep moving. Each change goes through the same commit
// path as an edit (journal, extents, indexes) and is announced here; the
// windows follow the announcement. A worker reads window state only from
// what it was handed at its start and changes window state only by a
// message or a job run on the window's thread, never by writing a field of
// the window record. These calls are safe on a worker: they only ask the
// window system for repaints.
#pragma once

#include "core/cell.h"
#include "core/extents.h"

struct EditingWindow;

// A document's modified or read-only flag changed; `window` shows it.
void DocumentFlagsChanged(EditingWindow* window, Cell* dataFile);

// A notice about a document for the status bar of `window`.
void ShowDocumentNotice(EditingWindow* window, const char* text);
// The notice CheckReadOnly gives in every window of a document that a
// window's worker is changing (a flood fill, track isolation or isolation
// output, the net scan log, the autorouter), beside the Beep.
extern const char kRunOwnsDocumentNotice[];

// The world rectangle `area` of the document shown in `window` was drawn
// differently and needs repainting; an empty rectangle asks for nothing,
// a null one repaints the whole picture.
void DocumentAreaChanged(EditingWindow* window, Cell* dataFile, const Extents* area);

// The document shown in `window` became another picture (a new image,
// another size): the window fits its view to the document and repaints
// it, on its own thread (a job posted to the view).
void DocumentPictureReplaced(EditingWindow* window, Cell* dataFile);

// The document's BlockRegion record was put back, taken out or changed:
// `window` has to look up its block region again.
void DocumentBlockRegionChanged(EditingWindow* window, Cell* dataFile);

// Lines of the text document moved: the lines firstLine .. firstLine +
// removed - 1 (counted before the change) were replaced by `inserted` lines
// starting at firstLine. With both counts above 0 the old lines' text lives
// on in the new ones (a line split, lines joined, an edited line); with
// nothing inserted the removed lines are gone. `window` made the change and
// keeps its own caret; every other window showing the document follows.
void DocumentLinesChanged(EditingWindow* window, Cell* dataFile, int firstLine, int removed, int inserted);

// ---- Test hook: while a log is set every call above is counted in it.
struct DocumentEventLog {
    int flagsChanged;               // calls of DocumentFlagsChanged
    int notices;                    // calls of ShowDocumentNotice
    EditingWindow* windows[16];     // the windows told, in call order (the first 16)
    int windowCount;
    const char* lastNotice;         // the text of the last notice
    int areasChanged;               // calls of DocumentAreaChanged
    Extents lastArea;               // the rectangle of the last of them
    int blockRegionsChanged;        // calls of DocumentBlockRegionChanged
    int picturesReplaced;           // calls of DocumentPictureReplaced
    int linesChanged;               // calls of DocumentLinesChanged
};
void RecordDocumentEventsForTest(DocumentEventLog* log);
