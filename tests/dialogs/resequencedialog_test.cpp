// The Resequencing dialog's values: what opening shows for boards,
// schematics, first sheets and other documents, the check box rules, the
// spin arrows' growing step and what Confirm stores.
#include "dialogs/resequencedialog.h"

#include <gtest/gtest.h>
#include "resources/reports.rh"

namespace {

// The dialog's values pass through two records: InitResequenceDialog turns the saved
// ResequenceParams and the document's name into ResequenceFields, clicks change only the fields,
// and ConfirmResequenceDialog writes them back. Opening already replaces unusable start and step
// numbers in the saved record, while check boxes reach it only on Confirm. The kind of document,
// judged by its name alone, decides which boxes are usable and how annotation starts.
TEST(ResequenceDialog, KindOfTheDocumentByItsName) {
    // Only the extension counts, in either case. SCH, SHn and Snn are schematics, and sheet number
    // 1 is the first sheet: .sh1 and .S01 are, .SH2 and .s42 are not. The incomplete ".SC" and an
    // empty name match no kind.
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
    ResequenceFields f;
    InitResequenceDialog("MAIN.SCH", &p, &f);
    EXPECT_EQ(f.locateBy, 0);   // the centroid
    EXPECT_EQ(f.pattern, 0);    // rows
    EXPECT_EQ(f.startCorner, 0);   // upper left
    EXPECT_EQ(f.start, "100");
    EXPECT_EQ(f.step, "1");
    EXPECT_EQ(f.sheetStep, "100");
    EXPECT_EQ(p.StartValue, 100);   // the replacements stay in the settings
    EXPECT_EQ(p.StepValue, 1);
    EXPECT_EQ(f.annotateCaption, "Forward annotate to PCB");
    EXPECT_FALSE(f.annotate);
    // MAIN.SCH is a schematic but not a first sheet, so the sheet controls stay disabled while
    // annotation can still be chosen.
    EXPECT_FALSE(f.multiSheetEnabled);
    EXPECT_FALSE(f.sheetStartStepEnabled);
    EXPECT_FALSE(f.sheetStepEnabled);
    EXPECT_TRUE(f.annotateEnabled);
}

TEST(ResequenceDialog, AnnotationByDocumentKind) {
    ResequenceParams p;
    ResequenceFields f;
    InitResequenceDialog("BOARD.PCB", &p, &f);
    EXPECT_EQ(f.annotateCaption, "Back annotate to schematic");
    EXPECT_TRUE(f.annotate);
    EXPECT_EQ(p.Annotate, 0) << "shown checked, not stored until Confirm";

    // A drawing is neither board nor schematic, so the annotation box is disabled, yet Confirm
    // must carry the saved 1 through unchanged.
    p.Annotate = 1;
    InitResequenceDialog("ART.DWG", &p, &f);
    EXPECT_FALSE(f.annotateEnabled);
    EXPECT_TRUE(f.annotate) << "the saved setting shows";
    ConfirmResequenceDialog(f, &p);
    EXPECT_EQ(p.Annotate, 1);

    // Starts from fresh settings so that the saved annotation of 1 cannot explain the checked box
    // below. Sheet mode 2 stands for multi-sheet with the start step, and multi-sheet brings
    // annotation with it.
    p = ResequenceParams{};
    p.SheetMode = 2;
    InitResequenceDialog("PAGE.SH1", &p, &f);
    EXPECT_TRUE(f.annotate);
    EXPECT_TRUE(f.multiSheet);
    EXPECT_TRUE(f.sheetStartStep);
    EXPECT_TRUE(f.sheetStepEnabled);

    // The second sheet cannot lead a multi-sheet run, so Confirm replaces the saved mode 2 with 0.
    InitResequenceDialog("PAGE.SH2", &p, &f);
    EXPECT_FALSE(f.multiSheetEnabled);
    ConfirmResequenceDialog(f, &p);
    EXPECT_EQ(p.SheetMode, 0);
}

TEST(ResequenceDialog, CheckBoxRules) {
    ResequenceParams p;
    // Mode 1 is multi-sheet without the start step, which is why the sheet step field begins
    // disabled.
    p.SheetMode = 1;
    ResequenceFields f;
    InitResequenceDialog("PAGE.S01", &p, &f);
    EXPECT_TRUE(f.multiSheet);
    EXPECT_FALSE(f.sheetStepEnabled);
    EXPECT_EQ(ResequenceDialogClicked(RESEQ_ANNOTATE, &f), 1);
    EXPECT_TRUE(f.annotate) << "held on by the multi-sheet box";
    ResequenceDialogClicked(RESEQ_SHEET_START_STEP, &f);
    EXPECT_TRUE(f.sheetStepEnabled);
    ResequenceDialogClicked(RESEQ_MULTI_SHEET, &f);   // off: the sheet controls go
    EXPECT_FALSE(f.sheetStartStepEnabled);
    EXPECT_FALSE(f.sheetStepEnabled);
    ResequenceDialogClicked(RESEQ_ANNOTATE, &f);
    EXPECT_FALSE(f.annotate);
    ResequenceDialogClicked(RESEQ_MULTI_SHEET, &f);   // on again: annotation with it
    EXPECT_TRUE(f.annotate);
    EXPECT_TRUE(f.sheetStepEnabled) << "the start-step box was left checked";
    // The return value tells whether the click was on one of the check boxes handled here; the
    // start field is not.
    EXPECT_EQ(ResequenceDialogClicked(RESEQ_START, &f), 0);
    ConfirmResequenceDialog(f, &p);
    // Multi-sheet and the start step are both checked at the end, which turns the saved mode 1
    // into 2.
    EXPECT_EQ(p.SheetMode, 2);
}

TEST(ResequenceDialog, SpinStepsGrowWhileHeld) {
    // A count left at 7 shows that the end of a scroll really resets it.
    int count = 7;
    EXPECT_EQ(ResequenceSpinStep(&count, 8), 0);   // end of scroll
    std::vector<int> steps;
    for (int i = 0; i < 11; i++) steps.push_back(ResequenceSpinStep(&count, 0));
    // The step is 1 plus a quarter of the notice count, rounded down: notices 1 to 3 give 1, 4 to
    // 7 give 2, 8 to 11 give 3. The twelfth gives 1 + 12 / 4 = 4, negated for the other arrow.
    EXPECT_EQ(steps, (std::vector<int>{1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}));
    EXPECT_EQ(ResequenceSpinStep(&count, 1), -4);   // the twelfth notice
    EXPECT_EQ(ResequenceSpinStep(&count, 5), 0) << "a thumb drag changes nothing";
    int limit = 0;
    EXPECT_EQ(ResequenceSpinField(RESEQ_START_SPIN, &limit), RESEQ_START);
    EXPECT_EQ(limit, 1000000);
    EXPECT_EQ(ResequenceSpinField(RESEQ_SHEET_SPIN, &limit), RESEQ_SHEET_STEP);
    EXPECT_EQ(limit, 1000);
    // Only the spin controls map to a field; passing the field's own number gives 0.
    EXPECT_EQ(ResequenceSpinField(RESEQ_START, &limit), 0);
}

TEST(ResequenceDialog, ConfirmStoresTheFields) {
    ResequenceParams p;
    ResequenceFields f;
    InitResequenceDialog("BOARD.PCB", &p, &f);
    f.locateBy = 1;      // the insertion point
    f.pattern = 1;       // columns
    f.startCorner = 3;   // lower right
    f.start = "";
    f.step = "5";
    ConfirmResequenceDialog(f, &p);
    EXPECT_EQ(p.LocateBy, 1);
    EXPECT_EQ(p.Pattern, 1);
    EXPECT_EQ(p.StartCorner, 3);
    EXPECT_EQ(p.StartValue, 0) << "an empty field as typed";
    EXPECT_EQ(p.StepValue, 5);
    EXPECT_EQ(p.Annotate, 1);
    // The 0 stored from the empty field is replaced on the next opening, so the start shows 100
    // again.
    InitResequenceDialog("BOARD.PCB", &p, &f);
    EXPECT_EQ(f.start, "100");
    EXPECT_EQ(f.startCorner, 3);

    p.Pattern = 5, p.StartCorner = -1;   // saved numbers outside their groups
    InitResequenceDialog("BOARD.PCB", &p, &f);
    EXPECT_EQ(f.pattern, 5) << "neither button checked";
    // Numbers outside their groups match no button, and Confirm stores them as 0, the first choice
    // of each group.
    ConfirmResequenceDialog(f, &p);
    EXPECT_EQ(p.Pattern, 0);
    EXPECT_EQ(p.StartCorner, 0);
}

}  // namespace
