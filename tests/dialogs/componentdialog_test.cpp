// The Edit Component template's fields: read from the DefaultComponent line,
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

// Each test gets a document of its own. SetLine stores its default component line,
// InitComponentFields spreads that line over a ComponentFields, ConfirmComponentFields writes the
// fields back, and Line reads the result.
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
    ComponentFields fields;
};

TEST_F(ComponentDialogTest, FieldsComeFromTheLineAndGoBackAsQuotedWords) {
    SetLine("Component:: Origin:1,2 Name:\"DIP14\" P1:\"U7\" P2:\"Quad\\nNAND\" Rotation:.25\xB0");
    // The names stand at the index of their field: field 0 is Name and field n is Pn, so names[2]
    // labels P2.
    const char* names[10] = {nullptr, nullptr, "Value", "Part", nullptr, nullptr, nullptr, nullptr, "Notes", nullptr};
    ASSERT_EQ(InitComponentFields(head, names, &fields), 1);
    EXPECT_EQ(fields.fields[0], "DIP14");
    EXPECT_EQ(fields.fields[1], "U7");
    EXPECT_EQ(fields.fields[2], "Quad\\nNAND");   // the line break shown escaped
    EXPECT_EQ(fields.rotation, ".25\xB0");
    EXPECT_EQ(fields.labels[2], "Value:");
    EXPECT_EQ(fields.labels[8], "Notes:");

    fields.rotation = "90";
    // The value holds a quote, a semicolon, a field-like word and a backslash. Writing puts a
    // backslash before the quote and doubles the one before x, while the \n already in field 2
    // goes out as it stands.
    fields.fields[3] = "7\" reel; Layer:9, \\x";
    ASSERT_EQ(ConfirmComponentFields(head, &fields), 1);
    // The typed 90 is written as 90 / 360 = 0.250000. Origin, which the test leaves alone, keeps
    // its place in front.
    EXPECT_EQ(Line(), "Component:: Origin:1,2 Rotation:0.250000\xB0 Name:\"DIP14\" P1:\"U7\" P2:\"Quad\\nNAND\" "
                      "P3:\"7\\\" reel; Layer:9, \\\\x\"");
    // Read back, each value is what was typed.
    ASSERT_EQ(InitComponentFields(head, nullptr, &fields), 1);
    EXPECT_EQ(fields.fields[3], "7\" reel; Layer:9, \\x");
    EXPECT_EQ(fields.fields[2], "Quad\\nNAND");
}

TEST_F(ComponentDialogTest, AnEmptyNameIsUnnamedAndNoRotationWritesNone) {
    SetLine("Component:: Name:\"X\" P1:\"R1\"");
    ASSERT_EQ(InitComponentFields(head, nullptr, &fields), 1);
    // With its fields empty, Name falls back to a placeholder, while P1 and a rotation of 0 leave
    // no word in the line.
    for (std::string& field : fields.fields) field.clear();
    fields.rotation = "0";
    ASSERT_EQ(ConfirmComponentFields(head, &fields), 1);
    EXPECT_EQ(Line(), "Component:: Name:\"<unnamed>\"");
}

TEST_F(ComponentDialogTest, NoLineOrAReadOnlyDocumentChangesNothing) {
    ASSERT_EQ(InitComponentFields(head, nullptr, &fields), 1);
    // Init succeeds without a line, but confirm has none to rewrite and returns 0.
    EXPECT_EQ(ConfirmComponentFields(head, &fields), 0);
    SetLine("Component:: Name:\"X\"");
    SetReadOnly(head, 1);
    fields.fields[0] = "Y";
    EXPECT_EQ(ConfirmComponentFields(head, &fields), 0);
    EXPECT_EQ(Line(), "Component:: Name:\"X\"");
    // The document type in the upper half word, 3 here and 2 in the fixture, decides the default
    // labels.
    Cell* schematic = CreateDataFile(nullptr, nullptr, 3u << 16);
    ASSERT_EQ(InitComponentFields(schematic, nullptr, &fields), 1);
    EXPECT_EQ(fields.labels[0], "Symbol:");
    EXPECT_EQ(fields.labels[9], "PCB Footprint:");
    ReleaseCellTree(schematic->link);
}

}  // namespace
