// The component type, parts and pin lists on small boards: natural order of
// references, numbers that widen rather than lose digits, the board side,
// type-list groups whose references wrap onto continuation lines, pin lines
// with their connection points, and the refusal of a reference that does
// not begin with a capital.
#include "nets/componentreports.h"

#include <cstring>

#include "tests/nets/netfixture.h"

using namespace netfixture;

namespace {

// A line made of texts at their columns, trailing blanks dropped.
std::string Columns(std::initializer_list<std::pair<int, const char*>> fields) {
    std::string line;
    for (auto [column, text] : fields) {
        if (line.size() < size_t(column)) line.resize(size_t(column), ' ');
        line.replace(size_t(column), std::min(line.size() - size_t(column), std::strlen(text)), text);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

struct ComponentReportTest : NetTest {
    // The report's lines after its four heading lines, checking the heading.
    std::vector<std::string> Data(int (*report)(EditingWindow*, std::vector<std::string>*), const char* heading) {
        std::vector<std::string> lines;
        EXPECT_EQ(report(window, &lines), 0);
        EXPECT_GE(lines.size(), 4u);
        if (lines.size() < 4) return {};
        EXPECT_EQ(lines[0], std::string(80, '-'));
        EXPECT_EQ(lines[1], heading);
        EXPECT_EQ(lines[3], "");
        return std::vector<std::string>(lines.begin() + 4, lines.end());
    }
    // A component of the pattern with fields P1 to P3 (P2, P3 when given).
    Component Named(const char* pattern, const char* reference, const char* value, double x = 0, double y = 0,
                    const char* modifier = nullptr) {
        Component c = AddComponent(head, pattern, x, y);
        AddPinLabel(c, 1, reference);
        if (value) AddPinLabel(c, 2, value);
        if (modifier) AddPinLabel(c, 3, modifier);
        return c;
    }
    Cell* PinPad(const Component& c, double x, double y, uint8_t type, uint16_t layer, int pin, Cell* signal) {
        Cell* pad = SizedPad(c.head, x, y, type, layer, 0.06, 0.06);
        ChainAppendValue(LastNumberCell(pad), kPadPin, 0, WordOfInt(pin), WordOfInt(0));
        return signal ? WithSignal(pad, signal) : pad;
    }
};

constexpr const char* kPartsHeading = "Name      Rot   X Pos   Y Pos  T/B  Pattern       Type/Value    Modifier";
constexpr const char* kTypeHeading = "Type/Value    Modifier      Pattern      Qty  Reference IDs";
constexpr const char* kPinHeading = "REF ID  PATTERN     PIN   TYPE  X POS   Y POS   SIGNAL      TYPE  X POS   Y POS";

TEST_F(ComponentReportTest, EmptyBoardGivesTheHeadings) {
    EXPECT_TRUE(Data(ComponentPartsList, kPartsHeading).empty());
    EXPECT_TRUE(Data(ComponentTypeList, kTypeHeading).empty());
    EXPECT_EQ(Data(ComponentPinList, kPinHeading), (std::vector<std::string>{"", "END OF FILE", ""}));
}

TEST_F(ComponentReportTest, PartsListInNaturalOrderWithSidesAndWideNumbers) {
    Component c2 = Named("0805", "C2", "100n", 1, 2, "X7R");
    AddItem(c2.head, MakeItemTagWord(kItemLine, 0, 4), {{kLineWidth, 0.01}, {kLineX1, 0}, {kLineY1, 0}, {kLineX2, 1}, {kLineY2, 0}});
    Component c10 = Named("0805", "C10", "1u", 123.4567, -2.5);
    PinPad(c10, 0, 0, kPadSurface | 2, 1, 1, nullptr);   // a surface pad on the top copper
    Named("TO92", "C1", nullptr);
    SetCellDouble(FindSubCell(c10.header, kCompRotation), 0.25);
    AddComponent(head, "LOOSE", 0, 0);   // no reference: not listed
    EXPECT_EQ(Data(ComponentPartsList, kPartsHeading),
              (std::vector<std::string>{
                  Columns({{0, "C1"}, {12, "0"}, {16, "0.000"}, {24, "0.000"}, {36, "TO92"}}),
                  Columns({{0, "C2"}, {12, "0"}, {16, "1.000"}, {24, "2.000"}, {31, "Top"}, {36, "0805"},
                           {50, "100n"}, {64, "X7R"}}),
                  // 123.457 widens its column by one rather than lose the 1
                  Columns({{0, "C10"}, {11, "90"}, {15, "123.457"}, {24, "-2.500"}, {32, "Top"}, {37, "0805"},
                           {51, "1u"}}),
              }));
}

TEST_F(ComponentReportTest, TypeListGroupsAndWrapsReferences) {
    for (int n = 12; n >= 1; n--) Named("0603", ("C" + std::to_string(n)).c_str(), "10n");
    for (const char* r : {"R10000", "R2", "R1"}) Named("0805", r, "1K");
    Named("0805", "R5", "1K", 0, 0, "1%");   // another modifier: its own group
    std::string tenN = "10n" + std::string(25, ' ') + "0603" + std::string(7, ' ') + "   12  ";
    std::string oneK = "1K" + std::string(26, ' ') + "0805" + std::string(7, ' ') + "    3  ";
    std::string onePercent = "1K" + std::string(12, ' ') + "1%" + std::string(12, ' ') + "0805" +
                             std::string(7, ' ') + "    1  ";
    EXPECT_EQ(Data(ComponentTypeList, kTypeHeading),
              (std::vector<std::string>{
                  tenN + "C1    C2    C3    C4    C5    C6    ",
                  std::string(46, ' ') + "C7    C8    C9    C10   C11   C12   ",
                  // a two-character reference takes 4 blanks, a six-character one 1
                  oneK + "R1    R2    R10000 ",
                  onePercent + "R5    ",
              }));
}

TEST_F(ComponentReportTest, PinListLinesAndConnectionPoints) {
    Cell* s1 = Signal("S1");
    Cell* s2 = Signal("S2");
    Component u1 = Named("DIP", "U1", nullptr);
    PinPad(u1, 0, 0, 1, 1, 1, s1);
    PinPad(u1, 0.5, 0, kPadSurface | 2, 1, 3, s2);
    WithSignal(Pad(5, 0, kPadVia, 0, 0.05), s2);   // farther
    WithSignal(Pad(2, 0, kPadVia, 0, 0.05), s2);   // nearer
    Component u2 = Named("SO8", "U2", nullptr, 3, 3);
    PinPad(u2, 3, 3, kPadSurface | 2, 2, 1, s1);   // no via of S1: the nearest through pin
    PinPad(u2, 3.5, 3, kPadSurface | 2, 9, 2, s1);  // a layer without a record: no line
    PinPad(u2, 4, 3, kPadSurface | 2, 3, 3, nullptr);
    EXPECT_EQ(Data(ComponentPinList, kPinHeading),
              (std::vector<std::string>{
                  Columns({{0, "U1"}, {8, "DIP"}, {20, "1"}, {26, "THD"}, {32, "0.000"}, {40, "0.000"}, {48, "S1"}}),
                  Columns({{20, "3"}, {26, "Top"}, {32, "0.500"}, {40, "0.000"}, {48, "S2"}, {60, "VIA"},
                           {66, "2.000"}, {74, "0.000"}}),
                  "",
                  Columns({{0, "U2"}, {8, "SO8"}, {20, "1"}, {26, "Bot"}, {32, "3.000"}, {40, "3.000"}, {48, "S1"},
                           {60, "PAD"}, {66, "0.000"}, {74, "0.000"}}),
                  Columns({{20, "3"}, {26, "SMD"}, {32, "4.000"}, {40, "3.000"}}),
                  "",
                  "",
                  "END OF FILE",
                  "",
              }));
    bool marked = false;
    WalkDocumentItems(head, [&](Cell* item, Cell*) { marked |= ItemKind(item) != kItemComponent && ItemMarks(item); });
    EXPECT_FALSE(marked) << "the listed components are shown back in their own colours";
}

TEST_F(ComponentReportTest, PinListRefusesAReferenceWithoutACapital) {
    Named("DIP", "U2", nullptr);
    Named("DIP", "1R", nullptr);
    ResetMessageBoxFake();
    std::vector<std::string> lines;
    EXPECT_EQ(ComponentPinList(window, &lines), 0);
    EXPECT_EQ(lines.size(), 4u) << "the heading only: no END OF FILE";
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Pin List Error");
    EXPECT_EQ(TheMessageBoxFake().shown[0].text, PinListErrorText(2, "1R"));
    EXPECT_NE(TheMessageBoxFake().shown[0].text.find("Component sequence number:  2\nComponent Reference ID:  1R\n"),
              std::string::npos);
}

}  // namespace
