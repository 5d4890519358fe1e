// OpenDocumentFile: opening a document file with its retries, the reader
// chains in their order, and what the DataFile records of the file and of the
// reader that took it. Layer, signal and pin look-ups keep no positions
// between calls, so a new document needs no cache reset here.
#include "format/opensequence.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/textscan.h"
#include "format/chains.h"
#include "format/textreaderparts.h"
#include "format/textreaders.h"
#include "platform/file.h"
#include "platform/messagebox.h"
#include "platform/pause.h"

namespace {

constexpr uint8_t kTagFileTime = 1;   // FileNameRecord sub-cell: the last-write time

// The FileNameRecord when it is the DataFile's first member, else null.
Cell* FirstFileNameRecord(Cell* dataFile) {
    Cell* first = NextMember(dataFile);
    if (first == dataFile || first->tag != kTagHeaderRecord || CellKey(first) != kHeaderKeyFileName)
        return nullptr;
    return first;
}

uint32_t AdministratorFlagBits() {
    char value[16];
    GetSetting(kAdministratorFlagsKey, value, sizeof value);
    return ParseHex(value);
}

void ShowOpenFailure(EditingWindow* window, const std::string& text) {
    void* owner = window ? static_cast<void*>(window->Frame) : static_cast<void*>(QuickLaunchWindowHandle);
    ShowMessageBox(owner, text.c_str(), "Quorvanta", kMessageBoxOk);
}

void ShowCannotOpen(EditingWindow* window, const char* fileName) {
    ShowOpenFailure(window, std::string("The data file: \"") + fileName + "\" cannot be opened for input.");
}

// The chains in their order.
enum ReaderChain { kChainImages, kChainImports, kChainTextAsRequested, kChainTextDetected, kChainCount };

// Runs one chain if the requested kind asks for it; 0 when it did not run
// or no reader of it answered.
uint32_t RunChain(int chain, EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                  uint32_t kind, uint16_t code) {
    switch (chain) {
    case kChainImages:            // image files become pixel documents
        if (kind != 0 && kind < kEditorPixel) return 0;
        return OpenPixelImageDocument(window, dataFile, file, fileName, code);
    case kChainImports:           // native data files, then foreign CAD and data sets
        if (kind != 0 && kind < kEditorPcb) return 0;
        return RunImportChain(window, dataFile, file, fileName, code);
    case kChainTextAsRequested:   // text documents, the code as asked
        if (kind != 0 && kind != kEditorText) return 0;
        return ReadTextKinds(window, dataFile, file, fileName, code);
    case kChainTextDetected:      // whatever nothing else took, the text kind detected
        if (kind == kEditorText) return 0;
        return ReadTextKinds(window, dataFile, file, fileName, 0);
    default:
        return 0;
    }
}

// The members of the DataFile, to tell afterwards which a reader added.
std::vector<Cell*> MembersOf(Cell* dataFile) {
    std::vector<Cell*> members;
    for (Cell* member = NextMember(dataFile); member != dataFile; member = NextMember(member))
        members.push_back(member);
    return members;
}

// Tries the chains in their order, each from the file's first byte; 0 when
// none answered. A reader that recognised the file but could not read it to
// its end (a read error) answers 0 having added to the DataFile: that ends
// the search, and what it added is released, so the DataFile is as it came.
// A file whose first bytes name an image or page format that the image
// readers refused also ends the search, with that format's name in
// `damaged`: it is a damaged image, not a text to show as a dump.
uint32_t RunReaderChains(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                         uint32_t kind, uint16_t code, const char** damaged) {
    std::vector<Cell*> before = MembersOf(dataFile);
    for (int chain = 0; chain < kChainCount; chain++) {
        SeekFile(file, 0);
        uint32_t answer = RunChain(chain, window, dataFile, file, fileName, kind, code);
        if (answer) return answer;
        if (chain == kChainImages && (kind == 0 || kind >= kEditorPixel) && MembersOf(dataFile) == before) {
            SeekFile(file, 0);
            uint16_t format = IdentifyPixelFormat(file->buffer, file->count, damaged);
            if (format && (code == 0 || code == format || code == kPixelCodeAstro)) return 0;
            *damaged = nullptr;
        }
        std::vector<Cell*> after = MembersOf(dataFile);
        if (after == before) continue;
        for (Cell* member : after)
            if (std::find(before.begin(), before.end(), member) == before.end()) ReleaseCellTree(member);
        return 0;
    }
    return 0;
}

}  // namespace

uint32_t OpenDocumentFile(EditingWindow* window, Cell* dataFile, const char* fileName, uint32_t requested) {
    if (!dataFile || !fileName) return 0;
    uint32_t kind = KindOf(requested);
    uint16_t code = CodeOf(requested);

    BufferedFile* file = NewBufferedFile();
    if (!file) return 0;
    file->showProgress = true;
    bool opened = false;
    // A folder is never read as a document, and a name that no file answers
    // is told at once: only an existing file is worth waiting for.
    const bool isFile = GetPathKind(fileName) == kPathFile;
    for (int attempt = 0; isFile && attempt < kOpenAttempts && !opened; attempt++) {
        opened = OpenReadFile(file, fileName);
        // Another program may hold the file for a moment (an editor saving
        // it, a virus scanner): wait and try again.
        if (!opened) PauseMilliseconds(kOpenRetryMilliseconds);
    }
    if (!opened) {
        int error = file->error;
        FreeBufferedFile(file);
        if (IsFileInUseError(error))
            ShowOpenFailure(window, std::string("The data file: \"") + fileName +
                                        "\" is in use by another program (or another copy of\n"
                                        "Quorvanta) and cannot be opened for input.");
        else
            ShowCannotOpen(window, fileName);
        return 0;
    }

    // What the file is on disk as it is opened, kept once the read succeeds.
    bool readOnly = IsFileReadOnly(fileName);
    uint64_t writeTime = GetFileWriteTime(fileName);

    ReadFileBlock(file);
    const char* damaged = nullptr;
    uint32_t answer = RunReaderChains(window, dataFile, file, fileName, kind, code, &damaged);
    Cell* record = answer ? FirstFileNameRecord(dataFile) : nullptr;
    if (record && (AdministratorFlagBits() & kAdminLockOpenFiles)) {
        // The open handle becomes the document's lock: the file stays open
        // without sharing for as long as the document is.
        Cell* lock = GetSubCell(record, kTagLockHandle);
        if (lock && !lock->a.ptr) lock->a.ptr = DetachFile(file);
    }
    CloseFile(file);
    FreeBufferedFile(file);
    if (!answer && damaged) {
        if (IsPreviewWindow(window)) return 0;
        ShowOpenFailure(window, std::string("The data file: \"") + fileName + "\" is a damaged " + damaged +
                                    " file: its reader could not\nread the image it holds, so it is not opened.");
        return 0;
    }
    if (!answer) {
        ShowCannotOpen(window, fileName);
        return 0;
    }

    if (record) {
        if (Cell* stamp = GetSubCell(record, kTagFileTime)) {
            stamp->a.u = uint32_t(writeTime);
            stamp->b.u = writeTime >> 32;
        }
    }
    uint8_t kindByte = uint8_t(KindOf(answer));
    dataFile->subType = uint8_t(kindByte | (readOnly ? kDocReadOnly : 0));
    dataFile->value = CodeOf(answer);
    Cell* node = dataFile->link;
    if (node && node->tag == kTagDataFileNode) {
        node->subType = kindByte;
        node->value = CodeOf(answer);
    }
    return answer;
}
