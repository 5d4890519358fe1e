// Tests of the Component fields and sort keys: fields read padded, cut and
// with the ohm sign spelt out; reference ids that sort by their number;
// the sort key's layout; and the insertion of a Component at its place.
#include "core/componentfields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../core/test_items.h"

namespace {

using namespace testitems;

struct ComponentFieldsTest : testing::Test {
    void SetUp() override { head = NewDocument(); }
    void TearDown() override { CloseDocument(head); }

    Component Add(const char* name, std::vector<std::pair<int, const char*>> labels = {}) {
        Component c = AddComponent(head, name);
        for (const auto& [n, text] : labels) AddPinLabel(c, n, text);
        return c;
    }

    std::string Key(Cell* item) {
        char key[kComponentSortKeySize];
        EXPECT_EQ(ComponentSortKey(item, key), 1);
        return std::string(key, sizeof key);
    }

    Cell* head = nullptr;
};

TEST_F(ComponentFieldsTest, FieldsArePaddedCutAndSpelt) {
    Component c = Add("NAME", {{1, "R12"}, {2, "10\x80"}, {4, "part"}});
    struct Case {
        int field, width;
        const char* text;
        int answer;
    } cases[] = {
        {0, -1, "NAME", 4},
        {1, 6, "R12   ", 3},
        {2, 4, "10oh", 4},
        {2, -1, "10ohms", 6},
        {3, 24, "                        ", 0},   // P3 missing between P2 and P4
        {3, -1, "", 0},
        {4, 2, "pa", 2},
        {4, 0, "", 0},
        {10, 3, "   ", 0},
    };
    for (const Case& k : cases) {
        char buffer[64];
        EXPECT_EQ(GetComponentField(c.item, buffer, sizeof buffer, k.field, k.width), k.answer) << k.field;
        EXPECT_STREQ(buffer, k.text) << k.field << " " << k.width;
    }
    char small[4];
    GetComponentField(c.item, small, sizeof small, 2, -1);
    EXPECT_STREQ(small, "10o");   // never past the buffer
    EXPECT_EQ(GetComponentField(c.head, small, sizeof small, 0, -1), 3);   // the inner-list head serves too
    EXPECT_EQ(GetComponentField(nullptr, small, sizeof small, 0, 3), 0);
    EXPECT_STREQ(small, "   ");
}

TEST_F(ComponentFieldsTest, ReferenceIdsSortByTheirNumber) {
    Cell* u9 = Add("", {{1, "U9"}}).item;
    Cell* u10 = Add("", {{1, "U10"}}).item;
    Cell* odd = Add("", {{1, "R1A2"}}).item;
    Cell* none = Add("").item;
    char a[kReferenceIdKeySize], b[kReferenceIdKeySize];
    ASSERT_EQ(ReferenceIdSortKey(u9, a, 1), 1);
    ASSERT_EQ(ReferenceIdSortKey(u10, b, 1), 1);
    EXPECT_LT(std::string(a, sizeof a), std::string(b, sizeof b));
    ReferenceIdSortKey(odd, a, 1);
    // R among the letters, 1 right-aligned among the digits, A2 in the rest.
    EXPECT_EQ(std::string(a, sizeof a), "R" + std::string(42, ' ') + "1" + "A2" + std::string(18, ' '));
    EXPECT_EQ(ReferenceIdSortKey(none, a, 1), 0);
    EXPECT_EQ(std::string(a, sizeof a), std::string(64, ' '));
}

// Trailing blanks and tabs are no part of a field, as a save writes it: a
// reference id sorts as its saved text does, or components would change
// places on reopening. Blanks before other characters count, also where
// those come after the 20 characters the key keeps.
TEST_F(ComponentFieldsTest, ReferenceIdsSortWithoutTheirTrailingBlanks) {
    const struct {
        const char* id;
        const char* other;
        bool same;
    } cases[] = {
        {"U1\t", "U1", true},
        {"U1A \t ", "U1A", true},
        {"U \t", "U", true},
        {"R1 two\t", "R1 two", true},
        {"R1A234567890123456\t\t\t\t\t\t", "R1A234567890123456", true},
        {"U1\t\"", "U1", false},
        {"R1A234567890123456\t\t\t\tX", "R1A234567890123456", false},
    };
    for (const auto& c : cases) {
        char a[kReferenceIdKeySize], b[kReferenceIdKeySize];
        ReferenceIdSortKey(Add("", {{1, c.id}}).item, a, 1);
        ReferenceIdSortKey(Add("", {{1, c.other}}).item, b, 1);
        EXPECT_EQ(std::string(a, sizeof a) == std::string(b, sizeof b), c.same) << c.id;
    }
}

TEST_F(ComponentFieldsTest, SortKeyLayout) {
    Cell* c = Add("DIP14", {{1, "U3"}, {2, "74HC00-a-long-value"}, {3, "SO14"}}).item;
    std::string key = Key(c);
    EXPECT_EQ(key.substr(0, 2), "U ");   // a digit in the second place is a blank
    EXPECT_EQ(key.substr(2, 24), "DIP14" + std::string(19, ' '));
    EXPECT_EQ(key.substr(26, 3), "U  ");
    EXPECT_EQ(key.substr(69, 1), "3");
    EXPECT_EQ(key.substr(90, 14), "74HC00-a-long-");
    EXPECT_EQ(key.substr(104, 24), "SO14" + std::string(20, ' '));
    Cell* control = Add("X", {{1, "\tA"}}).item;
    EXPECT_EQ(Key(control).substr(0, 2), "  ");
    EXPECT_EQ(ComponentSortKey(nullptr, nullptr), 0);
}

TEST_F(ComponentFieldsTest, InsertionKeepsTheLeadingComponentsInOrder) {
    GetHeaderRecord(head, 0x150E);
    Cell* b = Add("B").item;
    Cell* d = Add("D").item;
    Cell* line = AddItem(head, kItemLine, {{kLineWidth, 0.01}});
    Cell* a = Add("A").item;
    Cell* c = Add("C").item;
    Cell* b2 = Add("B").item;
    EXPECT_EQ(InsertComponentSorted(head, a), 1);
    EXPECT_EQ(InsertComponentSorted(head, c), 1);
    EXPECT_EQ(InsertComponentSorted(head, b2), 1);   // after the B already there
    std::vector<Cell*> order;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (m->tag != kTagHeaderRecord) order.push_back(m);
    EXPECT_EQ(order, (std::vector<Cell*>{a, b, b2, c, d, line}));

    // A marked component ends the sorted run; a marked one is not moved.
    Cell* e = Add("E").item;
    d->tag |= kItemMarkGrabbed;
    EXPECT_EQ(InsertComponentSorted(head, e), 1);
    EXPECT_EQ(NextMember(e), d);
    EXPECT_EQ(InsertComponentSorted(head, d), 0);
    EXPECT_EQ(InsertComponentSorted(head, line), 0);
    EXPECT_EQ(InsertComponentSorted(a, e), 0);   // not a list head
}

TEST_F(ComponentFieldsTest, ValueKeysPlaceTheDigitsByTheirMultiplier) {
    struct Case {
        const char* value;
        const char* key;
    } cases[] = {
        {"4K7", "000004700000000000000"},
        {"4.7K", "000004700000000000000"},
        {"100n", "000000000000000100000"},
        {"47", "000000047000000000000"},
        {"2.2u", "000000000000002200000"},
        {"2u2", "000000000000002200000"},
        {"1M", "001000000000000000000"},
        {"999K", "000999000000000000000"},
        {"10\x80", "000000010000000000000"},     // the ohm sign is no multiplier
        {"1234567890", "234567890000000000000"},   // leading digits beyond 10^8 dropped
        {"3p3", "000000000000000000003"},          // the fraction of picofarads falls off the end
        {"", "000000000000000000000"},
    };
    for (const Case& k : cases) {
        Component c = Add("X", {{1, "C1"}, {2, k.value}});
        char key[kValueSortKeySize];
        EXPECT_EQ(ValueSortKey(c.item, key, 2), 1) << k.value;
        EXPECT_EQ(std::string(key, sizeof key), k.key) << k.value;
    }
    Component none = Add("X", {{1, "C1"}});
    char key[kValueSortKeySize];
    EXPECT_EQ(ValueSortKey(none.item, key, 2), 0);
    EXPECT_EQ(std::string(key, sizeof key), std::string(21, '0'));
    char mega[kValueSortKeySize], kilo[kValueSortKeySize];
    ValueSortKey(Add("X", {{2, "1M"}}).item, mega, 2);
    ValueSortKey(Add("X", {{2, "999K"}}).item, kilo, 2);
    EXPECT_GT(std::memcmp(mega, kilo, sizeof mega), 0);
}

TEST_F(ComponentFieldsTest, PartsListKeysSortValueBeforeNumber) {
    const int widths[kPartsListWidthCount] = {12, 12, 0, 0, 0, 0, 0, 11, 3, 34};
    auto key = [&](const char* ref, const char* value) {
        std::vector<char> out(size_t(PartsListSortKeyLength(widths)) + 1, '#');
        EXPECT_EQ(PartsListSortKey(Add("RES", {{1, ref}, {2, value}}).item, out.data(), widths), 1);
        return std::string(out.data());
    };
    std::string r12 = key("R12", "4K7"), r3 = key("R3", "10K"), rn1 = key("RN1", "4K7");
    EXPECT_LT(r12, r3);
    EXPECT_GT(rn1, r3);
    EXPECT_EQ(rn1.substr(1, 22), "N" + std::string(21, '0'));   // a second letter: no value part
    // Layout: "R", blank, value, P2 12, P3 12, P0 11, then R with blanks to 4,
    // the digits right-aligned in 6.
    EXPECT_EQ(r12, "R 000004700000000000000" + std::string("4K7         ") + std::string(12, ' ') + "RES        " +
                       "R   " + "    12");
    // Equal parts with numbers past the budget compare by the budget only.
    const int narrow[kPartsListWidthCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    char a[64], b[64];
    PartsListSortKey(Add("X", {{1, "U12"}}).item, a, narrow);
    PartsListSortKey(Add("X", {{1, "U13"}}).item, b, narrow);
    EXPECT_STREQ(a, b);
    EXPECT_EQ(PartsListSortKey(nullptr, a, widths), 0);
}

}  // namespace
