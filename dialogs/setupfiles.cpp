// The library files and help path set-up (setupfiles.h).
#include "dialogs/setupfiles.h"

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/settings.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "platform/programpath.h"
#include "resources/setupdialogs.rh"

namespace {

// Loads and stores two set-ups: the library path with the document's list of library files, and
// the help path. The paths live in settings, where a missing value means the default folder below
// the program's own. The library list lives in the document as numbered header records and is
// edited as one text with a line for each file. ReadLibraryFiles fills the state, the toggles and
// the chooser change it, and ConfirmLibraryFiles writes it back within the restrictions read at
// the start.
constexpr const char* kLibraryPathKey = "Library Path";
constexpr const char* kHelpPathKey = "Help Path";
constexpr uint8_t kLibraryPlainPass = 0, kLibraryPrivatePass = 1;

std::string ProgramFolderText() {
    char folder[1024] = {};
    GetProgramFolder(folder, sizeof folder);
    return folder;
}

std::string StoredPath(const char* key, size_t limit) {
    // One byte more than the limit, for the terminating zero.
    std::string buffer(limit + 1, '\0');
    GetSetting(key, buffer.data(), buffer.size());
    std::string value = buffer.c_str();
    // A value that starts with a blank or control character counts as not set, so callers fall
    // back to the default folder.
    return value.empty() || uint8_t(value[0]) <= ' ' ? std::string() : value;
}

bool EndsInPrivateMark(const std::string& line) {
    // The mark is matched exactly, so "/P" does not count. The length test keeps the subtraction
    // in range.
    return line.size() >= 2 && line.compare(line.size() - 2, 2, "/p") == 0;
}

// Stores the path under the key when it differs from the stored one,
// letter case aside; an empty path deletes the key.
void StorePathSetting(const char* key, size_t storedLimit, const std::string& path) {
    // A change of letter case alone is therefore not saved, and an already missing setting is not
    // deleted again.
    if (EqualNoCase(path, StoredPath(key, storedLimit))) return;
    if (path.empty()) DeleteSetting(key);
    else SetSetting(key, path.c_str());
}

}  // namespace

std::string DefaultLibraryFolder() { return ProgramFolderText() + "Library\\"; }
std::string DefaultHelpFolder() { return ProgramFolderText() + "HELP\\"; }

std::string PathWithBackslash(std::string path) {
    // Cut before the backslash is added, so the result can be one character longer than the limit.
    // An empty path stays empty, which StorePathSetting takes as a request to delete the key.
    if (path.size() > kFolderFieldLimit) path.resize(kFolderFieldLimit);
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path;
}

void ReadLibraryFiles(Cell* head, LibraryFilesState* s) {
    *s = LibraryFilesState{};
    std::string stored = StoredPath(kLibraryPathKey, kLibraryPathLimit);
    s->useDefault = stored.empty();
    s->path = s->useDefault ? DefaultLibraryFolder() : stored;
    char flags[16] = {};
    GetSetting("Administrator Flags", flags, sizeof flags);
    // The setting is hexadecimal text, and only the two bits that concern this dialog are kept.
    s->restrictions = ParseHex(flags) & (kRestrictLibraryPath | kRestrictLibraryFiles);
    s->readOnly = head && CheckReadOnly(head, kReadOnlySilently);
    // The library records lie next to each other, so the walk ends at the first record with
    // another key or back at the head.
    for (Cell* r = head ? FindHeaderRecord(head, kHeaderKeyLibrary) : nullptr; r && r != head && CellKey(r) == kHeaderKeyLibrary;
         r = NextMember(r)) {
        char text[1024] = {};
        CopyRecordText(text, sizeof text, r);
        std::string line = text;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        s->files += line + "\r\n";
    }
}

int LibraryControlEnabled(const LibraryFilesState& s, int control) {
    bool pathLocked = s.restrictions & kRestrictLibraryPath;
    bool filesLocked = s.restrictions & kRestrictLibraryFiles;
    switch (control) {
    case SETUPLIB_DEFAULT_PATH: return !pathLocked;
    case SETUPLIB_PATH_BROWSE:
    case SETUPLIB_PATH_LABEL:
    case SETUPLIB_PATH: return !pathLocked && !s.useDefault;
    case SETUPLIB_FILES_LABEL:
    case SETUPLIB_FILES:
    case SETUPLIB_FILES_BROWSE: return !filesLocked;
    // Confirm is refused while the list is open, and also when both parts are locked, since
    // nothing could be stored then.
    case SETUPLIB_CONFIRM: return !s.readOnly && !s.listing && !(pathLocked && filesLocked);
    default: return 1;
    }
}

int LibraryControlShown(const LibraryFilesState& s, int control) {
    if (control == SETUPLIB_FILES_LIST) return s.listing;
    if (control == SETUPLIB_FILES) return !s.listing;
    return 1;
}

const char* LibraryBrowseCaption(const LibraryFilesState& s) { return s.listing ? "&Listing" : "&Browse"; }

void ToggleLibraryDefault(LibraryFilesState* s) {
    // Checked here as well as in LibraryControlEnabled, so a locked path stays unchanged however
    // the call arrives.
    if (s->restrictions & kRestrictLibraryPath) return;
    s->useDefault = !s->useDefault;
}

void ToggleLibraryListing(LibraryFilesState* s) {
    if (s->restrictions & kRestrictLibraryFiles) return;
    s->listing = !s->listing;
}

void ChooseListedLibrary(LibraryFilesState* s, const std::string& name) {
    if (!name.empty()) {
        // Typed text may lack a final line end, and without this the new name would run on from
        // the last one. An empty name just closes the list.
        if (!s->files.empty() && s->files.back() != '\n') s->files += "\r\n";
        s->files += name + "\r\n";
    }
    s->listing = false;
}

std::vector<std::string> LibraryFileLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && uint8_t(text[i]) <= ' ') i++;
        size_t end = text.find_first_of("\r\n", i);
        if (end == std::string::npos) end = text.size();
        // Leading blanks were skipped together with any line ends, so empty lines vanish. The rest
        // of a line beyond kLibraryLineLimit is dropped, because the scan resumes at the line's
        // end. "  a.lib \r\n\r\nb" gives just "a.lib".
        std::string line = text.substr(i, std::min(end - i, kLibraryLineLimit));
        while (!line.empty() && uint8_t(line.back()) <= ' ') line.pop_back();
        // A stray character on a line of its own names no library.
        if (line.size() >= 2) lines.push_back(line);
        i = end;
    }
    return lines;
}

int ConfirmLibraryFiles(Cell* head, const LibraryFilesState& s) {
    // Returns before anything is written, so a refused confirm changes neither the settings nor
    // the document.
    if (!LibraryControlEnabled(s, SETUPLIB_CONFIRM)) return 0;
    if (!(s.restrictions & kRestrictLibraryPath))
        StorePathSetting(kLibraryPathKey, kLibraryPathLimit, s.useDefault ? std::string() : PathWithBackslash(s.path));
    if ((s.restrictions & kRestrictLibraryFiles) || !head) return 1;
    // Each turn searches again from the head, because the record just released can't be used to
    // reach the next one.
    for (Cell* r = FindHeaderRecord(head, kHeaderKeyLibrary); r && r != head && CellKey(r) == kHeaderKeyLibrary;
         r = FindHeaderRecord(head, kHeaderKeyLibrary))
        ReleaseCellTree(r);
    std::vector<std::string> lines = LibraryFileLines(s.files);
    // Runs on through both passes, so plain files come first and those marked "/p" after them,
    // each in the order typed: "a.lib/p" then "b.lib" stores b.lib as 0 and a.lib/p as 1.
    uint16_t number = 0;
    for (uint8_t pass : {kLibraryPlainPass, kLibraryPrivatePass})
        for (const std::string& line : lines) {
            if (EndsInPrivateMark(line) != (pass == kLibraryPrivatePass)) continue;
            Cell* record = GetNumberedHeaderRecord(head, kHeaderKeyLibrary, number);
            if (!record) return 1;
            StoreCellText(record, line.c_str());
            number++;
        }
    return 1;
}

void ReadHelpPath(HelpPathState* s) {
    std::string stored = StoredPath(kHelpPathKey, 255);
    s->useDefault = stored.empty();
    s->path = s->useDefault ? DefaultHelpFolder() : stored;
}

int ConfirmHelpPath(const HelpPathState& s) {
    // The default is stored as an empty path, which removes the key, so the help folder follows
    // the program's folder again.
    StorePathSetting(kHelpPathKey, 255, s.useDefault ? std::string() : PathWithBackslash(s.path));
    return 1;
}
