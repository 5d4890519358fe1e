// The "Resequencing" dialog's rules: see resequencedialog.h.
#include "dialogs/resequencedialog.h"

#include <cstdlib>

#include "core/casefold.h"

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
    v->checks[kReseqCentroid] = p->LocateBy == 0;
    v->checks[kReseqInsertion] = p->LocateBy != 0;
    v->checks[kReseqRows] = p->Pattern == 0;
    v->checks[kReseqColumns] = p->Pattern == 1;
    v->checks[kReseqUpperLeft] = p->StartCorner == 0;
    v->checks[kReseqLowerLeft] = p->StartCorner == 1;
    v->checks[kReseqUpperRight] = p->StartCorner == 2;
    v->checks[kReseqLowerRight] = p->StartCorner == 3;
    if (p->StartValue == 0) p->StartValue = 100;
    if (p->StepValue == 0) p->StepValue = 1;
    if (p->SheetStep == 0) p->SheetStep = 100;
    v->texts[kReseqStart] = std::to_string(p->StartValue);
    v->texts[kReseqStep] = std::to_string(p->StepValue);
    v->texts[kReseqSheetStep] = std::to_string(p->SheetStep);
    int annotate = p->Annotate;
    ResequenceDocumentKind kind = ResequenceKindOfName(documentName);
    if (kind.schematic) {
        v->texts[kReseqAnnotate] = "Forward annotate to PCB";
    } else if (kind.pcb) {
        annotate = 1;
        v->texts[kReseqAnnotate] = "Back annotate to schematic";
    } else {
        v->texts[kReseqAnnotate] = "Fwd/back annotation";
        Enable(v, kReseqAnnotate, false);
    }
    v->checks[kReseqMultiSheet] = 0;
    v->checks[kReseqSheetStartStep] = 0;
    const int sheetControls[] = {kReseqSheetStartStep, kReseqSheetLabel, kReseqSheetStep, kReseqSheetSpin};
    if (!kind.firstSheet) {
        Enable(v, kReseqMultiSheet, false);
        for (int id : sheetControls) Enable(v, id, false);
    } else if (p->SheetMode != 0) {
        annotate = 1;
        v->checks[kReseqMultiSheet] = 1;
        bool each = p->SheetMode & 2;
        v->checks[kReseqSheetStartStep] = each;
        for (int id : {kReseqSheetLabel, kReseqSheetStep, kReseqSheetSpin}) Enable(v, id, each);
    } else {
        for (int id : sheetControls) Enable(v, id, false);
    }
    v->checks[kReseqAnnotate] = annotate != 0;
}

int ResequenceDialogClicked(int control, DialogValues* v) {
    auto sheetStepControls = [&](bool on) {
        for (int id : {kReseqSheetLabel, kReseqSheetStep, kReseqSheetSpin}) Enable(v, id, on);
    };
    switch (control) {
    case kReseqAnnotate:   // held on while the design runs over sheets
        if (!IsChecked(*v, kReseqMultiSheet)) v->checks[kReseqAnnotate] = !IsChecked(*v, kReseqAnnotate);
        return 1;
    case kReseqMultiSheet: {
        bool on = !IsChecked(*v, kReseqMultiSheet);
        v->checks[kReseqMultiSheet] = on;
        if (on) v->checks[kReseqAnnotate] = 1;
        Enable(v, kReseqSheetStartStep, on);
        sheetStepControls(on && IsChecked(*v, kReseqSheetStartStep));
        return 1;
    }
    case kReseqSheetStartStep: {
        bool on = !IsChecked(*v, kReseqSheetStartStep);
        v->checks[kReseqSheetStartStep] = on;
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
    case kReseqStartSpin: *limit = kReseqStartLimit; return kReseqStart;
    case kReseqStepSpin: *limit = kReseqStepLimit; return kReseqStep;
    case kReseqSheetSpin: *limit = kReseqStepLimit; return kReseqSheetStep;
    default: return 0;
    }
}

void ConfirmResequenceDialog(const DialogValues& v, ResequenceParams* p) {
    p->LocateBy = IsChecked(v, kReseqInsertion) ? 1 : 0;
    p->Pattern = IsChecked(v, kReseqColumns) ? 1 : 0;
    p->StartCorner = 0;
    if (IsChecked(v, kReseqLowerLeft)) p->StartCorner = 1;
    if (IsChecked(v, kReseqUpperRight)) p->StartCorner = 2;
    if (IsChecked(v, kReseqLowerRight)) p->StartCorner = 3;
    p->StartValue = ReadNumber(v, kReseqStart);
    p->StepValue = ReadNumber(v, kReseqStep);
    p->SheetStep = ReadNumber(v, kReseqSheetStep);
    p->Annotate = IsChecked(v, kReseqAnnotate) ? 1 : 0;
    p->SheetMode = !IsChecked(v, kReseqMultiSheet) ? 0 : IsChecked(v, kReseqSheetStartStep) ? 2 : 1;
}
