// Numbers and angles that must keep their text however often a document is
// saved and read again, and component nesting counted in a document that a
// reader has not yet given its EditorKind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/datafile.h"
#include "core/items.h"
#include "core/units.h"
#include "format/records.h"
#include "format/values.h"
#include "core/editwindow.h"
#include "tests/testfiles.h"

namespace {

using testfiles::AddUnit;

class SettleTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = NewEditingWindowRecord(kEditorPcb, 0);
        head = CreateDataFile(window, "C:\\board.pcb", (kEditorPcb << 16) | 0x4336);
        window->ActiveDataFile = head;
        Cell* units = GetHeaderRecord(head, kHeaderKeyUnits);
        AddUnit(units, 0, 1.0, 6, "\"");
        AddUnit(units, 1, 25.4, 4, "mm");
        AddUnit(units, 2, 1000.0, 0, "mil");
        ReadUnitValue();   // a head made where an earlier one was must not find its table
        LoadUnitsTable(window);
    }
    void TearDown() override {
        ReadUnitValue();
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
    // Reads the text as a file gives it, writes it as a save does, and so on:
    // answers the last two texts written.
    template <typename Round>
    static std::pair<std::string, std::string> LastTwoRounds(std::string text, Round round) {
        std::string previous;
        for (int i = 0; i < 3; i++) {
            previous = text;
            text = round(text);
        }
        return {previous, text};
    }
    EditingWindow* window = nullptr;
    Cell* head = nullptr;
};

// A length with more digits than a double holds is written back with the
// double's own digits; from then on it must not move.
TEST_F(SettleTest, LongLengthsSettleAfterOneSave) {
    const char* inputs[] = {"4444444444444400000000", "4444444444444400000000.5mm", "-98765432109876543210mil",
                            "123456789012.123456mm", "1007.3978077798262", "9007199254740993",
                            "-7416938659981302784.00", "193814712593403104.00000", "-930648138168480384.00000000000000"};
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        auto [previous, last] = LastTwoRounds(input, [&](const std::string& text) {
            Cell cell = {};
            const char* cursor = text.c_str();
            ReadUnitValue(head, &cell, cursor);
            char buffer[128];
            OutCursor out = OutCursorOf(buffer, sizeof buffer);
            FormatLength(WindowRing(window), out, &cell, nullptr);
            return std::string(buffer);
        });
        EXPECT_EQ(last, previous);
    }
}

// A component's rotation is written in whole degrees, rounded alike on both
// sides of zero, and keeps that text through every save.
TEST_F(SettleTest, ComponentRotationsKeepTheirDegrees) {
    struct Case {
        const char* rotation;
        const char* written;
    };
    const Case cases[] = {
        {"-90\xB0", " Rotation:-90\xB0"},   {"90\xB0", " Rotation:90\xB0"},   {"-1\xB0", " Rotation:-1\xB0"},
        {"-179.6\xB0", " Rotation:-180\xB0"}, {"179.6\xB0", " Rotation:180\xB0"}, {"-45.4\xB0", " Rotation:-45\xB0"},
        {"-.25", " Rotation:-90\xB0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        std::string line = std::string("Component:: Bounds:0,0;1,1 Rotation:") + c.rotation + " Name:\"U1\"";
        auto [previous, last] = LastTwoRounds(line, [&](const std::string& text) {
            Cell* inner = ParseNativeRecord(head, head, text.c_str(), 0, 0, 0, 0);
            Cell* component = inner->link;
            std::string written;
            WriteElementString(WindowRing(window), component, written, 0, 0, 0);
            ReleaseCellTree(component);
            return written;
        });
        EXPECT_NE(last.find(c.written), std::string::npos) << last;
        EXPECT_EQ(last, previous);
    }
}

// While a file is being read into a new document its head has no EditorKind
// yet and looks like a component's list head: it must not count as one.
TEST_F(SettleTest, NestingCountsFromADocumentWithoutKind) {
    Cell* bare = CreateDataFile(window, "C:\\new.pcb", 0);
    Cell* cursor = bare;
    int opened = 0;
    for (int i = 0; i < kComponentNestingLimit + 2; i++) {
        Cell* next = ParseNativeRecord(bare, cursor, "Component:: Bounds:0,0;1,1 Name:\"U\"", 0, 0, 0, 0);
        if (next == cursor) break;
        cursor = next;
        opened++;
    }
    EXPECT_EQ(opened, kComponentNestingLimit);
    ReleaseCellTree(bare->link);
}

// An "EndComp" with no component open must leave the cursor where it is,
// also in such a document: walking out of it would reach the window's ring.
TEST_F(SettleTest, EndCompAtTheTopOfADocumentWithoutKindEndsNothing) {
    Cell* bare = CreateDataFile(window, "C:\\new.pcb", 0);
    EXPECT_EQ(ParseNativeRecord(bare, bare, "EndComp:: Bounds:0,0;1,1", 0, 0, 0, 0), bare);
    ReleaseCellTree(bare->link);
}

}  // namespace
