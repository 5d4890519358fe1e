// The Edit menu driven as the view drives it: picking an item, its dialog
// (played by the test) and its applier as one undo step; the pad picked on
// another layer; Escape; the carried text exploded; codes without a tool.
#include "tests/commands/commandscript.h"

#include "commands/edit.h"
#include "commands/editapply.h"
#include "core/measure.h"
#include "core/undo.h"
#include "pixel/imageslots.h"
#include "pixel/rotate.h"
#include "render/strokefont.h"
#include "resources/commandcodes.rh"
#include "commands/posix/editdialog_fake.h"
#include "dialogs/posix/commanddialogs_fake.h"
#include "dialogs/posix/placedialogs_fake.h"
#include "graphic/dialogcalls.h"
#include "graphic/windowposts.h"

using namespace commandscript;

namespace {

// Drives Edit commands against a fake dialog that the tests script. An answer receives the window
// and the command code, may change the working record as the real dialog would, and returns the
// word handed to the applier; with no answer set, the dialog counts as escaped.
class EditMenuTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        ResetEditDialogFake();
    }
    void TearDown() override {
        // The fake outlives the test, and an answer may hold references to the test's locals, as
        // the one for Locate Component does, so it is dropped here.
        ResetEditDialogFake();
        CommandTest::TearDown();
    }
    // The dialog sets the working record's width and answers the word.
    void AnswerWithWidth(uint16_t key, double width, uint32_t word) {
        // Captured by value, because the answer runs only after this method has returned, when the
        // command opens its dialog.
        TheEditDialogFake().answer = [=](EditingWindow* w, uint32_t) -> intptr_t {
            SetCellDouble(FindSubCell(GetHeaderRecord(w->ActiveDataFile, key), kLineWidth), width);
            return intptr_t(word);
        };
    }
};

TEST_F(EditMenuTest, EditLineThisLineOnlyIsOneUndoStepAndKeepsTheRecord) {
    Line(0, 0, 2, 0, 1, 0.01);
    Cell* other = Line(0, 1, 2, 1, 1, 0.01);
    // 1u << 28 is mode 1 in the top four bits with no property bits set, the same layout
    // LineAnswer builds in the applier tests.
    AnswerWithWidth(kHeaderKeyDefaultLine, 0.05, 1u << 28);
    MoveTo(1, 0);
    EXPECT_EQ(Command(CMD_EDIT_LINE, kSourceKey), 1);
    EXPECT_EQ(TheEditDialogFake().opened, std::vector<uint32_t>{CMD_EDIT_LINE});
    // The edit puts a new cell in the picked line's place, so the line is reached as the neighbour
    // before the other one.
    EXPECT_DOUBLE_EQ(X(PrevMember(other), kLineWidth), 0.05);
    EXPECT_DOUBLE_EQ(X(other, kLineWidth), 0.01);
    EXPECT_EQ(window->PendingCommand, int32_t(CMD_EDIT_LINE));   // pending: the next click edits again
    // The working record keeps the edited width for the next placed line.
    EXPECT_DOUBLE_EQ(X(GetHeaderRecord(head, kHeaderKeyDefaultLine), kLineWidth), 0.05);
    ASSERT_EQ(UndoStep(window, 0), 1);
    // Searching for the width together with its vertices keeps a width written without vertices
    // from deciding the check.
    std::string undone = Text();
    EXPECT_NE(undone.find("Width:.010000\" Vertices:0,0;2,0"), std::string::npos);
    EXPECT_EQ(undone.find("Width:.050000\" Vertices"), std::string::npos);
}

TEST_F(EditMenuTest, EscapeChangesNothingAndMissBeeps) {
    Line(0, 0, 2, 0);
    MoveTo(1, 0);
    EXPECT_EQ(Command(CMD_EDIT_LINE, kSourceKey), 1);   // the fake escapes
    EXPECT_EQ(PurgeUndoStack(head, 1), 0);
    MoveTo(5, 3);
    EXPECT_EQ(Command(CMD_EDIT_LINE, kSourceRepeat), 1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    EXPECT_EQ(TheEditDialogFake().opened.size(), 1u);
}

TEST_F(EditMenuTest, MouseChoiceWaitsForTheClick) {
    Line(0, 0, 2, 0);
    MoveTo(1, 0);
    EXPECT_EQ(Command(CMD_EDIT_LINE, kSourceMouse), 1);
    // The cursor already lies on the line, so it is the mouse source that holds the dialog back,
    // not a miss.
    EXPECT_TRUE(TheEditDialogFake().opened.empty());
    Click(1, 0);
    EXPECT_EQ(TheEditDialogFake().opened, std::vector<uint32_t>{CMD_EDIT_LINE});
}

TEST_F(EditMenuTest, PadOnAnotherLayerIsFoundAndTheLayerStays) {
    Pad(1, 1, 1, 2);
    ASSERT_EQ(CurrentLayer(window), 1);
    // The answer is 0 and touches no record, so the pad type found in the working record below is
    // not the dialog's doing.
    TheEditDialogFake().answer = [](EditingWindow*, uint32_t) { return intptr_t(0); };
    MoveTo(1, 1);
    EXPECT_EQ(Command(CMD_EDIT_PAD, kSourceKey), 1);
    EXPECT_EQ(TheEditDialogFake().opened, std::vector<uint32_t>{CMD_EDIT_PAD});
    // The pad is on layer 2, yet layer 1 stays current; a picked line, by contrast, makes its own
    // layer current.
    EXPECT_EQ(CurrentLayer(window), 1);
    EXPECT_EQ(FindSubCell(GetHeaderRecord(head, kHeaderKeyDefaultPad), kPadType)->subType, 1);
}

TEST_F(EditMenuTest, EditArcOnALineOpensTheLineDialogWithPickFlags) {
    Cell* line = Line(0, 0, 2, 0, 2);
    line->tag |= kItemMarkHighlighted;
    // A bulge cell added after the second end makes this line an arc in shape while its kind stays
    // line, which is why the Line dialog opens.
    ChainAppendValue(FindSubCell(line, kLineY2), kLineBulge, 6, WordOf(0.25), WordOfInt(0));
    TheEditDialogFake().answer = [](EditingWindow*, uint32_t) { return intptr_t(0); };
    MoveTo(0, 0);   // an end lies on the bulged line's arc whichever way it bows
    Command(CMD_EDIT_ARC, kSourceKey);
    ASSERT_EQ(TheEditDialogFake().opened.size(), 1u);
    EXPECT_EQ(TheEditDialogFake().opened[0], uint32_t(CMD_EDIT_LINE));
    EXPECT_EQ(window->EditPickFlags, 4);     // highlighted, top level
    EXPECT_EQ(CurrentLayer(window), 2);      // the line's layer becomes current
}

TEST_F(EditMenuTest, TextStringExplodesOneCarriedTextAndRefusesTwo) {
    ASSERT_EQ(BuildLegacyStrokeFont(), 1);
    ASSERT_EQ(BuildDefaultStrokeFont(), 1);
    Cell* text = NewTextItem(head, 1, 0, 3, 1.0, 0.2, 0, 0, 0, 0, "T");
    MeasureTextLength(text);
    Cell* line = Line(3, 3, 4, 3);
    AddGrabbedItem(window, text, 0);
    AddGrabbedItem(window, line, 0);
    EXPECT_EQ(Command(CMD_EDIT_TEXT_STRING, kSourceKey), 1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    DropGrab(window);
    AddGrabbedItem(window, text, 0);
    EXPECT_EQ(Command(CMD_EDIT_TEXT_STRING, kSourceKey), 1);
    EXPECT_EQ(Carried(), 0);
    int texts = 0, strokes = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        texts += ItemKind(m) == kItemText;
        strokes += ItemKind(m) == kItemLine && m != line;
    }
    EXPECT_EQ(texts, 0);
    EXPECT_GE(strokes, 2);   // a T is two strokes at least
    // The font table is shared by slot number and outlasts the test, so every slot is released.
    for (int font = 0; font < kFontTableSlots; font++) ReleaseFont(font);
}

TEST_F(EditMenuTest, DoderRefusesTwoCarriedItemsWithItsBox) {
    // Answers 0 and plays Beop, unlike the edits above that beep and answer 1. An empty grab shows
    // no message box; the single box counted below comes from the two carried items.
    EXPECT_EQ(Command(CMD_EDIT_DODER_COMPONENT, kSourceKey), 0);   // nothing carried
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beop"});
    AddGrabbedItem(window, Line(0, 0, 1, 0), 0);
    AddGrabbedItem(window, Line(0, 1, 1, 1), 0);
    EXPECT_EQ(Command(CMD_EDIT_DODER_COMPONENT, kSourceKey), 0);
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Doder Component Error");
    EXPECT_EQ(TheMessageBoxFake().shown[0].text.rfind("More than one file element has been grabbed.", 0), 0u);
}

TEST_F(EditMenuTest, LocateComponentPutsTheCursorOnItsInsertionPoint) {
    testitems::Component part = testitems::AddComponent(head, "U3", 30.5, 20.25);
    // Here the answer is not a mode word but the address of the chosen item, so it has to be as
    // wide as a pointer.
    TheEditDialogFake().answer = [&](EditingWindow*, uint32_t) { return reinterpret_cast<intptr_t>(part.item); };
    EXPECT_EQ(Command(CMD_EDIT_LOCATE_COMPONENT, kSourceKey), 1);
    EXPECT_EQ(TheEditDialogFake().opened, std::vector<uint32_t>{CMD_EDIT_LOCATE_COMPONENT});
    EXPECT_DOUBLE_EQ(window->CursorPoint.x, 30.5);
    EXPECT_DOUBLE_EQ(window->CursorPoint.y, 20.25);
    EXPECT_NE(window->CrossHairState, kCrossHairOff);
    WorldPoint before = window->CursorPoint;
    TheEditDialogFake().answer = nullptr;   // escaped: nothing moves
    EXPECT_EQ(Command(CMD_EDIT_LOCATE_COMPONENT, kSourceKey), 1);
    EXPECT_DOUBLE_EQ(window->CursorPoint.x, before.x);
}

TEST_F(EditMenuTest, EditComponentsStartsOnTheComponentUnderTheCursor) {
    // Gives a Component a bounding box in its header cells, with the insertion point at the box's
    // first corner.
    auto boxed = [&](const char* name, double x1, double y1, double x2, double y2) {
        testitems::Component c = testitems::AddComponent(head, name, x1, y1);
        SetCellDouble(FindSubCell(c.header, kCompX1), x1);
        SetCellDouble(FindSubCell(c.header, kCompY1), y1);
        SetCellDouble(FindSubCell(c.header, kCompX2), x2);
        SetCellDouble(FindSubCell(c.header, kCompY2), y2);
    };
    boxed("A", 0, 0, 1, 1);
    Line(5, 5, 6, 5);   // items between Components are not counted
    boxed("B", 2, 0, 3, 1);
    boxed("C", 4, 0, 5, 1);
    ResetPlaceDialogFake();
    // Rows count Components from 1, and 0 means none. The point (2.5, 0.5) is inside B's box, 2 to
    // 3 by 0 to 1, and A comes before it, hence 2; (4, 1) is a corner of C's box and still counts
    // as inside, hence 3.
    const struct { const char* name; double x, y; int row; } cases[] = {
        {"inside the second", 2.5, 0.5, 2},
        {"on the third's edge", 4, 1, 3},
        {"over no Component", 3.5, 3, 0},
    };
    for (const auto& c : cases) {
        MoveTo(c.x, c.y);
        EXPECT_EQ(Command(CMD_EDIT_COMPONENTS, kSourceKey), 1) << c.name;
        ASSERT_FALSE(ThePlaceDialogFake().editComponentsRows.empty()) << c.name;
        EXPECT_EQ(ThePlaceDialogFake().editComponentsRows.back(), c.row) << c.name;
    }
    ResetPlaceDialogFake();
}

TEST_F(EditMenuTest, PixelCommandsWithoutAPixelArrayAndReturnToTextOnABoardBeep) {
    for (uint32_t code : {uint32_t(CMD_EDIT_MIRROR_X), uint32_t(CMD_EDIT_ROTATE_CW), uint32_t(CMD_EDIT_RETURN_TO_TEXT)}) {
        EXPECT_EQ(Command(code, kSourceKey), 1) << code;
        // Reading the sounds also empties the list, so each code is held to a single beep of its
        // own.
        EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"}) << code;
    }
}

TEST_F(EditMenuTest, TextViewsShowTheDocumentAsTextAndAnImageMapAsItsPage) {
    Line(0, 0, 2, 0);
    EXPECT_EQ(Command(CMD_EDIT_TEXT_VIEW, kSourceKey), 1);   // Diagnostic Text View
    EXPECT_EQ(EditorKindOf(window), kEditorText);
    EXPECT_EQ(window->ActiveDataFile, head);
    // The view belongs to the window: only its kind turned to text, and it still shows the same
    // file.
    EXPECT_EQ(DataFileKind(head), kEditorPcb);   // the board stays a board
    EXPECT_TRUE(Sounds().empty());

    // Return to Text View: the image map is written back into its page.
    window->Header.subType = uint8_t((window->Header.subType & 0xF0) | kEditorImageMap);
    // The kind shares subType with other bits, which the mask preserves. The head and the cell it
    // links to are given the same kind as the window.
    head->subType = uint8_t((head->subType & ~kEditorKindMask) | kEditorImageMap);
    head->link->subType = uint8_t((head->link->subType & ~kEditorKindMask) | kEditorImageMap);
    EXPECT_EQ(Command(CMD_EDIT_RETURN_TO_TEXT, kSourceKey), 1);
    EXPECT_EQ(EditorKindOf(window), kEditorText);
    // This time the file itself becomes text, not just the window's view of it.
    EXPECT_EQ(DataFileKind(head), kEditorText);
    EXPECT_TRUE(Sounds().empty());
}

// Each mirror and turn is an undo step of its own: Undo gives the image
// back as it was, Redo turns it again. Pixels 1 2 3 / 4 5 6.
TEST_F(EditMenuTest, MirrorAndTurnThePixelArrayUnderTheCursorAreUndoSteps) {
    AddPixelArray(head, 3, 2, 0, 0, 0, 0.1);
    MoveTo(0.1, 0.1);
    // Selects the array again at each call, since an edit or an undo may leave a different cell or
    // image there.
    auto image = [&] { return GetCurrentImage(SelectPixelArray(window, nullptr)); };
    auto arrays = [&] {
        int n = 0;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) n += ItemKind(m) == kItemPixelArray;
        return n;
    };
    EXPECT_EQ(Command(CMD_EDIT_MIRROR_X, kSourceKey), 1);
    EXPECT_EQ(image()->rowTable[0][0], 3);   // rows reversed: 3 2 1
    EXPECT_EQ(image()->rowTable[0][2], 1);
    // Turns the mirrored image 3 2 1 / 6 5 4: its first column read from the bottom, 6 3, becomes
    // the top row, and three columns by two rows become two by three.
    EXPECT_EQ(Command(CMD_EDIT_ROTATE_CW, kSourceKey), 1);
    EXPECT_EQ(image()->columns, 2);
    EXPECT_EQ(image()->rows, 3);
    EXPECT_EQ(image()->rowTable[0][0], 6);   // 6 3 / 5 2 / 4 1
    EXPECT_EQ(image()->rowTable[0][1], 3);
    EXPECT_TRUE(Sounds().empty());

    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(image()->columns, 3);
    EXPECT_EQ(image()->rows, 2);
    EXPECT_EQ(image()->rowTable[0][0], 3);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(image()->rowTable[0][0], 1);
    EXPECT_EQ(image()->rowTable[1][2], 6);
    EXPECT_EQ(PurgeUndoStack(head, 1), 0) << "two steps, both undone";
    // This one call replays both steps: three rows starting with 6 need the mirror as well as the
    // turn, since a turn alone would start with 4.
    ASSERT_EQ(RedoStep(window, 1), 1);
    EXPECT_EQ(image()->rows, 3);
    EXPECT_EQ(image()->rowTable[0][0], 6);
    EXPECT_EQ(arrays(), 1);
}

TEST_F(EditMenuTest, CodesWithoutAToolPlayBeop) {
    // All four share the high byte 0x45, the letter E, so they belong to the Edit menu and differ
    // only in the item byte.
    for (uint32_t code : {17702u, 17717u, 17746u, 17760u}) {
        EXPECT_EQ(Command(code, kSourceKey), 1) << code;
        EXPECT_EQ(Sounds(), std::vector<std::string>{"Beop"}) << code;
    }
    EXPECT_EQ(Items(), 0);
}

TEST_F(EditMenuTest, QueryItemsOpensItsWindowOrClosesIt) {
    ResetCommandDialogFake();
    TheCommandDialogFake().toolsOpen = true;
    EXPECT_EQ(Command(CMD_EDIT_QUERY_ITEMS, kSourceKey), 1);
    EXPECT_EQ(TheCommandDialogFake().toolsOpened, std::vector<int>{kQueryWindow});
    // Open: the command posts it the cancel that closes it.
    window->ToolWindows[kQueryWindow] = reinterpret_cast<WindowHandle>(0x1234);
    // The handle is only a number put in the slot; that is enough because posts are recorded here
    // instead of being sent.
    RecordedWindowPosts().clear();
    EXPECT_EQ(Command(CMD_EDIT_QUERY_ITEMS, kSourceKey), 1);
    ASSERT_EQ(RecordedWindowPosts().size(), 1u);
    EXPECT_EQ(RecordedWindowPosts()[0].tool, kQueryWindow);
    EXPECT_EQ(RecordedWindowPosts()[0].wParam, kCmdCancel);
    window->ToolWindows[kQueryWindow] = nullptr;
    // Query Sequence shares the slot: with Query Items open it closes it.
    window->ToolWindows[kQueryWindow] = reinterpret_cast<WindowHandle>(0x1234);
    RecordedWindowPosts().clear();
    EXPECT_EQ(Command(CMD_EDIT_QUERY_SEQUENCE, kSourceKey), 1);
    ASSERT_EQ(RecordedWindowPosts().size(), 1u);
    EXPECT_EQ(RecordedWindowPosts()[0].tool, kQueryWindow);
    window->ToolWindows[kQueryWindow] = nullptr;
    EXPECT_EQ(Command(CMD_EDIT_QUERY_SEQUENCE, kSourceKey), 1);
    // Four commands have run but only two opened a window; the two in between posted a cancel
    // instead.
    EXPECT_EQ(TheCommandDialogFake().toolsOpened, (std::vector<int>{kQueryWindow, kToolQuerySequence}));
    // A window that cannot open beeps.
    TheCommandDialogFake().toolsOpen = false;
    Command(CMD_EDIT_QUERY_ITEMS, kSourceKey);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    ResetCommandDialogFake();
}

TEST_F(EditMenuTest, QuickZoomOpensItsWindowOrClosesIt) {
    ResetCommandDialogFake();
    TheCommandDialogFake().toolsOpen = true;
    EXPECT_EQ(Command(CMD_EDIT_QUICK_ZOOM, kSourceKey), 1);
    EXPECT_EQ(TheCommandDialogFake().toolsOpened, std::vector<int>{kQuickZoomWindow});
    EXPECT_TRUE(Sounds().empty());
    window->ToolWindows[kQuickZoomWindow] = reinterpret_cast<WindowHandle>(0x1234);
    RecordedWindowPosts().clear();
    EXPECT_EQ(Command(CMD_EDIT_QUICK_ZOOM, kSourceKey), 1);
    ASSERT_EQ(RecordedWindowPosts().size(), 1u);
    EXPECT_EQ(RecordedWindowPosts()[0].tool, kQuickZoomWindow);
    EXPECT_EQ(RecordedWindowPosts()[0].wParam, kCmdCancel);
    window->ToolWindows[kQuickZoomWindow] = nullptr;
    ResetCommandDialogFake();
}

}  // namespace
