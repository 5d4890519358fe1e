// Signal names, ports and grounds: the name's number stepping (and refused
// when it cannot grow), the name escaped into the symbol's record, the
// symbols hung on the cursor and committed by the next click.
#include "tests/commands/commandscript.h"

#include <cstring>

#include "commands/placesymbol.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "resources/commandcodes.rh"

using namespace commandscript;

namespace {


// The symbol commands share one string, window->SignalNameText: a port steps its number, builds a
// component whose pad carries the resulting signal, and hangs it on the cursor. CarriedPadSignal
// reads that signal back from the carried component. The next click commits the symbol and the one
// after hangs another, while a signal name becomes a text item at once. IncrementNameNumber, which
// does the stepping, is also tested alone for its answers: 1 stepped, 0 nothing to step, -1 no
// room.
class SymbolTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        window->CrossHairState = kCrossHairTracking;
    }
    // The pad of the symbol on the cursor, and its signal's name.
    std::string CarriedPadSignal() {
        Cell* component = FirstCarried(window);
        if (!component || ItemKind(component) != kItemComponent || !component->link) return "no component";
        for (Cell* m = NextMember(component->link); m != component->link; m = NextMember(m)) {
            if (ItemKind(m) != kItemPad) continue;
            Cell* s = FindSubCell(m, kPadSignal);
            if (!s || !s->b.cell) return "no signal";
            char name[80] = {};
            CopyRecordText(name, sizeof name, s->b.cell);
            return name;
        }
        return "no pad";
    }
};

// The last run of digits is stepped and what follows it is kept, so X99Y becomes X100Y. A leading
// zero takes up the carry, so A09 becomes A10 at the same length. A lone 0 is left alone, but 00
// becomes 01.
TEST(IncrementNameNumber, StepsTheLastNumber) {
    struct Case {
        const char* in;
        int answer;
        const char* out;
    } cases[] = {
        {"D7", 1, "D8"}, {"A9", 1, "A10"}, {"X99Y", 1, "X100Y"}, {"9", 1, "10"}, {"A09", 1, "A10"},
        {"00", 1, "01"}, {"CLK", 0, "CLK"}, {"0", 0, "0"},       {"", 0, ""},
    };
    for (const Case& c : cases) {
        char text[64] = {};
        std::strcpy(text, c.in);
        EXPECT_EQ(IncrementNameNumber(text, sizeof text), c.answer) << c.in;
        EXPECT_STREQ(text, c.out) << c.in;
    }
    char nines[64];
    std::memset(nines, '9', 63);
    nines[63] = 0;
    EXPECT_EQ(IncrementNameNumber(nines, sizeof nines), -1);   // 64 characters would not fit
    EXPECT_EQ(std::strlen(nines), 63u);
    // Cuts the string to 62 nines; the result of 63 characters and its terminator then fill the 64
    // bytes exactly.
    nines[62] = 0;
    EXPECT_EQ(IncrementNameNumber(nines, sizeof nines), 1);    // 62 nines become 1 and 62 zeros
    EXPECT_EQ(std::strlen(nines), 63u);
    EXPECT_EQ(nines[0], '1');
}

// The name is stepped before the symbol is built, so D7 gives a port named D8.
TEST_F(SymbolTest, SignalPortStepsTheNameAndRefusesOneThatCannotGrow) {
    std::strcpy(window->SignalNameText, "D7");
    MoveTo(1, 1);
    EXPECT_EQ(Command(CMD_PLACE_SIGNAL_PORT, kSourceKey), 1);
    EXPECT_STREQ(window->SignalNameText, "D8");
    EXPECT_EQ(CarriedPadSignal(), "D8");
    Click(2, 2);   // put down, one undo step
    EXPECT_EQ(Carried(), 0);
    EXPECT_EQ(Items(), 1);
    std::memset(window->SignalNameText, '9', 63);
    window->SignalNameText[63] = 0;
    Sounds();
    // This click would hang the next port, but 63 nines have no room to grow, so nothing is
    // carried.
    Click(3, 3);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    EXPECT_EQ(Carried(), 0);
    EXPECT_EQ(window->SignalNameText[63], 0);
}

// Spaces and colons become underscores. Left as they are, "Layer:7" would read as a field of the
// pad's record and could move it off layer 2.
TEST_F(SymbolTest, TheNameCannotStartAnotherField) {
    std::strcpy(window->SignalNameText, "A B Layer:7");
    MoveTo(0, 0);
    Command(CMD_PLACE_NAMED_GND, kSourceKey);
    EXPECT_EQ(CarriedPadSignal(), "A_B_Layer_7");
    Cell* component = FirstCarried(window);
    for (Cell* m = NextMember(component->link); m != component->link; m = NextMember(m))
        if (ItemKind(m) == kItemPad) EXPECT_EQ(ItemLayer(m), 2);
}

TEST_F(SymbolTest, GroundsCarryTheirOwnSignalAndAlternate) {
    // Emptied to show that GND does not come from the window's name.
    window->SignalNameText[0] = 0;
    MoveTo(0, 0);
    Command(CMD_PLACE_SIGNAL_GND, kSourceMouse);   // hangs on the cursor even from the menu
    EXPECT_EQ(CarriedPadSignal(), "GND");
    Click(1, 1);
    EXPECT_EQ(Carried(), 0);
    Click(2, 2);
    EXPECT_EQ(Carried(), 1);
}

TEST_F(SymbolTest, SignalNameIsATextAtTheClick) {
    std::strcpy(window->SignalNameText, "CLK");
    MoveTo(1.5, 2.5);
    Command(CMD_PLACE_SIGNAL_NAME, kSourceKey);
    ASSERT_EQ(Items(), 1);
    // The member before head is the last in the ring, which is the newest item.
    Cell* text = PrevMember(head);
    EXPECT_EQ(ItemKind(text), kItemText);
    EXPECT_EQ(ItemLayer(text), 2);
    EXPECT_DOUBLE_EQ(X(text, kTextX), 1.5);
    EXPECT_DOUBLE_EQ(X(text, kTextHeight), 0.06);
    EXPECT_EQ(FindSubCell(text, kTextFormat)->a.i, 15);
    char name[16] = {};
    Cell* chars = text->link;
    while (chars && chars->tag != kCodeText) chars = chars->link;
    ASSERT_NE(chars, nullptr);
    CopyCellTextRaw(name, sizeof name, chars);
    EXPECT_STREQ(name, "CLK");
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Items(), 0);
}

}  // namespace
