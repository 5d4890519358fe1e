// Tests of the schematic power and ground pass: which symbol a signal name
// chooses, which pins get one (at the right edge, with room beyond), the
// symbol's place, signal and label, the wire to it, and one undo step.
#include "tests/nets/netfixture.h"

#include <array>
#include <string>

#include "core/decode.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "nets/router/schpowerground.h"

using namespace netfixture;

namespace {

TEST(SupplySymbols, ChosenByTheSignalName) {
    const struct {
        const char* name;
        SupplySymbol symbol;
    } rows[] = {
        {"GND", SupplySymbol::kGround},    {"gnd", SupplySymbol::kGround},    {"GNDA", SupplySymbol::kNone},
        {"-12V", SupplySymbol::kHanging},  {"VSS", SupplySymbol::kHanging},   {"vee", SupplySymbol::kHanging},
        {"+5V", SupplySymbol::kStanding},  {"vcc", SupplySymbol::kStanding},  {"Vdd", SupplySymbol::kStanding},
        {"CLK", SupplySymbol::kNone},      {"", SupplySymbol::kNone},
    };
    for (const auto& row : rows) EXPECT_EQ(ChooseSupplySymbol(row.name), row.symbol) << row.name;
}

class SchPowerGroundTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        MakeSchematic();
        head->subType = uint8_t((head->subType & ~kEditorKindMask) | kEditorSchematic);
        width = AllocCell();
        width->subType = ValueSubType(3, 0);
        SetCellDouble(width, 0.01);
    }
    void TearDown() override {
        FreeCell(width);
        NetTest::TearDown();
    }
    // A symbol box from (x - 0.1, y - 0.2) to (x + 0.1, y + 0.2) with one pin
    // of the signal at (x + dx, y + dy).
    Component Box(double x, double y, double dx, double dy, const char* signal) {
        Component c = AddComponent(head, "R", x, y);
        SetCellDouble(FindSubCell(c.header, kCompX1), x - 0.1);
        SetCellDouble(FindSubCell(c.header, kCompY1), y - 0.2);
        SetCellDouble(FindSubCell(c.header, kCompX2), x + 0.1);
        SetCellDouble(FindSubCell(c.header, kCompY2), y + 0.2);
        if (signal) WithSignal(SizedPad(c.head, x + dx, y + dy, 0, 0, 0.02, 0.02), Signal(signal));
        return c;
    }
    PassCounts Run() {
        RouterState state;
        EXPECT_EQ(StartRouterState(&state, window), 1);
        state.lineWidthCell = width;
        return RouteSchPowerGround(&state);
    }
    // The symbols placed: Components named $$GND or $$PWR.
    std::vector<Cell*> Symbols() {
        std::vector<Cell*> found;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
            if (m->tag != kItemComponent) continue;
            ComponentData d;
            DecodeComponent(&d, m);
            char name[64] = "";
            CopyCellText(name, sizeof name, d.name);
            if (name[0] == '$') found.push_back(m);
        }
        return found;
    }
    static Cell* Inner(Cell* component, uint8_t kind) {
        for (Cell* m = NextMember(component->link); m != component->link; m = NextMember(m))
            if (ItemKind(m) == kind) return m;
        return nullptr;
    }
    std::vector<std::array<double, 4>> Wires() {
        std::vector<std::array<double, 4>> t;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (m->tag == kItemLine && m->subType == kRoutedTrackSubType)
                t.push_back({X(m, kLineX1), X(m, kLineY1), X(m, kLineX2), X(m, kLineY2)});
        return t;
    }
    Cell* width = nullptr;
};

// Ground and negative supplies hang below a pin at the bottom edge, positive
// ones stand above a pin at the top edge; 0.15 must be free beyond.
TEST_F(SchPowerGroundTest, WhichPinsGetASymbol) {
    struct Row {
        const char* name;
        const char* signal;
        double dy;
        bool blockedBelow;
        double symbolY;   // 0: no symbol
    };
    const Row rows[] = {
        {"ground at the bottom", "GND", -0.2, false, -0.3},
        {"ground just within the edge", "GND", -0.176, false, -0.276},
        {"ground 0.025 from the edge", "GND", -0.175, false, 0},
        {"ground without room below", "GND", -0.2, true, 0},
        {"negative supply below", "-12V", -0.2, false, -0.3},
        {"positive supply at the top", "+5V", 0.2, false, 0.3},
        {"positive supply at the bottom", "+5V", -0.2, false, 0},
        {"other signal", "CLK", -0.2, false, 0},
    };
    for (const Row& row : rows) {
        ClearItems();
        Box(0, 0, 0, row.dy, row.signal);
        if (row.blockedBelow) Box(0, -0.5, 0, 0, nullptr);   // its top 0.1 below the pin
        PassCounts counts = Run();
        SCOPED_TRACE(row.name);
        std::vector<Cell*> symbols = Symbols();
        if (row.symbolY == 0) {
            EXPECT_EQ(counts.processed, 0);
            EXPECT_TRUE(symbols.empty());
            EXPECT_TRUE(Wires().empty());
            continue;
        }
        EXPECT_EQ(counts.processed, 1);
        EXPECT_EQ(counts.routed, 1);
        ASSERT_EQ(symbols.size(), 1u);
        ComponentData d;
        DecodeComponent(&d, symbols[0]);
        EXPECT_NEAR(d.x, 0, 1e-9);
        EXPECT_NEAR(d.y, row.symbolY, 1e-9);
        auto wires = Wires();
        ASSERT_EQ(wires.size(), 1u);
        EXPECT_NEAR(wires[0][1], row.dy, 1e-9);
        EXPECT_NEAR(wires[0][3], row.symbolY, 1e-9);
    }
}

// A positive supply's symbol carries the pin's signal on its pad, and its
// label shows that name; a name made of signs that would end a field (made
// clean when the signal was made) is still the same signal.
TEST_F(SchPowerGroundTest, TheSupplySymbolCarriesTheSignal) {
    for (const char* name : {"+5V", "+5 \"V\"\\x Signal:GND"}) {
        ClearItems();
        Box(0, 0, 0, 0.2, name);
        EXPECT_EQ(Run().routed, 1) << name;
        std::vector<Cell*> symbols = Symbols();
        ASSERT_EQ(symbols.size(), 1u);
        Cell* pad = Inner(symbols[0], kItemPad);
        ASSERT_TRUE(pad);
        EXPECT_EQ(ItemSignal(pad), Signal(name)) << name;
        EXPECT_EQ(pad->value, 2) << "the symbol's pad is no pin";
        Cell* text = Inner(symbols[0], kItemText);
        ASSERT_TRUE(text);
        TextData t;
        Cell* shown = DecodeText(&t, text, symbols[0]->link);
        EXPECT_EQ(shown, pad) << name;
        EXPECT_NEAR(t.y, 0.3 + 0.1, 1e-9);
    }
}

TEST_F(SchPowerGroundTest, OneUndoStepTakesSymbolsAndWiresBack) {
    Box(0, 0, 0, -0.2, "GND");
    Box(1, 0, 0, 0.2, "VCC");
    std::string before = Text();
    PassCounts counts = Run();
    EXPECT_EQ(counts.routed, 2);
    EXPECT_EQ(Symbols().size(), 2u);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), before);
}

}  // namespace
