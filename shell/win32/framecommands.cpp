// The commands of a frame: the portable ones run in shell/framecommands.cpp;
// here are those that need the window system (windows, placement, print).
#include "shell/win32/framecommands.h"

#include "components/parameternames.h"
#include "core/sound.h"
#include "dialogs/parameterdialog.h"
#include "dialogs/win32/dialogs.h"
#include "shell/commandcodes.h"
#include "shell/framecommands.h"
#include "shell/framekinds.h"
#include "shell/openclose.h"
#include "shell/documents.h"
#include "shell/quitexitsave.h"
#include "shell/filecommands.h"
#include "shell/win32/filedialogs.h"
#include "shell/win32/frame.h"
#include "shell/win32/generaldialogs.h"
#include "shell/win32/openclose.h"
#include "shell/win32/placement.h"
#include "shell/win32/quicklaunch.h"
#include "shell/win32/systemparameters.h"
#include "shell/win32/adminparameters.h"
#include "shell/win32/userpreferences.h"

namespace {

// New windows: a SiblingWindow shares the documents and opens an eighth of
// the frame down and right; a slave window is owned by this frame and sits
// over the top right quarter of its view; a CousinWindow places itself.
void OpenNewWindow(EditingWindow* window, FrameHandler handler) {
    if (!NewWindowAllowed(window, handler)) return;
    HWND frame = Hwnd(window->Frame);
    int kind = EditorKindOf(window);
    if (handler == kFrameCousin) {
        CreateEditingWindow(NewEditingWindowRecord(kind, 1), nullptr);
        return;
    }
    EditingWindow* record = NewEditingWindowRecord(kind, 0);
    if (!record) return;
    RECT place;
    if (handler == kFrameSibling) {
        EditingWindow* sibling = CreateEditingWindow(record, window);
        if (!sibling) return;
        GetWindowRect(frame, &place);
        int w = place.right - place.left, h = place.bottom - place.top;
        MoveWindow(Hwnd(sibling->Frame), place.left + w / 8, place.top + h / 8, w, h, TRUE);
        ShowWindow(Hwnd(sibling->Frame), SW_SHOW);
        return;
    }
    record->CreationTick = window->CreationTick;
    record->OptionFlags = window->OptionFlags;
    record->LinkedWindow = window->Frame;
    EditingWindow* slave = CreateEditingWindow(record, nullptr);
    if (!slave) return;
    window->LogWindow = slave->Frame;
    if (window->View) GetWindowRect(Hwnd(window->View), &place);
    else GetWindowRect(frame, &place);
    int w = place.right - place.left, h = place.bottom - place.top;
    MoveWindow(Hwnd(slave->Frame), place.left + w / 2, place.top, w / 2, h / 2, TRUE);
    ShowWindow(Hwnd(slave->Frame), SW_SHOW);
}

// After a command that changed what the panes or the view show.
void RepaintViewAndStatus(EditingWindow* window) {
    if (window->View) InvalidateRect(Hwnd(window->View), nullptr, FALSE);
    if (window->StatusBar) InvalidateRect(Hwnd(window->StatusBar), nullptr, TRUE);
}

}  // namespace

LRESULT OnFrameCommand(HWND frame, EditingWindow* window, WPARAM wParam, LPARAM lParam) {
    // A menu bar shown on demand goes again with the first command.
    if (!MenuBarWanted(window) && GetMenu(frame)) {
        SetMenu(frame, nullptr);
        if (!(window->OptionFlags & kOptionFileTabBar)) DestroyFileTabBar(window);
        SendMessageA(frame, WM_SIZE, 0, 0);
    }
    UINT id = LOWORD(wParam);
    FrameHandler handler = FrameCommandHandler(id);
    if (handler == kFrameToView) {
        if (window->View) PostMessageA(Hwnd(window->View), WM_COMMAND, wParam, lParam);
        return 0;
    }
    if (RunFrameCommand(window, id)) {
        if (handler == kFrameGridSnap || handler == kFrameLayer) RepaintViewAndStatus(window);
        return 0;
    }
    switch (handler) {
    case kFrameQuit:
        QuitEditingWindow(window);
        return 0;
    case kFrameExit:
        ExitEditingWindow(window);
        return 0;
    case kFrameSibling:
    case kFrameSlave:
    case kFrameCousin:
        OpenNewWindow(window, handler);
        return 0;
    case kFrameShutDown:
        ConfirmShutdown(window);
        return 0;
    case kFramePlacement:
        PlaceFrame(window, int(id - CMD_PLACEMENT_CENTRAL_QUARTER));
        return 0;
    case kFrameOpen:
        RunOpenCommand(window);
        return 0;
    case kFrameLoadImage:
        RunLoadCommand(window);
        return 0;
    case kFrameSaveAs:
        RunSaveAsCommand(window);
        return 0;
    case kFrameTotalRecall:
        RunTotalRecallCommand(window);
        return 0;
    case kFrameSelectDialog: {
        INT_PTR chosen = DialogBoxParamA(ProgramInstance(), "SelectFile", frame, GeneralDialogProc, CMD_FILE_SELECT);
        if (chosen > 0) ActivateDataFile(window, reinterpret_cast<Cell*>(chosen));
        return 0;
    }
    case kFrameNewGraphics: {
        INT_PTR answer = DialogBoxParamA(ProgramInstance(), "FileNewGraphics", frame, GeneralDialogProc, CMD_FILE_NEW_GRAPHICS);
        // Cancelling the Save As keeps the new document, unnamed and unsaved.
        if (answer > 0 && NewGraphicsDocument(window, int(answer))) RunSaveAsCommand(window);
        return 0;
    }
    case kFrameSetupDialog:
        if (id == CMD_SETUP_OPTIONS) DialogBoxParamA(ProgramInstance(), "SystemParameters", frame, SystemParametersProc, 0);
        if (id == CMD_SETUP_ADMIN) DialogBoxParamA(ProgramInstance(), "AdminParameters", frame, AdminParametersProc, 0);
        if (id == CMD_SETUP_KEYSTROKE_MACROS)
            DialogBoxParamA(ProgramInstance(), "SetupKeyStrokeMacros", frame, KeystrokeMacrosProc, CMD_SETUP_KEYSTROKE_MACROS);
        if (id == CMD_SETUP_COMPONENTS) OpenComponentParametersDialog(window);
        if (id == CMD_SETUP_USER_PREFERENCES)
            DialogBoxParamA(ProgramInstance(), "UserPreferences", frame, UserPreferencesProc, CMD_SETUP_USER_PREFERENCES);
        return 0;   // the other set-up dialogs come with their own work
    case kFrameGeneralDialog: {
        const char* name = nullptr;
        int parameter = GeneralDialogParameter(id, EditorKindOf(window), &name);
        if (name) DialogBoxParamA(ProgramInstance(), name, frame, GeneralDialogProc, parameter);
        return 0;
    }
    case kFrameInformation:
        if (!window->ActiveDataFile) ErrorBeep();
        else DialogBoxParamA(ProgramInstance(), "FileInformation", frame, ParameterDialogProc, CMD_TAB_INFORMATION);
        return 0;
    case kFramePrintThis:   // printing is the view's
        if (window->ActiveDataFile) PostMessageA(frame, WM_COMMAND, CMD_FILE_PRINT, 0);
        return 0;
    default:
        // The commands with file dialogs and the set-up dialogs come with
        // their dialogs.
        return 0;
    }
}
