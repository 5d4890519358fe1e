// The block dialogs of the native build: answers from the test's script.
#include "commands/block.h"
#include "commands/posix/blockdialog_fake.h"

#include <cstring>

// Keeps one fake for the whole run, made on first use; RunBlockDialog records each call in it and
// uses up one scripted answer.
BlockDialogFake& TheBlockDialogFake() {
    static BlockDialogFake fake;
    return fake;
}

// With no answer left it returns 0 and leaves ParameterBuffer untouched.
int RunBlockDialog(EditingWindow* window, uint32_t init) {
    BlockDialogFake& f = TheBlockDialogFake();
    f.opened.push_back(init);
    if (f.answers.empty()) return 0;
    BlockDialogAnswer a = f.answers.front();
    f.answers.pop_front();
    std::strncpy(window->ParameterBuffer.text, a.fields.c_str(), sizeof window->ParameterBuffer.text - 1);
    window->ParameterBuffer.text[sizeof window->ParameterBuffer.text - 1] = 0;
    return a.result;
}
