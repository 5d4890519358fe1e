// The Edit menu's modal dialogs on the native build: recorded, answered
// by the test (editdialog_fake.h).
#include "commands/posix/editdialog_fake.h"

#include "commands/edit.h"
#include "commands/pixeledits.h"
#include "resources/commandcodes.rh"

namespace {

// Every dialog call is noted in one shared record before its answer function runs, so that
// function already finds its own call listed. Where the test has set no function, the call answers
// 0.
EditDialogFake fake;

}  // namespace

EditDialogFake& TheEditDialogFake() { return fake; }
// Drops the answer functions along with the recorded calls, so nothing carries over into the next
// test.
void ResetEditDialogFake() { fake = EditDialogFake(); }

intptr_t RunEditMenuDialog(EditingWindow* window, uint32_t dialogCode) {
    fake.opened.push_back(dialogCode);
    return fake.answer ? fake.answer(window, dialogCode) : 0;
}

intptr_t RunPixOperationDialog(EditingWindow* window, uint32_t code, PixOperationValues* values) {
    fake.opened.push_back(code);
    return fake.operation ? fake.operation(window, code, values) : 0;
}

// The item is recorded even when the dialog is set not to open.
int OpenImageProcessingDialog(EditingWindow* window, Cell* item) {
    fake.imageProcessing.push_back(item);
    return fake.imageProcessingOpens ? 1 : 0;
}

intptr_t RunPixSelectionDialog(EditingWindow* window) {
    fake.opened.push_back(0);
    return fake.selection ? fake.selection(window) : 0;
}

intptr_t RunPixStackupDialog(EditingWindow* window) {
    fake.opened.push_back(CMD_EDIT_STACK_UP);
    return fake.stackup ? fake.stackup(window) : 0;
}
