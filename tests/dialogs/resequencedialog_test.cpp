// The Resequencing dialog's values: what opening shows for boards,
// schematics, first sheets and other documents, the check box rules, the
// spin arrows' growing step and what Confirm stores.
#include "dialogs/resequencedialog.h"

#include <gtest/gtest.h>

namespace {

bool Disabled(const DialogValues& v, int id) { return v.disabled.count(id) != 0; }

TEST(ResequenceDialog, KindOfTheDocumentByItsName) {
    struct {
        const char* name;
        bool schematic, pcb, firstSheet;
    } cases[] = {
        {"C:\\a\\MAIN.SCH", true, false, false}, {"page.sh1", true, false, true}, {"PAGE.SH2", true, false, false},
        {"x.S01", true, false, true},            {"x.s42", true, false, false},   {"BOARD.PCB", false, true, false},
        {"ART.DWG", false, false, false},        {".SC", false, false, false},    {"", false, false, false},
    };
    for (auto& c : cases) {
        ResequenceDocumentKind k = ResequenceKindOfName(c.name);
        EXPECT_EQ(k.schematic, c.schematic) << c.name;
        EXPECT_EQ(k.pcb, c.pcb) << c.name;
        EXPECT_EQ(k.firstSheet, c.firstSheet) << c.name;
    }
}

TEST(ResequenceDialog, FirstOpeningOnASchematic) {
    ResequenceParams p;
    DialogValues v;
    InitResequenceDialog("MAIN.SCH", &p, &v);
    EXPECT_TRUE(IsChecked(v, kReseqCentroid));
    EXPECT_TRUE(IsChecked(v, kReseqRows));
    EXPECT_TRUE(IsChecked(v, kReseqUpperLeft));
    EXPECT_FALSE(IsChecked(v, kReseqLowerLeft));
    EXPECT_STREQ(FieldText(v, kReseqStart), "100");
    EXPECT_STREQ(FieldText(v, kReseqStep), "1");
    EXPECT_STREQ(FieldText(v, kReseqSheetStep), "100");
    EXPECT_EQ(p.StartValue, 100);   // the replacements stay in the settings
    EXPECT_EQ(p.StepValue, 1);
    EXPECT_STREQ(FieldText(v, kReseqAnnotate), "Forward annotate to PCB");
    EXPECT_FALSE(IsChecked(v, kReseqAnnotate));
    for (int id : {kReseqMultiSheet, kReseqSheetStartStep, kReseqSheetLabel, kReseqSheetStep, kReseqSheetSpin})
        EXPECT_TRUE(Disabled(v, id)) << id;
    EXPECT_FALSE(Disabled(v, kReseqAnnotate));
}

TEST(ResequenceDialog, AnnotationByDocumentKind) {
    ResequenceParams p;
    DialogValues v;
    InitResequenceDialog("BOARD.PCB", &p, &v);
    EXPECT_STREQ(FieldText(v, kReseqAnnotate), "Back annotate to schematic");
    EXPECT_TRUE(IsChecked(v, kReseqAnnotate));
    EXPECT_EQ(p.Annotate, 0) << "shown checked, not stored until Confirm";

    p.Annotate = 1;
    InitResequenceDialog("ART.DWG", &p, &v);
    EXPECT_TRUE(Disabled(v, kReseqAnnotate));
    EXPECT_TRUE(IsChecked(v, kReseqAnnotate)) << "the saved setting shows";
    ConfirmResequenceDialog(v, &p);
    EXPECT_EQ(p.Annotate, 1);

    p = ResequenceParams{};
    p.SheetMode = 2;
    InitResequenceDialog("PAGE.SH1", &p, &v);
    EXPECT_TRUE(IsChecked(v, kReseqAnnotate));
    EXPECT_TRUE(IsChecked(v, kReseqMultiSheet));
    EXPECT_TRUE(IsChecked(v, kReseqSheetStartStep));
    EXPECT_FALSE(Disabled(v, kReseqSheetStep));

    InitResequenceDialog("PAGE.SH2", &p, &v);
    EXPECT_TRUE(Disabled(v, kReseqMultiSheet));
    ConfirmResequenceDialog(v, &p);
    EXPECT_EQ(p.SheetMode, 0);
}

TEST(ResequenceDialog, CheckBoxRules) {
    ResequenceParams p;
    p.SheetMode = 1;
    DialogValues v;
    InitResequenceDialog("PAGE.S01", &p, &v);
    EXPECT_TRUE(IsChecked(v, kReseqMultiSheet));
    EXPECT_TRUE(Disabled(v, kReseqSheetStep));
    EXPECT_EQ(ResequenceDialogClicked(kReseqAnnotate, &v), 1);
    EXPECT_TRUE(IsChecked(v, kReseqAnnotate)) << "held on by the multi-sheet box";
    ResequenceDialogClicked(kReseqSheetStartStep, &v);
    EXPECT_FALSE(Disabled(v, kReseqSheetStep));
    ResequenceDialogClicked(kReseqMultiSheet, &v);   // off: the sheet controls go
    EXPECT_TRUE(Disabled(v, kReseqSheetStartStep));
    EXPECT_TRUE(Disabled(v, kReseqSheetStep));
    ResequenceDialogClicked(kReseqAnnotate, &v);
    EXPECT_FALSE(IsChecked(v, kReseqAnnotate));
    ResequenceDialogClicked(kReseqMultiSheet, &v);   // on again: annotation with it
    EXPECT_TRUE(IsChecked(v, kReseqAnnotate));
    EXPECT_FALSE(Disabled(v, kReseqSheetStep)) << "the start-step box was left checked";
    EXPECT_EQ(ResequenceDialogClicked(kReseqStart, &v), 0);
    ConfirmResequenceDialog(v, &p);
    EXPECT_EQ(p.SheetMode, 2);
}

TEST(ResequenceDialog, SpinStepsGrowWhileHeld) {
    int count = 7;
    EXPECT_EQ(ResequenceSpinStep(&count, 8), 0);   // end of scroll
    std::vector<int> steps;
    for (int i = 0; i < 11; i++) steps.push_back(ResequenceSpinStep(&count, 0));
    EXPECT_EQ(steps, (std::vector<int>{1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}));
    EXPECT_EQ(ResequenceSpinStep(&count, 1), -4);   // the twelfth notice
    EXPECT_EQ(ResequenceSpinStep(&count, 5), 0) << "a thumb drag changes nothing";
    int limit = 0;
    EXPECT_EQ(ResequenceSpinField(kReseqStartSpin, &limit), kReseqStart);
    EXPECT_EQ(limit, 1000000);
    EXPECT_EQ(ResequenceSpinField(kReseqSheetSpin, &limit), kReseqSheetStep);
    EXPECT_EQ(limit, 1000);
    EXPECT_EQ(ResequenceSpinField(kReseqStart, &limit), 0);
}

TEST(ResequenceDialog, ConfirmStoresTheFields) {
    ResequenceParams p;
    DialogValues v;
    InitResequenceDialog("BOARD.PCB", &p, &v);
    v.checks[kReseqCentroid] = 0, v.checks[kReseqInsertion] = 1;
    v.checks[kReseqRows] = 0, v.checks[kReseqColumns] = 1;
    v.checks[kReseqUpperLeft] = 0, v.checks[kReseqLowerRight] = 1;
    v.texts[kReseqStart] = "";
    v.texts[kReseqStep] = "5";
    ConfirmResequenceDialog(v, &p);
    EXPECT_EQ(p.LocateBy, 1);
    EXPECT_EQ(p.Pattern, 1);
    EXPECT_EQ(p.StartCorner, 3);
    EXPECT_EQ(p.StartValue, 0) << "an empty field as typed";
    EXPECT_EQ(p.StepValue, 5);
    EXPECT_EQ(p.Annotate, 1);
    InitResequenceDialog("BOARD.PCB", &p, &v);
    EXPECT_STREQ(FieldText(v, kReseqStart), "100");
    EXPECT_TRUE(IsChecked(v, kReseqLowerRight));
}

}  // namespace
