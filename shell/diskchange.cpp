// Files changed on disk: the question and the reload.
#include "shell/diskchange.h"

#include <vector>

#include "core/datafile.h"
#include "core/sound.h"
#include "core/textbuild.h"
#include "core/textview.h"
#include "format/savefile.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/messagebox.h"
#include "shell/documents.h"
#include "shell/quitexitsave.h"

uint32_t ChangeCheckBusy = 0;

namespace {

const char kFileUpdateCaption[] = "File Update Warning";
const char kRefreshCaption[] = "Refresh Update Warning";
const char kRefreshQuestion[] = "File has been updated and has not been saved.\n\nShall I discard changes and refresh anyhow?";

// A file time as the change check shows it: "02/03/26  14:05:09" (local).
std::string ChangeCheckTime(uint64_t fileTime) {
    LocalTime t{};
    FileTimeToLocalTime(fileTime, &t);
    char text[32];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendIntDigits(out, t.month, 2);
    PutChar(out, '/');
    AppendIntDigits(out, t.day, 2);
    PutChar(out, '/');
    AppendIntDigits(out, ((t.year % 100) + 100) % 100, 2);
    AppendText(out, "  ");
    AppendIntDigits(out, t.hour, 2);
    PutChar(out, ':');
    AppendIntDigits(out, t.minute, 2);
    PutChar(out, ':');
    AppendIntDigits(out, t.second, 2);
    return text;
}

// The file-time sub-cell of a document's FileNameRecord; null without one.
Cell* StoredFileTime(Cell* head) {
    if (!BeginsWithFileName(head)) return nullptr;
    return FindSubCell(NextMember(head), 1);   // the last-write time of the last load or save
}

uint64_t FileTimeOfCell(const Cell* time) { return (time->a.u & 0xFFFFFFFFu) | (time->b.u << 32); }

// Reads the document's file again; on success the new document takes its
// place in every window of the ring that showed it. 1 when reloaded.
int ReloadChangedDocument(EditingWindow* window, Cell* head, const std::string& path) {
    std::vector<EditingWindow*> showing;
    Cell* self = WindowRing(window);
    for (Cell* member = NextMember(self); member != self; member = NextMember(member))
        if (member->tag == 0 && WindowOfRingMember(member)->ActiveDataFile == head)
            showing.push_back(WindowOfRingMember(member));
    uint32_t code = KindAndCode(DataFileKind(head), head->value);
    DeleteAutoSaveCopy(head);
    Cell* fresh = LoadDataFile(window, path.c_str(), code, 1);
    if (!fresh) return 0;   // the reader told the user; the old document stays
    for (EditingWindow* other : showing) ShowDataFile(other, fresh);
    ForgetTextLineCells(window);
    for (Cell* member = NextMember(self); member != self; member = NextMember(member))
        if (member->tag == 0) {
            EditingWindow* other = WindowOfRingMember(member);
            ForgetTextLineCells(other);
        }
    return 1;
}

}  // namespace

std::string FileChangedQuestion(const std::string& path, uint64_t storedTime, uint64_t diskTime) {
    return "File date/time change on disk.\n\nFile: " + path + "\nOld time:  " + ChangeCheckTime(storedTime) +
           "\nNew time:  " + ChangeCheckTime(diskTime) + "\n\nDo you want to reload the file?";
}

int CheckFilesChangedOnDisk(EditingWindow* window) {
    if (!window || ChangeCheckBusy) return 0;
    ChangeCheckBusy = 1;
    // The documents are listed first: a reload replaces a document in the ring.
    std::vector<Cell*> documents;
    Cell* self = WindowRing(window);
    for (Cell* member = NextMember(self); member != self; member = NextMember(member))
        if (member->tag == kTagDataFileNode && member->link) documents.push_back(member->link);
    int reloaded = 0;
    for (Cell* head : documents) {
        Cell* time = StoredFileTime(head);
        if (!time) continue;
        std::string path = DocumentPath(head);
        uint64_t stored = FileTimeOfCell(time);
        uint64_t disk = GetFileWriteTime(path.c_str());
        if (disk == 0 || disk < stored || disk - stored < kFileChangeMargin) continue;
        std::string question = FileChangedQuestion(path, stored, disk);
        StoreDocumentFileTime(head, disk);
        int answer = ShowMessageBox(window->Frame, question.c_str(), kFileUpdateCaption,
                                    kMessageBoxYesNoCancel | kMessageBoxIconWarning);
        if (answer != kMessageAnswerYes) continue;
        if (NeedsSaving(head)) {
            PlayBeop();
            answer = ShowMessageBox(window->Frame, kRefreshQuestion, kRefreshCaption,
                                    kMessageBoxYesNoCancel | kMessageBoxIconWarning);
            if (answer != kMessageAnswerYes) continue;
        }
        reloaded += ReloadChangedDocument(window, head, path);
    }
    ChangeCheckBusy = 0;
    return reloaded;
}
