// Text explosion: the strokes made of a text draw the pixels the text drew
// (a golden image of the strokes, compared with the text's own rendering),
// and one undo brings the text back and takes the strokes away.
#include <gtest/gtest.h>

#include <string>

#include "commands/editexplode.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/tables.h"
#include "core/undo.h"
#include "graphic/view.h"
#include "render/strokefont.h"
#include "tests/render/image_compare.h"
#include "tests/render/renderdoc.h"

namespace {

// Works on a two-layer document whose members form a ring closed by head, so walks run from
// NextMember(head) until head comes round again. Rendering frees the stroke fonts, so a test that
// explodes texts after a Render() has to call Fonts() in between.
class ExplodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Built before the first text is made, because Text() measures each text with the font's
        // advances.
        Fonts();
        window = NewDocumentWindow(2);
        head = window->ActiveDataFile;
        GetLayerByName(head, kLayerSilk, 0x808080, 0, "Pads");
        GetLayerByName(head, kLayerSilk, 0xFFFFFF, 0, "Silk");
        GetHeaderSubCell(head, kHeaderKeyDisplay, 0x21)->a.u = 0x30303;   // texts and lines with their pens
        GetHeaderSubCell(head, kHeaderKeyDisplay, 0x24)->a.u = 0;
        GetHeaderSubCell(head, kHeaderKeyDisplay, 0x22)->a.d = 0;
        SetCurrentLayer(window, 1);
    }
    void TearDown() override {
        FreeDocumentWindow(window);
        // Goes over the whole table because a test may end with the fonts built, as the undo test
        // does, or already freed by a render.
        for (int font = 0; font < kFontTableSlots; font++) ReleaseFont(font);
    }
    Cell* Text(double x, double y, double height, const char* text, double rotation = 0) {
        Cell* item = NewTextItem(head, 1, 0, 3, 1.0, height, 0, x, y, rotation, text);
        MeasureTextLength(item);
        return item;
    }
    // The render builds the fonts and frees them again.
    void Fonts() {
        ASSERT_EQ(BuildLegacyStrokeFont(), 1);
        ASSERT_EQ(BuildDefaultStrokeFont(), 1);
    }
    RenderedImage Render() {
        RenderView view;
        view.width = 360;
        view.height = 240;
        view.zoom = 100;
        RenderedImage image;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning an image cannot do.
        EXPECT_EQ(RenderDocument(window, view, &image), 1);
        return image;
    }
    std::vector<Cell*> Texts() {
        std::vector<Cell*> texts;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (ItemKind(m) == kItemText) texts.push_back(m);
        return texts;
    }
    int Kinds(uint8_t kind) {
        int n = 0;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) n += ItemKind(m) == kind;
        return n;
    }
    EditingWindow* window = nullptr;
    Cell* head = nullptr;
};

// Compares pixel by pixel over the size of a, so b must be at least as large. Both pictures come
// from Render() at 360 x 240.
int Differing(const RenderedImage& a, const RenderedImage& b) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); i++) n += a.pixels[i] != b.pixels[i];
    return n;
}
int Inked(const RenderedImage& a) {
    int n = 0;
    for (uint32_t p : a.pixels) n += p != 0;
    return n;
}

TEST_F(ExplodeTest, StrokesDrawTheTextsPixels) {
    Text(0.2, 1.8, 0.3, "abc 0123");
    Cell* mirrored = Text(0.2, 1.2, 0.3, "Rgo");
    FindSubCell(mirrored, kTextFormat)->subType = kTextMirrored;
    // The mirrored text carries its measured length negated, and its x goes from 0.2 to 1.6.
    SetCellDouble(FindSubCell(mirrored, kTextLength), -CellDouble(FindSubCell(mirrored, kTextLength)));
    SetCellDouble(FindSubCell(mirrored, kTextX), 1.6);
    Cell* turned = Text(2.6, 0.3, 0.25, "Q8@", 0.125);
    // The literal is split because a hex escape takes every hex digit that follows; in one piece,
    // c and d would become part of \xFF.
    Cell* lines = Text(0.2, 0.7, 0.2, "AB\xFF" "cd");
    FindSubCell(lines, kTextFormat)->b.u = uint64_t(4) << kTextStyleShift;   // underlined
    Cell* wide = Text(0.9, 0.25, 0.2, "o2e");
    ChainAppendValue(FindSubCell(wide, kTextFormat), kTextAspect, 4, WordOf(2.0), WordOfInt(0));   // arcs become chords
    // Text() measured the length before the aspect cell was there, so it is measured again with
    // the aspect of 2.
    MeasureTextLength(wide);
    RenderedImage text = Render();
    // Guards the comparison below: two blank pictures would also differ in 0 pixels.
    ASSERT_GT(Inked(text), 2000);
    Fonts();
    // Texts() is evaluated once, before the first explosion, so taking texts out of the ring does
    // not disturb the loop.
    for (Cell* t : Texts()) ASSERT_EQ(ExplodeText(window, t), 1);
    EXPECT_TRUE(Texts().empty());
    RenderedImage strokes = Render();
    EXPECT_TRUE(MatchesGolden("explode_text_strokes", strokes.pixels.data(), strokes.width, strokes.height,
                              strokes.width));
    // The golden image pins the strokes down, while this comparison holds them to the text's own
    // rendering with no tolerance at all.
    EXPECT_EQ(Differing(text, strokes), 0) << "of " << Inked(text) << " inked pixels";
}

TEST_F(ExplodeTest, OneUndoTakesBackTheWholeExplosion) {
    Cell* plain = Text(0.2, 1.8, 0.3, "abc");
    // The colour hangs in the chain behind the height; each stroke made of the text has to carry
    // the same 0x00FF00.
    Cell* colour = ChainAppendValue(FindSubCell(plain, kTextHeight), kTextColor, 0, WordOfInt(0x00FF00), WordOfInt(-1));
    (void)colour;
    ASSERT_EQ(ExplodeText(window, plain), 1);
    int lines = Kinds(kItemLine), arcs = Kinds(kItemArc);
    // Three letters have to give at least four strokes, so the loop below cannot pass on an empty
    // result.
    EXPECT_GT(lines + arcs, 3);
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (ItemKind(m) != kItemLine && ItemKind(m) != kItemArc) continue;
        EXPECT_EQ(ItemLayer(m), 1);
        // Lines and arcs are both asked for their colour by kLineColor. The check is fatal because
        // the next line reads through the pointer.
        ASSERT_NE(FindSubCell(m, kLineColor), nullptr);
        EXPECT_EQ(FindSubCell(m, kLineColor)->a.u32[0], 0x00FF00u);
    }
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Kinds(kItemLine) + Kinds(kItemArc), 0);
    ASSERT_EQ(Texts().size(), 1u);
    // The undo has to bring back the very same cell, not a copy, so pointers to the text held from
    // before stay good.
    EXPECT_EQ(Texts()[0], plain);
    // Without an item or without a window nothing is done and 0 comes back.
    EXPECT_EQ(ExplodeText(window, nullptr), 0);
    EXPECT_EQ(ExplodeText(nullptr, plain), 0);
}

}  // namespace
