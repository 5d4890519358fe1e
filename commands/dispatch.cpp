// The graphic command dispatcher: every menu command of a graphic view, and
// every click or Enter that repeats the pending one, reaches its menu's
// handler here by the menu letter in the CommandCode's high byte. Also the
// small pieces of the command protocol that all handlers share.
#include "graphic/commanddispatch.h"

#include <cstring>

#include "commands/arraycommand.h"
#include "commands/block.h"
#include "commands/filecommand.h"
#include "commands/helpmenu.h"
#include "commands/profileline.h"
#include "commands/resequence.h"
#include "commands/protocol.h"
#include "core/datafile.h"
#include "core/documentrun.h"
#include "core/docevents.h"
#include "core/sound.h"
#include "nets/bomimport.h"
#include "nets/componentreports.h"
#include "nets/netcommands.h"
#include "nets/netscanlog.h"
#include "nets/router/autoroute.h"
#include "nets/signalreports.h"
#include "resources/commandcodes.rh"
#include "graphic/capture.h"
#include "graphic/crosshair.h"
#include "graphic/dialogcalls.h"
#include "render/backbuffer.h"
#include "render/screendevice.h"
#include "core/framehooks.h"
#include "core/options.h"
#include "core/programstate.h"
#include "resources/commandcodes.rh"

// The answer is the handler's own, passed back unchanged. The menu letter is bits 8 to 15 of the
// code: 0x4512 gives 0x45, 'E', and so goes to the Edit branch.
int DispatchGraphicCommand(EditingWindow* window, uint32_t code, int32_t source) {
    // While recording, the call is only noted and answered with 1, before any state is touched,
    // the busy check included.
    if (RecordDispatchesOnly) {
        RecordedDispatches().push_back({DispatchedCall::kCommand, code, source});
        return 1;
    }
    // Cleared before the handler runs, so a hold left by an earlier command ends here while one
    // set by this command, as Snap Item does with 32 ticks, survives.
    CursorHoldTicks = 0;
    // The autorouter and the net scan log own the document while they run,
    // in their own window and in every other showing it: only views and help.
    uint8_t menu = uint8_t((code >> 8) & 0xFF);
    // The runner may be a different window showing the same document, so the busy text is asked of
    // it but shown in the window that got the command.
    EditingWindow* runner = HoldingRunWindow(window);
    if (RunTakesWholeDocument(runner) && menu != 'Z' && menu != 'z' && menu != '?') {
        ErrorBeep();
        ShowStatusText(window, RunBusyText(runner));
        return 0;
    }
    switch ((code >> 8) & 0xFF) {
    case '?': return OnHelpCommand(window, code, source);
    case 'A': case 'a':
        if (code == CMD_ARRAY_PROFILE_LINE) return ProfileLineCommand(window, code, source);
        return OnArrayCommand(window, code, source);
    case 'B': case 'b': return OnBlockCommand(window, code, source);
    case 'D': case 'd': return OnDeleteCommand(window, code, source);
    case 'E': case 'e':
        // This code never reaches OnEditCommand, which makes the read-only check for the other
        // Edit commands, so the check is made here, before the dialog opens. A cancelled dialog
        // still answers 1.
        if (code == CMD_EDIT_RESEQUENCE) {   // the dialog, then the renumbering it confirmed
            if (!EditableDocument(window)) return 0;
            if (OpenCommandDialog(window, "ResequenceComponents", CMD_EDIT_RESEQUENCE) == 1) ApplyResequencing(window);
            return 1;
        }
        return OnEditCommand(window, code, source);
    case 'F': case 'f':
        if (code == CMD_FILE_BOM_IMPORT) {
            ImportBom(window);
            return 1;
        }
        if (code == CMD_FILE_BOM_OUT) {
            if (!window->ActiveDataFile) return ErrorBeep(), 0;
            return OpenCommandDialog(window, "BomOut", CMD_FILE_BOM_OUT) == 1;
        }
        // The range test relies on the report codes being numbered consecutively. A code inside
        // the range without a case of its own would start the net scan log through the default.
        if (code >= CMD_REPORT_TYPE_LIST && code <= CMD_REPORT_NET_SCAN) {   // the Interactive Reports
            if (!window->ActiveDataFile) return 1;   // a report of nothing: passed over
            ReleaseCursorCapture(window);   // ends tracking, erasing a drawn cross-hair
            switch (code) {
            case CMD_REPORT_TYPE_LIST: StartComponentTypeList(window); break;
            case CMD_REPORT_PARTS_LIST: StartComponentPartsList(window); break;
            case CMD_REPORT_PIN_LIST: StartComponentPinList(window); break;
            case CMD_REPORT_WIRE_LIST: StartSignalWireList(window); break;
            case CMD_REPORT_IPCD_LIST: StartIpcdSignalList(window); break;
            default: StartNetScanLog(window); break;   // the Net menu's log, from the File menu
            }
            return 1;
        }
        return OnGraphicFileCommand(window, code, source);
    case 'G': case 'g': return OnGrabCommand(window, code, source);
    case 'N': case 'n': return OnNetCommand(window, code, source);
    case 'P': case 'p': return OnPlaceCommand(window, code, source);
    case 'S': case 's': return OnSetupCommand(window, code, source);
    case 'U': case 'u': return OnUndoCommand(window, code, source);
    case 'Z': case 'z': return OnZoomCommand(window, code, source);
    default:   // a menu whose handler this program does not have
        PlayBeop();
        return 0;
    }
}

// Answers 1 only when this call turned the cross-hair on; one already showing is left as it is and
// gives 0.
int StartCommandCrossHair(EditingWindow* window, int32_t source) {
    if (window->CrossHairState != kCrossHairOff) return 0;
    CaptureCursor(window);
    BeginScreenOutput(window->View);
    if (source < kSourceMouse) DrawCrossHair(window);
    else PlaceCrossHairAtMouse(window);
    EndScreenOutput();
    return 1;
}

void InvalidateStatusBar(EditingWindow* window) {
    if (window->StatusBar) InvalidateWindowRect(window->StatusBar, nullptr);
}

void InvalidateView(EditingWindow* window) {
    if (window->View) InvalidateWindowRect(window->View, nullptr);
}

// Null means the user has already been told, by the beep or by CheckReadOnly, so callers just
// return without a second beep.
Cell* EditableDocument(EditingWindow* window) {
    Cell* head = window->ActiveDataFile;
    if (!head) {
        ErrorBeep();
        return nullptr;
    }
    if (CheckReadOnly(head, kReadOnlyTellUser)) return nullptr;
    return head;
}

// The window's own run is looked for before one found through its document. Null in gives null
// out.
EditingWindow* HoldingRunWindow(EditingWindow* window) {
    if (!window) return nullptr;
    if (AutorouteRunning(window) || NetScanLogRunning(window)) return window;
    return DocumentRunWindow(window->ActiveDataFile);
}

// The last text is for a run that holds the document without being one of the two that
// RunTakesWholeDocument tests; the dispatcher's busy check never gets that far.
const char* RunBusyText(const EditingWindow* runner) {
    if (AutorouteRunning(runner)) return kAutorouteBusyText;
    if (NetScanLogRunning(runner)) return kNetScanLogBusyText;
    return kRunOwnsDocumentNotice;
}

int RunTakesWholeDocument(const EditingWindow* runner) { return AutorouteRunning(runner) || NetScanLogRunning(runner); }

// One pixel in document units: a Zoom of 4 gives 0.25. A Zoom of zero or less gives 0 instead of a
// division by zero.
double PickTolerance(const EditingWindow* window) { return window->Zoom > 0 ? 1.0 / window->Zoom : 0.0; }

// The buffer must hold kPromptSize characters. Longer text is cut, and since strncpy then leaves
// no terminator, the last byte is set by hand. Null text empties the prompt.
void SetPrompt(char* prompt, const char* text) {
    if (!text) text = "";
    std::strncpy(prompt, text, kPromptSize - 1);
    prompt[kPromptSize - 1] = 0;
}

// Overwrites any pending step without calling its cancel function. The prompt is copied, so the
// caller's string need not outlive the call.
void InstallClickStep(EditingWindow* window, int (*step)(EditingWindow*), int (*cancel)(EditingWindow*),
                      const char* statusText) {
    window->ClickStep = step;
    window->CancelStep = cancel;
    SetPrompt(window->StepPrompt, statusText);
}

// Uses fields of its own, so an ordinary click step already installed stays in place beneath it.
void InstallPriorityClickStep(EditingWindow* window, int (*step)(EditingWindow*), int (*cancel)(EditingWindow*),
                              const char* statusText) {
    window->PriorityClickStep = step;
    window->PriorityCancelStep = cancel;
    SetPrompt(window->PriorityStepPrompt, statusText);
}

double ClientWidth(const EditingWindow* window) { return window->WindowRect.right - window->WindowRect.left; }
double ClientHeight(const EditingWindow* window) { return window->WindowRect.bottom - window->WindowRect.top; }
