// The native stand-in for the graphic commands' dialogs (see the header).
#include "graphic/dialogcalls.h"

#include "dialogs/netlistdialogs.h"
#include "dialogs/parameterdialog.h"
#include "dialogs/posix/commanddialogs_fake.h"

// Answers dialog requests from a queue of scripted replies and records each request, all in one
// static record that the functions here share. The script has to be filled before
// OpenCommandDialog is called, as an empty one gives kNoSuchDialog. A reply with typed text runs
// through the parameter dialog's own Init and Confirm, so the window changes as it would after a
// real confirm.
CommandDialogFake& TheCommandDialogFake() {
    static CommandDialogFake fake;
    return fake;
}
void ResetCommandDialogFake() { TheCommandDialogFake() = CommandDialogFake{}; }

intptr_t OpenCommandDialog(EditingWindow* window, const char* templateName, int init) {
    CommandDialogFake& fake = TheCommandDialogFake();
    fake.opened.push_back(std::string(templateName) + " " + std::to_string(init));
    if (fake.script.empty()) return kNoSuchDialog;
    CommandDialogAnswer answer = fake.script.front();
    fake.script.pop_front();
    bool selectLayer = answer.templateName == "SelectLayer";
    // The answer has left the queue even when it was meant for another dialog. Such a mismatch
    // counts as an escape: -1 if the answer names SelectLayer, otherwise 0.
    if (answer.templateName != templateName) return selectLayer ? -1 : 0;
    if (answer.typed.empty()) return answer.result;
    const ParameterTemplate* t = FindParameterTemplate(init);
    ParameterFields fields;
    int focusConfirm = 0;
    if (!t || !InitParameterValues(window, init, &fields, &focusConfirm)) return 0;
    if (IsNetlistDialogCommand(t->command)) {
        fields.netlist.file = answer.typed;
    } else {
        fields.entry = answer.typed;
        fields.references.selection = -1;   // typing into the combo's edit field leaves no entry chosen
    }
    intptr_t result = 0;
    int badField = 0;
    return ConfirmParameterValues(window, fields, &result, &badField) ? result : 0;
}

int OpenToolWindow(EditingWindow*, int tool) {
    TheCommandDialogFake().toolsOpened.push_back(tool);
    return TheCommandDialogFake().toolsOpen ? 1 : 0;
}

int RunPointPlotDialog(EditingWindow* window) {
    TheCommandDialogFake().pointPlots++;
    return 0;
}

int RunNetImageDialog(EditingWindow* window, const char* path) {
    TheCommandDialogFake().netImages.push_back(std::string(window->SignalNameText) + "|" + path);
    return 0;
}
