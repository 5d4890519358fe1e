// The native stand-ins of the text view's window calls count what they were
// asked, for tests.
#pragma once

#include <string>

struct TextViewCallLog {
    int scrollRanges;   // UpdateTextScrollRanges calls
    int caretPlaced;    // PlaceTextCaret calls
    int invalidated;    // InvalidateTextRows calls
    int lastTop, lastBottom;
    int lastCommand;    // PostTextCommand: the command and where it went
    int lastToFrame;
    std::string shellProgram, shellParameters, shellFolder;   // RunShellCommand's last call
};
extern TextViewCallLog TextViewCalls;
