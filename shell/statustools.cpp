// The status bar's part edges, tool rectangles and tool tips.
#include "shell/statustools.h"

#include "core/datafile.h"
#include "shell/statuspanes.h"

// Divides the status bar into five parts and lays the tool-tip rectangles over them. The edges
// depend on the editor kind and, in graphic windows, on the angle/distance mode; the layout takes
// the rectangles of those parts, and the ids it hands out are the ones the tip lookup answers for.
// Nothing is kept between calls.
void StatusPartEdges(int editorKind, uint32_t drawModes, int width, int edges[5]) {
    if (editorKind == kEditorText) {
        edges[0] = 120;
        edges[1] = 120;
        edges[2] = 210;
    } else {
        edges[0] = 200;
        // Without the readout part 1 ends where part 0 does and has no width, so part 2 ends at
        // 290 instead of 450.
        edges[1] = drawModes & kDrawModeAngleDistance ? 360 : 200;
        edges[2] = edges[1] + 90;
    }
    edges[3] = width - 100;
    edges[4] = width;
}

std::vector<StatusTool> LayoutStatusTools(const ScreenRect parts[5], int charWidth) {
    std::vector<StatusTool> tools;
    auto add = [&](int id, int left, int right, const ScreenRect& part) {
        tools.push_back({id, ScreenRect{left, part.top, right, part.bottom}});
    };
    const ScreenRect& p0 = parts[0];
    int half0 = (p0.left + p0.right) / 2;
    add(0, p0.left, half0, p0);
    add(1, half0, p0.right, p0);
    ScreenRect p1 = parts[1];
    // Moving the left edge onto the right one makes half1 the same value, so tools 100 and 101
    // stay in the list but cover nothing.
    if (p1.right == p0.right) p1.left = p1.right;   // an empty part: its tools are empty too
    int half1 = (p1.left + p1.right) / 2;
    add(100, p1.left, half1, p1);
    add(101, half1, p1.right, p1);
    const ScreenRect& p2 = parts[2];
    // With charWidth 8 and a part starting at 200, the tools start at 200, 216, 232 and 248, each
    // 16 wide.
    for (int i = 0; i < 4; i++) add(200 + i, p2.left + 2 * i * charWidth, p2.left + 2 * i * charWidth + 2 * charWidth, p2);
    const ScreenRect& p3 = parts[3];
    add(300, p3.left, p3.right, p3);
    add(301, p3.right, p3.right, p3);
    add(302, p3.right, p3.right, p3);
    const ScreenRect& p4 = parts[4];
    add(400, p4.left + 4, p4.right - 4, p4);
    return tools;
}

const char* StatusToolTip(int tool, int editorKind) {
    switch (tool) {
    case 0: return editorKind == kEditorText ? "Line Number" : "Cursor X Position";
    case 1: return editorKind == kEditorText ? "Column Number" : "Cursor Y Position";
    case 100: return "Angle";
    case 101: return "Distance";
    case 200: case 201: case 202: case 203: return "...";
    case 300: return "Message area";
    case 301: return "Current Grid Snap";
    case 302: return "Active Layer";
    case 400: return "Time of Day Clock";
    default: return nullptr;
    }
}
