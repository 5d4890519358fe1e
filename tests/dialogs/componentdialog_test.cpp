// The Edit Component template's values: read from the DefaultComponent line,
// written back with the rotation in turns and every field a quoted word that
// what was typed cannot break.
#include "dialogs/componentdialog.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/datafile.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "graphic/view.h"

namespace {

class ComponentDialogTest : public ::testing::Test {
protected:
    void SetUp() override { head = CreateDataFile(nullptr, nullptr, 2u << 16); }
    void TearDown() override { ReleaseCellTree(head->link); }
    void SetLine(const char* text) { AppendTextLine(GetDefaultComponentText(head), text); }
    std::string Line() {
        Cell* ring = GetDefaultComponentText(head);
        char text[2048];
        CopyCellTextRaw(text, sizeof text, NextMember(ring)->link);
        return text;
    }
    Cell* head = nullptr;
    DialogValues values;
};

TEST_F(ComponentDialogTest, FieldsComeFromTheLineAndGoBackAsQuotedWords) {
    SetLine("Component:: Origin:1,2 Name:\"DIP14\" P1:\"U7\" P2:\"Quad\\nNAND\" Rotation:.25\xB0");
    const char* names[10] = {nullptr, nullptr, "Value", "Part", nullptr, nullptr, nullptr, nullptr, "Notes", nullptr};
    ASSERT_EQ(InitComponentValues(head, names, &values), 1);
    EXPECT_EQ(values.texts[2510], "DIP14");
    EXPECT_EQ(values.texts[2511], "U7");
    EXPECT_EQ(values.texts[2512], "Quad\\nNAND");   // the line break shown escaped
    EXPECT_EQ(values.texts[2520], ".25\xB0");
    EXPECT_EQ(values.texts[2532], "Value:");
    EXPECT_EQ(values.texts[2538], "Notes:");

    values.texts[2520] = "90";
    values.texts[2513] = "7\" reel; Layer:9, \\x";
    ASSERT_EQ(ConfirmComponentValues(head, &values), 1);
    EXPECT_EQ(Line(), "Component:: Origin:1,2 Rotation:0.250000\xB0 Name:\"DIP14\" P1:\"U7\" P2:\"Quad\\nNAND\" "
                      "P3:\"7\\\" reel; Layer:9, \\\\x\"");
    // Read back, each value is what was typed.
    ASSERT_EQ(InitComponentValues(head, nullptr, &values), 1);
    EXPECT_EQ(values.texts[2513], "7\" reel; Layer:9, \\x");
    EXPECT_EQ(values.texts[2512], "Quad\\nNAND");
}

TEST_F(ComponentDialogTest, AnEmptyNameIsUnnamedAndNoRotationWritesNone) {
    SetLine("Component:: Name:\"X\" P1:\"R1\"");
    ASSERT_EQ(InitComponentValues(head, nullptr, &values), 1);
    for (int n = 0; n <= 9; n++) values.texts[size_t(2510 + n)] = "";
    values.texts[2520] = "0";
    ASSERT_EQ(ConfirmComponentValues(head, &values), 1);
    EXPECT_EQ(Line(), "Component:: Name:\"<unnamed>\"");
}

TEST_F(ComponentDialogTest, NoLineOrAReadOnlyDocumentChangesNothing) {
    ASSERT_EQ(InitComponentValues(head, nullptr, &values), 1);
    EXPECT_EQ(ConfirmComponentValues(head, &values), 0);
    SetLine("Component:: Name:\"X\"");
    SetReadOnly(head, 1);
    values.texts[2510] = "Y";
    EXPECT_EQ(ConfirmComponentValues(head, &values), 0);
    EXPECT_EQ(Line(), "Component:: Name:\"X\"");
    Cell* schematic = CreateDataFile(nullptr, nullptr, 3u << 16);
    ASSERT_EQ(InitComponentValues(schematic, nullptr, &values), 1);
    EXPECT_EQ(values.texts[2530], "Symbol:");
    EXPECT_EQ(values.texts[2539], "PCB Footprint:");
    ReleaseCellTree(schematic->link);
}

}  // namespace
