// The Block menu's own settings dialogs without their windows: Build
// Component's fields, Block Copy's increment, the block's layers and its
// rotate/scale/mirror transform applied to what Block Move carries.
#include "tests/commands/commandscript.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "commands/block.h"
#include "commands/posix/blockdialog_fake.h"
#include "core/geometry.h"
#include "dialogs/blockdialogs.h"
#include "dialogs/fieldtext.h"
#include "dialogs/shellcalls.h"
#include "graphic/grabtransform.h"
#include "resources/commandcodes.rh"

using namespace commandscript;

namespace {

// Runs the block dialogs' open, change and store functions directly on the window and document
// that CommandTest sets up. Opening fills a set of fields from the window, the test edits them,
// and storing or confirming writes them back, where a second opening or a later block command
// shows the effect. The defined block and the window's BlockTransform carry over from one dialog
// to the next within a test, so a step starts from what the one before left. A rectangle has to be
// defined before layers can be stored or a block moved.
class BlockDialogs : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // Layer 5 leaves a gap after 1 and 2, so list positions and layer numbers differ.
        testfiles::AddLayer(head, 5, kLayerCopper, "Inner");
        TheBlockDialogFake() = BlockDialogFake{};
        window->BlockTransform = NoBlockTransform();
    }
    void TearDown() override {
        // Done before the base class tears down, while the window can still be used.
        window->BlockTransform = NoBlockTransform();
        CommandTest::TearDown();
    }
    // Clicks two opposite corners and then the first one again. Later moves are measured from that
    // first corner.
    void DefineRectangle(double x0, double y0, double x1, double y1) {
        ASSERT_EQ(Command(CMD_BLOCK_RECTANGLE, kSourceKey), 1);
        Click(x0, y0);
        Click(x1, y1);
        Click(x0, y0);
    }
    std::vector<int> BlockLayers() {
        std::vector<int> layers;
        // Without a defined block the loop does not run and the list is empty. Other cells in the
        // chain are passed over by their tag.
        for (Cell* s = window->DefinedBlock ? window->DefinedBlock->link : nullptr; s; s = s->link)
            if (s->tag == kBlockLayerEntry) layers.push_back(s->value);
        return layers;
    }
    // Block Move of the block (corner at the origin), dropped at (x, y):
    // the moved line's end points.
    std::vector<double> MoveLine(const std::function<void()>& whileCarried, double x, double y) {
        // Kept in a member for the test to check, since a fatal assertion cannot stand in a
        // function that returns a value.
        moveStarted = Command(CMD_BLOCK_MOVE, kSourceKey) == 1;
        // Runs between the command and the dropping click, so a dialog confirmed here acts on a
        // block still being carried.
        whileCarried();
        Click(x, y);
        // The members form a ring that ends back at head. The first line without a fill vertex is
        // taken; if there is none the result is empty, so callers check the size before indexing.
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (ItemKind(m) == kItemLine && !FirstFillVertex(m))
                return {X(m, kLineX1), X(m, kLineY1), X(m, kLineX2), X(m, kLineY2)};
        return {};
    }
    bool moveStarted = false;
};

TEST_F(BlockDialogs, BuildComponentFieldsAndLabels) {
    BlockComponentFields f;
    OpenBlockComponentDialog(window, &f);
    EXPECT_EQ(f.labels[0], "") << "a board keeps the template's first label";
    EXPECT_EQ(f.labels[2], std::string(ComponentParameterName(2)) + ":");
    for (int n = 0; n < kBlockComponentFieldCount; n++) EXPECT_EQ(f.fields[n], "");

    // Only the editor kind bits change, which turns the same document into a schematic for one
    // opening; they are set back to a board below.
    head->subType = uint8_t((head->subType & ~kEditorKindMask) | kEditorSchematic);
    OpenBlockComponentDialog(window, &f);
    EXPECT_EQ(f.labels[0], "Symbol:");
    EXPECT_EQ(f.labels[9], "PCB Pattern:");
    head->subType = uint8_t((head->subType & ~kEditorKindMask) | kEditorPcb);

    f.fields[0] = "DIP14";
    f.fields[1] = "U7";
    f.fields[8] = std::string(300, 'x');
    const std::string answer = BlockComponentAnswer(f);
    // Seven bars follow U7: one closes it and six close the empty fields 2 to 7. The 300
    // characters of field 8 are cut to the limit.
    EXPECT_EQ(answer, "|DIP14|U7|||||||" + std::string(kComponentFieldLimit, 'x') + "|");
    // The window's buffer holds what fits and says so when a text was cut.
    EXPECT_EQ(StoreBlockComponentAnswer(window, "|DIP14|U7||||||||"), 1);
    EXPECT_STREQ(window->ParameterBuffer.text, "|DIP14|U7||||||||");
    EXPECT_EQ(StoreBlockComponentAnswer(window, answer), 0);
    // A return of 0 does not mean nothing was stored: the buffer is filled to its last character
    // before the terminator.
    EXPECT_EQ(std::strlen(window->ParameterBuffer.text), sizeof window->ParameterBuffer.text - 1);
}

TEST_F(BlockDialogs, CopyIncrement) {
    // Text that does not start with a number counts as 0, while a leading blank is skipped.
    const std::pair<const char*, int> cases[] = {{"", 0}, {"10", 10}, {"abc", 0}, {" 7", 7}};
    for (const auto& [text, increment] : cases) {
        EXPECT_EQ(BlockCopyIncrement(BlockCopyFields{text}), increment) << '"' << text << '"';
    }
}

TEST_F(BlockDialogs, LayersOfTheBlock) {
    BlockLayersFields f;
    OpenBlockLayersDialog(window, &f);
    EXPECT_EQ(StoreBlockLayers(window, f), 0) << "no block: the dialog stays open";

    DefineRectangle(0, 0, 4, 4);
    ASSERT_EQ(BlockLayers(), (std::vector<int>{1, 2, 5}));
    OpenBlockLayersDialog(window, &f);
    // A reference into f, so it follows each toggle and the selection set through it is what gets
    // stored.
    ListFill& fill = f.layers;
    ASSERT_EQ(fill.entries.size(), 3u);
    EXPECT_EQ(fill.selected, (std::vector<int>{0, 1, 2}));

    ToggleAllBlockLayers(&f);
    EXPECT_TRUE(fill.selected.empty()) << "some selected: none";
    ToggleAllBlockLayers(&f);
    EXPECT_EQ(fill.selected.size(), 3u) << "none selected: all";

    // The selection holds list positions, not layer numbers: positions 0 and 2 of {1, 2, 5} keep
    // layers 1 and 5.
    fill.selected = {0, 2};
    ASSERT_EQ(StoreBlockLayers(window, f), 1);
    EXPECT_EQ(BlockLayers(), (std::vector<int>{1, 5}));
    OpenBlockLayersDialog(window, &f);
    EXPECT_EQ(f.layers.selected, (std::vector<int>{0, 2}));

    // Only lines on the block's layers are inside it now.
    Cell* top = Line(1, 1, 2, 1);
    // Both lines lie within the 4 by 4 rectangle, so only the layer can tell them apart; this one
    // is on layer 2, which was just dropped.
    Cell* bottom = AddItem(head, MakeItemTagWord(kItemLine, 0, 2),
                           {{kLineWidth, 0.01}, {kLineX1, 1}, {kLineY1, 2}, {kLineX2, 2}, {kLineY2, 2}});
    WindowShape shape(window);
    EXPECT_NE(ClassifyItemInBlock(&shape.shape, top, &shape.shape.layers), 0);
    EXPECT_EQ(ClassifyItemInBlock(&shape.shape, bottom, &shape.shape.layers), 0);
}

TEST_F(BlockDialogs, RotateOpensWithTheWindowsTransform) {
    // Flag 8 alone opens as the "scale Y only" box.
    window->BlockTransform.BlockTransformFlags = 8;
    BlockRotateFields f;
    OpenBlockRotateDialog(window, &f);
    EXPECT_FALSE(f.mirrorX);
    EXPECT_FALSE(f.mirrorY);
    EXPECT_FALSE(f.scaleXOnly);
    EXPECT_TRUE(f.scaleYOnly);
    EXPECT_DOUBLE_EQ(ReadRealText(f.scale.c_str()), 1.0);

    // The boxes of a pair exclude each other.
    CheckTransformBox(&f, BLOCK_SCALE_X_ONLY, true);
    EXPECT_FALSE(f.scaleYOnly);
    CheckTransformBox(&f, BLOCK_MIRROR_X, true);
    CheckTransformBox(&f, BLOCK_MIRROR_Y, true);
    // Checking the second mirror box clears the first but leaves the scale pair as it was.
    EXPECT_FALSE(f.mirrorX);
    EXPECT_TRUE(f.scaleXOnly);

    // A unit change converts the rotation typed.
    f.rotation = "0.25";
    f.rotationUnit.selection = kAngleUnitTurns;
    ChangeBlockRotateUnit(&f, 1);
    EXPECT_EQ(f.rotationUnit.selection, 1);
    // 0.25 turns times 360 gives 90 degrees. Confirming converts back, so the window again holds
    // 0.25.
    EXPECT_DOUBLE_EQ(ReadRealText(f.rotation.c_str()), 90.0);
    ASSERT_EQ(ConfirmBlockRotate(window, f), 1);
    EXPECT_DOUBLE_EQ(BlockTransformRotation(window), 0.25);
    // The boxes still checked, mirror Y and scale X only, make up bits 2 and 4; the 8 from the
    // start is gone.
    EXPECT_EQ(BlockTransformFlags(window), 2u | 4u);
}

TEST_F(BlockDialogs, RotateConfirmTransformsWhatBlockMoveCarries) {
    Line(1, 1, 2, 2);
    DefineRectangle(0, 0, 4, 4);
    // Opens the dialog afresh each time, so a change is made on top of the transform the window
    // holds at that moment.
    auto confirm = [&](const std::function<void(BlockRotateFields&)>& change) {
        BlockRotateFields f;
        OpenBlockRotateDialog(window, &f);
        change(f);
        ConfirmBlockRotate(window, f);
    };
    const std::vector<double> plain = MoveLine([] {}, 1, 2);
    ASSERT_TRUE(moveStarted);
    // The corner goes from (0, 0) to (1, 2), so (1, 1)-(2, 2) becomes (2, 3)-(3, 4).
    ASSERT_EQ(plain, (std::vector<double>{2, 3, 3, 4}));

    // Unchanged: nothing happens to the carried line.
    std::vector<double> same = MoveLine([&] { confirm([](BlockRotateFields&) {}); }, 0, 0);
    // The drop point is a place for the corner, not a step: dropping at (0, 0) undoes the move
    // before.
    EXPECT_EQ(same, (std::vector<double>{1, 1, 2, 2}));

    // A mirror checked and unchecked again while carrying: once each way.
    std::vector<double> back = MoveLine([&] {
        confirm([](BlockRotateFields& f) { CheckTransformBox(&f, BLOCK_MIRROR_Y, true); });
        confirm([](BlockRotateFields& f) { CheckTransformBox(&f, BLOCK_MIRROR_Y, false); });
    }, 0, 0);
    EXPECT_EQ(back, (std::vector<double>{1, 1, 2, 2}));
    std::vector<double> mirrored = MoveLine([&] { confirm([](BlockRotateFields& f) { CheckTransformBox(&f, BLOCK_MIRROR_Y, true); }); }, 0, 0);
    ASSERT_EQ(mirrored.size(), 4u);
    // The line's run times its rise was 1 * 1. Mirroring one axis flips one sign, so the product
    // is -1 wherever the mirror line lies.
    EXPECT_DOUBLE_EQ((mirrored[2] - mirrored[0]) * (mirrored[3] - mirrored[1]), -1.0) << "the slope turned over";
    // Clears the mirror so that the next dialog opens with scale 1 and no box checked.
    window->BlockTransform = NoBlockTransform();

    // The scale from 1 to 2 doubles what is carried.
    std::vector<double> doubled = MoveLine([&] { confirm([](BlockRotateFields& f) { f.scale = "2"; }); }, 0, 0);
    ASSERT_EQ(doubled.size(), 4u);
    // Only the length is compared, as the line is still mirrored from the step before; it grows
    // from the root of 2 to twice that.
    EXPECT_DOUBLE_EQ(std::hypot(doubled[2] - doubled[0], doubled[3] - doubled[1]), 2.0 * std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(BlockTransformScale(window), 2.0);
}

}  // namespace
