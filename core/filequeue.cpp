// Documents of an editing window by name, path completion and the file
// queue. Paths are kept whole or not at all: a name that does not fit a path
// buffer is passed over, never cut, so a cut path can never open a
// different file.
#include "core/filequeue.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/bufferedfile.h"
#include "core/casefold.h"
#include "core/charclass.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/textchain.h"
#include "core/textmatch.h"
#include "platform/file.h"

namespace {

constexpr int kFolderLookupLimit = 16;   // folder components completed at most

// Copies the run of text cells from `first` into the buffer; false when it
// had to be cut.
bool CopyWholeText(const Cell* first, char* buffer, size_t size) {
    OutCursor out = OutCursorOf(buffer, size);
    AppendCellTextRaw(out, first);
    return !out.truncated;
}

// The path of a document: the text of its FileNameRecord; false when it has
// none or the path does not fit.
bool DocumentPath(Cell* head, char* buffer, size_t size) {
    Cell* first = NextMember(head);
    if (first == head || first->tag != kTagHeaderRecord || CellKey(first) != kHeaderKeyFileName) return false;
    return CopyWholeText(first->link, buffer, size);
}

// ---- Paths

// The drive of a folder: "C:", "\\server\share" or, for a folder written
// from the root without a drive, nothing.
std::string DriveOf(const std::string& folder) {
    size_t end;
    if (folder.compare(0, 2, "\\\\") == 0) {
        end = folder.find('\\', 2);
        if (end != std::string::npos) end = folder.find('\\', end + 1);
    } else {
        end = folder.find('\\');
    }
    return folder.substr(0, end);
}

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = path.find('\\', start);
        parts.push_back(path.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// The name under which the folder `parent` stores the folder `typed`: an
// exact name first, else the first wildcard match in natural order. Empty
// when there is none.
std::string StoredFolderName(const std::string& parent, const std::string& typed) {
    std::vector<FolderEntry> entries;
    if (!ListFolder(parent.c_str(), entries)) return "";
    const std::string* best = nullptr;
    for (const FolderEntry& entry : entries) {
        if (!entry.folder) continue;
        if (entry.name == typed) return entry.name;
        if (WildcardMatch(entry.name.c_str(), typed.c_str()) == 0 &&
            (!best || NaturalCompare(entry.name.c_str(), best->c_str()) < 0))
            best = &entry.name;
    }
    return best ? *best : "";
}

// Replaces the folder components of a full path by their stored names.
std::string ResolveFolderNames(const std::string& full) {
    std::vector<std::string> parts = SplitPath(full);
    if (parts.size() < 3) return full;   // a root and a file part: no folder to look up
    std::string parent = parts[0] + "\\";
    size_t lastFolder = parts.size() - 2;
    for (size_t i = 1; i <= lastFolder && int(i) <= kFolderLookupLimit; i++) {
        const std::string& part = parts[i];
        if (!part.empty() && part != "." && part != "..") {
            std::string stored = StoredFolderName(parent, part);
            if (stored.empty()) break;
            parts[i] = stored;
        }
        parent += parts[i] + "\\";
    }
    std::string resolved = parts[0];
    for (size_t i = 1; i < parts.size(); i++) resolved += "\\" + parts[i];
    return resolved;
}

// ---- The queue

// A board or sheet of a project: ".pcb", ".sch", ".sh" and a digit, or ".s"
// and two digits, in any case.
bool IsProjectFile(const std::string& name) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.size() - dot != 4) return false;
    char e[3] = {char(LowerAscii(name[dot + 1])), char(LowerAscii(name[dot + 2])), char(LowerAscii(name[dot + 3]))};
    if (e[0] == 'p' && e[1] == 'c' && e[2] == 'b') return true;
    if (e[0] != 's') return false;
    if (e[1] == 'c' && e[2] == 'h') return true;
    if (e[1] == 'h' && IsDigit(e[2])) return true;
    return IsDigit(e[1]) && IsDigit(e[2]);
}

// Queues the path at its place in natural order: in front of the first
// QueuedFile from `from` on (from the ring's start when null) whose path is
// above it, at the ring's end when none is; a path equal to one queued is
// not queued again. Answers the QueuedFile holding the path, new or queued
// before: the search for a path above it may start there. Null when the
// pool gives out.
Cell* InsertQueuedFile(EditingWindow* window, const std::string& path, uint32_t kindAndCode, Cell* from = nullptr) {
    Cell* ring = WindowRing(window);
    Cell* place = from ? from : NextMember(ring);
    char queued[kMaxPathSize];
    for (; place != ring; place = NextMember(place)) {
        if (place->tag != kTagQueuedFile || !CopyWholeText(place->link, queued, sizeof queued)) continue;
        int order = NaturalCompare(queued, path.c_str());
        if (order == 0) return place;
        if (order > 0) break;
    }
    uint32_t tagWord = kTagQueuedFile | ((KindOf(kindAndCode) & 0xFF) << 8) | (uint32_t(CodeOf(kindAndCode)) << 16);
    Cell* cell = AllocTaggedCell(tagWord);
    if (!cell) return nullptr;
    if (!StoreCellText(cell, path.c_str())) {
        FreeChain(cell);
        FreeCell(cell);
        return nullptr;
    }
    ListInsertBefore(cell, place);
    window->QueuedFileCount++;
    return cell;
}

// Queues the files of the folder (ending in a backslash) that match the
// pattern; for a project only boards and sheets that are not open. Answers
// how many files matched, queued now or before.
int QueueMatchingFiles(EditingWindow* window, const std::string& folder, const std::string& pattern,
                       uint32_t kindAndCode, bool project) {
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder.c_str(), entries)) return 0;
    std::vector<std::string> paths;
    for (const FolderEntry& entry : entries) {
        if (entry.folder || WildcardMatch(entry.name.c_str(), pattern.c_str()) != 0) continue;
        if (project && !IsProjectFile(entry.name)) continue;
        std::string path = folder + entry.name;
        if (path.size() >= size_t(kMaxPathSize)) continue;   // the system could not open it
        if (project && FindDataFile(window, path.c_str())) continue;
        paths.push_back(std::move(path));
    }
    // Sorted once, the paths merge into the queue in one walk of the ring:
    // a folder of thousands of files queues in about the time it takes to
    // list it.
    std::stable_sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        return NaturalCompare(a.c_str(), b.c_str()) < 0;
    });
    Cell* from = nullptr;
    for (const std::string& path : paths) from = InsertQueuedFile(window, path, kindAndCode, from);
    return int(paths.size());
}

}  // namespace

// ---- Look-ups

Cell* FindDataFile(EditingWindow* window, const char* pattern) {
    if (!window || !pattern) return nullptr;
    Cell* ring = WindowRing(window);
    char path[kMaxPathSize];
    for (Cell* member = NextMember(ring); member != ring; member = NextMember(member)) {
        if (member->tag != kTagDataFileNode || !member->link) continue;
        if (DocumentPath(member->link, path, sizeof path) && WildcardMatch(path, pattern) == 0)
            return member->link;
    }
    return nullptr;
}

Cell* FindPictureItem(Cell* listHead, const char* pattern) {
    if (!listHead || !pattern) return nullptr;
    char name[kMaxPathSize];
    for (Cell* member = NextMember(listHead); member != listHead; member = NextMember(member)) {
        if (member->tag != kTagPixelArray && member->tag != kTagPackedPicture) continue;
        const Cell* text = member->link;
        while (text && text->tag != 0) text = text->link;
        if (CopyWholeText(text, name, sizeof name) && WildcardMatch(name, pattern) == 0) return member;
    }
    return nullptr;
}

// ---- Paths

int CompletePath(const char* path, char* out, size_t size) {
    if (!out || size == 0) return 0;
    out[0] = 0;
    if (!path || !*path) return 0;
    std::string typed = path;
    for (char& c : typed)
        if (c == '/') c = '\\';
    std::string full = typed;
    if (typed.compare(0, 2, "\\\\") != 0) {
        bool fromRoot = typed[0] == '\\';
        bool relative = !fromRoot && typed.substr(0, typed.find('\\')).find(':') == std::string::npos;
        if (fromRoot || relative) {
            char current[kMaxPathSize];
            if (!GetCurrentFolder(current, sizeof current)) return 0;
            std::string folder = current;
            if (fromRoot) {
                full = DriveOf(folder) + typed;
            } else {
                if (folder.empty() || folder.back() != '\\') folder += '\\';
                full = folder + typed;
            }
        }
        full = ResolveFolderNames(full);
    }
    if (full.size() >= size) return 0;
    std::memcpy(out, full.c_str(), full.size() + 1);
    return int(full.size());
}

// ---- The queue

int QueueFilesByPattern(EditingWindow* window, const char* path, uint32_t kindAndCode, int projectMode) {
    if (!window || !path || static_cast<unsigned char>(path[0]) <= ' ') return 0;
    char full[kMaxPathSize];
    int length = CompletePath(path, full, sizeof full);
    if (length == 0) return 0;
    // A name written with its closing backslash names a folder to work in
    // (a forwarded start sends its current folder so); a folder named like
    // a file is queued as it is named below, so that opening it tells the
    // user it cannot be opened rather than doing nothing.
    if (full[length - 1] == '\\') {
        SetCurrentFolder(full);
        return 0;
    }
    std::string completed = full;
    size_t slash = completed.rfind('\\');
    std::string folder = completed.substr(0, slash + 1);
    std::string name = completed.substr(slash + 1);

    // A name without wildcards that no file answers is queued as it was
    // named, so that opening it tells the user it cannot be opened; dropped
    // here, the name would open nothing and say nothing.
    bool plain = name.find_first_of("*?") == std::string::npos;
    bool project = projectMode > 0 || (projectMode == 0 && (window->OptionFlags & kOptionAutoOpenProject));
    if (project && IsProjectFile(name)) {
        std::string base = name.substr(0, name.rfind('.'));
        int matched = QueueMatchingFiles(window, folder, base + ".pcb", kindAndCode, true) +
                      QueueMatchingFiles(window, folder, base + ".s??", kindAndCode, true);
        if (matched == 0 && plain) InsertQueuedFile(window, completed, kindAndCode);
        return 1;
    }
    if (QueueMatchingFiles(window, folder, name, kindAndCode, false) > 0) return 1;
    if (!plain) return 0;
    InsertQueuedFile(window, completed, kindAndCode);
    return 1;
}

int TakeQueuedFile(EditingWindow* window, char* buffer, size_t size, uint32_t* kindAndCode) {
    if (!window || !buffer || size == 0) return 0;
    Cell* ring = WindowRing(window);
    Cell* member = NextMember(ring);
    while (member != ring) {
        if (member->tag != kTagQueuedFile) {
            member = NextMember(member);
            continue;
        }
        bool whole = CopyWholeText(member->link, buffer, size);
        uint32_t code = KindAndCode(member->subType, member->value);
        Cell* next = DeleteRecord(member);
        if (whole) {
            if (kindAndCode) *kindAndCode = code;
            return 1;
        }
        member = next;
    }
    buffer[0] = 0;
    window->QueuedFileCount = 0;
    return 0;
}

int FileContainsPattern(const char* path, const char* searchText, int flags) {
    if (!searchText || !*searchText) return 0;
    BufferedFile* file = NewBufferedFile();
    if (!file) return 0;
    int found = 0;
    if (OpenReadFile(file, path)) {
        for (int number = 1; ReadFileLine(file); number++) {
            if (FindPattern(file->line, searchText, flags)) {
                found = number;
                break;
            }
        }
        CloseFile(file);
    }
    FreeBufferedFile(file);
    return found;
}
