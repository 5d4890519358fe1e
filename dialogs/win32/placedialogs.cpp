// The dialogs the Place commands open (commands/placedialogs.h): the place
// templates of the item property dialog and the signal-name question, run
// modally on the editing window's frame.
#include <windows.h>

#include "commands/placedialogs.h"
#include "dialogs/itemdialog.h"
#include "dialogs/parameterdialog.h"
#include "dialogs/win32/dialogs.h"
#include "core/editwindow.h"
#include "resources/commandcodes.rh"

int OpenPlaceDialog(EditingWindow* window, uint32_t code, int32_t source) {
    const ItemTemplate* form = FindItemTemplate(int(code));
    if (!form || form->edit) return 1;   // no dialog of its own: the record as it stands
    HWND frame = reinterpret_cast<HWND>(window->Frame);
    INT_PTR answer = DialogBoxParamA(GetModuleHandleA(nullptr), form->name, frame, ItemPropertiesProc, LPARAM(code));
    return answer > 0 ? 1 : 0;
}

int AskSignalName(EditingWindow* window, int withLayer) {
    HWND frame = reinterpret_cast<HWND>(window->Frame);
    const char* name = withLayer ? "PlaceSignalNameBg" : "PlaceSignalName";
    INT_PTR answer = DialogBoxParamA(GetModuleHandleA(nullptr), name, frame, ParameterDialogProc, CMD_PLACE_SIGNAL_NAME);
    return answer > 0 && uint8_t(window->SignalNameText[0]) > ' ';
}
