// The Capture window's marks: the track of a picked line as a table (it ends
// at pads but vias and dots, crosses vias onto other layers, goes through
// dots on its own layer only, passes over lines without a width), lines
// before pads, a component with what it holds, and the default types.
#include "tests/commands/commandscript.h"

#include "core/settings.h"
#include "dialogs/capturemarks.h"
#include "platform/posix/clipboard_fake.h"

using namespace commandscript;

namespace {

class CaptureMarksTest : public CommandTest {
protected:
    static bool Marked(const Cell* item) { return (item->tag & 0x30) == 0x20; }
};

TEST_F(CaptureMarksTest, TheTrackOfAPickedLine) {
    struct Case {
        const char* name;
        int padType;           // at (1, 0); -1 none
        uint16_t nextLayer;    // of the line from (1, 0) to (2, 0)
        double nextWidth;
        bool followed;
        int marked;
    };
    const Case cases[] = {
        {"two lines meeting", -1, 1, 0.01, true, 2},
        {"ends at a through-hole pad", 1, 1, 0.01, false, 1},
        {"ends at a surface pad", 6, 1, 0.01, false, 1},
        {"crosses a via onto another layer", 3, 2, 0.01, true, 3},
        {"through a dot on the same layer", 7, 1, 0.01, true, 3},
        {"but not onto another layer", 7, 2, 0.01, false, 2},
        {"not a line without a width", -1, 1, 0.0, false, 1},
        {"nor one on another layer", -1, 2, 0.01, false, 1},
    };
    for (const Case& c : cases) {
        Cell* first = Line(0, 0, 1, 0, 1);
        Cell* pad = c.padType >= 0 ? Pad(1, 0, uint8_t(c.padType), 1, 0.05) : nullptr;
        Cell* next = Line(1, 0, 2, 0, c.nextLayer, c.nextWidth);
        window->CursorPoint = {0.5, 0};
        EXPECT_EQ(UpdateCaptureMarks(window, 1), c.marked) << c.name;
        EXPECT_TRUE(Marked(first)) << c.name;
        EXPECT_EQ(Marked(next), c.followed) << c.name;
        for (Cell* m : {first, pad, next})
            if (m) ReleaseCellTree(m);
    }
}

TEST_F(CaptureMarksTest, LinesFirstThenTheOtherTypesAndComponentsWhole) {
    EXPECT_EQ(ReadCaptureItemFlags(), kDefaultCaptureFlags);
    Cell* line = Line(0, 0, 2, 0);
    Cell* pad = Pad(1, 0, 1, 1, 0.2);
    window->CursorPoint = {1, 0};
    UpdateCaptureMarks(window, kDefaultCaptureFlags);
    EXPECT_TRUE(Marked(line));
    EXPECT_FALSE(Marked(pad));
    UpdateCaptureMarks(window, 4);   // pads only: the line's mark goes
    EXPECT_FALSE(Marked(line));
    EXPECT_TRUE(Marked(pad));
    pad->tag |= kItemMarkHighlighted;   // a highlight of another tool goes too
    window->CursorPoint = {5, 5};
    EXPECT_EQ(UpdateCaptureMarks(window, kDefaultCaptureFlags), 0);
    EXPECT_EQ(pad->tag & 0x30, 0);

    Component part = AddComponent(head, "U1", 8, 8);
    Cell* inner = AddItem(part.head, MakeItemTagWord(kItemPad, 1, 1),
                          {{kPadCenterX, 8.0}, {kPadCenterY, 8.0}, {kPadSizeX, 0.2}, {kPadSizeY, 0.2}});
    ComponentExtents(part.item, nullptr, 0);
    window->CursorPoint = {8, 8};
    EXPECT_EQ(UpdateCaptureMarks(window, 64), 2);
    EXPECT_TRUE(Marked(inner));
    EXPECT_TRUE(Marked(part.item));
}

}  // namespace

namespace {

class CaptureCopyTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        TheClipboardFake() = ClipboardFake{};
    }
    void TearDown() override {
        TheClipboardFake() = ClipboardFake{};
        CommandTest::TearDown();
    }
    // The record lines of the clipboard text, after its heading.
    static std::vector<std::string> Records(const std::string& text) {
        std::vector<std::string> lines;
        size_t at = text.find("\r\n\r\n");
        EXPECT_EQ(text.substr(0, at), "Quorvanta Clipboard Data");
        for (size_t p = at + 4; p < text.size();) {
            size_t end = text.find("\r\n", p);
            lines.push_back(text.substr(p, end - p));
            p = end + 2;
        }
        return lines;
    }
};

TEST_F(CaptureCopyTest, RecordsRelativeToTheirReferencePoint) {
    Pad(3, 2, 1, 1, 0.2);
    window->CursorPoint = {3.05, 2};
    ASSERT_EQ(UpdateCaptureMarks(window, 4), 1);
    std::vector<std::string> pad = Records(CaptureClipboardText(window));
    ASSERT_EQ(pad.size(), 1u);
    EXPECT_NE(pad[0].find("0,0"), std::string::npos) << pad[0];   // at its own centre
    EXPECT_EQ(pad[0].find(".05"), std::string::npos) << pad[0];   // not relative to the cursor
    // A track of two lines: relative to the cursor.
    Line(0, 0, 1, 0);
    Line(1, 0, 1, 1);
    window->CursorPoint = {0.5, 0};
    ASSERT_EQ(UpdateCaptureMarks(window, 1), 2);
    std::vector<std::string> track = Records(CaptureClipboardText(window));
    ASSERT_EQ(track.size(), 2u);
    EXPECT_NE(track[0].find("-.5"), std::string::npos) << track[0];
    EXPECT_EQ(CopyCaptureMarks(window), 1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Peep"});
    EXPECT_EQ(TheClipboardFake().text, CaptureClipboardText(window));
}

TEST_F(CaptureCopyTest, NothingMarkedOrARefusedClipboardBeepsAndKeepsTheMarks) {
    EXPECT_EQ(CopyCaptureMarks(window), 0);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    Cell* line = Line(0, 0, 1, 0);
    window->CursorPoint = {0.5, 0};
    UpdateCaptureMarks(window, 1);
    TheClipboardFake().refuseText = true;
    EXPECT_EQ(CopyCaptureMarks(window), 0);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    EXPECT_EQ(line->tag & 0x30, 0x20);
}

}  // namespace
