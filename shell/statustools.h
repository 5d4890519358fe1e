// The status bar's part edges and the tools of its tool-tip control.
#pragma once

#include <cstdint>
#include <vector>

#include "core/editwindow.h"

// The right edges of the five status parts for a status bar `width` pixels
// wide: text windows 120, 120, 210; graphic windows 200, 360 with the
// angle/distance readout (else 200), that + 90; then width - 100 and width.
void StatusPartEdges(int editorKind, uint32_t drawModes, int width, int edges[5]);

// One tool of the status bar's tool-tip control.
struct StatusTool {
    int id;
    ScreenRect rect;   // status-bar client pixels
};
// The tools over the five parts' rectangles (`parts`, status-bar client
// pixels) with the status font's average character width `charWidth`:
// 0 and 1 the halves of part 0; 100 and 101 the halves of part 1 (empty when
// part 1 is); 200 to 203 four cells of two characters in part 2; 300 all of
// part 3, 301 and 302 empty at its right edge; 400 part 4 less 4 pixels
// each side. In that order.
std::vector<StatusTool> LayoutStatusTools(const ScreenRect parts[5], int charWidth);
// The tip of a status tool when the bar is made (the coordinate tools by
// the window's kind); null for an unknown tool.
const char* StatusToolTip(int tool, int editorKind);
