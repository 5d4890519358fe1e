/*
 * Runs one export writer against a temporary file and moves the result into place. The path beside
 * the target is opened first, the kind picks the writer that fills it, and the writer's answer is
 * weighed together with the flush and the close before the target is touched. The file object is
 * freed on every path once it exists, and output that isn't moved into place is deleted.
 */
#include "output/outputfile.h"

#include <string>

#include "core/bufferedfile.h"
#include "core/editwindow.h"
#include "core/sound.h"
#include "format/savefile.h"
#include "output/imageexport.h"
#include "output/pdf.h"
#include "output/postscript.h"
#include "platform/file.h"
#include "platform/messagebox.h"

const char kOutputOpenFailedText[] = "Unable to open specified output file.";
const char kOutputWriteFailedText[] = "Unable to write the output file: the disk may be full or the file in use.";
const char kOutputEmptyText[] = "The output region is empty: no file was written.";
const char kFileErrorCaption[] = "File Error";

int WriteDrawingFile(EditingWindow* window, const char* target, DrawingFileKind kind) {
    if (!window || !target || !*target) return kExportFailed;
    void* owner = window->Frame;
    const std::string temp = TemporaryPathFor(target);
    BufferedFile* file = NewBufferedFile();
    if (!file) return kExportFailed;
    if (!OpenWriteFile(file, temp.c_str())) {
        FreeBufferedFile(file);
        PlayOhOh();
        ShowMessageBox(owner, kOutputOpenFailedText, kFileErrorCaption, kMessageBoxOk);
        return kExportFailed;
    }
    int answer = kExportFailed;
    switch (kind) {
    case kDrawingPostScript: answer = ExportDrawingPostScript(window, file); break;
    case kDrawingPdf: answer = ExportDrawingPdf(window, file); break;
    case kDrawingBmp: answer = ExportDrawingBmp(window, file); break;
    case kDrawingPng: answer = ExportDrawingPng(window, file); break;
    case kDrawingPixelText: answer = ExportDrawingPixelText(window, file); break;
    case kDrawingJpeg: answer = ExportDrawingJpeg(window, file); break;
    }
    // The pixel text of an empty region holds only its closing lines:
    // nothing worth replacing a file with.
    const int flushed = FlushFile(file) != 0;
    // The close runs even after a failed flush, and both come before the replace and the delete,
    // which work on the path of a file no longer held open.
    const int closed = CloseFile(file);
    FreeBufferedFile(file);
    // The chain stops at its first failure, so ReplaceFileWith is reached only with a complete
    // file.
    if (answer == kExportWritten && flushed && closed && ReplaceFileWith(temp.c_str(), target)) return answer;
    DeleteFileAt(temp.c_str());
    if (answer == kExportEmptyRegion) {
        ShowMessageBox(owner, kOutputEmptyText, kFileErrorCaption, kMessageBoxOk);
        return answer;
    }
    // With kExportWritten at this point the writer was content, and the flush, the close or the
    // replace failed.
    if (answer == kExportWritten) ShowMessageBox(owner, kOutputWriteFailedText, kFileErrorCaption, kMessageBoxOk);
    return kExportFailed;
}
