// The native stand-in for the graphic commands' dialogs: each dialog opened
// takes the next scripted answer. An answer with typed text runs the
// parameter dialog's own confirm on that text, as a person typing it and
// pressing Confirm would (refused text answers 0, as an escape after the
// beeps); without text its result is answered as it stands.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct CommandDialogAnswer {
    std::string templateName;   // the dialog expected; another one is escaped
    intptr_t result;            // answered without text, or 0 / -1 for an escape
    std::string typed;          // the field's text, confirmed
};
struct CommandDialogFake {
    std::deque<CommandDialogAnswer> script;
    std::vector<std::string> opened;   // "name init" of every dialog opened
    std::vector<int> toolsOpened;      // ToolWindows indexes asked for
    bool toolsOpen = false;            // whether OpenToolWindow succeeds
    std::vector<std::string> netImages;   // "signal|path" of every Net Image dialog run
    int pointPlots = 0;                   // RunPointPlotDialog calls
};
CommandDialogFake& TheCommandDialogFake();
void ResetCommandDialogFake();
