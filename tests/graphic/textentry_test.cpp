// In-place text entry: typing over or into a text, Backspace, Del and the
// caret and word moves, Enter storing with one undo step or nothing when
// nothing changed, Esc keeping the old text, a new text, a buffer that never
// overflows, and a pin label renamed together with its pad's pin.
#include "graphic/textentry.h"

#include <gtest/gtest.h>

#include <string>

#include "core/datafile.h"
#include "core/items.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "core/units.h"
#include "graphic/keycommand.h"
#include "graphic/view.h"
#include "platform/posix/sound_fake.h"
#include "tests/graphic/graphicdoc.h"

using graphicdoc::GraphicDocument;
using graphicdoc::PcbHead;

namespace {

std::string ItemText(Cell* item) {
    Cell* t = item->link;
    while (t && t->tag != 0) t = t->link;
    char text[256] = {};
    if (t) CopyCellText(text, sizeof text, t);
    return text;
}

class TextEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(doc.Read(PcbHead() + "Text:: InsertionPoint:1,1 Height:.1\" Length:.3 Data:R12\r\n"
                                       "Text:: InsertionPoint:1,2 Height:.1\" Length:.3 Data:two  words\r\n"
                                       "END OF FILE\r\n"),
                  0xDEADu);
        w = doc.window;
        w->WindowRect = {0, 0, 400, 300};
        w->Zoom = 100;
        original = doc.Write();
        ResetSoundFake();
    }
    void TearDown() override {
        if (w->KeyHook) TextEntryKey(w, 0x011B, 0);
    }
    void Keys(std::initializer_list<int> codes) {
        for (int c : codes) GraphicKeyCode(w, c);
    }
    static int Beeps() { return int(TheSoundFake().played.size()) + TheSoundFake().beeps; }
    GraphicDocument doc;
    EditingWindow* w = nullptr;
    std::string original;
};

TEST_F(TextEntryTest, TypingReplacesOrInsertsAndEnterStoresWithOneUndo) {
    Cell* item = doc.Item(0);
    ASSERT_EQ(TextEntryKey(w, uintptr_t(item), 1), 1);
    EXPECT_EQ(item->tag, kItemText | 0x80);   // left out of the drawing while typed
    Keys({0x0635});                            // "5" as the first key types over the text
    EXPECT_STREQ(TextEntryOf(w)->text, "5");
    TextEntryKey(w, 0x011B, 0);                // Esc: the old text stays
    EXPECT_EQ(ItemText(item), "R12");
    EXPECT_EQ(item->tag, kItemText);

    TextEntryKey(w, uintptr_t(item), 1);
    Keys({0x4F00, 0x0635});   // End first keeps the text: 5 goes behind it
    EXPECT_STREQ(TextEntryOf(w)->text, "R125");
    Keys({0x4B00, 0x4B00, 0x0E08, 0x5300});   // Left, Left, BS, Del
    EXPECT_STREQ(TextEntryOf(w)->text, "R5");
    Keys({0x2000});   // Alt+D: the degree sign
    EXPECT_STREQ(TextEntryOf(w)->text, "R\xB0" "5");
    Keys({0x1C0D});
    EXPECT_EQ(w->KeyHook, nullptr);
    EXPECT_EQ(ItemText(item), "R\xB0" "5");
    ASSERT_EQ(UndoStep(w, 0), 1);
    EXPECT_EQ(ItemText(doc.Item(0)), "R12");
    EXPECT_EQ(UndoStep(w, 0), 0);
    EXPECT_EQ(doc.Write(), original);
}

TEST_F(TextEntryTest, EnterWithoutAChangeTouchesNothing) {
    TextEntryKey(w, uintptr_t(doc.Item(0)), 1);
    Keys({0x4D00, 0x4B00, 0x1C0D});
    EXPECT_EQ(UndoStep(w, 0), 0);
    EXPECT_EQ(doc.Write(), original);
}

TEST_F(TextEntryTest, CaretAndWordMovesAndTheirLimits) {
    TextEntryKey(w, uintptr_t(doc.Item(1)), 1);
    TextEntryState* e = TextEntryOf(w);
    int before = Beeps();
    Keys({0x4B00});   // Left at 0
    EXPECT_EQ(Beeps(), before + 1);
    Keys({0x7400});   // ^Right: before the second word, past both blanks
    EXPECT_EQ(e->caret, 5);
    Keys({0x7300});   // ^Left: back to the start of the first word
    EXPECT_EQ(e->caret, 0);
    Keys({0x4F00});
    EXPECT_EQ(e->caret, 10);
    before = Beeps();
    Keys({0x4D00, 0x5300});   // Right and Del at the end
    EXPECT_EQ(Beeps(), before + 2);
}

TEST_F(TextEntryTest, TheBufferNeverOverflows) {
    TextEntryKey(w, uintptr_t(doc.Item(0)), 1);
    for (int i = 0; i < kEntryTextSize + 50; i++) GraphicKeyCode(w, 0x1E61);
    EXPECT_EQ(std::strlen(TextEntryOf(w)->text), size_t(kEntryTextSize - 1));
    TextEntryKey(w, 0x011B, 0);
}

TEST_F(TextEntryTest, ANewTextIsAddedAtTheCursor) {
    w->CursorPoint = {2.5, 0.5};
    ASSERT_EQ(TextEntryKey(w, 0, 1), 1);
    Keys({0x1E41, 0x3042, 0x1C0D});   // A, B, Enter
    Cell* added = PrevMember(doc.head);
    ASSERT_EQ(ItemKind(added), kItemText);
    EXPECT_EQ(ItemText(added), "AB");
    EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(added, kTextX)), 2.5);
    ASSERT_EQ(UndoStep(w, 0), 1);
    EXPECT_EQ(ItemText(PrevMember(doc.head)), "two  words");   // the new text is gone again
}

// A ratio default unit marks its factor with the ratio's precision; a new
// text takes the unit's decimals for its place, and those must stay a
// count of decimals, or the place would be read as a ratio of its own bits.
TEST(TextEntryUnits, ANewTextInARatioDefaultUnitKeepsItsPlace) {
    GraphicDocument doc;
    ASSERT_NE(doc.Read(PcbHead() + "Units:: Default:1/1000th Table:1mm\r\nEND OF FILE\r\n"), 0xDEADu);
    EditingWindow* w = doc.window;
    w->WindowRect = {0, 0, 400, 300};
    w->Zoom = 100;
    LoadUnitsTable(w);
    w->CursorPoint = {2.5, 0.5};
    ASSERT_EQ(TextEntryKey(w, 0, 1), 1);
    for (int code : {0x1E41, 0x1C0D}) GraphicKeyCode(w, code);   // A, Enter
    Cell* added = PrevMember(doc.head);
    ASSERT_EQ(ItemKind(added), kItemText);
    for (uint8_t tag : {kTextX, kTextY, kTextLength}) {
        const Cell* c = FindSubCell(added, tag);
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(IsRatioCell(c)) << int(tag);
    }
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(added, kTextX)), 2.5);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(added, kTextY)), 0.5);
}

TEST(TextEntryPins, APinLabelRenamesItsPadInOneUndoStep) {
    GraphicDocument board;
    ASSERT_NE(board.Read(PcbHead() +
                         "Layer:: Type:0 Screen:+FFFFFF Print:-000000 Name:Silk\r\n"
                         "Layer:: Type:4 Screen:+FF0000 Print:-000000 Name:Symbols\r\n"
                         "Layer:: Type:6 Screen:+00FF00 Print:-000000 Name:Schematic\r\n"
                         "Layer:: Type:7 Screen:+0000FF Print:-000000 Name:Three\r\n"
                         "Layer:: Type:7 Screen:+0000FF Print:-000000 Name:Four\r\n"
                         "Layer:: Type:7 Screen:+0000FF Print:-000000 Name:\"Pin numbers\"\r\n"
                         "Pad:: Layer:\"Schematic\" Type:T0 Center:1.02,1 Size:.05\" Pin:3\r\n"
                         "Text:: Layer:5 InsertionPoint:1,1 Height:.06\" Length:.03 Data:3\r\n"
                         "Text:: Layer:5 InsertionPoint:3,3 Height:.06\" Length:.03 Data:9\r\n"
                         "END OF FILE\r\n"),
              0xDEADu);
    EditingWindow* w = board.window;
    ASSERT_TRUE(IsSchematicDocument(board.head));
    std::string before = board.Write();
    Cell* pad = board.Item(0);
    Cell* label = board.Item(1);
    ASSERT_EQ(label->value, 5);
    TextEntryKey(w, uintptr_t(label), 1);
    for (int c : {0x0837, 0x1C0D}) GraphicKeyCode(w, c);   // 7, Enter
    EXPECT_EQ(ItemText(label), "7");
    EXPECT_EQ(FindSubCell(pad, kPadPin)->a.u32[0], 7u);
    ASSERT_EQ(UndoStep(w, 0), 1);
    EXPECT_EQ(board.Write(), before);
    EXPECT_EQ(UndoStep(w, 0), 0);   // both in one step

    // A label with no pad under it changes only itself.
    Cell* lonely = board.Item(2);
    TextEntryKey(w, uintptr_t(lonely), 1);
    for (int c : {0x0837, 0x1C0D}) GraphicKeyCode(w, c);
    EXPECT_EQ(ItemText(lonely), "7");
    EXPECT_EQ(FindSubCell(pad, kPadPin)->a.u32[0], 3u);
}

}  // namespace
