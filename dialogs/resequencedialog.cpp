// The "Resequencing" dialog's rules: see resequencedialog.h.
#include "dialogs/resequencedialog.h"

#include <cstdlib>

#include "core/casefold.h"
#include "resources/reports.rh"

namespace {

// The name's last four characters against a pattern where "?" is any one.
bool EndsLike(const std::string& name, const char* pattern) {
    if (name.size() < 4) return false;
    for (size_t i = 0; i < 4; i++) {
        char c = name[name.size() - 4 + i];
        if (pattern[i] != '?' && FoldCase(static_cast<unsigned char>(c)) != pattern[i]) return false;
    }
    return true;
}

void Enable(DialogValues* v, int id, bool on) {
    if (on) v->disabled.erase(id);
    else v->disabled.insert(id);
}

int ReadNumber(const DialogValues& v, int id) { return std::atoi(FieldText(v, id)); }

}  // namespace

ResequenceDocumentKind ResequenceKindOfName(const std::string& name) {
    ResequenceDocumentKind k;
    k.schematic = EndsLike(name, ".SCH") || EndsLike(name, ".SH?") || EndsLike(name, ".S??");
    k.pcb = !k.schematic && EndsLike(name, ".PCB");
    k.firstSheet = EndsLike(name, ".SH1") || EndsLike(name, ".S01");
    return k;
}

void InitResequenceDialog(const std::string& documentName, ResequenceParams* p, DialogValues* v) {
    *v = DialogValues{};
    v->checks[RESEQ_CENTROID] = p->LocateBy == 0;
    v->checks[RESEQ_INSERTION] = p->LocateBy != 0;
    v->checks[RESEQ_ROWS] = p->Pattern == 0;
    v->checks[RESEQ_COLUMNS] = p->Pattern == 1;
    v->checks[RESEQ_UPPER_LEFT] = p->StartCorner == 0;
    v->checks[RESEQ_LOWER_LEFT] = p->StartCorner == 1;
    v->checks[RESEQ_UPPER_RIGHT] = p->StartCorner == 2;
    v->checks[RESEQ_LOWER_RIGHT] = p->StartCorner == 3;
    if (p->StartValue == 0) p->StartValue = 100;
    if (p->StepValue == 0) p->StepValue = 1;
    if (p->SheetStep == 0) p->SheetStep = 100;
    v->texts[RESEQ_START] = std::to_string(p->StartValue);
    v->texts[RESEQ_STEP] = std::to_string(p->StepValue);
    v->texts[RESEQ_SHEET_STEP] = std::to_string(p->SheetStep);
    int annotate = p->Annotate;
    ResequenceDocumentKind kind = ResequenceKindOfName(documentName);
    if (kind.schematic) {
        v->texts[RESEQ_ANNOTATE] = "Forward annotate to PCB";
    } else if (kind.pcb) {
        annotate = 1;
        v->texts[RESEQ_ANNOTATE] = "Back annotate to schematic";
    } else {
        v->texts[RESEQ_ANNOTATE] = "Fwd/back annotation";
        Enable(v, RESEQ_ANNOTATE, false);
    }
    v->checks[RESEQ_MULTI_SHEET] = 0;
    v->checks[RESEQ_SHEET_START_STEP] = 0;
    const int sheetControls[] = {RESEQ_SHEET_START_STEP, RESEQ_SHEET_LABEL, RESEQ_SHEET_STEP, RESEQ_SHEET_SPIN};
    if (!kind.firstSheet) {
        Enable(v, RESEQ_MULTI_SHEET, false);
        for (int id : sheetControls) Enable(v, id, false);
    } else if (p->SheetMode != 0) {
        annotate = 1;
        v->checks[RESEQ_MULTI_SHEET] = 1;
        bool each = p->SheetMode & 2;
        v->checks[RESEQ_SHEET_START_STEP] = each;
        for (int id : {RESEQ_SHEET_LABEL, RESEQ_SHEET_STEP, RESEQ_SHEET_SPIN}) Enable(v, id, each);
    } else {
        for (int id : sheetControls) Enable(v, id, false);
    }
    v->checks[RESEQ_ANNOTATE] = annotate != 0;
}

int ResequenceDialogClicked(int control, DialogValues* v) {
    auto sheetStepControls = [&](bool on) {
        for (int id : {RESEQ_SHEET_LABEL, RESEQ_SHEET_STEP, RESEQ_SHEET_SPIN}) Enable(v, id, on);
    };
    switch (control) {
    case RESEQ_ANNOTATE:   // held on while the design runs over sheets
        if (!IsChecked(*v, RESEQ_MULTI_SHEET)) v->checks[RESEQ_ANNOTATE] = !IsChecked(*v, RESEQ_ANNOTATE);
        return 1;
    case RESEQ_MULTI_SHEET: {
        bool on = !IsChecked(*v, RESEQ_MULTI_SHEET);
        v->checks[RESEQ_MULTI_SHEET] = on;
        if (on) v->checks[RESEQ_ANNOTATE] = 1;
        Enable(v, RESEQ_SHEET_START_STEP, on);
        sheetStepControls(on && IsChecked(*v, RESEQ_SHEET_START_STEP));
        return 1;
    }
    case RESEQ_SHEET_START_STEP: {
        bool on = !IsChecked(*v, RESEQ_SHEET_START_STEP);
        v->checks[RESEQ_SHEET_START_STEP] = on;
        sheetStepControls(on);
        return 1;
    }
    default: return 0;
    }
}

int ResequenceSpinStep(int* repeatCount, int notice) {
    constexpr int kLineUp = 0, kLineDown = 1, kEndScroll = 8;
    if (notice == kEndScroll) *repeatCount = 0;
    else ++*repeatCount;
    int step = *repeatCount / 4 + 1;
    return notice == kLineUp ? step : notice == kLineDown ? -step : 0;
}

int ResequenceSpinField(int spin, int* limit) {
    switch (spin) {
    case RESEQ_START_SPIN: *limit = kReseqStartLimit; return RESEQ_START;
    case RESEQ_STEP_SPIN: *limit = kReseqStepLimit; return RESEQ_STEP;
    case RESEQ_SHEET_SPIN: *limit = kReseqStepLimit; return RESEQ_SHEET_STEP;
    default: return 0;
    }
}

void ConfirmResequenceDialog(const DialogValues& v, ResequenceParams* p) {
    p->LocateBy = IsChecked(v, RESEQ_INSERTION) ? 1 : 0;
    p->Pattern = IsChecked(v, RESEQ_COLUMNS) ? 1 : 0;
    p->StartCorner = 0;
    if (IsChecked(v, RESEQ_LOWER_LEFT)) p->StartCorner = 1;
    if (IsChecked(v, RESEQ_UPPER_RIGHT)) p->StartCorner = 2;
    if (IsChecked(v, RESEQ_LOWER_RIGHT)) p->StartCorner = 3;
    p->StartValue = ReadNumber(v, RESEQ_START);
    p->StepValue = ReadNumber(v, RESEQ_STEP);
    p->SheetStep = ReadNumber(v, RESEQ_SHEET_STEP);
    p->Annotate = IsChecked(v, RESEQ_ANNOTATE) ? 1 : 0;
    p->SheetMode = !IsChecked(v, RESEQ_MULTI_SHEET) ? 0 : IsChecked(v, RESEQ_SHEET_START_STEP) ? 2 : 1;
}
