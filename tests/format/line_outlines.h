// The Lines of a document as the tests of old files' zero-width lines see
// them, inside components too: whether each is of width 0 and whether its
// outline is the rectangle of its two corners. Built into the native tests
// and the Windows tests alike.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "core/cell.h"
#include "core/decode.h"
#include "core/items.h"

namespace lineoutlines {

// One text per Line, in list order: "zero" or "wide" for the width, then
// "rectangle" when the outline is the rectangle of the line's two corners,
// "none" without an outline and "other" otherwise; "component " in front for
// a Line inside a component.
inline void DescribeLines(Cell* list, const std::string& where, int depth, std::vector<std::string>& out) {
    for (Cell* m = NextMember(list); m != list; m = NextMember(m)) {
        if (ItemKind(m) == kItemComponent && m->link && depth < 4) {
            DescribeLines(m->link, "component ", depth + 1, out);
            continue;
        }
        if (m->tag != kItemLine) continue;
        LineData line;
        DecodeLine(&line, m);
        std::vector<double> points;
        for (Cell* v = FirstFillVertex(m); v; v = NextFillVertex(v)) {
            points.push_back(v->a.d);
            points.push_back(v->link->a.d);
        }
        const std::vector<double> corners = {line.x1, line.y1, line.x2, line.y1, line.x2, line.y2, line.x1, line.y2};
        bool rectangle = points.size() == corners.size();
        for (size_t i = 0; rectangle && i < corners.size(); i++) rectangle = std::fabs(points[i] - corners[i]) < 1e-9;
        const char* outline = points.empty() ? "none" : rectangle ? "rectangle" : "other";
        out.push_back(where + (line.width == 0.0 ? "zero: " : "wide: ") + outline);
    }
}

inline std::vector<std::string> LinesOf(Cell* head) {
    std::vector<std::string> lines;
    if (head) DescribeLines(head, "", 0, lines);
    return lines;
}

// A zero-width line and a wide one at the top level, a zero-width one in a
// component, as digit lines of version 2 and 3 files; and what they become.
constexpr char kDigitLines[] =
    "1 3 0 0 0 100 50\r\n"
    "1 3 10 0 0 100 50\r\n"
    "6 0 0 0 0 100 100 U1\x7FU1\r\n"
    "1 3 0 10 20 60 40\r\n"
    "3 0 3 100 200 60 60 30 1\r\n"
    "0 0 0 1500 1500\r\n";
inline const std::vector<std::string> kFilled = {"zero: rectangle", "wide: none", "component zero: rectangle"};

inline std::string Version2File() { return std::string("Tavrel Version 2.0\r\n") + kDigitLines; }
inline std::string Version3File() { return std::string("Tavrel Version 3.0 Data File\r\n-y3:4,2,Top\r\n") + kDigitLines; }

}  // namespace lineoutlines
