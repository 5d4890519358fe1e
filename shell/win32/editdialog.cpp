// The Edit menu's modal dialogs on Windows: the edit template of the dialog
// code with the item dialogs' procedure, Edit Component with its own,
// Locate Component with the shared parameter dialog's, or a pixel operation's parameter template, on the
// window's frame.
#include <windows.h>

#include "astro/win32/stackparameters.h"
#include "commands/edit.h"
#include "commands/pixeledits.h"
#include "core/sound.h"
#include "dialogs/componentdialog.h"
#include "dialogs/itemdialog.h"
#include "dialogs/parameterdialog.h"
#include "dialogs/win32/dialogs.h"
#include "resources/commandcodes.rh"
#include "shell/win32/quicklaunch.h"
#include "zodariv/win32/pixoperationdialog.h"
#include "zodariv/win32/zodarivdialog.h"

// Shows modal dialogs over an editing window and reduces each answer to a plain result, where 0
// means nothing was done. A command code selects the template: two codes are handled by name,
// others are looked up with FindItemTemplate, and the pixel operations map their code to a
// template name in a switch. Values travel by pointer in the dialog's lParam or through
// RunPixOperation, so they only have to live until the modal call returns. The stack parameters
// are edited in a copy and written back only after a non-zero answer.
intptr_t RunEditMenuDialog(EditingWindow* window, uint32_t dialogCode) {
    if (!window) return 0;
    HWND frame = Hwnd(window->Frame);
    if (dialogCode == uint32_t(CMD_EDIT_LOCATE_COMPONENT))
        return DialogBoxParamA(ProgramInstance(), "LocateComponent", frame, ParameterDialogProc, LPARAM(dialogCode));
    INT_PTR answer = 0;
    if (dialogCode == uint32_t(CMD_EDIT_SINGLE_COMPONENT)) {
        ComponentFields fields;
        answer = DialogBoxParamA(ProgramInstance(), "EditComponent", frame, EditComponentProc, LPARAM(&fields));
    } else {
        const ItemTemplate* form = FindItemTemplate(int(dialogCode));
        if (!form) return 0;
        answer = DialogBoxParamA(ProgramInstance(), form->name, frame, ItemPropertiesProc, LPARAM(dialogCode));
    }
    // The edit word's mode stays below bit 31, so a positive answer stays positive.
    return answer > 0 ? intptr_t(uint32_t(answer)) : 0;
}

intptr_t RunPixOperationDialog(EditingWindow* window, uint32_t code, PixOperationValues* values) {
    const char* name = nullptr;
    switch (code) {
    case CMD_ARRAY_SUBTRACTION: name = "PixSubtraction"; break;
    case CMD_EDIT_TRAPEZOID: name = "PixTrapezoid"; break;
    case CMD_ARRAY_PIN_BARREL: name = "PixPinBarrel"; break;
    case CMD_EDIT_COLOR_ALIGN: name = "PixColorAlign"; break;
    case CMD_ARRAY_COMBINE_LRGB: name = "PixCombineLRGB"; break;
    default: break;
    }
    // An unlisted code leaves name null, so this one test covers a missing window, missing values
    // and an unknown operation alike: a beep and the answer 0.
    if (!window || !values || !name) {
        PlayBeop();
        return 0;
    }
    return RunPixOperation(Hwnd(window->Frame), name, code, window, values);
}

int OpenImageProcessingDialog(EditingWindow* window, Cell* item) { return OpenZodAriv(window, item); }

intptr_t RunPixSelectionDialog(EditingWindow* window) {
    return window ? RunPixSelection(Hwnd(window->Frame), window) : 0;
}

intptr_t RunPixStackupDialog(EditingWindow* window) {
    return window ? RunPixStackup(Hwnd(window->Frame), window) : 0;
}

int RunStackParameterDialog(HWND dialog, const char* templateName, AstroOpenStack* parameters) {
    // Value-initialised, so fields that are not copied below reach the dialog as zero.
    PixOperationValues values{};
    values.deviationLimit = parameters->DeviationFactor;
    values.horizontalSkew = parameters->HorizontalSkew;
    values.verticalSkew = parameters->VerticalSkew;
    values.skewFileCount = parameters->SkewFileCount;
    values.colourType = parameters->ColorType;
    values.colourXOffset = parameters->ColorXOffset;
    values.colourYOffset = parameters->ColorYOffset;
    // No EditingWindow is passed here, only the owning dialog. On 0 the function returns before
    // the copying back, so the caller's parameters stay as they were.
    if (RunPixOperation(dialog, templateName, CMD_ARRAY_STACK_IMAGES, nullptr, &values) == 0) return 0;
    parameters->DeviationFactor = values.deviationLimit;
    parameters->HorizontalSkew = values.horizontalSkew;
    parameters->VerticalSkew = values.verticalSkew;
    parameters->SkewFileCount = values.skewFileCount;
    parameters->ColorType = values.colourType;
    parameters->ColorXOffset = values.colourXOffset;
    parameters->ColorYOffset = values.colourYOffset;
    return 1;
}
