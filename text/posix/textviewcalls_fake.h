// The native stand-ins of the text view's window calls count what they were
// asked, for tests.
#pragma once

struct TextViewCallLog {
    int scrollRanges;   // UpdateTextScrollRanges calls
    int caretPlaced;    // PlaceTextCaret calls
    int invalidated;    // InvalidateTextRows calls
    int lastTop, lastBottom;
    int lastCommand;    // PostTextCommand: the command and where it went
    int lastToFrame;
};
extern TextViewCallLog TextViewCalls;
