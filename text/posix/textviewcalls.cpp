// Without a window system the text view's window calls only count; a caret
// placement still keeps the caret inside the view, as the window does.
#include "text/textviewcalls.h"

#include "core/textview.h"
#include "text/posix/textviewcalls_fake.h"

TextViewCallLog TextViewCalls;

void UpdateTextScrollRanges(EditingWindow* window) { TextViewCalls.scrollRanges++; }

void PlaceTextCaret(EditingWindow* window) {
    TextViewCalls.caretPlaced++;
    int height = LineHeight(window) > 0 ? LineHeight(window) : 16;
    int rows = TextClientHeight(window) / height - 1;
    if (rows < 0) return;
    int row = CaretLineIndex(window) - TopLineIndex(window);
    if (row < 0) TopLineIndex(window) = CaretLineIndex(window);
    else if (row > rows) TopLineIndex(window) = CaretLineIndex(window) - rows;
    else return;
    TopLineCell(window) = nullptr;
}

void InvalidateTextRows(EditingWindow* window, int top, int bottom) {
    TextViewCalls.invalidated++;
    TextViewCalls.lastTop = top;
    TextViewCalls.lastBottom = bottom;
}

void PostTextCommand(EditingWindow* window, int command, int toFrame) {
    TextViewCalls.lastCommand = command;
    TextViewCalls.lastToFrame = toFrame;
}

int RunShellCommand(EditingWindow* window, const std::string& program, const std::string& parameters,
                    const std::string& folder) {
    TextViewCalls.shellProgram = program;
    TextViewCalls.shellParameters = parameters;
    TextViewCalls.shellFolder = folder;
    return 1;
}
