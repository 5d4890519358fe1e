// The frame's document commands without a file dialog.
#include "shell/filecommands.h"

#include <string>
#include <vector>

#include "core/bufferedfile.h"
#include "core/casefold.h"
#include "core/datafile.h"
#include "core/filequeue.h"
#include "core/options.h"
#include "core/textchain.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/undo.h"
#include "format/savefile.h"
#include "platform/file.h"
#include "platform/messagebox.h"
#include "platform/programpath.h"
#include "shell/filedialogs.h"
#include "shell/resourcetext.h"
#include "shell/commandcodes.h"
#include "shell/documents.h"
#include "shell/filetabs.h"
#include "shell/quitexitsave.h"
#include "shell/recentlists.h"
#include "core/searchtext.h"
#include "shell/statuspanes.h"
#include "shell/statustexts.h"

namespace {

// Closes, erases, saves, locks and opens documents of an editing window without a file dialog. The
// documents live as nodes on a ring of cells shared by several windows: a member tagged
// kTagDataFileNode links to a document's head cell, one tagged 0 stands for a window, and a walk
// starts after the window's own member and ends on it. Closing runs in a fixed order: settle
// unsaved changes, let go of the document in each window showing it, release its cells, rebuild
// the tabs, then show a neighbour. SaveActiveDocument works on the window's shown document, so
// code that saves another one makes it the active one first.
const char kCloseSaveCaption[] = "Close Save Warning";
const char kCloseSaveQuestion[] =
    "File has been updated but has not yet been saved.\n\nShall I save the file before closing it?";
const char kExitSaveCaption[] = "Exit Save Warning";
const char kExitSaveQuestion[] = "File has been updated but has not yet been saved.\n\nSave file before exit?";
const char kEraseCaption[] = "Erase File Warning";
const char kEraseModifiedQuestion[] =
    "File has been updated since the last load or save.\n\nShall I erase the file anyhow?";
const char kEraseQuestion[] =
    "File Erasure.\n\nIf you do not want to delete this file from disk, you must\n"
    "escape from the erasure function.\n\nSelecting [YES] will result in the removal of the current\n"
    "data file both on disk and in system memory.\n\nARE YOU SURE?";
const char kOpenErrorCaption[] = "File Open Error";
const char kOpenErrorText[] =
    "The specified data file is currently open.\n\nIt must be closed before it can be re-opened.";
const char kNewTemplateCaption[] = "New File Template";
constexpr int kTemplatePathSize = 224;   // the setting is read up to 223 characters
constexpr int kReOpenPathSize = 1024;   // larger than any path the system opens

// Null for a null window, for no shown document and for one whose head fails BeginsWithFileName,
// so a caller needs just the one test before it uses the path.
Cell* ActiveNamedDocument(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    return head && BeginsWithFileName(head) ? head : nullptr;
}

// Finds the ring node by comparing each node's link with the head. Null when the document is not
// on this window's ring, which ReleaseDocument and CloseDocumentSteps allow for.
Cell* NodeOfDocument(EditingWindow* window, Cell* head) {
    Cell* self = WindowRing(window);
    for (Cell* member = NextMember(self); member != self; member = NextMember(member))
        if (member->tag == kTagDataFileNode && member->link == head) return member;
    return nullptr;
}

// The window shows no document (its view state kept for the one it leaves).
void ShowNoDocument(EditingWindow* window) {
    // The order matters: the view is stored while ActiveDataFile still names the document. The
    // pointer is then cleared by hand, because ShowDataFile given null shows whatever is active
    // and would keep the old document up.
    SaveViewState(window);
    window->ActiveDataFile = nullptr;
    ShowDataFile(window, nullptr);
}

// Asks about a modified document before it closes. 1 when the close may go
// on; 0 when the user cancelled or the save that was asked for failed (the
// document is then still modified and must stay open).
int SettleUnsavedDocument(EditingWindow* window, Cell* head, const char* question, const char* caption) {
    if (!NeedsSaving(head)) return 1;
    PlayBeop();
    int answer = ShowMessageBox(window->Frame, question, caption, kMessageBoxYesNoCancel | kMessageBoxIconWarning);
    if (answer == kMessageAnswerYes) {
        // The document in question need not be the shown one, while SaveActiveDocument takes
        // whatever is active. The pointer is swapped for the length of the save, without a redraw,
        // and put back whether or not the save worked.
        Cell* shown = window->ActiveDataFile;
        window->ActiveDataFile = head;
        int saved = SaveActiveDocument(window);
        window->ActiveDataFile = shown;
        // Both conditions count: a save that reports success but leaves the document marked as
        // modified still stops the close.
        return saved && !NeedsSaving(head);
    }
    if (answer == kMessageAnswerNo) {
        // The user gave up the changes, so the auto-save copy holding them goes too. After a
        // cancel it stays, as the document remains open.
        DeleteAutoSaveCopy(head);
        return 1;
    }
    return 0;
}

// Unlinks and releases a document of the window's ring; every other window
// that showed it shows none. Answers the ring member that followed its node.
Cell* ReleaseDocument(EditingWindow* window, Cell* head) {
    // The node is looked up first, then every window lets go of the document, and the cells are
    // released last. ShowNoDocument stores the view in the document's own record, so it has to run
    // while the document still exists.
    Cell* node = NodeOfDocument(window, head);
    UnlockDataFile(head);
    PurgeUndoStack(head, 0);
    PurgeRedoStack(head, 0);
    // The walk below starts behind this window's own member and never reaches it, so the window is
    // handled separately here.
    if (window->ActiveDataFile == head) ShowNoDocument(window);
    Cell* self = WindowRing(window);
    for (Cell* member = NextMember(self); member != self; member = NextMember(member))
        if (member->tag == 0 && WindowOfRingMember(member)->ActiveDataFile == head)
            ShowNoDocument(WindowOfRingMember(member));
    // Answering the window's own member ends a caller's ring walk, since that is the member each
    // walk stops at.
    if (!node) return self;
    Cell* follower = ReleaseCellTree(node);
    return follower ? follower : self;
}

// Closes the active document without a question: the window then shows its
// follower when that is a document, else the one before it, else none.
void CloseDocumentSteps(EditingWindow* window, Cell* head) {
    // The member before the node is fetched now, because the node can't be asked for its
    // neighbours once it is released. With documents A, B, C in a row, closing B shows C; closing
    // C, when a window's member follows it, shows B.
    Cell* node = NodeOfDocument(window, head);
    Cell* before = node ? PrevMember(node) : nullptr;
    Cell* follower = ReleaseDocument(window, head);
    Cell* next = nullptr;
    if (follower && follower->tag == kTagDataFileNode) next = follower->link;
    else if (before && before->tag == kTagDataFileNode) next = before->link;
    // The tabs are rebuilt before the next document is activated, since showing a document also
    // selects its tab.
    RebuildSiblingFileTabs(window);
    if (next) ActivateDataFile(window, next);
}

}  // namespace

// Releases without a question and without rebuilding the tabs, both of which are left to the
// caller. The answer is the ring member to go on from, or null when an argument is null.
Cell* ReleaseWindowDocument(EditingWindow* window, Cell* head) {
    if (!window || !head) return nullptr;
    return ReleaseDocument(window, head);
}

// Two documents belong to one project when their keys are equal, ignoring case. For editor kind 1
// the key is the folder plus the first two characters of the file name: C:\jobs\ab12.x has its
// last backslash at index 7, so 10 characters stay, C:\jobs\ab. For other kinds it is the path up
// to its last dot, so files that differ just in extension share a key.
std::string ProjectKey(const char* path, int editorKind) {
    std::string p = path ? path : "";
    if (editorKind == 1) {
        size_t slash = p.rfind('\\');
        size_t keep = slash == std::string::npos ? 3 : slash + 3;
        return p.substr(0, keep < p.size() ? keep : p.size());
    }
    size_t dot = p.rfind('.');
    return dot == std::string::npos ? p : p.substr(0, dot);
}

int CloseActiveDocument(EditingWindow* window) {
    Cell* head = ActiveNamedDocument(window);
    if (!head) {
        ErrorBeep();
        return 0;
    }
    if (!SettleUnsavedDocument(window, head, kCloseSaveQuestion, kCloseSaveCaption)) return 0;
    CloseDocumentSteps(window, head);
    return 1;
}

// Walks the ring once, closing what the command selects, and answers how many documents were
// closed. A command that is none of the four tab commands named here closes all of them, because
// then nothing is kept and no project is compared.
int CloseDocumentSet(EditingWindow* window, uint32_t command) {
    if (!window) return 0;
    Cell* active = window->ActiveDataFile;
    Cell* kept = (command == CMD_TAB_CLOSE_OTHERS || command == CMD_TAB_CLOSE_OTHER_PROJECTS) ? active : nullptr;
    bool byProject = command == CMD_TAB_CLOSE_PROJECT || command == CMD_TAB_CLOSE_OTHER_PROJECTS;
    if (byProject && !active) return 0;   // no project to compare with
    // The key is copied into a string up front, since the active document may itself be released
    // during the walk.
    std::string key = byProject ? ProjectKey(DocumentPath(active).c_str(), DataFileKind(active)) : std::string();
    int closed = 0;
    Cell* self = WindowRing(window);
    for (Cell* member = NextMember(self); member != self;) {
        if (member->tag != kTagDataFileNode || !member->link) {
            member = NextMember(member);
            continue;
        }
        Cell* head = member->link;
        bool skip = false;
        if (byProject) {
            bool same = EqualNoCase(ProjectKey(DocumentPath(head).c_str(), DataFileKind(head)), key);
            // Closing the project passes over documents with another key; closing the other
            // projects passes over those with the same key.
            skip = command == CMD_TAB_CLOSE_PROJECT ? !same : same;
            // When the active project is closed, the first document passed over is remembered, so
            // that the window has something to show afterwards.
            if (skip && command == CMD_TAB_CLOSE_PROJECT && !kept) kept = head;
        } else {
            // With nothing kept, kept is null and no head equals it, so no document is skipped.
            skip = head == kept;
        }
        if (skip) {
            member = NextMember(member);
            continue;
        }
        // A modified document is brought into view before the question, so the user sees which one
        // is meant. This changes the active document, which is why kept was taken before the walk.
        if (NeedsSaving(head) && head != window->ActiveDataFile) ActivateDataFile(window, head);
        // A cancel or a failed save ends the whole command. Documents closed up to then stay
        // closed, so the tabs are rebuilt and their number is still answered.
        if (!SettleUnsavedDocument(window, head, kExitSaveQuestion, kExitSaveCaption)) {
            RebuildSiblingFileTabs(window);
            return closed;
        }
        // The current member no longer exists after the release, so the walk continues from the
        // follower that ReleaseDocument answers.
        member = ReleaseDocument(window, head);
        closed++;
    }
    RebuildSiblingFileTabs(window);
    // When nothing was closed, the shown document is left alone.
    if (closed) {
        if (kept) ActivateDataFile(window, kept);
        else if (window->ActiveDataFile) ShowNoDocument(window);
    }
    return closed;
}

// A modified document takes two confirmations, an unmodified one takes one. Any answer but Yes
// leaves file and document as they were. The last question has its second button as default, so a
// stray Enter doesn't erase.
int EraseActiveDocument(EditingWindow* window) {
    Cell* head = ActiveNamedDocument(window);
    if (!head) {
        ErrorBeep();
        return 0;
    }
    if (NeedsSaving(head)) {
        PlayBeop();
        if (ShowMessageBox(window->Frame, kEraseModifiedQuestion, kEraseCaption,
                           kMessageBoxYesNoCancel | kMessageBoxIconWarning) != kMessageAnswerYes)
            return 0;
    }
    PlayBeop();
    if (ShowMessageBox(window->Frame, kEraseQuestion, kEraseCaption,
                       kMessageBoxYesNoCancel | kMessageBoxIconWarning | kMessageBoxDefaultSecond) != kMessageAnswerYes)
        return 0;
    // The lock holds the file open; the recycle bin needs it closed.
    int locked = IsDataFileLocked(head);
    UnlockDataFile(head);
    std::string path = DocumentPath(head);
    // The file is moved before the document is closed. If the move fails the document stays open,
    // with its lock taken again if it had one.
    if (!MoveToRecycleBin(path.c_str())) {
        if (locked) LockDataFile(head);
        ErrorBeep();
        return 0;
    }
    // Closes directly, without the question about saving: the user has already agreed to lose the
    // changes together with the file.
    CloseDocumentSteps(window, head);
    return 1;
}

int ToggleActiveReadOnly(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    return head ? SetReadOnly(head, !CheckReadOnly(head, kReadOnlySilently)) : 0;
}

int ToggleActiveLock(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return 0;
    // The two branches answer differently: unlocking passes on its own result, while for locking
    // nothing but an answer of 1 from LockDataFile counts as success.
    return IsDataFileLocked(head) ? UnlockDataFile(head) : LockDataFile(head) == 1;
}

namespace {

// Every document of the active document's project, the active one first.
std::vector<Cell*> ProjectDocuments(EditingWindow* window) {
    // The active document leads the list because SetProjectReadOnly and SetProjectLock read the
    // present state from element 0. Empty when no document is shown.
    std::vector<Cell*> documents;
    Cell* active = window ? window->ActiveDataFile : nullptr;
    if (!active) return documents;
    std::string key = ProjectKey(DocumentPath(active).c_str(), DataFileKind(active));
    documents.push_back(active);
    Cell* self = WindowRing(window);
    for (Cell* member = NextMember(self); member != self; member = NextMember(member)) {
        Cell* head = member->tag == kTagDataFileNode ? member->link : nullptr;
        if (head && head != active &&
            EqualNoCase(ProjectKey(DocumentPath(head).c_str(), DataFileKind(head)), key))
            documents.push_back(head);
    }
    return documents;
}

}  // namespace

int SetProjectReadOnly(EditingWindow* window) {
    std::vector<Cell*> documents = ProjectDocuments(window);
    if (documents.empty()) return 0;
    // The new state is the opposite of the active document's and goes to the whole project, so a
    // mixed project ends up uniform. With the active document writable and another read-only, both
    // become read-only. The answer counts the documents addressed, not the changes that succeeded.
    int on = !CheckReadOnly(documents[0], kReadOnlySilently);
    for (Cell* head : documents) SetReadOnly(head, on);
    return int(documents.size());
}

int SetProjectLock(EditingWindow* window) {
    std::vector<Cell*> documents = ProjectDocuments(window);
    if (documents.empty()) return 0;
    // As with read-only, the active document decides for all, instead of each lock being toggled
    // by itself.
    int lock = !IsDataFileLocked(documents[0]);
    for (Cell* head : documents) {
        if (lock) LockDataFile(head);
        else UnlockDataFile(head);
    }
    return int(documents.size());
}

// Counts from 0 over the document nodes alone, passing over window members: n = 1 shows the second
// document. An n outside the range beeps and answers 0.
int SelectNthDocument(EditingWindow* window, int n) {
    if (!window) return 0;
    Cell* self = WindowRing(window);
    int count = 0;
    for (Cell* member = NextMember(self); member != self; member = NextMember(member)) {
        if (member->tag != kTagDataFileNode || !member->link) continue;
        if (count++ == n) {
            ActivateDataFile(window, member->link);
            return 1;
        }
    }
    ErrorBeep();
    return 0;
}

void ShowFileOpenAlready(EditingWindow* window) {
    PlayBeop();
    ShowMessageBox(window ? window->Frame : nullptr, kOpenErrorText, kOpenErrorCaption, kMessageBoxOk);
}

int ReOpenRecentEntry(EditingWindow* window, int n) {
    if (!window) return 0;
    char path[kReOpenPathSize];
    int length = GetSettingN("Re-Open List", path, sizeof path, n);
    if (length <= 0 || length >= int(sizeof path) - 1) {   // none, or a name that would be cut
        ErrorBeep();
        return 0;
    }
    SearchTextGiven = 0;
    if (FindDataFile(window, path)) {
        ShowFileOpenAlready(window);
        return 0;
    }
    // The name is recorded before queuing, so it is on the list even if the pattern then queues
    // nothing, in which case the answer is 0.
    PushRecentEntry("Re-Open List", path, kReOpenListLimits);
    return QueueFilesByPattern(window, path, 0, 0) > 0;
}

int RemoveAllReOpenNames() {
    // Entry 0 is deleted until that fails, which relies on the remaining names moving up by one
    // after each deletion.
    int removed = 0;
    while (DeleteSettingN("Re-Open List", 0)) removed++;
    return removed;
}

int SelectGridSnap(EditingWindow* window, int k) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    Cell* grids = head ? GetHeaderRecord(head, kHeaderKeyGridsnaps) : nullptr;
    if (!grids) return 0;
    // The record holds the number of the choice, and the first cell of its chain holds the grid in
    // use, with the choices behind it. For k = 2 the loop steps twice from the first cell and the
    // third cell's values are copied into the first; k = 0 copies nothing.
    grids->value = uint16_t(k);
    Cell* first = grids->link;
    Cell* chosen = first;
    for (int i = 0; chosen && i < k; i++) chosen = chosen->link;
    if (first && chosen && chosen != first) {
        // The fields are copied one by one and link is left out, so the chain of choices stays
        // whole and in order.
        first->tag = chosen->tag;
        first->subType = chosen->subType;
        first->value = chosen->value;
        first->a = chosen->a;
        first->b = chosen->b;
    }
    window->GridStep = 0;
    return 1;
}

int SelectListedLayer(EditingWindow* window, int n) {
    if (!window || !window->ActiveDataFile || n < 0) return 0;
    // The layer is found by building the menu again and matching the item's id, so n means the
    // same as in the menu the user chose from. Items without a layer are passed over and can't be
    // selected.
    std::vector<StatusMenuItem> items = BuildLayerMenu(window);
    for (const StatusMenuItem& item : items) {
        if (item.id != kLayerMenuFirst + uint32_t(n) || !item.layer) continue;
        Cell* display = GetHeaderRecord(window->ActiveDataFile, kHeaderKeyDisplay);
        if (!display) return 0;
        display->value = item.layer->value;
        window->RedrawRequest = kRepaintNewLayer;
        return 1;
    }
    return 0;
}

int SaveModifiedDocuments(EditingWindow* window) {
    if (!window) return 0;
    int saved = 0;
    Cell* self = WindowRing(window);
    for (Cell* member = NextMember(self); member != self; member = NextMember(member)) {
        Cell* head = member->tag == kTagDataFileNode ? member->link : nullptr;
        // Documents without changes and those that fail the file name test are passed over, so
        // neither is brought into view.
        if (!head || !NeedsSaving(head) || !BeginsWithFileName(head)) continue;
        // SaveActiveDocument needs the document to be the shown one. The last document visited
        // this way stays shown; the earlier one is not brought back.
        if (head != window->ActiveDataFile) ActivateDataFile(window, head);
        saved += SaveActiveDocument(window);
    }
    // Other windows on the ring may be showing a document that was just saved, so their indicator
    // panes are brought up to date.
    for (Cell* member = NextMember(self); member != self; member = NextMember(member))
        if (member->tag == 0 && WindowOfRingMember(member)->ActiveDataFile)
            UpdateIndicatorPane(WindowOfRingMember(member));
    if (!saved) ErrorBeep();
    return saved;
}

// Puts an already loaded document on the window's ring and shows it. Once the arguments pass the
// first test the node belongs to this function: it is either linked into the ring or, when the
// path is open already, released.
int TakeLoadedDocument(EditingWindow* window, Cell* node, const char* path, uint32_t kindAndCode, int reOpen) {
    if (!window || !node || !path || !*path) return 0;
    if (FindDataFile(window, path)) {
        ReleaseCellTree(node);
        ShowFileOpenAlready(window);
        return 0;
    }
    if (reOpen) PushRecentEntry("Re-Open List", path, kReOpenListLimits);
    // The place is the member behind the last document node. On a ring of this window, A, B and
    // another window, the new node lands between B and that window. With no documents it goes
    // before this window's own member, which is the end of the walk.
    Cell* self = WindowRing(window);
    Cell* place = self;
    for (Cell* member = NextMember(self); member != self; member = NextMember(member))
        if (member->tag == kTagDataFileNode) place = NextMember(member);
    ListInsertBefore(node, place);
    Cell* head = node->link;
    AddRecentFile(path);
    // The node must be on the ring by now, because the tab's position is worked out from the
    // document's place in the window.
    AddFileTab(window, path, TabIndexOfDataFile(window, head));
    ActivateDataFile(window, head);
    AddFileTabToSiblings(window, head);
    // With ProjectOpen above 0, the path also serves as the pattern for queuing further files.
    if (window->ProjectOpen > 0) QueueFilesByPattern(window, path, kindAndCode, window->ProjectOpen);
    return 1;
}

int QueueChosenFiles(EditingWindow* window, const std::vector<std::string>& paths, uint32_t kindAndCode) {
    if (!window) return 0;
    if (paths.size() == 1) PushRecentEntry("Re-Open List", paths[0].c_str(), kReOpenListLimits);
    // Counts the paths that queued something, not the files queued: if one path brings in five
    // files and a second none, the answer is 1. A lone choice goes on the re-open list, several at
    // once do not.
    int queued = 0;
    for (const std::string& path : paths)
        queued += QueueFilesByPattern(window, path.c_str(), kindAndCode, window->ProjectOpen) > 0;
    return queued;
}

namespace {

// The path is the text at the start of the FileNameRecord's chain; the time
// stamp and lock cells behind it stay.
void SetDocumentPathText(Cell* head, const std::string& path) {
    Cell* record = FindHeaderRecord(head, kHeaderKeyFileName);
    // A link tagged 0 means there is path text already, which is replaced in place.
    if (record && record->link && record->link->tag == 0) {
        ReplaceCellText(record->link, path.c_str());
    } else if (record) {
        // Without path text the cells behind the record are set aside, the new text is stored on
        // the record and they are hung behind its last cell. If storing fails they go straight
        // back on the record, so the time stamp and lock are not lost.
        Cell* rest = record->link;
        Cell* last = StoreCellText(record, path.c_str());
        if (last) last->link = rest;
        else record->link = rest;
    }
}

// The document's name and type, as a rename sets them.
void NameDocument(EditingWindow* window, Cell* head, const std::string& path, uint32_t kindAndCode) {
    Cell* node = head->link;
    SetDocumentPathText(head, path);
    head->value = CodeOf(kindAndCode);
    // Node and head both carry the type code and the editor kind and must agree. The mask lets
    // through the kind bits alone, so any other flags in subType are cleared here;
    // SaveActiveDocumentAs puts the old ones back when a rename fails.
    if (node) {
        node->value = CodeOf(kindAndCode);
        node->subType = uint8_t(KindOf(kindAndCode)) & kEditorKindMask;
        head->subType = node->subType;
    }
    ShowDataFile(window, window->ActiveDataFile);   // title, and the kind the name gave
    RebuildSiblingFileTabs(window);
}

}  // namespace

int SaveActiveDocumentAs(EditingWindow* window, const char* path, uint32_t saveTypeCode, int rename) {
    Cell* head = ActiveNamedDocument(window);
    if (!head || !path || !*path) return 0;
    // Path, type and flags are noted before anything changes, because a rename is applied ahead of
    // the save and has to be undone if the save fails.
    std::string oldPath = DocumentPath(head);
    uint32_t oldType = KindAndCode(DataFileKind(head), head->value);
    uint8_t oldFlags = head->subType & ~kEditorKindMask;
    if (rename) {
        // The lock and the auto-save copy belong to the old path, so they are dropped while the
        // document still has that name.
        UnlockDataFile(head);
        DeleteAutoSaveCopy(head);
        NameDocument(window, head, path, saveTypeCode);
    }
    // Without rename the document keeps its own name and type, and the file is written under the
    // given path and type.
    if (!SaveDataFileAs(window, path, saveTypeCode)) {
        if (rename) {   // the document keeps what it was, and its changes
            NameDocument(window, head, oldPath, oldType);
            head->subType = uint8_t(head->subType | oldFlags);
        }
        return 0;
    }
    AfterDocumentSaved(window, head, path);
    return 1;
}

int NewGraphicsDocument(EditingWindow* window, int answer) {
    std::string templateName, newName;
    if (!window || !NewGraphicsNames(answer, &templateName, &newName)) return 0;
    char setting[kTemplatePathSize];
    // A setting that is empty or starts with a blank or control character counts as not
    // configured.
    bool configured = GetSetting("Template Path", setting, sizeof setting) > 0 && uint8_t(setting[0]) > ' ';
    char programFolder[kMaxPathSize];
    GetProgramFolder(programFolder, sizeof programFolder);
    // No separator is put between folder and template name, so a configured folder has to end with
    // a backslash.
    std::string templatePath = (configured ? std::string(setting) : std::string(programFolder) + "Template\\") + templateName;
    // Without a configured folder the built-in template of that name serves.
    if (configured && GetPathKind(templatePath.c_str()) != kPathFile) {
        std::string text = "The source template file: \"" + templatePath +
                           "\" cannot be opened for input.\n\nContact your System Administrator for assistance.";
        ShowMessageBox(window->Frame, text.c_str(), kNewTemplateCaption, kMessageBoxOk);
        return 0;
    }
    // The new document is placed beside the active one, with the backslash kept: C:\jobs\a.x gives
    // C:\jobs\. Without an active document, or with no backslash in its path, the program folder
    // is used.
    std::string folder = programFolder;
    if (window->ActiveDataFile) {
        std::string active = DocumentPath(window->ActiveDataFile);
        size_t slash = active.rfind('\\');
        if (slash != std::string::npos) folder = active.substr(0, slash + 1);
    }
    // The document is created under the template's path, filled from it and then given its new
    // name. The renaming comes before the tab and the activation, so tab and title show the new
    // name and not the template's.
    Cell* head = CreateDataFile(window, templatePath.c_str(), 0);
    if (!head) return 0;
    LoadTemplate(head, templatePath.c_str());
    std::string name = folder + newName;
    SetDocumentPathText(head, name);
    AddFileTab(window, name.c_str(), TabIndexOfDataFile(window, head));
    ActivateDataFile(window, head);
    AddFileTabToSiblings(window, head);
    return 1;
}
