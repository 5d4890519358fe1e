// The native build's message boxes: nothing is shown; every box is recorded
// here and answered from the test's script (OK when the script has run out).
// Only native tests include this; the program itself sees
// platform/messagebox.h alone.
#pragma once

#include <deque>
#include <string>
#include <vector>

struct ShownMessageBox {
    void* owner;
    std::string text;
    std::string caption;
    unsigned style;
};

struct MessageBoxFake {
    std::vector<ShownMessageBox> shown;   // in order
    std::deque<int> answers;              // taken from the front, one per box
};

// The one fake; ResetMessageBoxFake brings it back to no boxes and no script.
MessageBoxFake& TheMessageBoxFake();
void ResetMessageBoxFake();
