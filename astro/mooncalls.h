// What the lunar sequencer's run asks of the shell, which sits above astro/:
// opening a source file as a document of the window, releasing it, saving
// the window's document, dropping what the cursor carries, reading a corner
// image, telling the dialog, and the window's worker that the dialog starts.
// shell/moonsequence.cpp defines them. The
// document calls are made on the window's thread only (the run hands them
// over through ServeMoonSequence).
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/editwindow.h"
#include "core/pixelbuffer.h"

// Posted to the sequencer's dialog when the run changed what the dialog
// shows, waits for a document call, or has ended (wParam 0, lParam 0).
constexpr unsigned kMoonSequenceMessage = 4111;

// Opens the file as a document of the window (any reader, reloaded when open
// already) and shows it; null when no reader takes it.
Cell* OpenMoonSource(EditingWindow* window, const char* path);
// Releases the document (its DataFile head; the window's active document is
// cleared first when it is that one) and rebuilds the file tabs. Nothing
// for null.
void ReleaseMoonSource(EditingWindow* window, Cell* dataFile);
// Erases the cross-hair and drops the items carried on the cursor.
void DropMoonGrab(EditingWindow* window);
// Saves the window's active document under the name as the value's kind and
// FileTypeCode; the save's answer (0 after its own message box).
uint32_t SaveMoonOutput(EditingWindow* window, const char* path, uint32_t value);
// Shows no document.
void ActivateNoMoonSource(EditingWindow* window);
// The current image of the file read by the image readers (each detecting
// its own format), taken out of a temporary item: the caller frees it. Null
// when no reader takes the file.
PixelBuffer* ReadMoonCorner(const char* path);
// 1 once the shell asked the window's worker to stop (closing it).
int MoonWorkerCancelled(EditingWindow* window);
// Posts kMoonSequenceMessage to the dialog (any thread); nothing for null.
void NotifyMoonDialog(void* dialog);

// ---- The dialog's side: the window's worker
// Starts MoonSequenceThread as the window's worker with the run flag 0;
// refused (ErrorBeep, 0) when the window has a worker already.
int StartMoonWorker(EditingWindow* window);
// 1 while the window has a worker that was not yet stopped.
int HasMoonWorker(EditingWindow* window);
// Joins the window's worker, which has ended or is ending.
void StopMoonWorker(EditingWindow* window);
