// SaveDataFileAs and the writers by editor kind. The order of the steps is
// what keeps the old file safe: nothing on disk but the temporary file
// changes until the new document is whole, the backups are copies made only
// then, the old file stays under its name until the new one replaces it in
// one step, and a replace that fails takes the backup moves back.
#include "format/savefile.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "format/backupcopies.h"
#include "format/chains.h"
#include "format/exportloss.h"
#include "format/fontsource.h"
#include "format/nativefile.h"
#include "format/opensequence.h"
#include "format/textreaders.h"
#include "format/textwriters.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/filelock.h"
#include "platform/messagebox.h"

const char kCannotOpenTargetText[] = "Unable to open target data file.";
const char kCannotWriteTargetText[] =
    "Unable to write target data file.\n\nThe file on disk has not been changed.";
const char kTargetInUseText[] =
    "Unable to write target data file: another program, or another copy of\n"
    "Quorvanta, is using it.\n\nThe file on disk has not been changed.";
const char kTargetNotCheckedText[] =
    "The saved file could not be checked: the file on disk does not hold\n"
    "what was written. Another program may have changed it meanwhile.\n\n"
    "The document is still marked as modified.";
const char kTextOnlyText[] =
    "A hex dump or dBASE table is saved as text only, so that the file it was\n"
    "read from is never overwritten.\n\nUse Save As to choose a text or CSV file.";

namespace {

constexpr uint8_t kTagFileTime = 1;   // FileNameRecord sub-cell: the last-write time
constexpr const char* kQuorvantaCaption = "Quorvanta";
constexpr const char* kExportWarningCaption = "Export Filter Warning";

uint32_t AdministratorFlagBits() {
    char value[16];
    GetSetting(kAdministratorFlagsKey, value, sizeof value);
    return ParseHex(value);
}

bool EndsWithFontName(const char* name) {
    size_t length = std::strlen(name);
    if (length < 5) return false;
    const char* tail = name + length - 5;
    const char* font = ".font";
    for (int i = 0; i < 5; i++)
        if ((tail[i] | 0x20) != font[i]) return false;
    return true;
}

// What the look at the replaced target found.
enum class TargetCheck {
    kHolds,        // exactly the bytes the save wrote
    kDiffers,      // something else, or it cannot be read
    kHeldByOther,  // another save (or program) holds it with no sharing
};

// Looks at the target after the replace. Between the replace and this look
// another copy of the program may begin a save of the same file and take
// its lock; the file then still holds what this save put there (nothing but
// a replace changes it) and the lock says only that the other save is on
// its way, so that is no failure of this one.
TargetCheck CheckSavedTarget(const char* target, int64_t bytes) {
    FileHandle file = OpenFileForReading(target, kShareRead);
    if (!file) return IsFileInUseError(LastFileError()) ? TargetCheck::kHeldByOther : TargetCheck::kDiffers;
    int64_t size = GetOpenFileSize(file);
    CloseFileHandle(file);
    return size == bytes ? TargetCheck::kHolds : TargetCheck::kDiffers;
}

void WarnOfLosses(EditingWindow* window, Cell* head, const char* fileName, uint16_t code) {
    LossReport report = ApplyLossRule(ScanExportLosses(head), code);
    std::string text = ExportLossMessage(fileName, report);
    if (!text.empty()) ShowMessageBox(window->Frame, text.c_str(), kExportWarningCaption, kMessageBoxOk);
}

}  // namespace

void (*SaveStepHook)(int step, const char* target) = nullptr;

namespace {

constexpr char kTemporaryMark[] = ".~qv";
constexpr size_t kTemporaryMarkLength = sizeof kTemporaryMark - 1;
constexpr size_t kTemporaryTailLength = kTemporaryMarkLength + 8;

void ReachedSaveStep(int step, const std::string& target) {
    if (SaveStepHook) SaveStepHook(step, target.c_str());
}

// Eight hexadecimal digits, new for each call: a number drawn once per run
// of the program, stepped by a counter.
std::string UniqueSaveTag() {
    static const uint32_t runKey = [] {
        std::random_device device;
        return uint32_t(device()) ^
               uint32_t(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) * 2654435761u);
    }();
    static std::atomic<uint32_t> counter{0};
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08X", runKey + counter.fetch_add(1) * 0x9E3779B9u);
    return tag;
}

}  // namespace

std::string TemporaryPathFor(const char* target) {
    std::string path = target ? target : "";
    size_t nameStart = path.find_last_of("\\/:");
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    size_t room = kMaxFileNameLength - kTemporaryTailLength;
    if (path.size() - nameStart > room) path.resize(nameStart + room);
    return path + kTemporaryMark + UniqueSaveTag();
}

int IsTemporarySaveName(const char* path) {
    std::string name = NameOf(path ? path : "");
    if (name.size() <= kTemporaryTailLength) return 0;
    size_t mark = name.size() - kTemporaryTailLength;
    if (name.compare(mark, kTemporaryMarkLength, kTemporaryMark) != 0) return 0;
    for (size_t i = mark + kTemporaryMarkLength; i < name.size(); i++)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return 0;
    return 1;
}

std::string BackupSkippedText(const char* fileName) {
    return "No backup copy of \"" + NameOf(fileName ? fileName : "") +
           "\" could be made: the backup folder is missing,\n"
           "full or read-only, or the copy's name is too long.\n\n"
           "The file was saved without one; the next save tries again.";
}

std::string DocumentPath(Cell* document) {
    Cell* record = FindHeaderRecord(document, kHeaderKeyFileName);
    if (!record) return std::string();
    size_t cells = 0;
    for (Cell* cell = record->link; cell && cell->tag == 0; cell = cell->link) cells++;
    std::vector<char> path(cells * kCellTextSize + 1);
    CopyRecordText(path.data(), path.size(), record);
    return path.data();
}

void StoreDocumentFileTime(Cell* document, uint64_t fileTime) {
    Cell* record = FindHeaderRecord(document, kHeaderKeyFileName);
    if (!record) return;
    if (Cell* stamp = GetSubCell(record, kTagFileTime)) {
        stamp->a.u = uint32_t(fileTime);
        stamp->b.u = fileTime >> 32;
    }
}

uint64_t DocumentFileTime(Cell* document) {
    Cell* record = FindHeaderRecord(document, kHeaderKeyFileName);
    Cell* stamp = record ? FindSubCell(record, kTagFileTime) : nullptr;
    return stamp ? (uint64_t(uint32_t(stamp->a.u)) | (stamp->b.u << 32)) : 0;
}

uint32_t WriteCadDocument(EditingWindow* window, BufferedFile* file, const char* fileName, uint32_t value) {
    if (fileName && EndsWithFontName(fileName)) {
        if (uint32_t answer = WriteFontSource(window, file, fileName, value)) return answer;
    }
    LocalTime now = {};
    ReadLocalTime(&now);
    return WriteNativeDataFile(window, file, value, now);
}

uint32_t WriteDocumentOfKind(EditingWindow* window, BufferedFile* file, const char* fileName, uint32_t value) {
    switch (KindOf(value) & 0x0F) {
    case kEditorText:         // plain, trimmed or CSV text
        return WriteTextDocument(window, file, fileName, value);
    case kEditorPcb:          // the CAD kinds: data files (or a font table)
    case kEditorSchematic:
    case kEditorDrawing:
    case kEditorEmbroidery:
    case kEditorGisMap:
        return WriteCadDocument(window, file, fileName, value);
    case kEditorPixel:        // images
    case kEditorAstro:
        return WritePixelDocument(window, file, fileName, CodeOf(value));
    default:                  // image maps are text by the time they are written
        return 0;
    }
}

uint32_t WriteTemporaryFile(EditingWindow* window, const char* target, uint32_t value, TemporaryFile* temp) {
    temp->path = TemporaryPathFor(target);
    temp->bytes = 0;
    temp->created = 0;
    BufferedFile* file = NewBufferedFile();
    if (!file) return 0;
    if (!OpenWriteFile(file, temp->path.c_str())) {
        FreeBufferedFile(file);
        return 0;
    }
    temp->created = 1;
    uint32_t answer = WriteDocumentOfKind(window, file, target, value);
    int flushed = FlushFile(file) != 0;
    temp->bytes = file->offset;
    int closed = CloseFile(file);
    FreeBufferedFile(file);
    if (answer && flushed && closed) return answer;
    DeleteFileAt(temp->path.c_str());
    return 0;
}

uint32_t SaveDataFileAs(EditingWindow* window, const char* fileName, uint32_t value) {
    if (!window || !window->ActiveDataFile || !fileName || !*fileName) return 0;
    Cell* head = window->ActiveDataFile;
    int kind = int(KindOf(value)) & 0x0F;
    uint16_t code = CodeOf(value);
    uint32_t writerValue = value & 0xFFFFF;

    if (kind == kEditorImageMap) {   // written as the page it came from
        WriteImageMap(window);
        kind = kEditorText;
        value = (value & ~0xF0000u) | uint32_t(kEditorText) << 16;
        writerValue = value & 0xFFFFF;
    }
    // The text of a dump or a table would replace the binary file or table
    // it shows; only a text file may be written from it.
    if (kind == kEditorText && (code == kFileTypeHexDump || code == kFileTypeDbase)) {
        ShowMessageBox(nullptr, kTextOnlyText, kQuorvantaCaption, kMessageBoxOk);
        return 0;
    }
    if (ChecksExportLosses(kind, code)) WarnOfLosses(window, head, fileName, code);

    // A link is followed, so that the link stays and its file gets the new
    // contents; backups and the auto-save copy keep the name the user knows.
    std::string target = ResolveLinks(fileName);
    bool relock = IsDataFileLocked(head) || (AdministratorFlagBits() & kAdminLockOpenFiles);
    // The save lock keeps another copy of the program from saving the same
    // file meanwhile; the document's own lock serves when it holds the target.
    void* lock = SamePath(DocumentPath(head), fileName) ? TakeDataFileLock(head) : nullptr;
    if (!lock) UnlockDataFile(head);
    bool targetExists = GetPathKind(target.c_str()) == kPathFile;
    uint32_t answer = 0;
    const char* failure = nullptr;
    if (!lock && targetExists) {
        lock = OpenDocumentLock(target.c_str());
        if (!lock && IsFileInUseError(LastFileError())) failure = kTargetInUseText;
    }
    if (!failure && (GetPathKind(target.c_str()) == kPathFolder || IsFileReadOnly(target.c_str())))
        failure = kCannotOpenTargetText;
    BackupJournal journal = {};
    bool backupSkipped = false;
    if (!failure) {
        ReachedSaveStep(kSaveStepLocked, target);
        TemporaryFile temp;
        answer = WriteTemporaryFile(window, target.c_str(), writerValue, &temp);
        if (!answer) failure = temp.created ? kCannotWriteTargetText : kCannotOpenTargetText;
        if (!failure) {
            ReachedSaveStep(kSaveStepWritten, target);
            MakeBackupCopies(window, fileName, &journal, static_cast<FileHandle>(lock));
            backupSkipped = journal.skipped != 0;
            ReachedSaveStep(kSaveStepBackedUp, target);
            if (lock && !CanReplaceOpenFile()) {
                CloseDocumentLock(lock);
                lock = nullptr;
            }
            ReachedSaveStep(kSaveStepReplacing, target);
            if (!ReplaceFileWith(temp.path.c_str(), target.c_str())) {
                UndoBackupCopies(&journal);
                DeleteFileAt(temp.path.c_str());
                failure = kCannotWriteTargetText;
            } else {
                // The old file's lock has done its work (a file with several
                // names keeps its inode, and the check must open it).
                if (lock) CloseDocumentLock(lock);
                lock = nullptr;
                ReachedSaveStep(kSaveStepReplaced, target);
                KeepBackupCopies(head, &journal);
                switch (CheckSavedTarget(target.c_str(), temp.bytes)) {
                case TargetCheck::kHolds:
                    ReachedSaveStep(kSaveStepChecked, target);
                    DeleteAutoSaveCopy(head);
                    break;
                case TargetCheck::kHeldByOther:
                    // Saved, but not seen again: the auto-save copy stays.
                    break;
                case TargetCheck::kDiffers:
                    failure = kTargetNotCheckedText;
                    break;
                }
            }
        }
    }
    if (lock) CloseDocumentLock(lock);
    if (relock) LockDataFile(head);
    if (failure) {
        ShowMessageBox(nullptr, failure, kQuorvantaCaption, kMessageBoxOk);
        return 0;
    }
    if (backupSkipped && FirstNotice(head, kNoticeBackupSkipped)) {
        std::string text = BackupSkippedText(fileName);
        ShowMessageBox(window->Frame, text.c_str(), kQuorvantaCaption, kMessageBoxOk);
    }

    if (!SetModified(head, 0)) head->subType &= uint8_t(~kDocAutosaveDirty);
    StoreDocumentFileTime(head, GetFileWriteTime(fileName));
    return answer;
}

void DeleteAutoSaveCopy(Cell* document) {
    if (!document) return;
    // Nothing is left to auto-save until the next change: leaving the
    // document (on its way to being released) must not write the copy anew.
    document->subType &= uint8_t(~kDocAutosaveDirty);
    std::string path = DocumentPath(document);
    if (path.empty()) return;
    std::string copy = AutoSavePathOf(path.c_str());
    if (!SamePath(copy, path)) DeleteFileAt(copy.c_str());
}
