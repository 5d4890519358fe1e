// Backup folders, copy names and the backup rotation. Every move of the
// rotation is journalled so that a save whose last step fails can put the
// files back; the oldest copy is only set aside until the save holds.
#include "format/backupcopies.h"

#include <cstdio>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "format/textreaders.h"
#include "platform/file.h"
#include "platform/programpath.h"

std::string BackupFolder;
int BackupLevelCount = 1;
std::string AutosaveFolder;

namespace {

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
        c = char(LowerAscii(c));
    }
    return folded;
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

}  // namespace

bool SamePath(const std::string& a, const std::string& b) { return FoldedPath(a) == FoldedPath(b); }

std::string FolderOf(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string NameOf(const char* path) {
    const char* name = path;
    for (const char* c = path; *c; c++)
        if (*c == '\\' || *c == '/' || *c == ':') name = c + 1;
    return name;
}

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
    // A long name gives up the end of its stem, so the copy's name still
    // fits where the file's did (the key keeps it apart from others).
    std::string stem = name.substr(0, dot), extension = name.substr(dot);
    size_t room = kMaxFileNameLength > extension.size() + 9 ? kMaxFileNameLength - extension.size() - 9 : 0;
    if (stem.size() > room) stem.resize(room);
    return stem + key + extension;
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

namespace {

// Copies the open file (from its start) to a new file at `to`; 1 when whole,
// else the part made is deleted again.
int CopyOpenFile(FileHandle source, const std::string& to) {
    if (GetPathKind(to.c_str()) != kPathMissing) return 0;
    FileHandle out = CreateFileForWriting(to.c_str());
    if (!out) return 0;
    bool whole = CopyFileContents(source, out);
    if (!CloseFileHandle(out)) whole = false;
    if (!whole) DeleteFileAt(to.c_str());
    return whole;
}

// The copy at level 1, making the backup folder once when it is missing.
int CopyIntoLevelOne(FileHandle source, const std::string& to) {
    if (CopyOpenFile(source, to)) return 1;
    return GetPathKind(FolderOf(to).c_str()) == kPathMissing && CreateFolder(FolderOf(to).c_str()) &&
           CopyOpenFile(source, to);
}

}  // namespace

int MakeBackupCopies(EditingWindow* window, const char* path, BackupJournal* journal, FileHandle source) {
    if (!window || !window->ActiveDataFile || !journal) return 0;
    Cell* head = window->ActiveDataFile;
    int levels = BackupLevels();
    if ((head->subType & kDocBackupMade) || levels == 0 || !path) return 1;
    if (GetPathKind(path) != kPathFile || PathIsInFolder(path, BackupFolderPath())) return 1;
    FileHandle own = source ? nullptr : OpenFileForReading(path, kShareRead);
    FileHandle from = source ? source : own;
    if (!from) {
        journal->skipped = 1;
        return 1;
    }
    if (levels < 0) {
        journal->recycled = CopyToRecycleBin(from, path);
        journal->skipped = !journal->recycled;
        CloseFileHandle(own);
        return 1;
    }

    std::string name = KeyedCopyName(path);
    // Down to the first free level; with none free the oldest goes aside.
    int firstFree = 1;
    while (firstFree <= levels && GetPathKind(BackupLevelPath(firstFree, name).c_str()) == kPathFile) firstFree++;
    if (firstFree > levels) {
        firstFree = levels;
        std::string oldest = BackupLevelPath(levels, name);
        std::string aside = oldest + ".~qv";
        DeleteFileAt(aside.c_str());
        if (MoveFileTo(oldest.c_str(), aside.c_str())) {
            journal->setAside = aside;
            journal->setAsideHome = oldest;
        }
    }
    for (int level = firstFree; level >= 2; level--)
        JournalledMove(BackupLevelPath(level - 1, name), BackupLevelPath(level, name), journal);
    std::string first = BackupLevelPath(1, name);
    if (CopyIntoLevelOne(from, first)) {
        journal->copied = first;
    } else {
        // Without the file in level 1 the rotation would only have lost a
        // level: take it back.
        UndoBackupCopies(journal);
        journal->skipped = 1;
    }
    CloseFileHandle(own);
    return 1;
}

void KeepBackupCopies(Cell* document, BackupJournal* journal) {
    bool skipped = journal && journal->skipped;
    if (journal && !journal->setAside.empty()) DeleteFileAt(journal->setAside.c_str());
    if (journal) *journal = BackupJournal{};
    if (document && !skipped) document->subType |= kDocBackupMade;
}

void UndoBackupCopies(BackupJournal* journal) {
    if (!journal) return;
    if (!journal->copied.empty()) DeleteFileAt(journal->copied.c_str());
    for (size_t i = journal->movedTo.size(); i-- > 0;)
        MoveFileTo(journal->movedTo[i].c_str(), journal->movedFrom[i].c_str());
    if (!journal->setAside.empty()) MoveFileTo(journal->setAside.c_str(), journal->setAsideHome.c_str());
    int skipped = journal->skipped;
    *journal = BackupJournal{};
    journal->skipped = skipped;
}

// ---- Notices

static_assert(kTagFileNotices != kTagLineEnds, "two records of a document's file in one sub-cell");

int FirstNotice(Cell* document, uint32_t notice) {
    Cell* record = document ? FindHeaderRecord(document, kHeaderKeyFileName) : nullptr;
    Cell* given = record ? GetSubCell(record, kTagFileNotices) : nullptr;
    if (!given || (given->a.u & notice)) return 0;
    given->a.u |= notice;
    return 1;
}
