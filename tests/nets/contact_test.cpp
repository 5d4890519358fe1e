// Tests of the copper contact tests: named cases of lines, fills, arcs and
// pads that must touch or not (crossings, exact distances, shapes inside
// others), the box and side primitives, and random shapes checked against
// shapely's distances (tests/nets/contact_oracle.py).
#include "nets/contact.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../core/test_items.h"
#include "core/decode.h"
#include "core/items.h"
#include "graphic/hittest.h"
#include "tests/testpaths.h"

namespace {

using namespace testitems;

// One shape written as the oracle writes it: "seg x1 y1 x2 y2 width",
// "pad type cx cy sizex sizey rotation", "poly x y x y ...",
// "arc cx cy radius start sweep width". A poly becomes a Fill of the
// document.
struct Shape {
    std::string kind;
    LineData line = {};
    PadData pad = {};
    ArcData arc = {};
    FillOutline outline;   // a poly's vertices, read once
};

Shape ParseShape(Cell* doc, const std::string& text) {
    std::istringstream in(text);
    Shape s;
    in >> s.kind;
    std::vector<double> v;
    for (double d; in >> d;) v.push_back(d);
    if (s.kind == "seg") {
        s.line.kind = kItemLine;
        s.line.x1 = v[0];
        s.line.y1 = v[1];
        s.line.x2 = v[2];
        s.line.y2 = v[3];
        s.line.width = v[4];
    } else if (s.kind == "pad") {
        s.pad.kind = kItemPad;
        s.pad.flags = uint8_t(v[0]);
        s.pad.centerX = v[1];
        s.pad.centerY = v[2];
        s.pad.sizeX = v[3];
        s.pad.sizeY = v[4];
        s.pad.rotation = v[5];
    } else if (s.kind == "arc") {
        s.arc.kind = kItemArc;
        s.arc.centerX = v[0];
        s.arc.centerY = v[1];
        s.arc.radius = v[2];
        s.arc.start = v[3];
        s.arc.sweep = v[4];
        s.arc.width = v[5];
    } else if (s.kind == "poly") {
        Cell* fill = AddItem(doc, MakeItemTagWord(kItemLine, 0, 1), {{kLineWidth, 0.0}});
        Cell* last = LastNumberCell(fill);
        for (size_t i = 0; i + 1 < v.size(); i += 2)
            last = AppendDoubles(last, {{kLineVertexX, v[i]}, {kLineVertexY, v[i + 1]}});
        DecodeLine(&s.line, fill);
        ReadOutlineVertices(s.line.firstVertex, &s.outline);
    }
    return s;
}

// Runs the named entry point on the two shapes; with `readOnce` a fill is
// tested through its vertices read once (the form the net scan uses), which
// must answer as the cells do.
int Touch(const std::string& test, const Shape& a, const Shape& b, double c, bool readOnce = false) {
    if (readOnce) {
        if (test == "LineTouchesPolygon") return LineTouchesOutline(&a.line, &b.line, &b.outline, c);
        if (test == "PolygonsTouch") return OutlinesTouch(&a.line, &a.outline, &b.line, &b.outline, c);
        if (test == "PolygonTouchesPad") return OutlineTouchesPad(&a.line, &a.outline, &b.pad, c);
        if (test == "PolygonTouchesArc") return OutlineTouchesArc(&a.line, &a.outline, &b.arc, c);
    }
    if (test == "LinesTouch") return LinesTouch(&a.line, &b.line, c);
    if (test == "LineTouchesPad") return LineTouchesPad(&a.line, &b.pad, c);
    if (test == "PadsTouch") return PadsTouch(&a.pad, &b.pad, c);
    if (test == "LineTouchesPolygon") return LineTouchesPolygon(&a.line, &b.line, c);
    if (test == "PolygonsTouch") return PolygonsTouch(&a.line, &b.line, c);
    if (test == "PolygonTouchesPad") return PolygonTouchesPad(&a.line, &b.pad, c);
    if (test == "LineTouchesArc") return LineTouchesArc(&a.line, &b.arc, c);
    if (test == "ArcTouchesPad") return ArcTouchesPad(&a.arc, &b.pad, c);
    if (test == "ArcsTouch") return ArcsTouch(&a.arc, &b.arc, c);
    if (test == "PolygonTouchesArc") return PolygonTouchesArc(&a.line, &b.arc, c);
    ADD_FAILURE() << "no test " << test;
    return -1;
}

struct ContactCase {
    const char* name;
    const char* test;
    const char* a;
    const char* b;
    double clearance;
    int expected;
};

using ContactTest = DocumentTest;

TEST_F(ContactTest, CasesThatHold) {
    const ContactCase cases[] = {
        {"zero-width lines sharing only an end", "LinesTouch", "seg 0 0 1 0 0", "seg 1 0 2 1 0", 0, 0},
        {"zero-width lines crossing in an X", "LinesTouch", "seg -1 -1 1 1 0", "seg -1 1 1 -1 0", 0, 1},
        {"wide lines crossing in an X", "LinesTouch", "seg -1 -1 1 1 0.5", "seg -1 1 1 -1 0.25", 0.1, 1},
        {"parallel lines exactly their half widths apart", "LinesTouch", "seg 0 0 1 0 0.5", "seg 0 0.5 1 0.5 0.5", 0, 0},
        {"parallel lines a little closer", "LinesTouch", "seg 0 0 1 0 0.5", "seg 0 0.4375 1 0.4375 0.5", 0, 1},
        {"round pads exactly (A + B)/2 + c apart", "PadsTouch", "pad 3 0 0 0.5 0.5 0", "pad 3 0.75 0 0.5 0.5 0", 0.25, 0},
        {"round pads a little closer", "PadsTouch", "pad 3 0 0 0.5 0.5 0", "pad 3 0.7499 0 0.5 0.5 0", 0.25, 1},
        {"line beside a long rectangular pad", "LineTouchesPad", "seg 0.5 0.25 0.625 0.25 0", "pad 2 0 0 2 0.25 0", 0.125, 0},
        {"line ending nearer a long pad's side than c", "LineTouchesPad", "seg 0.5 0.25 0.5 1 0", "pad 2 0 0 2 0.25 0", 0.25, 1},
        {"oval pads crossing off their centres", "PadsTouch", "pad 1 0 0 4 0.1 0", "pad 1 1.5 0 0.1 4 0", 0, 1},
        {"track through the middle of an arc", "LineTouchesArc", "seg -1 0.99 1 0.99 0", "arc 0 0 1 0.2 0.1 0", 0.05, 1},
        {"track beside an arc's end", "LineTouchesArc", "seg 0.5 -0.05 1.5 -0.05 0", "arc 0 0 1 0 0.25 0", 0.1, 1},
        {"track beyond an arc's end", "LineTouchesArc", "seg 0.5 -0.25 1.5 -0.25 0", "arc 0 0 1 0 0.25 0", 0.1, 0},
        {"pad in an arc's hole", "ArcTouchesPad", "arc 0 0 1 0 0 0.1", "pad 3 0 0 0.5 0.5 0", 0.1, 0},
        {"concentric arcs overlapping", "ArcsTouch", "arc 0 0 1 0 0.25 0.1", "arc 0 0 1.05 0.1 0.25 0.1", 0, 1},
        {"concentric arcs apart in angle", "ArcsTouch", "arc 0 0 1 0 0.25 0.1", "arc 0 0 1 0.5 0.25 0.1", 0, 0},
        {"fill and track crossing", "LineTouchesPolygon", "seg -1 0.5 3 0.5 0", "poly 0 0 2 0 2 2 0 2", 0, 1},
        {"fills apart", "PolygonsTouch", "poly 0 0 1 0 1 1", "poly 2 0 3 0 3 1", 0.5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Shape a = ParseShape(doc, c.a), b = ParseShape(doc, c.b);
        EXPECT_EQ(Touch(c.test, a, b, c.clearance), c.expected);
        EXPECT_EQ(Touch(c.test, a, b, c.clearance, true), c.expected) << "vertices read once";
    }
}

// Copper lying inside other copper touches it at every clearance, also
// where no outline comes near the other's.
TEST_F(ContactTest, ContainedCopperTouches) {
    const ContactCase cases[] = {
        {"short segment inside a long rectangular pad", "LineTouchesPad", "seg 0.5 0 0.625 0 0", "pad 2 0 0 2 0.25 0", 0, 1},
        {"segment inside a turned rectangular pad", "LineTouchesPad", "seg 0.5 0.5 0.55 0.55 0", "pad 6 0 0 2.5 0.25 0.125", 0, 1},
        {"line entering an oval pad from the side", "LineTouchesPad", "seg 0.5 0.5 0.5 0.0625 0", "pad 1 0 0 2 0.25 0", 0, 1},
        {"rectangles overlapping at corners", "PadsTouch", "pad 2 0 0 1 1 0", "pad 2 0.875 0.875 1 1 0", 0, 1},
        {"via inside a large pad off its centre", "PadsTouch", "pad 3 0.75 0.25 0.125 0.125 0", "pad 2 0 0 2 1 0", 0, 1},
        {"large pad around a via off its centre", "PadsTouch", "pad 2 0 0 2 1 0", "pad 3 0.75 0.25 0.125 0.125 0", 0, 1},
        {"oval pad inside a rectangular one", "PadsTouch", "pad 1 0.9 0.4 0.1 0.05 0", "pad 2 0 0 2 1 0", 0, 1},
        {"fill inside another fill", "PolygonsTouch", "poly 0 0 4 0 4 4 0 4", "poly 1 1 2 1 2 2", 0, 1},
        {"fill around another fill", "PolygonsTouch", "poly 1 1 2 1 2 2", "poly 0 0 4 0 4 4 0 4", 0, 1},
        {"fill inside a rectangular pad", "PolygonTouchesPad", "poly 0.9 0.4 0.95 0.4 0.95 0.45", "pad 2 0 0 2 1 0", 0, 1},
        {"arc inside a fill", "PolygonTouchesArc", "poly -4 -4 4 -4 4 4 -4 4", "arc 0 0 1 0 0.25 0", 0, 1},
        {"arc inside a rectangular pad", "ArcTouchesPad", "arc 0.5 0 0.1 0 0.25 0", "pad 2 0 0 2 1 0", 0, 1},
        {"arc inside a round pad", "ArcTouchesPad", "arc 0.125 0 0.25 0 0.5 0", "pad 3 0 0 1 1 0", 0, 1},
    };
    for (double clearance : {0.0, 0.5}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at clearance " + std::to_string(clearance));
            Shape a = ParseShape(doc, c.a), b = ParseShape(doc, c.b);
            EXPECT_EQ(Touch(c.test, a, b, clearance), c.expected);
            EXPECT_EQ(Touch(c.test, a, b, clearance, true), c.expected) << "vertices read once";
        }
    }
}

TEST(ContactPrimitives, BoxesAndSides) {
    EXPECT_EQ(BoxesOverlap(0, 0, 1, 1, 0, 1, 0, 2, 1, 0), 1);        // a shared edge
    EXPECT_EQ(BoxesOverlap(1, 1, 0, 0, 0, 2, 1, 3, 0, 0), 0);        // apart; corners in any order
    EXPECT_EQ(BoxesOverlap(0, 0, 1, 1, 0.5, 2, 0, 3, 1, 0.5), 1);    // the margins meet
    EXPECT_EQ(PointSideOfLine(0, 0, 1, 0, 0.5, 1), 1);
    EXPECT_EQ(PointSideOfLine(0, 0, 1, 0, 0.5, -1), -1);
    EXPECT_EQ(PointSideOfLine(0, 0, 1, 0, 7, 0), 0);
    EXPECT_EQ(SegmentsIntersect(0, 0, 2, 2, 0, 2, 2, 0), 1);
    EXPECT_EQ(SegmentsIntersect(0, 0, 1, 1, 1, 1, 2, 0), 0);   // ending on each other
    EXPECT_EQ(SegmentsIntersect(0, 0, 2, 0, 1, 0, 3, 0), 0);   // collinear
    EXPECT_EQ(SegmentsIntersect(0, 0, 1, 0, 0.5, 0, 0.5, 1), 0);   // a T: one ends on the other
}

TEST(ContactPrimitives, ArcAgainstPoint) {
    ArcData arc = {};
    arc.radius = 1;
    arc.start = 0;
    arc.sweep = 0.25;
    arc.width = 0.1;
    struct {
        const char* name;
        double x, y, width, clearance;
        int expected;
    } cases[] = {
        {"near the start", 1.05, -0.05, 0, 0.1, kArcPointStart},
        {"near the end", -0.05, 1.05, 0, 0.1, kArcPointEnd},
        {"on the body", 0.7071, 0.7071, 0, 0, kArcPointBody},
        {"inside the band, outside the sweep", -0.7071, -0.7071, 0, 0, kArcPointMiss},
        {"beyond the band", 0.8, 0.8, 0, 0, kArcPointMiss},
        {"a wide point reaches the band", 0.8, 0.8, 0.3, 0, kArcPointBody},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ArcTouchesPoint(&arc, c.x, c.y, c.width, c.clearance), c.expected);
    }
    // With E above the radius the band's inner edge lies beyond the centre:
    // a point there counts as outside, a point farther out as inside.
    arc.radius = 0.1;
    arc.sweep = 0;
    EXPECT_EQ(ArcTouchesPoint(&arc, 0.01, 0, 0, 0.3), kArcPointMiss);
    EXPECT_EQ(ArcTouchesPoint(&arc, 0.3, 0, 0, 0.3), kArcPointBody);
}

// A large fill is read with a grid of its sides; its tests through the grid
// answer as its cells do for random tracks, pads, arcs and fills around,
// across and inside it, at clearances from 0 up.
TEST_F(ContactTest, ALargeFillReadOnceAnswersAsItsCells) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1.5, 1.5), unit(0.0, 1.0);
    auto number = [&](double a, double b) { return a + (b - a) * unit(rng); };
    std::ostringstream big;
    big << "poly";
    for (int i = 0; i < 300; i++) {
        double a = 2 * M_PI * i / 300, r = i % 75 == 0 ? 0.2 : number(0.7, 1.0);   // a few deep spikes
        big << " " << r * std::cos(a) << " " << r * std::sin(a);
    }
    Shape fill = ParseShape(doc, big.str());
    ASSERT_GT(fill.outline.grid.columns, 1);
    auto randomShape = [&](int kind) {
        std::ostringstream o;
        double x = u(rng), y = u(rng);
        if (kind == 0) o << "seg " << x << " " << y << " " << x + number(-0.8, 0.8) << " " << y + number(-0.8, 0.8) << " " << number(0, 0.1);
        if (kind == 1) o << "pad " << (1 + int(rng() % 3)) << " " << x << " " << y << " " << number(0.02, 0.5) << " " << number(0.02, 0.5) << " " << number(0, 0.25);
        if (kind == 2) o << "arc " << x << " " << y << " " << number(0.05, 1.2) << " " << number(0, 1) << " " << number(0, 1) << " " << number(0, 0.1);
        if (kind == 3) o << "poly " << x << " " << y << " " << x + 0.3 << " " << y << " " << x + 0.1 << " " << y + number(0.05, 0.4);
        return ParseShape(doc, o.str());
    };
    int touches = 0, tested = 0;
    for (int i = 0; i < 2000; i++) {
        int kind = i % 4;
        Shape other = randomShape(kind);
        for (double c : {0.0, 0.01, 0.2}) {
            const char* test = kind == 0 ? "LineTouchesPolygon" : kind == 1 ? "PolygonTouchesPad" : kind == 2 ? "PolygonTouchesArc" : "PolygonsTouch";
            const Shape& a = kind == 0 ? other : fill;
            const Shape& b = kind == 0 ? fill : other;
            int cells = Touch(test, a, b, c);
            ASSERT_EQ(Touch(test, a, b, c, true), cells) << test << " #" << i << " c " << c;
            if (kind == 3) ASSERT_EQ(Touch(test, b, a, c, true), Touch(test, b, a, c)) << "the small fill first, #" << i;
            touches += cells;
            tested++;
        }
    }
    EXPECT_GT(touches, tested / 5);
    EXPECT_LT(touches, tested * 4 / 5);
}

// Random shapes against shapely's distance: the answer is "closer than c",
// except within a hair of the limit (arcs are measured there as polylines,
// so a wider hair for them).
TEST_F(ContactTest, AgreesWithShapelyOnRandomShapes) {
    std::string script = TestData("/../nets/contact_oracle.py");
    FILE* pipe = popen(("/usr/bin/python3 '" + script + "' 7 100 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    int status = pclose(pipe);
    if (output.empty() || status != 0)
        GTEST_SKIP() << "python3-shapely is not installed: the contact tests are not checked against it";

    std::istringstream lines(output);
    int checked = 0;
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string f; std::getline(in, f, '|');) fields.push_back(f);
        ASSERT_EQ(fields.size(), 5u) << line;
        std::istringstream testName(fields[0]);
        std::string test;
        testName >> test;
        double clearance = std::stod(fields[3]), distance = std::stod(fields[4]);
        bool arcs = line.find("arc ") != std::string::npos;
        double hair = arcs ? 1e-6 : 1e-9;
        Shape a = ParseShape(doc, fields[1]), b = ParseShape(doc, fields[2]);
        // Read once or walked in the cells, a fill answers the same, at the limit too.
        EXPECT_EQ(Touch(test, a, b, clearance, true), Touch(test, a, b, clearance)) << line;
        if (std::fabs(distance - clearance) < hair) continue;
        EXPECT_EQ(Touch(test, a, b, clearance), distance < clearance ? 1 : 0) << line;
        checked++;
    }
    EXPECT_GT(checked, 900);   // nearly all cases lie clear of the limit
}

}  // namespace
