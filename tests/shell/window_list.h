// What the tests of open editing windows share, native and under Wine alike:
// the windows of the program's list, and closing them all between tests.
#pragma once

#include <vector>

#include "core/editwindow.h"
#include "shell/openclose.h"

// The records of the EditingWindowList, first to last.
inline std::vector<EditingWindow*> ListedWindows() {
    std::vector<EditingWindow*> list;
    for (Cell* node = NextMember(&EditingWindowList); node != &EditingWindowList; node = NextMember(node))
        list.push_back(WindowOfNode(node));
    return list;
}

// Closes the windows of the EditingWindowList one after another, first to
// last, until the list is empty.
inline void CloseAllWindows() {
    while (NextMember(&EditingWindowList) != &EditingWindowList)
        CloseEditingWindow(WindowOfNode(NextMember(&EditingWindowList)));
}
