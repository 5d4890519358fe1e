// What the tests of open editing windows share, native and under Wine alike:
// closing every window of the program's list between tests.
#pragma once

#include "shell/editwindow.h"
#include "shell/frame.h"

// Closes the windows of the EditingWindowList one after another, first to
// last, until the list is empty.
inline void CloseAllWindows() {
    while (NextMember(&EditingWindowList) != &EditingWindowList)
        CloseEditingWindow(WindowOfNode(NextMember(&EditingWindowList)));
}
