// The Resequencing dialog's values: what opening shows for boards,
// schematics, first sheets and other documents, the check box rules, the
// spin arrows' growing step and what Confirm stores.
#include "dialogs/resequencedialog.h"

#include <gtest/gtest.h>
#include "resources/reports.rh"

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
    EXPECT_TRUE(IsChecked(v, RESEQ_CENTROID));
    EXPECT_TRUE(IsChecked(v, RESEQ_ROWS));
    EXPECT_TRUE(IsChecked(v, RESEQ_UPPER_LEFT));
    EXPECT_FALSE(IsChecked(v, RESEQ_LOWER_LEFT));
    EXPECT_STREQ(FieldText(v, RESEQ_START), "100");
    EXPECT_STREQ(FieldText(v, RESEQ_STEP), "1");
    EXPECT_STREQ(FieldText(v, RESEQ_SHEET_STEP), "100");
    EXPECT_EQ(p.StartValue, 100);   // the replacements stay in the settings
    EXPECT_EQ(p.StepValue, 1);
    EXPECT_STREQ(FieldText(v, RESEQ_ANNOTATE), "Forward annotate to PCB");
    EXPECT_FALSE(IsChecked(v, RESEQ_ANNOTATE));
    for (int id : {RESEQ_MULTI_SHEET, RESEQ_SHEET_START_STEP, RESEQ_SHEET_LABEL, RESEQ_SHEET_STEP, RESEQ_SHEET_SPIN})
        EXPECT_TRUE(Disabled(v, id)) << id;
    EXPECT_FALSE(Disabled(v, RESEQ_ANNOTATE));
}

TEST(ResequenceDialog, AnnotationByDocumentKind) {
    ResequenceParams p;
    DialogValues v;
    InitResequenceDialog("BOARD.PCB", &p, &v);
    EXPECT_STREQ(FieldText(v, RESEQ_ANNOTATE), "Back annotate to schematic");
    EXPECT_TRUE(IsChecked(v, RESEQ_ANNOTATE));
    EXPECT_EQ(p.Annotate, 0) << "shown checked, not stored until Confirm";

    p.Annotate = 1;
    InitResequenceDialog("ART.DWG", &p, &v);
    EXPECT_TRUE(Disabled(v, RESEQ_ANNOTATE));
    EXPECT_TRUE(IsChecked(v, RESEQ_ANNOTATE)) << "the saved setting shows";
    ConfirmResequenceDialog(v, &p);
    EXPECT_EQ(p.Annotate, 1);

    p = ResequenceParams{};
    p.SheetMode = 2;
    InitResequenceDialog("PAGE.SH1", &p, &v);
    EXPECT_TRUE(IsChecked(v, RESEQ_ANNOTATE));
    EXPECT_TRUE(IsChecked(v, RESEQ_MULTI_SHEET));
    EXPECT_TRUE(IsChecked(v, RESEQ_SHEET_START_STEP));
    EXPECT_FALSE(Disabled(v, RESEQ_SHEET_STEP));

    InitResequenceDialog("PAGE.SH2", &p, &v);
    EXPECT_TRUE(Disabled(v, RESEQ_MULTI_SHEET));
    ConfirmResequenceDialog(v, &p);
    EXPECT_EQ(p.SheetMode, 0);
}

TEST(ResequenceDialog, CheckBoxRules) {
    ResequenceParams p;
    p.SheetMode = 1;
    DialogValues v;
    InitResequenceDialog("PAGE.S01", &p, &v);
    EXPECT_TRUE(IsChecked(v, RESEQ_MULTI_SHEET));
    EXPECT_TRUE(Disabled(v, RESEQ_SHEET_STEP));
    EXPECT_EQ(ResequenceDialogClicked(RESEQ_ANNOTATE, &v), 1);
    EXPECT_TRUE(IsChecked(v, RESEQ_ANNOTATE)) << "held on by the multi-sheet box";
    ResequenceDialogClicked(RESEQ_SHEET_START_STEP, &v);
    EXPECT_FALSE(Disabled(v, RESEQ_SHEET_STEP));
    ResequenceDialogClicked(RESEQ_MULTI_SHEET, &v);   // off: the sheet controls go
    EXPECT_TRUE(Disabled(v, RESEQ_SHEET_START_STEP));
    EXPECT_TRUE(Disabled(v, RESEQ_SHEET_STEP));
    ResequenceDialogClicked(RESEQ_ANNOTATE, &v);
    EXPECT_FALSE(IsChecked(v, RESEQ_ANNOTATE));
    ResequenceDialogClicked(RESEQ_MULTI_SHEET, &v);   // on again: annotation with it
    EXPECT_TRUE(IsChecked(v, RESEQ_ANNOTATE));
    EXPECT_FALSE(Disabled(v, RESEQ_SHEET_STEP)) << "the start-step box was left checked";
    EXPECT_EQ(ResequenceDialogClicked(RESEQ_START, &v), 0);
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
    EXPECT_EQ(ResequenceSpinField(RESEQ_START_SPIN, &limit), RESEQ_START);
    EXPECT_EQ(limit, 1000000);
    EXPECT_EQ(ResequenceSpinField(RESEQ_SHEET_SPIN, &limit), RESEQ_SHEET_STEP);
    EXPECT_EQ(limit, 1000);
    EXPECT_EQ(ResequenceSpinField(RESEQ_START, &limit), 0);
}

TEST(ResequenceDialog, ConfirmStoresTheFields) {
    ResequenceParams p;
    DialogValues v;
    InitResequenceDialog("BOARD.PCB", &p, &v);
    v.checks[RESEQ_CENTROID] = 0, v.checks[RESEQ_INSERTION] = 1;
    v.checks[RESEQ_ROWS] = 0, v.checks[RESEQ_COLUMNS] = 1;
    v.checks[RESEQ_UPPER_LEFT] = 0, v.checks[RESEQ_LOWER_RIGHT] = 1;
    v.texts[RESEQ_START] = "";
    v.texts[RESEQ_STEP] = "5";
    ConfirmResequenceDialog(v, &p);
    EXPECT_EQ(p.LocateBy, 1);
    EXPECT_EQ(p.Pattern, 1);
    EXPECT_EQ(p.StartCorner, 3);
    EXPECT_EQ(p.StartValue, 0) << "an empty field as typed";
    EXPECT_EQ(p.StepValue, 5);
    EXPECT_EQ(p.Annotate, 1);
    InitResequenceDialog("BOARD.PCB", &p, &v);
    EXPECT_STREQ(FieldText(v, RESEQ_START), "100");
    EXPECT_TRUE(IsChecked(v, RESEQ_LOWER_RIGHT));
}

}  // namespace
