// The native build's block dialogs: nothing is shown; each call is recorded
// and answered from the test's script. Only native tests include this.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct BlockDialogAnswer {
    int result;           // what the dialog answers (0 escape)
    std::string fields;   // left in the window's ParameterBuffer
};

struct BlockDialogFake {
    std::vector<uint32_t> opened;            // the init codes, in order
    std::deque<BlockDialogAnswer> answers;   // taken from the front; escape when run out
};
BlockDialogFake& TheBlockDialogFake();
