// Auto-save copies and the offer of a copy at opening.
#include "shell/backups.h"

#include <cstdio>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/documentrun.h"
#include "core/editwindow.h"
#include "core/settings.h"
#include "core/textscan.h"
#include "format/opensequence.h"
#include "format/savefile.h"
#include "format/textreaders.h"
#include "platform/file.h"
#include "platform/messagebox.h"
#include "shell/quicklaunch.h"

namespace {

constexpr const char* kReloadCaption = "Auto-Save Auto-Load Warning";
constexpr const char* kQuorvantaCaption = "Quorvanta";
// Both bits are needed for an auto-save: one says the file lacks changes, the other that the copy
// lacks them. Writing a copy clears only the second, so the document still counts as modified.
constexpr uint8_t kBothAutosaveBits = kDocModified | kDocAutosaveDirty;

// The folding keeps any number in 0 to 99, so a full year can be passed in: 2026 gives "26", 5
// gives "05", and -1 gives "99" instead of a sign.
std::string TwoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", ((n % 100) + 100) % 100);
    return text;
}

bool IsTextCode(uint16_t code) {
    return code == kFileTypeText || code == kFileTypeCsv || code == kFileTypeDbase || code == kFileTypeHexDump;
}

}  // namespace

// ---- Auto-save

int AutoSaveDataFile(EditingWindow* window) {
    if (!window || !window->ActiveDataFile) return 0;
    Cell* head = window->ActiveDataFile;
    if ((head->subType & kBothAutosaveBits) != kBothAutosaveBits) return 0;
    // A run changing the document would be written half done: the copy waits
    // for the next period.
    if (DocumentRunWindow(head)) return 0;
    // Cleared ahead of the returns below, so a document without a path or a failed write is not
    // tried again every period. TickAutoSave starts the countdown again only when a change sets
    // the bit anew.
    window->AutosaveCountdown = 0;
    head->subType &= uint8_t(~kDocAutosaveDirty);

    std::string path = DocumentPath(head);
    if (path.empty()) return 0;
    if (PathIsInFolder(path.c_str(), AutosaveFolderPath())) return 1;
    std::string target = AutoSavePathOf(path.c_str());

    // The writer that saving uses for the kind, as the document's node has it.
    Cell* node = head->link;
    // The node's own kind comes first; the head is asked only when no DataFile node is linked
    // behind it.
    int kind = node && node->tag == kTagDataFileNode ? node->subType & kEditorKindMask : DataFileKind(head);
    if (kind == kEditorImageMap) return 0;   // written only as text, by the save
    uint32_t value = KindAndCode(kind, head->value);

    TemporaryFile temp;
    uint32_t answer = WriteTemporaryFile(window, target.c_str(), value, &temp);
    // No temporary file at all points to a missing folder, so the folder is made and the write
    // tried once more. If the file was created but writing it failed, a new folder would not help
    // and the failure stands.
    if (!answer && !temp.created && CreateFolder(FolderOf(AutosaveFolderPath()).c_str()))
        answer = WriteTemporaryFile(window, target.c_str(), value, &temp);
    if (answer && ReplaceFileWith(temp.path.c_str(), target.c_str())) return 1;
    // The copy was written whole but could not take the target's place; without this the temporary
    // file would stay behind.
    if (answer) DeleteFileAt(temp.path.c_str());
    if (FirstNotice(head, kNoticeAutoSaveFailed)) {
        std::string text = AutoSaveFailedText(path.c_str());
        ShowMessageBox(window->Frame, text.c_str(), kQuorvantaCaption, kMessageBoxOk);
    }
    return 0;
}

std::string AutoSaveFailedText(const char* path) {
    return "The auto-save copy of \"" + NameOf(path ? path : "") +
           "\" could not be written to the Auto-Save\n"
           "folder (missing, full or read-only).\n\n"
           "Until the document is saved, its changes are only in memory.";
}

int DeleteAutoSave(EditingWindow* window) {
    if (!window || !window->ActiveDataFile) return 0;
    window->AutosaveCountdown = 0;
    window->ActiveDataFile->subType &= uint8_t(~kDocAutosaveDirty);
    DeleteAutoSaveCopy(window->ActiveDataFile);
    return 1;
}

int TickAutoSave(EditingWindow* window) {
    if (!window || !window->ActiveDataFile) return 0;
    int saved = 0;
    // A countdown of 3 reaches 0 on the third tick and saves there. One already at 0 is idle and
    // is not counted below it.
    if (window->AutosaveCountdown > 0 && --window->AutosaveCountdown == 0) saved = AutoSaveDataFile(window);
    Cell* head = window->ActiveDataFile;
    // Tested after the save on purpose: a save that went through has cleared the second bit and
    // the countdown rests, while one put off by a run left both bits set and gets a full new
    // period. AutosaveTicks of 0 or less starts no countdown.
    if (window->AutosaveCountdown <= 0 && AutosaveTicks > 0 && (head->subType & kBothAutosaveBits) == kBothAutosaveBits)
        window->AutosaveCountdown = AutosaveTicks;
    return saved;
}

// ---- Offering the copy at opening

std::string AutoSaveTimeStamp(const LocalTime& time) {
    // Hours 0 and 12 both show as 12, told apart by the suffix: 0 gives "12am", 12 gives "12pm",
    // 14 gives "02pm".
    int hour = time.hour % 12 == 0 ? 12 : time.hour % 12;
    return TwoDigits(time.month) + "/" + TwoDigits(time.day) + "/" + TwoDigits(time.year) + "  " + TwoDigits(hour) +
           ":" + TwoDigits(time.minute) + ":" + TwoDigits(time.second) + (time.hour >= 12 ? "pm" : "am");
}

std::string AutoSaveQuestion(const char* path, const LocalTime& copyTime, const LocalTime* targetTime) {
    std::string text = "A modified but unsaved version of the file \"" + NameOf(path ? path : "") +
                       "\" exists\nin the Auto-Save folder.\n\n";
    text += "Auto-Save time stamp:  " + AutoSaveTimeStamp(copyTime) + "\n";
    if (targetTime) text += "Target file time stamp:  " + AutoSaveTimeStamp(*targetTime) + "\n";
    text += "\nShall I load the auto-saved version instead?";
    return text;
}

int AutoSaveReloadCheck(EditingWindow* window, Cell* dataFile, const char* path, uint32_t kindAndCode) {
    if (!dataFile || !path || !*path) return 0;
    if (window) window->AutosaveCountdown = 0;
    std::string copy = AutoSavePathOf(path);
    bool useCopy = false;
    // A file whose copy would have the very same path is not offered to itself, so No can never
    // delete the file being opened.
    if (!SamePath(copy, path) && GetPathKind(copy.c_str()) == kPathFile) {
        LocalTime copyTime = {}, targetTime = {};
        FileTimeToLocalTime(GetFileWriteTime(copy.c_str()), &copyTime);
        bool targetExists = GetPathKind(path) == kPathFile;
        if (targetExists) FileTimeToLocalTime(GetFileWriteTime(path), &targetTime);
        std::string text = AutoSaveQuestion(path, copyTime, targetExists ? &targetTime : nullptr);
        // Without an editing window the quick launch window owns the box.
        void* owner = window ? static_cast<void*>(window->Frame) : static_cast<void*>(QuickLaunchWindowHandle);
        int answer = ShowMessageBox(owner, text.c_str(), kReloadCaption, kMessageBoxYesNoCancel);
        useCopy = answer == kMessageAnswerYes;
        // No turns the copy down for good: asked again at every opening, the
        // question would only be in the way. Cancel leaves it for later.
        if (answer == kMessageAnswerNo) DeleteFileAt(copy.c_str());
    }
    // Reached with no copy as well as after No or Cancel. The answer is 1 even if the opening
    // fails; it says only that the arguments were usable.
    if (!useCopy) {
        OpenDocumentFile(window, dataFile, path, kindAndCode);
        return 1;
    }

    // The copy was written as saving writes the kind: text documents as text
    // (a dump or table as its lines, CSV as CSV), the others as data files.
    uint16_t code = CodeOf(kindAndCode);
    // The requested code is held back for the reading and put in afterwards. For text kinds only
    // CSV keeps its code: a hex dump or dBase table is read as plain text lines.
    uint32_t readAs = KindAndCode(KindOf(kindAndCode), 0);
    if (IsTextCode(code) || KindOf(kindAndCode) == uint32_t(kEditorText))
        readAs = KindAndCode(kEditorText, code == kFileTypeCsv ? kFileTypeCsv : kFileTypeText);
    // A copy that cannot be read falls back to the requested file, and the marking as modified
    // below is skipped.
    if (!OpenDocumentFile(window, dataFile, copy.c_str(), readAs)) {
        OpenDocumentFile(window, dataFile, path, kindAndCode);
        return 1;
    }

    // The document is the file's, with changes the file lacks.
    if (code) {
        // Head and node each hold the code and must agree. A requested code of 0 leaves whatever
        // the reading set.
        dataFile->value = code;
        if (Cell* node = dataFile->link; node && node->tag == kTagDataFileNode) node->value = code;
    }
    // What was read is the copy, so the lock, file time and read-only bit are set anew here from
    // the target path.
    UnlockDataFile(dataFile);
    StoreDocumentFileTime(dataFile, GetFileWriteTime(path));
    dataFile->subType &= uint8_t(~kDocReadOnly);
    if (IsFileReadOnly(path)) dataFile->subType |= kDocReadOnly;
    // Set after the reading, so the document counts as unsaved and TickAutoSave will start a
    // countdown for it.
    dataFile->subType |= kBothAutosaveBits;
    char flags[16];
    GetSetting(kAdministratorFlagsKey, flags, sizeof flags);
    if (ParseHex(flags) & kAdminLockOpenFiles) LockDataFile(dataFile);
    return 1;
}
