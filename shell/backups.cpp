// Backup rotation, auto-save copies and the offer of a copy at opening.
// Every move of the rotation is journalled so that a save whose last step
// fails can put the files back; the oldest copy is only set aside until the
// save holds.
#include "shell/backups.h"

#include <cstdio>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/settings.h"
#include "core/textscan.h"
#include "format/opensequence.h"
#include "format/savefile.h"
#include "format/textreaders.h"
#include "platform/file.h"
#include "platform/messagebox.h"
#include "platform/programpath.h"
#include "shell/quicklaunch.h"

namespace {

constexpr const char* kReloadCaption = "Auto-Save Auto-Load Warning";
constexpr uint8_t kBothAutosaveBits = kDocModified | kDocAutosaveDirty;

// A folder setting ending with a backslash; empty: the program's folder
// followed by the default name.
std::string FolderPath(const std::string& setting, const char* defaultName) {
    std::string folder = setting;
    if (folder.empty()) {
        char program[kMaxPathSize];
        GetProgramFolder(program, sizeof program);
        folder = std::string(program) + defaultName;
    }
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

int BackupLevels() { return BackupLevelCount > kMostBackupLevels ? kMostBackupLevels : BackupLevelCount; }

// A path as Windows compares it: letters folded, one kind of separator.
std::string FoldedPath(const std::string& path) {
    std::string folded = path;
    for (char& c : folded) {
        if (c == '/') c = '\\';
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    }
    return folded;
}

bool SamePath(const std::string& a, const std::string& b) { return FoldedPath(a) == FoldedPath(b); }

// The folder part of a path, without its last separator.
std::string FolderOf(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string BackupLevelPath(int level, const std::string& name) {
    if (level <= 1) return BackupFolderPath() + name;
    return BackupFolderPath() + "Backup_" + char('0' + level) + "\\" + name;
}

// Moves the file when it exists, making a missing target folder (one level)
// once; a move made is journalled. 1 when moved.
int JournalledMove(const std::string& from, const std::string& to, BackupJournal* journal) {
    if (GetPathKind(from.c_str()) != kPathFile) return 0;
    int moved = MoveFileTo(from.c_str(), to.c_str());
    if (!moved && GetPathKind(FolderOf(to).c_str()) == kPathMissing && CreateFolder(FolderOf(to).c_str()))
        moved = MoveFileTo(from.c_str(), to.c_str());
    if (!moved) return 0;
    journal->movedFrom.push_back(from);
    journal->movedTo.push_back(to);
    return 1;
}

std::string TwoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", ((n % 100) + 100) % 100);
    return text;
}

// The part of a path after its folder.
std::string NameOf(const char* path) {
    const char* name = path;
    for (const char* c = path; *c; c++)
        if (*c == '\\' || *c == '/' || *c == ':') name = c + 1;
    return name;
}

bool IsTextCode(uint16_t code) {
    return code == kFileTypeText || code == kFileTypeCsv || code == kFileTypeDbase || code == kFileTypeHexDump;
}

}  // namespace

std::string BackupFolderPath() { return FolderPath(BackupFolder, "Backup"); }
std::string AutosaveFolderPath() { return FolderPath(AutosaveFolder, "AutoSave"); }

std::string KeyedCopyName(const char* path) {
    std::string folded = FoldedPath(path ? path : "");
    uint32_t hash = 2166136261u;   // FNV-1a
    for (unsigned char c : folded) hash = (hash ^ c) * 16777619u;
    std::string name = NameOf(path ? path : "");
    size_t dot = name.find_last_of('.');
    if (dot == 0 || dot == std::string::npos) dot = name.size();
    char key[16];
    std::snprintf(key, sizeof key, "~%08X", hash);
    return name.substr(0, dot) + key + name.substr(dot);
}

std::string AutoSavePathOf(const char* path) {
    return AutosaveFolderPath() + KeyedCopyName(path);
}

int PathIsInFolder(const char* path, const std::string& folder) {
    if (!path || folder.empty()) return 0;
    std::string p = FoldedPath(path), f = FoldedPath(folder);
    if (f.back() != '\\') f += '\\';
    return p.size() > f.size() && p.compare(0, f.size(), f) == 0;
}

// ---- Backups

int MakeBackupCopies(EditingWindow* window, const char* path, BackupJournal* journal) {
    if (!window || !window->ActiveDataFile || !journal) return 0;
    Cell* head = window->ActiveDataFile;
    int levels = BackupLevels();
    if ((head->subType & kDocBackupMade) || levels == 0 || !path) return 1;
    if (GetPathKind(path) != kPathFile || PathIsInFolder(path, BackupFolderPath())) return 1;
    if (levels < 0) {
        journal->recycled = MoveToRecycleBin(path);
        return 1;
    }

    std::string name = KeyedCopyName(path);
    std::string oldest = BackupLevelPath(levels, name);
    if (GetPathKind(oldest.c_str()) == kPathFile) {
        std::string aside = oldest + ".~qv";
        DeleteFileAt(aside.c_str());
        if (MoveFileTo(oldest.c_str(), aside.c_str())) {
            journal->setAside = aside;
            journal->setAsideHome = oldest;
        }
    }
    for (int level = levels; level >= 2; level--)
        JournalledMove(BackupLevelPath(level - 1, name), BackupLevelPath(level, name), journal);
    // Without the file itself in level 1 the rotation would only have lost
    // a level: take it back.
    if (!JournalledMove(path, BackupLevelPath(1, name), journal)) UndoBackupCopies(journal);
    return 1;
}

void KeepBackupCopies(Cell* document, BackupJournal* journal) {
    if (journal && !journal->setAside.empty()) DeleteFileAt(journal->setAside.c_str());
    if (journal) *journal = BackupJournal{};
    if (document) document->subType |= kDocBackupMade;
}

void UndoBackupCopies(BackupJournal* journal) {
    if (!journal) return;
    for (size_t i = journal->movedTo.size(); i-- > 0;)
        MoveFileTo(journal->movedTo[i].c_str(), journal->movedFrom[i].c_str());
    if (!journal->setAside.empty()) MoveFileTo(journal->setAside.c_str(), journal->setAsideHome.c_str());
    *journal = BackupJournal{};
}

// ---- Auto-save

int AutoSaveDataFile(EditingWindow* window) {
    if (!window || !window->ActiveDataFile) return 0;
    Cell* head = window->ActiveDataFile;
    if ((head->subType & kBothAutosaveBits) != kBothAutosaveBits) return 0;
    window->AutosaveCountdown = 0;
    head->subType &= uint8_t(~kDocAutosaveDirty);

    std::string path = DocumentPath(head);
    if (path.empty()) return 0;
    if (PathIsInFolder(path.c_str(), AutosaveFolderPath())) return 1;
    std::string target = AutoSavePathOf(path.c_str());

    // The writer that saving uses for the kind, as the document's node has it.
    Cell* node = head->link;
    int kind = node && node->tag == kTagDataFileNode ? node->subType & kEditorKindMask : DataFileKind(head);
    if (kind == kEditorImageMap) return 0;   // written only as text, by the save
    uint32_t value = (uint32_t(kind) << 16) | head->value;

    TemporaryFile temp;
    uint32_t answer = WriteTemporaryFile(window, target.c_str(), value, &temp);
    if (!answer && !temp.created && CreateFolder(FolderOf(AutosaveFolderPath()).c_str()))
        answer = WriteTemporaryFile(window, target.c_str(), value, &temp);
    if (!answer) return 0;
    if (ReplaceFileWith(temp.path.c_str(), target.c_str())) return 1;
    DeleteFileAt(temp.path.c_str());
    return 0;
}

void DeleteAutoSaveCopy(Cell* document) {
    std::string path = DocumentPath(document);
    if (path.empty()) return;
    std::string copy = AutoSavePathOf(path.c_str());
    if (!SamePath(copy, path)) DeleteFileAt(copy.c_str());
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
    if (window->AutosaveCountdown > 0 && --window->AutosaveCountdown == 0) saved = AutoSaveDataFile(window);
    Cell* head = window->ActiveDataFile;
    if (window->AutosaveCountdown <= 0 && AutosaveTicks > 0 && (head->subType & kBothAutosaveBits) == kBothAutosaveBits)
        window->AutosaveCountdown = AutosaveTicks;
    return saved;
}

// ---- Offering the copy at opening

std::string AutoSaveTimeStamp(const LocalTime& time) {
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
    if (!SamePath(copy, path) && GetPathKind(copy.c_str()) == kPathFile) {
        LocalTime copyTime = {}, targetTime = {};
        FileTimeToLocalTime(GetFileWriteTime(copy.c_str()), &copyTime);
        bool targetExists = GetPathKind(path) == kPathFile;
        if (targetExists) FileTimeToLocalTime(GetFileWriteTime(path), &targetTime);
        std::string text = AutoSaveQuestion(path, copyTime, targetExists ? &targetTime : nullptr);
        void* owner = window ? static_cast<void*>(window->Frame) : static_cast<void*>(QuickLaunchWindowHandle);
        useCopy = ShowMessageBox(owner, text.c_str(), kReloadCaption, kMessageBoxYesNoCancel) == kMessageAnswerYes;
    }
    if (!useCopy) {
        OpenDocumentFile(window, dataFile, path, kindAndCode);
        return 1;
    }

    // The copy was written as saving writes the kind: text documents as text
    // (a dump or table as its lines, CSV as CSV), the others as data files.
    uint16_t code = uint16_t(kindAndCode);
    uint32_t readAs = kindAndCode & 0xFFFF0000u;
    if (IsTextCode(code) || (kindAndCode >> 16) == uint32_t(kEditorText))
        readAs = (uint32_t(kEditorText) << 16) | (code == kFileTypeCsv ? kFileTypeCsv : kFileTypeText);
    if (!OpenDocumentFile(window, dataFile, copy.c_str(), readAs)) {
        OpenDocumentFile(window, dataFile, path, kindAndCode);
        return 1;
    }

    // The document is the file's, with changes the file lacks.
    if (code) {
        dataFile->value = code;
        if (Cell* node = dataFile->link; node && node->tag == kTagDataFileNode) node->value = code;
    }
    UnlockDataFile(dataFile);
    StoreDocumentFileTime(dataFile, GetFileWriteTime(path));
    dataFile->subType &= uint8_t(~kDocReadOnly);
    if (IsFileReadOnly(path)) dataFile->subType |= kDocReadOnly;
    dataFile->subType |= kBothAutosaveBits;
    char flags[16];
    GetSetting(kAdministratorFlagsKey, flags, sizeof flags);
    if (ParseHex(flags) & kAdminLockOpenFiles) LockDataFile(dataFile);
    return 1;
}
