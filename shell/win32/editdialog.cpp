// The Edit menu's modal dialogs on Windows: the edit template of the dialog
// code with the item dialogs' procedure, or Locate Component with the
// shared parameter dialog's, on the window's frame.
#include <windows.h>

#include "commands/edit.h"
#include "commands/pixeledits.h"
#include "core/sound.h"
#include "dialogs/componentdialog.h"
#include "dialogs/itemdialog.h"
#include "dialogs/parameterdialog.h"
#include "dialogs/win32/dialogs.h"
#include "resources/commandcodes.rh"
#include "shell/win32/quicklaunch.h"

intptr_t RunEditMenuDialog(EditingWindow* window, uint32_t dialogCode) {
    if (!window) return 0;
    HWND frame = HwndOf(window->Frame);
    if (dialogCode == uint32_t(CMD_EDIT_LOCATE_COMPONENT))
        return DialogBoxParamA(ProgramInstance(), "LocateComponent", frame, ParameterDialogProc, LPARAM(dialogCode));
    const ItemTemplate* form = FindItemTemplate(int(dialogCode));
    const char* name = form ? form->name : dialogCode == uint32_t(CMD_EDIT_SINGLE_COMPONENT) ? "EditComponent" : nullptr;
    if (!name) return 0;
    INT_PTR answer = DialogBoxParamA(ProgramInstance(), name, frame, ItemPropertiesProc, LPARAM(dialogCode));
    // The edit word's mode stays below bit 31, so a positive answer stays positive.
    return answer > 0 ? intptr_t(uint32_t(answer)) : 0;
}

intptr_t RunPixOperationDialog(EditingWindow* window, uint32_t code, PixOperationValues* values) {
    // The parameter dialogs of the pixel operations have no templates yet:
    // the command is heard to be missing and does nothing.
    PlayBeop();
    return 0;
}
