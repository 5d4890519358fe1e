// The path operations under the PostScript and PDF writers, as operator
// streams: paths that continue, widths, caps and colours written once,
// styled lines as dots and dashes, arcs as Bezier curves split at the
// quadrants, ellipses and spirals as chords, pads as single strokes with
// their holes, the mirror and the buffer that never overflows.
#include "output/vectorpath.h"

#include <gtest/gtest.h>

#include <string>

#include "core/cell.h"
#include "core/items.h"

namespace {

// A page whose numbers are the world coordinates themselves (a world unit
// is one point), from 0, 0 to 100, 100, its bytes kept in a string.
struct TestPage {
    // The page keeps the address of the bytes member, so a TestPage must stay where it was built:
    // a copy would still send its output to the first one's string. At 1/72 inch per unit, and
    // with the minimum as the page starts with it, a coordinate of 50 is written as 50.
    explicit TestPage(VectorDialect dialect = kDialectPostScript, uint32_t flags = 0) {
        StartVectorPage(page, dialect);
        page.Scale = 1.0 / 72;
        page.MaxX = page.MaxY = 100;
        page.Flags = flags;
        page.Capture = &bytes;
    }
    // Operators wait in the page's buffer, so it is flushed before the string is read. This does
    // not stroke an open path; a test that expects the closing S calls StrokePath first. The
    // result refers to the member and lives only as long as the page.
    const std::string& Text() {
        FlushPage(page);
        return bytes;
    }
    VectorPage page;
    std::string bytes;
};

// The style goes into the flags byte, and the colour is 0xRRGGBB, so 0xFF0000 is written as 1 0 0
// RG. Fields not set here stay zero.
LineData Line(double x1, double y1, double x2, double y2, double width, int style = 0, uint32_t colour = 0) {
    LineData l{};
    l.kind = kItemLine;
    l.flags = uint8_t(style);
    l.colour = int32_t(colour);
    l.x1 = x1, l.y1 = y1, l.x2 = x2, l.y2 = y2, l.width = width;
    return l;
}

// Matches plain text, so the blanks in the word matter: " m " finds the operator only where it
// stands between blanks.
int Count(const std::string& text, const std::string& word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) n++;
    return n;
}

}  // namespace

// A path stays open while the next line has the same width and colour and touches its end. In the
// reversed case the path stands at 1 0 and the second line runs from 1 1 to 1 0, so only 1 1 is
// added. The colour case also shows that an unchanged width is not written again.
TEST(VectorPath, SegmentsThatMeetContinueOnePath) {
    struct Case {
        const char* name;
        LineData first, second;
        const char* expected;
    };
    const Case cases[] = {
        {"the second starts where the first ended", Line(0, 0, 1, 0, 1), Line(1, 0, 1, 1, 1),
         "0 0 0 RG 1 w 0 0 m 1 0 l 1 1 l S\n"},
        {"the second's far end is nearer: written reversed", Line(0, 0, 1, 0, 1), Line(1, 1, 1, 0, 1),
         "0 0 0 RG 1 w 0 0 m 1 0 l 1 1 l S\n"},
        {"a width change strokes the first path", Line(0, 0, 1, 0, 1), Line(1, 0, 1, 1, 2),
         "0 0 0 RG 1 w 0 0 m 1 0 l S\n2 w 1 0 m 1 1 l S\n"},
        {"a colour change strokes in the old colour first", Line(0, 0, 1, 0, 1, 0, 0xFF0000),
         Line(1, 0, 1, 1, 1, 0, 0x0000FF), "1 0 0 RG 1 w 0 0 m 1 0 l S\n0 0 1 RG 1 0 m 1 1 l S\n"},
        {"a gap starts a new path", Line(0, 0, 1, 0, 1), Line(5, 5, 6, 5, 1),
         "0 0 0 RG 1 w 0 0 m 1 0 l S\n5 5 m 6 5 l S\n"},
    };
    for (const Case& c : cases) {
        TestPage t;
        VectorLine(t.page, c.first);
        VectorLine(t.page, c.second);
        // The last path is still open here; without this call its S would be absent from the text.
        StrokePath(t.page);
        EXPECT_EQ(t.Text(), c.expected) << c.name;
    }
}

// A colour part is its byte over 255 with the leading zero dropped: 0x33 is 51/255, written .2.
TEST(VectorPath, CapsColoursAndNumbersAreWrittenOnlyWhenTheyChange) {
    TestPage t;
    SetStrokeColour(t.page, 0x336699);
    SetStrokeColour(t.page, 0x336699);
    SetPen(t.page, 0.5, 1);   // cap 1 is the page's start
    SetPen(t.page, 0.5, 2);
    SetPen(t.page, 0.5, 2);
    EXPECT_EQ(t.Text(), ".2 .4 .6 RG .5 w 2 J ");

    // The negative takes 1 minus the part, so red becomes 0 1 1 and black 1 1 1. On this fresh PDF
    // page a width of 0 writes no w.
    TestPage pdf(kDialectPdf, kPrintNegative);
    SetStrokeColour(pdf.page, 0xFF0000);
    SetFillColour(pdf.page, 0x000000);
    SetPen(pdf.page, 0, 2);
    EXPECT_EQ(pdf.Text(), "0 1 1 RG 1 1 1 rg 2  J ") << "the negative complements PDF colours";
}

// The steps are fitted to the length, so that the last piece ends on the line's end. Dashed at 16
// widths gives three steps of 5.33, with dashes from 0 to 5.33 and from 10.67 to 16; the centre
// line at 48 gives six steps of 8, with dashes from 0 to 24 and from 40 to 48. Dots are strokes of
// no length, which the round cap turns into discs.
TEST(VectorPath, StyledLinesAsDotsAndDashes) {
    struct Case {
        const char* name;
        int style;
        // In line widths, as the lines drawn below are 1 wide.
        double length;
        int moves;        // "m" operators: one per dot or dash
        const char* tail; // the last piece
    };
    const Case cases[] = {
        {"dotted 10w: four dots", 1, 10, 4, "10 0 m 10 0 l S\n"},
        {"dotted 3w: n is 1, then 3", 1, 3, 4, "3 0 m 3 0 l S\n"},
        {"dashed 8w: one dash over the line", 2, 8, 1, "0 0 m 8 0 l S\n"},
        {"dashed 16w: dashes on steps 0 and 2", 2, 16, 2, "10.67 0 m 16 0 l S\n"},
        {"centre line 24w: one long dash", 3, 24, 1, "0 0 m 24 0 l S\n"},
        {"centre line 48w: long dash 0-3, short 5-6", 3, 48, 2, "40 0 m 48 0 l S\n"},
        {"style 4: nothing but the colour", 4, 10, 0, "0 0 0 RG "},
    };
    for (const Case& c : cases) {
        TestPage t;
        VectorLine(t.page, Line(0, 0, c.length, 0, 1, c.style));
        StrokePath(t.page);
        const std::string& text = t.Text();
        EXPECT_EQ(Count(text, " m "), c.moves) << c.name << ": " << text;
        // The minimum keeps the start position from wrapping below zero when the text is shorter
        // than the tail, which would make substr throw.
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), std::string(c.tail).size())), c.tail)
            << c.name << ": " << text;
    }
}

// Without a positive width there is nothing to measure dots or dashes by, so the line is drawn
// whole with width 0. A line without length still gets one piece from its point to itself, visible
// through the round cap.
TEST(VectorPath, StyledLinesWithoutWidthOrLengthDrawAStrokeOrADot) {
    struct Case {
        const char* name;
        LineData line;
        const char* expected;
    };
    const Case cases[] = {
        {"dotted, zero width", Line(0, 0, 10, 0, 0, 1), "0 0 0 RG 0 w 0 0 m 10 0 l S\n"},
        {"dashed, zero length", Line(5, 5, 5, 5, 1, 2), "0 0 0 RG 1 w 5 5 m 5 5 l S\n"},
        {"centre line, negative width", Line(0, 0, 10, 0, -1, 3), "0 0 0 RG 0 w 0 0 m 10 0 l S\n"},
    };
    for (const Case& c : cases) {
        TestPage t;
        VectorLine(t.page, c.line);
        StrokePath(t.page);
        EXPECT_EQ(t.Text(), c.expected) << c.name;
    }
}

// Angles count in turns, so quadrants end at multiples of 0.25. A full circle from 0.125 stops at
// 0.25, 0.5, 0.75, 1 and 1.125: five curves, one more than from 0.
TEST(VectorPath, CircularArcsAreBezierCurvesSplitAtTheQuadrants) {
    struct Case {
        const char* name;
        double start, sweep;
        int curves;
    };
    const Case cases[] = {
        {"0.1 sweeping 0.3: to 0.25, then to 0.4", 0.1, 0.3, 2},
        {"a full circle from 0", 0, 1, 4},
        {"a full circle from 0.125", 0.125, 1, 5},
        {"a sweep of 0 is a full turn", 0, 0, 4},
    };
    for (const Case& c : cases) {
        TestPage t;
        VectorArc(t.page, 1, 50, 50, 10, c.start, c.sweep, 0, 0);
        EXPECT_EQ(Count(t.Text(), "c "), c.curves) << c.name << ": " << t.Text();
    }
    TestPage whole;
    // The control points lie about 0.552 radii along the tangents, 5.52 for a radius of 10. This
    // call strokes the curve itself, so the S appears without StrokePath, and it writes no colour.
    VectorCircularArc(whole.page, 1, 0, 0, 10, 0, 1);
    EXPECT_EQ(whole.Text(),
              "1 w 10 0 m 10 5.52 5.52 10 0 10 c -5.52 10 -10 5.52 -10 0 c -10 -5.52 -5.52 -10 0 -10 c "
              "5.52 -10 10 -5.52 10 0 c S\n");
}

TEST(VectorPath, EllipsesAndSpiralsAreChords) {
    // A radius of 0.01 inch on paper: 1/8 turn chords in PostScript, 1/16 in PDF.
    for (auto [dialect, chords] : {std::pair{kDialectPostScript, 8}, std::pair{kDialectPdf, 16}}) {
        TestPage t(dialect);
        // The 0.5 makes this an ellipse; the circles above pass 0 there and become curves.
        VectorArc(t.page, 1, 50, 50, 0.72, 0, 1, 0.5, 0);
        StrokePath(t.page);
        EXPECT_EQ(Count(t.Text(), " l "), chords) << t.Text();
        EXPECT_EQ(Count(t.Text(), " m "), 1);
    }
    TestPage spiral;
    SpiralData s{};
    // Equal radii make the spiral half a circle about 0, 0. Its point at 1/8 turn is .72 times the
    // cosine of 45 degrees, .509, written .51.
    s.radius1 = 0.72, s.radius2 = 0.72, s.angle1 = 0, s.angle2 = 0.5, s.width = 1;
    s.x1 = 0.72, s.y1 = 0, s.x2 = -0.72, s.y2 = 0;
    VectorSpiral(spiral.page, s);
    StrokePath(spiral.page);
    EXPECT_EQ(spiral.Text(), "0 0 0 RG 1 w .72 0 m .51 .51 l 0 .72 l -.51 .51 l -.72 0 l S\n")
        << "four chords of 1/8 turn; the last ends on the end point, which adds nothing";
}

// The stroke is as wide as the pad's smaller side, and its caps supply the ends. For the 20 by 10
// oval it runs 5 to either side of 50, from 45 to 55, lengthened by .01 at both ends. The hole is
// painted over the pad, so it must come second.
TEST(VectorPath, PadsAreOneStrokeWithTheirHoles) {
    struct Case {
        const char* name;
        int type;
        double sizeX, sizeY, hole;
        uint32_t flags;
        const char* expected;
    };
    const Case cases[] = {
        {"square rectangular pad: a 2 J stroke whose ends lie apart on paper", 2, 10, 10, 0, 0,
         "\n0 0 0 RG 2 J 10 w 49.99 50 m 50.01 50 l S\n"},
        {"round pad: a round dot", 1, 10, 10, 0, 0, "\n0 0 0 RG 10 w 49.99 50 m 50.01 50 l S\n"},
        {"oval pad with a hole: white dot", 1, 20, 10, 4, 0,
         "\n0 0 0 RG 10 w 44.99 50 m 55.01 50 l S\n1 1 1 RG 4 w 50 50 m 50 50 l S\n"},
        {"holes left out", 1, 20, 10, 4, kPrintNoHoles, "\n0 0 0 RG 10 w 44.99 50 m 55.01 50 l S\n"},
        {"a surface pad never gets a hole", 5, 20, 10, 4, 0, "\n0 0 0 RG 10 w 44.99 50 m 55.01 50 l S\n"},
    };
    for (const Case& c : cases) {
        TestPage t(kDialectPostScript, c.flags);
        PadData p{};
        p.flags = uint8_t(c.type);
        p.centerX = p.centerY = 50;
        p.sizeX = c.sizeX, p.sizeY = c.sizeY, p.hole = c.hole;
        EmitText(t.page, "x");   // a line begun: the pad ends it first
        VectorPad(t.page, p);
        EXPECT_EQ(t.Text(), std::string("x") + c.expected) << c.name;
    }
    // A hole as wide as the pad: the dot and a hairline circle in the pad's
    // colour; in PDF the dot takes the background.
    TestPage pdf(kDialectPdf);
    // 0x80 is 128/255, the .502 expected in the text below.
    pdf.page.BackgroundColour = 0x000080;
    PadData p{};
    p.flags = 1, p.centerX = p.centerY = 50, p.sizeX = p.sizeY = 10, p.hole = 10, p.colour = 0xFF0000;
    VectorPad(pdf.page, p);
    const std::string& text = pdf.Text();
    // No w stands before the dot, because the hole's width of 10 is the one already set for the
    // pad. The hairline circle starts at the pad's edge, 50 + 5, and takes four curves.
    EXPECT_NE(text.find("0 0 .502 RG 50 50 m 50 50 l S\n1 0 0 RG 0 w 55 50 m "), std::string::npos) << text;
    EXPECT_EQ(Count(text, "c "), 4);
}

// The written x is MaxX minus x: 80 - 20 gives 60 and 80 - 80 gives 0. The y is not mirrored.
TEST(VectorPath, TheMirrorWritesMinXAtTheRightEdge) {
    for (VectorDialect dialect : {kDialectPostScript, kDialectPdf}) {
        TestPage t(dialect, kPrintMirror);
        t.page.MinX = 20, t.page.MaxX = 80;
        EmitPoint(t.page, 20, 0);
        EmitPoint(t.page, 80, 10);
        EXPECT_EQ(t.Text(), "60 0 m 0 10 m ");
    }
}

TEST(VectorPath, AnItemLargerThanTheBufferIsSentOnPiecewise) {
    TestPage t;
    std::string expected;
    for (int i = 0; i < 40000; i++) {
        EmitPoint(t.page, i % 100, 7);
        expected += std::to_string(i % 100) + " 7 m ";
    }
    // Makes sure that the test does overflow the buffer. A hundred points take 690 bytes, so the
    // 40000 make 276000; if the buffer grew beyond that, the loop would have to grow too.
    EXPECT_GT(expected.size(), kPageBufferSize);
    EXPECT_EQ(t.Text(), expected);
    // Holds only after Text has flushed the rest, so this check must stay behind the one above.
    EXPECT_EQ(t.page.Flushed, int64_t(expected.size()));
}
