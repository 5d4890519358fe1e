// Quit, Exit and Save: closing a window's documents with the question
// about unsaved changes, and saving the shown document under its name.
#include "shell/quitexitsave.h"

#include <string>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/options.h"
#include "core/sound.h"
#include "core/undo.h"
#include "format/savefile.h"
#include "platform/messagebox.h"
#include "shell/documents.h"
#include "shell/openclose.h"
#include "shell/recentlists.h"
#include "shell/resourcetext.h"
#include "shell/startup.h"
#include "shell/statustexts.h"

namespace {

const char kExitSaveCaption[] = "Exit Save Warning";
const char kExitSaveQuestion[] = "File has been updated but has not yet been saved.\n\nSave file before exit?";
const char kSaveAnyhowCaption[] = "Save File Warning";
const char kSaveAnyhowQuestion[] = "The data portion of this file has not been modified.\n\nShall I save the file anyhow?";

}  // namespace

// In an empty ring the next member is the head itself, so a document with no members answers false
// before its key is read. The head must not be null; SaveActiveDocument tests that first.
bool BeginsWithFileName(Cell* head) {
    Cell* first = NextMember(head);
    return first != head && CellKey(first) == kHeaderKeyFileName;
}

int QuitEditingWindow(EditingWindow* window) {
    if (!window) return 0;
    // A shared ring is left, not released: this window's cell is unlinked and made a ring of its
    // own, and the active pointer is cleared because its document now belongs to the remaining
    // windows. No question is asked on this path.
    if (SharesRing(window)) {   // the documents stay with the other windows
        ListUnlink(WindowRing(window));
        MakeRingOfOne(WindowRing(window));
        window->ActiveDataFile = nullptr;
        return CloseEditingWindow(window);
    }
    Cell* self = WindowRing(window);
    // The ring holds window cells (tag 0) besides document nodes, so the tag is tested before the
    // link is taken as a document head. Nothing is released while the questions run: with three
    // changed documents answered Yes, Yes, Cancel, the first two are on disk and the window still
    // holds the three.
    for (Cell* member = NextMember(self); member != self; member = NextMember(member)) {
        if (member->tag != kTagDataFileNode || !member->link || !NeedsSaving(member->link)) continue;
        Cell* document = member->link;
        PlayBeop();
        int answer = ShowMessageBox(window->Frame, kExitSaveQuestion, kExitSaveCaption,
                                    kMessageBoxYesNoCancel | kMessageBoxIconWarning);
        if (answer == kMessageAnswerYes) {
            // A document is written as the active one; one that cannot be
            // saved keeps the window open rather than lose its changes.
            Cell* shown = window->ActiveDataFile;
            window->ActiveDataFile = document;
            std::string path = DocumentPath(document);
            // The document's own kind and type code are passed on, so it is written in the format
            // it already has.
            uint32_t value = KindAndCode(DataFileKind(document), document->value);
            uint32_t saved = path.empty() ? 0 : SaveDataFileAs(window, path.c_str(), value);
            // The shown document is put back before the result is looked at, so a failed save
            // leaves the window showing what it showed before.
            window->ActiveDataFile = shown;
            if (!saved) {
                if (path.empty()) ErrorBeep();
                return 0;
            }
        } else if (answer == kMessageAnswerNo) {
            DeleteAutoSaveCopy(document);
        } else {
            return 0;   // Cancel, or no box could be shown: nothing is lost
        }
    }
    // Reached when no answer kept the window open. The documents are released first, and the
    // active pointer, which pointed into them, is cleared before the window is closed.
    ReleaseCellTree(self);
    window->ActiveDataFile = nullptr;
    return CloseEditingWindow(window);
}

// Sibling windows are taken out of the ring while the documents stay in it, so the Quit at the end
// finds this window alone with them and asks about the unsaved ones. Cancel at that point keeps
// this window open, but its siblings are already closed.
int ExitEditingWindow(EditingWindow* window) {
    if (!window) return 0;
    Cell* self = WindowRing(window);
    for (Cell* member = PrevMember(self); member != self;) {
        // Read before the member is unlinked: MakeRingOfOne makes the member point at itself, and
        // the walk could not go on from there.
        Cell* before = PrevMember(member);
        if (member->tag == 0) {
            EditingWindow* sibling = WindowOfRingMember(member);
            ListUnlink(member);
            MakeRingOfOne(member);
            sibling->ActiveDataFile = nullptr;
            CloseEditingWindow(sibling);
        }
        member = before;
    }
    return QuitEditingWindow(window);
}

void AfterDocumentSaved(EditingWindow* window, Cell* head, const char* path) {
    AddRecentFile(path);
    // An image map was written as its page: the window shows the text.
    if (EditorKindOf(window) == kEditorImageMap && DataFileKind(head) == kEditorText)
        ShowDataFile(window, window->ActiveDataFile);
    if (!(window->OptionFlags & kOptionUndoBeyondSaveToDisk)) {
        PurgeUndoStack(head, 0);
        PurgeRedoStack(head, 0);
    }
    UpdateIndicatorPane(window);
    // The walk starts after this window's own cell and stops at it, which is why its pane is
    // redrawn separately above. Document nodes are skipped by the tag test, which must come before
    // WindowOfRingMember treats the cell as part of a window.
    Cell* self = WindowRing(window);
    for (Cell* member = NextMember(self); member != self; member = NextMember(member))
        if (member->tag == 0 && WindowOfRingMember(member)->ActiveDataFile == head)
            UpdateIndicatorPane(WindowOfRingMember(member));
}

int SaveActiveDocument(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head || !BeginsWithFileName(head)) return 0;
    if (!NeedsSaving(head)) {
        PlayBeop();
        int answer = ShowMessageBox(window->Frame, kSaveAnyhowQuestion, kSaveAnyhowCaption,
                                    kMessageBoxYesNoCancel | kMessageBoxIconWarning);
        // No, Cancel and a box that could not be shown are treated alike: nothing is written.
        if (answer != kMessageAnswerYes) return 0;
    }
    std::string path = DocumentPath(head);
    uint32_t value = KindAndCode(DataFileKind(head), head->value);
    if (!SaveDataFileAs(window, path.c_str(), value)) return 0;
    AfterDocumentSaved(window, head, path.c_str());
    // The help loader reads the file from disk, so this has to follow the write. The stem is
    // tested because an empty one would leave the bare name ".pth" to compare with.
    if (!ProgramPathStem.empty() && EqualNoCase(path, ProgramPathStem + ".pth")) LoadContextHelp();
    return 1;
}
