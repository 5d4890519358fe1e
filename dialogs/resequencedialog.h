// The "Resequencing" dialog without its window: what it shows of the
// process-wide ResequenceParams for the active document (whose name tells
// whether it is a schematic, a first sheet or a board), the rules of its
// three check boxes, the spin arrows' growing step, and what Confirm
// stores. dialogs/win32/resequence.cpp moves the values into the controls.
#pragma once

#include <string>

#include "commands/resequence.h"
#include "dialogs/dialogvalues.h"
#include "resources/commandcodes.rh"
#include "resources/reports.rh"

// The controls are named in resources/reports.rh (RESEQ_...).

constexpr int kReseqStartLimit = 1000000;
constexpr int kReseqStepLimit = 1000;

// What a document's name makes of it: its last four characters, letter
// case aside ("?" any one character): ".SCH", ".SH?" or ".S??" a
// schematic, else ".PCB" a board; ".SH1" or ".S01" the first sheet.
struct ResequenceDocumentKind {
    bool schematic = false, pcb = false, firstSheet = false;
};
ResequenceDocumentKind ResequenceKindOfName(const std::string& name);

// The values on opening. A StartValue or SheetStep of 0 becomes 100 and a
// StepValue of 0 becomes 1 in `params` itself.
void InitResequenceDialog(const std::string& documentName, ResequenceParams* params, DialogValues* values);

// A click on one of the three check boxes (3060, 3061, 3062) with its rule
// applied to the checks and enabled states. 1 when the control is one of them.
int ResequenceDialogClicked(int control, DialogValues* values);

// The spin arrows' step for a scroll notice (0 line up, 1 line down, 8 end
// of scroll): the repeat count (kept by the caller across openings) grows
// by one a notice and is cleared by the end of scroll; the answer is +step
// for line up, -step for line down, 0 otherwise, step = count / 4 + 1.
int ResequenceSpinStep(int* repeatCount, int notice);
// The spin arrow's field and limit; 0 for another control.
int ResequenceSpinField(int spin, int* limit);

// Confirm: the eight fields of `params` from the values (numbers as typed).
void ConfirmResequenceDialog(const DialogValues& values, ResequenceParams* params);
