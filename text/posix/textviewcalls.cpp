// Without a window system the text view's window calls only count; a caret
// placement still keeps the caret inside the view, as the window does.
#include "text/textviewcalls.h"

#include "core/textview.h"
#include "text/posix/textviewcalls_fake.h"

// Every function here writes to this one global log, whose counters start at zero as static
// storage and are not reset here. Counts add up over calls, while the "last" fields and shell
// strings keep just the latest call. Only PlaceTextCaret also changes the window.
TextViewCallLog TextViewCalls;

void UpdateTextScrollRanges(EditingWindow* window) { TextViewCalls.scrollRanges++; }

void PlaceTextCaret(EditingWindow* window) {
    TextViewCalls.caretPlaced++;
    int height = window->Text.LineHeight > 0 ? window->Text.LineHeight : 16;
    int rows = window->Text.TextClientHeight / height - 1;
    // Not even one whole line fits, so the top line stays as it is.
    if (rows < 0) return;
    int row = window->Text.CaretLineIndex - window->Text.TopLineIndex;
    if (row < 0) window->Text.TopLineIndex = window->Text.CaretLineIndex;
    else if (row > rows) window->Text.TopLineIndex = window->Text.CaretLineIndex - rows;
    else return;
    // Reached only when TopLineIndex was just reassigned, so the cell pointer kept beside it is
    // cleared too.
    window->Text.TopLineCell = nullptr;
}

void ShowTextScrolled(EditingWindow* window) { TextViewCalls.scrolled++; }

void InvalidateTextRows(EditingWindow* window, int top, int bottom) {
    TextViewCalls.invalidated++;
    TextViewCalls.lastTop = top;
    TextViewCalls.lastBottom = bottom;
}

void PostTextCommand(EditingWindow* window, int command, int toFrame) {
    TextViewCalls.lastCommand = command;
    TextViewCalls.lastToFrame = toFrame;
}

void FocusTextView(EditingWindow* window) { TextViewCalls.focused = window; }

void RestoreTextFrameBars(EditingWindow* window) { TextViewCalls.barsRestored++; }

int RunShellCommand(EditingWindow* window, const std::string& program, const std::string& parameters,
                    const std::string& folder) {
    TextViewCalls.shellProgram = program;
    TextViewCalls.shellParameters = parameters;
    TextViewCalls.shellFolder = folder;
    // Reports 1 for every call, though no program is started.
    return 1;
}
