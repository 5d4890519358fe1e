// The Edit menu's modal property dialogs on Windows: the edit template of
// the dialog code, with the item dialogs' procedure, on the window's frame.
#include <windows.h>

#include "commands/edit.h"
#include "dialogs/componentdialog.h"
#include "dialogs/itemdialog.h"
#include "dialogs/win32/dialogs.h"
#include "shell/win32/quicklaunch.h"

int32_t RunItemEditDialog(EditingWindow* window, uint32_t dialogCode) {
    const ItemTemplate* form = FindItemTemplate(int(dialogCode));
    const char* name = form ? form->name : dialogCode == uint32_t(kEditComponentCommand) ? "EditComponent" : nullptr;
    if (!window || !name) return 0;
    INT_PTR answer = DialogBoxParamA(ProgramInstance(), name, HwndOf(window->Frame), ItemPropertiesProc, LPARAM(dialogCode));
    // The edit word's mode stays below bit 31, so a positive answer stays positive.
    return answer > 0 ? int32_t(uint32_t(answer)) : 0;
}
