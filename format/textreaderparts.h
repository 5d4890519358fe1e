// What the text readers share among their files: handing finished lines to
// the DataFile all or nothing, and telling a file dialog's preview window.
// Private to format/textreaders.cpp, csvreader.cpp and dbasereader.cpp.
#pragma once

#include <string>
#include <vector>

#include "core/cell.h"

struct EditingWindow;

// Appends the lines as TextLines at the end of the DataFile. 1, or 0 when the
// pool gave out; the lines appended so far are then removed again.
int AppendTextLines(Cell* dataFile, const std::vector<std::string>& lines);

// Removes the members after `last` to the end of the DataFile: what a reader
// added before it ran out of Cells.
void RemoveMembersAfter(Cell* dataFile, Cell* last);

// 1 for a file dialog's preview sub-window, which reads only a file's head.
int IsPreviewWindow(const EditingWindow* window);
