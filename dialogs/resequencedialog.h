// The "Resequencing" dialog without its window: what it shows of the
// process-wide ResequenceParams for the active document (whose name tells
// whether it is a schematic, a first sheet or a board), the rules of its
// three check boxes, the spin arrows' growing step, and what Confirm
// stores. dialogs/win32/resequence.cpp moves the fields to and from the
// controls.
#pragma once

#include <string>

#include "commands/resequence.h"
#include "resources/commandcodes.rh"
#include "resources/reports.rh"

// The controls are named in resources/reports.rh (RESEQ_...).

constexpr int kReseqStartLimit = 1000000;
constexpr int kReseqStepLimit = 1000;

// What the dialog shows and what Confirm reads, one member per control.
struct ResequenceFields {
    // The three radio groups, numbered as ResequenceParams numbers them; a
    // number outside a group's range checks none of its buttons.
    int locateBy = 0;               // 0 the centroid, 1 the insertion point
    int pattern = 0;                // 0 horizontal rows, 1 vertical columns
    int startCorner = 0;            // 0 upper left, 1 lower left, 2 upper right, 3 lower right
    std::string start, step;        // the number fields as typed
    std::string sheetStep;          // "Start-step value:" as typed
    std::string annotateCaption;    // the annotation box's text, by document kind
    bool annotate = false;
    bool annotateEnabled = true;
    bool multiSheet = false;
    bool multiSheetEnabled = true;
    bool sheetStartStep = false;
    bool sheetStartStepEnabled = true;
    bool sheetStepEnabled = true;   // the start-step label, field and spin arrows
};

// What a document's name makes of it: its last four characters, letter
// case aside ("?" any one character): ".SCH", ".SH?" or ".S??" a
// schematic, else ".PCB" a board; ".SH1" or ".S01" the first sheet.
struct ResequenceDocumentKind {
    bool schematic = false, pcb = false, firstSheet = false;
};
ResequenceDocumentKind ResequenceKindOfName(const std::string& name);

// The fields on opening. A StartValue or SheetStep of 0 becomes 100 and a
// StepValue of 0 becomes 1 in `params` itself.
void InitResequenceDialog(const std::string& documentName, ResequenceParams* params, ResequenceFields* fields);

// A click on one of the three check boxes (RESEQ_ANNOTATE, RESEQ_MULTI_SHEET,
// RESEQ_SHEET_START_STEP) with its rule applied to the boxes and enabled
// states. 1 when the control is one of them.
int ResequenceDialogClicked(int control, ResequenceFields* fields);

// The spin arrows' step for a scroll notice (0 line up, 1 line down, 8 end
// of scroll): the repeat count (kept by the caller across openings) grows
// by one a notice and is cleared by the end of scroll; the answer is +step
// for line up, -step for line down, 0 otherwise, step = count / 4 + 1.
int ResequenceSpinStep(int* repeatCount, int notice);
// The spin arrow's field and limit; 0 for another control.
int ResequenceSpinField(int spin, int* limit);

// Confirm: the eight fields of `params` from the dialog's (numbers as typed).
void ConfirmResequenceDialog(const ResequenceFields& fields, ResequenceParams* params);
