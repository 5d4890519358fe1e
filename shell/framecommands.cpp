// The commands a frame keeps, and those of them that are plain code.
#include "shell/framecommands.h"

#include "commands/protocol.h"
#include "core/datafile.h"
#include "core/documentrun.h"
#include "core/framehooks.h"
#include "core/sound.h"
#include "shell/commandcodes.h"
#include "shell/documents.h"
#include "shell/filecommands.h"
#include "shell/quitexitsave.h"
#include "shell/recentlists.h"
#include "shell/statuspanes.h"
#include "resources/generaldialogs.rh"

namespace {

// Maps a frame's command ids to handlers and carries out those that need no window-system work. An
// id goes through the range table to a FrameHandler, and RunFrameCommand first checks that handler
// against the table of commands refused while a run holds a document, then switches on it. An
// answer of 1 means the command is finished, by being done or by being refused; 0 leaves it to the
// caller, as with dialogs, placement and view commands. The dialog lookup and the new-window test
// serve callers that do such remaining work. The tables are constant, so state changes happen
// through the window and the functions called.
struct FrameCommandRange {
    // Both ends belong to the range; a single command has first equal to last.
    uint32_t first, last;
    FrameHandler handler;
};

// Every id the frame keeps; any other goes to the view (print among them).
const FrameCommandRange kFrameCommands[] = {
    {CMD_FILE_REOPEN_FIRST, CMD_FILE_REOPEN_LAST, kFrameReOpen},
    {CMD_FILE_PURGE_MISSING, CMD_FILE_PURGE_MISSING, kFramePurgeMissing},
    {CMD_FILE_REMOVE_ALL_NAMES, CMD_FILE_REMOVE_ALL_NAMES, kFrameRemoveAllNames},
    {CMD_FILE_SAVE_AS, CMD_FILE_SAVE_AS, kFrameSaveAs},
    {CMD_FILE_CLOSE, CMD_FILE_CLOSE, kFrameClose},
    {CMD_FILE_LOAD_IMAGE, CMD_FILE_LOAD_IMAGE, kFrameLoadImage},
    {CMD_FILE_ERASE, CMD_FILE_ERASE, kFrameErase},
    {CMD_FILE_SAVE_MODIFIED, CMD_FILE_SAVE_MODIFIED, kFrameSaveModified},
    {CMD_FILE_SELECT, CMD_FILE_SELECT, kFrameSelectDialog},
    {CMD_FILE_NEXT, CMD_FILE_NEXT, kFrameNext},
    {CMD_FILE_OPEN, CMD_FILE_OPEN, kFrameOpen},
    {CMD_FILE_QUIT, CMD_FILE_QUIT, kFrameQuit},
    {CMD_FILE_SAVE, CMD_FILE_SAVE, kFrameSave},
    {CMD_FILE_TOTAL_RECALL, CMD_FILE_TOTAL_RECALL, kFrameTotalRecall},
    {CMD_FILE_SHUT_DOWN, CMD_FILE_SHUT_DOWN, kFrameShutDown},
    {CMD_FILE_PREVIOUS, CMD_FILE_PREVIOUS, kFramePrevious},
    {CMD_FILE_EXIT, CMD_FILE_EXIT, kFrameExit},
    {CMD_FILE_NEW_GRAPHICS, CMD_FILE_NEW_GRAPHICS, kFrameNewGraphics},
    {CMD_FILE_SIBLING_WINDOW, CMD_FILE_SIBLING_WINDOW, kFrameSibling},
    {CMD_FILE_SLAVE_WINDOW, CMD_FILE_SLAVE_WINDOW, kFrameSlave},
    {CMD_FILE_NEW_TEXT, CMD_FILE_NEW_TEXT, kFrameNewText},
    {CMD_FILE_COUSIN_WINDOW, CMD_FILE_COUSIN_WINDOW, kFrameCousin},
    {CMD_FILE_SELECT_FIRST, CMD_FILE_SELECT_LAST, kFrameSelectNth},
    {CMD_SETUP_ADMIN, CMD_SETUP_ADMIN, kFrameSetupDialog},
    {CMD_SETUP_COMPONENTS, CMD_SETUP_COMPONENTS, kFrameSetupDialog},
    {CMD_SETUP_KEYSTROKE_MACROS, CMD_SETUP_KEYSTROKE_MACROS, kFrameSetupDialog},
    {CMD_SETUP_OPTIONS, CMD_SETUP_OPTIONS, kFrameSetupDialog},
    {CMD_SETUP_USER_PREFERENCES, CMD_SETUP_USER_PREFERENCES, kFrameSetupDialog},
    {CMD_PLACEMENT_CENTRAL_QUARTER, CMD_PLACEMENT_THIRDS, kFramePlacement},
    {CMD_TAB_CLOSE_ALL, CMD_TAB_CLOSE_ALL, kFrameCloseSet},
    {CMD_TAB_CLOSE, CMD_TAB_CLOSE, kFrameClose},
    {CMD_TAB_ERASE, CMD_TAB_ERASE, kFrameErase},
    {CMD_TAB_PROTECT, CMD_TAB_PROTECT, kFrameProtect},
    {CMD_TAB_INFORMATION, CMD_TAB_INFORMATION, kFrameInformation},
    {CMD_TAB_CLOSE_PROJECT, CMD_TAB_CLOSE_PROJECT, kFrameCloseSet},
    {CMD_TAB_LOCK, CMD_TAB_LOCK, kFrameLock},
    {CMD_TAB_CLOSE_OTHERS, CMD_TAB_CLOSE_OTHERS, kFrameCloseSet},
    {CMD_TAB_PRINT, CMD_TAB_PRINT, kFramePrintThis},
    {CMD_TAB_CLOSE_OTHER_PROJECTS, CMD_TAB_CLOSE_OTHER_PROJECTS, kFrameCloseSet},
    {CMD_TAB_SAVE, CMD_TAB_SAVE, kFrameSave},
    {CMD_TAB_PROTECT_PROJECT, CMD_TAB_PROTECT_PROJECT, kFrameProtectProject},
    {CMD_TAB_LOCK_PROJECT, CMD_TAB_LOCK_PROJECT, kFrameLockProject},
    {CMD_TAB_ESCAPE, CMD_TAB_ESCAPE, kFrameTabEscape},
    {kGridSnapMenuFirst, kLayerMenuFirst - 1, kFrameGridSnap},
    {kLayerMenuFirst, kLayerMenuLast, kFrameLayer},
    {CMD_HELP_ABOUT, CMD_HELP_ABOUT, kFrameGeneralDialog},
    {CMD_HELP_FEATURES, CMD_HELP_FEATURES, kFrameGeneralDialog},
    {CMD_HELP_OVERVIEW, CMD_HELP_OVERVIEW, kFrameGeneralDialog},
    {CMD_SETUP_MOUSE_WHEEL, CMD_SETUP_MOUSE_WHEEL, kFrameGeneralDialog},
    {CMD_SETUP_SHELL_EXECUTE, CMD_SETUP_SHELL_EXECUTE, kFrameGeneralDialog},
};

// Frame commands that save, close, protect or change a document, or leave
// the window's active one (leaving writes its view state into it). While a
// run holds the document they are refused; `ring` says the command reaches
// every document of the window, not only the active one.
struct HeldDocumentRow {
    FrameHandler handler;
    bool ring;
};
// Rows name handlers, not ids, so one row covers a menu command and its tab pop-up twin:
// CMD_FILE_SAVE and CMD_TAB_SAVE both arrive as kFrameSave. A new handler that changes or leaves a
// document needs a row here, or it will run while the document is held.
const HeldDocumentRow kRefusedWhileHeld[] = {
    {kFrameSave, false},         {kFrameSaveAs, false},       {kFrameSaveModified, true},
    {kFrameClose, false},        {kFrameCloseSet, true},      {kFrameErase, false},
    {kFrameProtect, false},      {kFrameLock, false},         {kFrameProtectProject, true},
    {kFrameLockProject, true},   {kFrameLoadImage, false},    {kFrameTotalRecall, false},
    {kFrameNext, false},         {kFramePrevious, false},     {kFrameSelectNth, false},
    {kFrameSelectDialog, false}, {kFrameOpen, false},         {kFrameReOpen, false},
    {kFrameNewText, false},      {kFrameNewGraphics, false},
};

// The window of the run holding a document the handler would touch, or null.
EditingWindow* RunHoldingFrameDocument(EditingWindow* window, FrameHandler handler) {
    // A handler without a row, such as kFrameQuit, falls through to null and is not held back
    // here.
    for (const HeldDocumentRow& row : kRefusedWhileHeld) {
        if (row.handler != handler) continue;
        if (EditingWindow* runner = HoldingRunWindow(window)) return runner;
        if (!row.ring) return nullptr;
        // The window's own cell is both the starting point and the stop mark of the circular walk,
        // so it is not tested itself. The ring also links records of windows sharing the
        // documents; the tag test passes over cells that are not document nodes, and the link test
        // over nodes without a document.
        Cell* self = WindowRing(window);
        for (Cell* member = NextMember(self); member != self; member = NextMember(member))
            if (member->tag == kTagDataFileNode && member->link)
                if (EditingWindow* runner = DocumentRunWindow(member->link)) return runner;
        return nullptr;
    }
    return nullptr;
}

// A new text document: editor kind 1, FileTypeCode "AT".
constexpr uint32_t kNewTextKindAndCode = (1u << 16) | ('A' << 8) | 'T';

}  // namespace

// The first matching row wins, so ranges must not overlap. The grid row ends at kLayerMenuFirst -
// 1 for this reason: kLayerMenuFirst itself already belongs to kFrameLayer.
FrameHandler FrameCommandHandler(uint32_t id) {
    for (const FrameCommandRange& range : kFrameCommands)
        if (id >= range.first && id <= range.last) return range.handler;
    return kFrameToView;
}

// Derived from the same table as the dispatch, so the two cannot disagree. It is also 1 for
// commands that RunFrameCommand answers with 0, such as kFrameSaveAs.
int IsFrameCommand(uint32_t id) { return FrameCommandHandler(id) != kFrameToView; }

// Finds the dialog template and start parameter for a general dialog command. templateName must
// not be null, as it is written on every path; it receives a string literal the caller must not
// free, or null with a result of 0 for an unknown id.
int GeneralDialogParameter(uint32_t id, int editorKind, const char** templateName) {
    struct Row {
        uint32_t command;
        int parameter;
        const char* name;
    };
    static const Row kRows[] = {
        {CMD_HELP_ABOUT, HELP_ABOUT_INIT, "HelpAbout"},
        {CMD_HELP_FEATURES, CMD_HELP_FEATURES, "HelpFeatures"},
        {CMD_HELP_OVERVIEW, CMD_HELP_OVERVIEW, "HelpOverview"},
        {CMD_SETUP_MOUSE_WHEEL, CMD_SETUP_MOUSE_WHEEL, "MouseWheel"},
        {CMD_SETUP_SHELL_EXECUTE, CMD_SETUP_SHELL_EXECUTE, "ShellExecute"},
    };
    for (const Row& row : kRows) {
        if (row.command != id) continue;
        *templateName = row.name;
        // The overview dialog is the one whose parameter depends on the editor kind: a text window
        // gets its own value, other kinds the command id from the row.
        if (row.parameter == CMD_HELP_OVERVIEW && editorKind == kEditorText) return HELP_TEXT_OVERVIEW_INIT;
        return row.parameter;
    }
    *templateName = nullptr;
    return 0;
}

int RunFrameCommand(EditingWindow* window, uint32_t id) {
    FrameHandler handler = FrameCommandHandler(id);
    // This comes before the switch so that it also stops commands the switch would hand back, such
    // as kFrameSaveAs or kFrameOpen. A null window skips the check.
    if (EditingWindow* runner = window ? RunHoldingFrameDocument(window, handler) : nullptr) {
        ErrorBeep();
        ShowStatusText(window, RunBusyText(runner));
        // A refusal counts as handled; with 0 the caller would go on to carry the command out.
        return 1;
    }
    switch (handler) {
    case kFrameReOpen:         ReOpenRecentEntry(window, int(id - CMD_FILE_REOPEN_FIRST)); return 1;
    case kFramePurgeMissing:   PurgeRecentLists(kPurgeReOpenList | kPurgeReCallList); return 1;
    case kFrameRemoveAllNames: RemoveAllReOpenNames(); return 1;
    case kFrameClose:          CloseActiveDocument(window); return 1;
    case kFrameErase:          EraseActiveDocument(window); return 1;
    case kFrameSaveModified:   SaveModifiedDocuments(window); return 1;
    case kFrameNext:           NextDataFile(window, 0); return 1;
    case kFramePrevious:       PreviousDataFile(window, 0); return 1;
    case kFrameSave:           SaveActiveDocument(window); return 1;
    // The constant packs to 0x14154: kind 1 in the upper word, then 'A' (0x41) and 'T' (0x54).
    case kFrameNewText:        NewDataFile(window, "unnamed.txt", kNewTextKindAndCode); return 1;
    // Range commands pass their offset from the first id, so CMD_FILE_SELECT_FIRST gives 0 and the
    // id two above it gives 2.
    case kFrameSelectNth:      SelectNthDocument(window, int(id - CMD_FILE_SELECT_FIRST)); return 1;
    // Four tab commands share this handler, so the id goes along to tell which set to close.
    case kFrameCloseSet:       CloseDocumentSet(window, id); return 1;
    case kFrameProtect:        ToggleActiveReadOnly(window); return 1;
    case kFrameLock:           ToggleActiveLock(window); return 1;
    case kFrameProtectProject: SetProjectReadOnly(window); return 1;
    case kFrameLockProject:    SetProjectLock(window); return 1;
    // Nothing to do, but the 1 keeps the id from being treated as unhandled.
    case kFrameTabEscape:      return 1;
    case kFrameGridSnap:       SelectGridSnap(window, int(id - kGridSnapMenuFirst)); return 1;
    case kFrameLayer:          SelectListedLayer(window, int(id - kLayerMenuFirst)); return 1;
    default:                   return 0;   // dialogs, windows, placement, print: the window system's
    }
}

// Beeps on refusal and creates nothing itself. The null test must stay first, since the later
// tests read the window. A window with a LinkedWindow is refused for every handler, an existing
// LogWindow matters just for kFrameSlave.
int NewWindowAllowed(const EditingWindow* window, FrameHandler handler) {
    bool refused = !window || window->LinkedWindow || (handler == kFrameSlave && window->LogWindow);
    if (refused) ErrorBeep();
    return !refused;
}
