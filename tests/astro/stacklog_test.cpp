// The stacking log's frame lines: what the passes read back from them
// (offsets, exact hex matrices, re-stack shifts), damaged lines that must
// move no frame, the skew of numbered frames and the stack's name.
#include "astro/stacklog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/testfiles.h"

namespace {

TEST(StackLog, OffsetAndRestackedLinesReadBack) {
    StackLogEntry e;
    // The offset is written with three decimals, so -12.3456 reads back as -12.346.
    ASSERT_EQ(ReadStackLogLine(StackLogFileStart("M42-013.fit") + StackOffsetResult(-12.3456, 0.5), e), 1);
    EXPECT_EQ(e.kind, kStackLogOffset);
    EXPECT_EQ(e.name, "M42-013.fit");
    // The head runs up to the closing quote, so a later line for the same frame can be built from
    // it, as the restacked line below is.
    EXPECT_EQ(e.head, "File \"M42-013.fit\"");
    // The number is taken from the end of the name, just before the extension; the 42 in M42 is
    // not it.
    EXPECT_EQ(e.frameNumber, 13);
    EXPECT_DOUBLE_EQ(e.dx, -12.346);
    EXPECT_DOUBLE_EQ(e.dy, 0.5);

    std::string restacked = StackRestackedLine(e.head, 1.25, -3);
    EXPECT_EQ(restacked, "File \"M42-013.fit\"     Restacked: ( 1.250 -3.000 ).");
    ASSERT_EQ(ReadStackLogLine(restacked, e), 1);
    EXPECT_EQ(e.kind, kStackLogRestacked);
    EXPECT_DOUBLE_EQ(e.dx, 1.25);
    EXPECT_DOUBLE_EQ(e.dy, -3);

    // The leading word is matched in any case, and a frame number needs no hyphen before it.
    ASSERT_EQ(ReadStackLogLine("file \"a10.jpg\"  Loaded.", e), 1);
    EXPECT_EQ(e.kind, kStackLogLoaded);
    EXPECT_EQ(e.frameNumber, 10);
}

TEST(StackLog, MatrixLinesCarryEveryBit) {
    // Values that a short decimal text would spoil: 5e-300 would come back as 0 with three
    // decimals.
    const double m[6] = {0.99939082701909576, -0.034899496702500969, 0.034899496702500969,
                         0.99939082701909576, -1234.5678e-3, 5e-300};
    std::string line = StackLogFileStart("x.fit") + StackMatrixResult(m);
    EXPECT_EQ(line.substr(line.size() - 2), "].");
    StackLogEntry e;
    ASSERT_EQ(ReadStackLogLine(line, e), 1);
    ASSERT_EQ(e.kind, kStackLogMatrix);
    // Comparing the bytes demands the exact same doubles, where a tolerance would hide a lost last
    // bit.
    EXPECT_EQ(std::memcmp(e.matrix, m, sizeof m), 0);
}

TEST(StackLog, OtherAndDamagedLinesMoveNothing) {
    const double nan = std::nan("");
    const double withNan[6] = {1, 0, 0, 1, nan, 0};
    struct Case {
        const char* name;
        std::string line;
        int answer;
    };
    // The answer tells only whether the line names a frame. A frame line with a bypassed,
    // derotated or damaged result still answers 1, but its kind stays kStackLogOther, so a caller
    // must look at the kind before it uses any numbers.
    const Case cases[] = {
        {"not a frame line", "Removing aberrant pixels.", 0},
        {"no closing quote", "File \"open.fit  Loaded.", 0},
        {"count mismatch", StackLogFileStart("a.fit") + StackCountMismatchResult(31, 10), 1},
        {"poor correlation", StackLogFileStart("a.fit") + StackPoorCorrelationResult(3, 10, 12), 1},
        {"derotated", StackLogFileStart("a.fit") + StackDerotationResult(1.0004, 1.5, 2, 3), 1},
        {"offset without numbers", "File \"a.fit\"  Offset: ( ).", 1},
        {"offset nan", "File \"a.fit\"  Offset: ( nan 1.000 ).", 1},
        {"short matrix", "File \"a.fit\"  Matrix: [000000000000F03F].", 1},
        {"matrix with nan", StackLogFileStart("a.fit") + StackMatrixResult(withNan), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new entry for each case, so that no kind or offset from the case before can show
        // through.
        StackLogEntry e;
        EXPECT_EQ(ReadStackLogLine(c.line, e), c.answer);
        EXPECT_EQ(e.kind, kStackLogOther);
        EXPECT_EQ(e.dx, 0);
        EXPECT_EQ(e.dy, 0);
    }
}

TEST(StackLog, ResultTexts) {
    EXPECT_EQ(StackCountMismatchResult(31, 10), "Bypassed due to star count mismatch (31/10).");
    EXPECT_EQ(StackPoorCorrelationResult(3, 10, 12), "Bypassed due to poor star correlation (3 of 10/12).");
    EXPECT_EQ(StackOffsetResult(0.0004, -2), "Offset: ( 0.000 -2.000 ).");
    // The magnification is written without its leading zero, and only when it differs enough from
    // 1: 0.9985 appears, 1.0009 below is left out. The text ends in a comma and a space, not a
    // full stop, so more can follow. The degree sign is the single byte B0, not UTF-8.
    EXPECT_EQ(StackDerotationResult(0.9985, -1.25, 1, 2),
              "Magnification: .9985, Rotation: -1.250\xB0, Offset: ( 1.000 2.000 ), ");
    EXPECT_EQ(StackDerotationResult(1.0009, 0, 0, 0), "Rotation: 0.000\xB0, Offset: ( 0.000 0.000 ), ");
    EXPECT_EQ(StackPurgedLine("File \"a.fit\"", 17), "File \"a.fit\"     17 deviant pixels purged.");
    EXPECT_EQ(StackPurgedLine("File \"a.fit\"", 0), "File \"a.fit\"     No deviant pixels.");
}

TEST(StackLog, SkewGrowsWithTheFrameNumber) {
    // 12 pixels over 6 frame numbers, frame 10 loaded first.
    struct Case {
        int frame;
        double dx;
    };
    // The skew is 12 / 6 = 2 pixels for each frame number, counted from the first loaded frame:
    // frame 13 gets (13 - 10) * 2 = 6, and frame 7, which lies before it, gets -6. The result is
    // added to the offset already there.
    const Case cases[] = {{10, 0}, {13, 6}, {16, 12}, {7, -6}};
    for (const Case& c : cases) {
        double dx = 0.5, dy = 1;
        AddStackSkew(dx, dy, 12, 0, 6, c.frame, 10);
        EXPECT_DOUBLE_EQ(dx, 0.5 + c.dx) << c.frame;
        EXPECT_DOUBLE_EQ(dy, 1) << c.frame;
    }
    double dx = 2, dy = 3;
    // A span of 0 frames cannot be divided by, so both offsets stay as they were.
    AddStackSkew(dx, dy, 12, 5, 0, 13, 10);
    EXPECT_EQ(dx, 2);
    EXPECT_EQ(dy, 3);
    dx = dy = 0;
    // One frame of a skew of 5 over 2 is 2.5; integer division would give 2.
    AddStackSkew(dx, dy, 5, 0, 2, 11, 10);
    EXPECT_DOUBLE_EQ(dx, 2.5) << "the division is real";
}

TEST(StackLog, StackNameFromTheFirstFrame) {
    struct Case {
        const char* path;
        const char* name;
    };
    // A hyphen followed only by digits is cut off before the extension, and an extension other
    // than fit becomes .fit, while an existing .FIT keeps its case. Digits without a hyphen, a
    // hyphen without digits and "-x7" all stay. "-12.fit" stays too, since cutting it would leave
    // no name.
    const Case cases[] = {
        {"C:\\Sky\\M42-004.fit", "C:\\Sky\\M42.fit"},
        {"C:\\Sky\\shot.jpg", "C:\\Sky\\shot.fit"},
        {"C:\\Sky\\M42-004.FIT", "C:\\Sky\\M42.FIT"},
        {"C:\\Sky\\M42-004.png", "C:\\Sky\\M42.fit"},
        {"C:\\Sky\\M42004.fit", "C:\\Sky\\M42004.fit"},
        {"C:\\Sky\\M42-.fit", "C:\\Sky\\M42-.fit"},
        {"C:\\Sky\\M42-x7.fit", "C:\\Sky\\M42-x7.fit"},
        {"C:\\Sky\\noext", "C:\\Sky\\noext"},
        {"-12.fit", "-12.fit"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(StackResultName(c.path), c.name) << c.path;
}

class StackNameOnDiskTest : public testfiles::TempFolderTest<> {
protected:
    StackNameOnDiskTest() : TempFolderTest("stackname") {}
    std::string At(const char* name) { return testfiles::ProgramPath(folder / name); }
};

// Saving the stack under its name must not write over a frame or an earlier
// stack: a name that a file has already gets the first free "_n".
TEST_F(StackNameOnDiskTest, ANameThatAFileHasGetsANumberOfItsOwn) {
    // M42.fit and M42_1.fit are both taken, so the search for a free number has to go on past its
    // first try.
    for (const char* name : {"frame00.fit", "frame01.fit", "M42-004.fit", "M42.fit", "M42_1.fit", "shot.jpg"})
        testfiles::WriteWholeFile((folder / name).string(), "x");
    struct Case {
        const char* first;
        const char* name;
    };
    // The check is made on the finished name, not on the first frame: shot.jpg exists, but
    // shot.fit does not and so needs no number. The first frame need not exist either, as
    // M31-001.fit shows.
    const Case cases[] = {
        {"frame00.fit", "frame00_1.fit"},   // the frame itself
        {"M42-004.fit", "M42_2.fit"},       // an earlier stack and its copy
        {"shot.jpg", "shot.fit"},           // no file of that name
        {"M31-001.fit", "M31.fit"},
    };
    for (const Case& c : cases) EXPECT_EQ(StackResultName(At(c.first)), At(c.name)) << c.first;
}

}  // namespace
