// The "Resequencing" dialog's rules: see resequencedialog.h.
#include "dialogs/resequencedialog.h"

#include <cstdlib>

#include "core/casefold.h"
#include "resources/reports.rh"

namespace {

// The name's last four characters against a pattern where "?" is any one.
bool EndsLike(const std::string& name, const char* pattern) {
    // Also keeps size() - 4 below from wrapping around on a short name.
    if (name.size() < 4) return false;
    for (size_t i = 0; i < 4; i++) {
        char c = name[name.size() - 4 + i];
        // The folded character is compared directly, so patterns must be written in upper case.
        // The cast keeps bytes above 127 from reaching FoldCase as negative values.
        if (pattern[i] != '?' && FoldCase(static_cast<unsigned char>(c)) != pattern[i]) return false;
    }
    return true;
}

}  // namespace

ResequenceDocumentKind ResequenceKindOfName(const std::string& name) {
    ResequenceDocumentKind k;
    k.schematic = EndsLike(name, ".SCH") || EndsLike(name, ".SH?") || EndsLike(name, ".S??");
    k.pcb = !k.schematic && EndsLike(name, ".PCB");
    k.firstSheet = EndsLike(name, ".SH1") || EndsLike(name, ".S01");
    return k;
}

void InitResequenceDialog(const std::string& documentName, ResequenceParams* p, ResequenceFields* f) {
    *f = ResequenceFields{};
    f->locateBy = p->LocateBy != 0 ? 1 : 0;
    f->pattern = p->Pattern;
    f->startCorner = p->StartCorner;
    // These defaults are written to the parameters at once, so they stay even if the dialog is
    // never confirmed.
    if (p->StartValue == 0) p->StartValue = 100;
    if (p->StepValue == 0) p->StepValue = 1;
    if (p->SheetStep == 0) p->SheetStep = 100;
    f->start = std::to_string(p->StartValue);
    f->step = std::to_string(p->StepValue);
    f->sheetStep = std::to_string(p->SheetStep);
    // A local copy: the cases below may force the box on without touching the stored value before
    // Confirm.
    int annotate = p->Annotate;
    ResequenceDocumentKind kind = ResequenceKindOfName(documentName);
    if (kind.schematic) {
        f->annotateCaption = "Forward annotate to PCB";
    } else if (kind.pcb) {
        annotate = 1;
        f->annotateCaption = "Back annotate to schematic";
    } else {
        f->annotateCaption = "Fwd/back annotation";
        f->annotateEnabled = false;
    }
    // Only a first sheet can run over several sheets. Elsewhere multiSheet stays false, so Confirm
    // stores a SheetMode of 0.
    if (!kind.firstSheet) {
        f->multiSheetEnabled = false;
        f->sheetStartStepEnabled = f->sheetStepEnabled = false;
    } else if (p->SheetMode != 0) {
        annotate = 1;
        f->multiSheet = true;
        // SheetMode 1 is several sheets alone, and 2 adds a start step for each sheet, which also
        // enables its field.
        f->sheetStartStep = f->sheetStepEnabled = p->SheetMode & 2;
    } else {
        f->sheetStartStepEnabled = f->sheetStepEnabled = false;
    }
    f->annotate = annotate != 0;
}

int ResequenceDialogClicked(int control, ResequenceFields* f) {
    switch (control) {
    case RESEQ_ANNOTATE:   // held on while the design runs over sheets
        if (!f->multiSheet) f->annotate = !f->annotate;
        return 1;
    case RESEQ_MULTI_SHEET:
        f->multiSheet = !f->multiSheet;
        // Turning it on forces annotation on, and the case above then refuses to clear it. Turning
        // it off leaves annotation set but free to change.
        if (f->multiSheet) f->annotate = true;
        f->sheetStartStepEnabled = f->multiSheet;
        // The start-step field needs both boxes, and sheetStartStep keeps its tick while disabled.
        f->sheetStepEnabled = f->multiSheet && f->sheetStartStep;
        return 1;
    case RESEQ_SHEET_START_STEP:
        f->sheetStartStep = !f->sheetStartStep;
        f->sheetStepEnabled = f->sheetStartStep;
        return 1;
    default: return 0;
    }
}

int ResequenceSpinStep(int* repeatCount, int notice) {
    constexpr int kLineUp = 0, kLineDown = 1, kEndScroll = 8;
    if (notice == kEndScroll) *repeatCount = 0;
    else ++*repeatCount;
    // The count already includes this notice, so the first three step by 1, the fourth to seventh
    // by 2, and so on until the end of scroll.
    int step = *repeatCount / 4 + 1;
    return notice == kLineUp ? step : notice == kLineDown ? -step : 0;
}

int ResequenceSpinField(int spin, int* limit) {
    switch (spin) {
    case RESEQ_START_SPIN: *limit = kReseqStartLimit; return RESEQ_START;
    case RESEQ_STEP_SPIN: *limit = kReseqStepLimit; return RESEQ_STEP;
    case RESEQ_SHEET_SPIN: *limit = kReseqStepLimit; return RESEQ_SHEET_STEP;
    // The limit is left untouched for other controls, so the caller must test the answer first.
    default: return 0;
    }
}

void ConfirmResequenceDialog(const ResequenceFields& f, ResequenceParams* p) {
    // Values outside a group's range, such as a group with no button checked, are stored as 0.
    p->LocateBy = f.locateBy == 1 ? 1 : 0;
    p->Pattern = f.pattern == 1 ? 1 : 0;
    p->StartCorner = f.startCorner >= 0 && f.startCorner <= 3 ? f.startCorner : 0;
    // Empty or non-numeric text gives 0, which InitResequenceDialog replaces by the default on the
    // next opening.
    p->StartValue = std::atoi(f.start.c_str());
    p->StepValue = std::atoi(f.step.c_str());
    p->SheetStep = std::atoi(f.sheetStep.c_str());
    p->Annotate = f.annotate ? 1 : 0;
    // The start-step box counts only together with multiSheet, even if it is still ticked.
    p->SheetMode = !f.multiSheet ? 0 : f.sheetStartStep ? 2 : 1;
}
