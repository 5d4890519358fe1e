// Output files of a drawing written safely: into a temporary file beside
// the target, which replaces the target only when every write, the flush
// and the close succeeded. An empty output region writes nothing, leaves
// an existing target alone and says so.
#pragma once

#include <cstdint>

struct EditingWindow;

// The writers a file output can run.
enum DrawingFileKind {
    kDrawingPostScript,
    kDrawingPdf,
    kDrawingBmp,
    kDrawingPng,
    kDrawingPixelText,
    kDrawingJpeg,
};

extern const char kOutputOpenFailedText[];    // "Unable to open specified output file."
extern const char kOutputWriteFailedText[];   // a write, the close or the replace failed
extern const char kOutputEmptyText[];         // the region holds nothing
extern const char kFileErrorCaption[];        // "File Error"

// Writes the window's active document to the target with the writer of the
// kind: kExportWritten, kExportEmptyRegion (told) or kExportFailed (told,
// unless the writer refused with its beep).
int WriteDrawingFile(EditingWindow* window, const char* target, DrawingFileKind kind);
