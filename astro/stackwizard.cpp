// The stacking wizard's step machine: texts, sounds, questions and the log.
#include "astro/stackwizard.h"

#include "astro/stacksettings.h"
#include "core/sound.h"
#include "core/textbuild.h"
#include "platform/messagebox.h"

// Moves a StackWizard through its steps by changing the step value, texts, button state and log
// together. A pick sets the "picked" bit of the current step, BeginStackStep removes the pick's
// log line, and the End functions put a result in its place and open the next step. An option
// change can send the wizard back to an earlier step and reports which preview items the caller
// has to delete. Nothing here takes a lock, so callers that share a wizard between threads must
// guard it themselves.
const char* const kStackNextText = "Next";
const char* const kStackAbortText = "Abort";
const char* const kStackFinishText = "Finish";

static const char kDarkStepText[] =
    "Step 1:  Select desired Dark-frame files.\nStep 2:  Click \"Next\" to continue.";
static const char kFlatStepText[] =
    "Step 3:  Select desired Flat Field files.\nStep 4:  Click \"Next\" to continue.";
static const char kLightStep3Text[] =
    "Step 3:  Select desired Astro Image files.\nStep 4:  Click \"Next\" to continue.";
static const char kLightStep5Text[] =
    "Step 5:  Select desired Astro Image files.\nStep 6:  Click \"Next\" to continue.";

// Per role: the pick's log lines and how many earlier lines a pick keeps.
struct PickTexts {
    const char* single;
    const char* multiple;
};
// Indexed 0 dark, 1 flat, 2 light, the order in which PickStackFiles computes its index.
static const PickTexts kPickTexts[3] = {
    {"A single Dark-frame file has been selected.", "Multiple Dark-frame files have been selected."},
    {"A single Flat-field file has been selected.", "Multiple Flat-field files have been selected."},
    {"A single Astro-image file has been selected.", "Multiple Astro-image file have been selected."},
};

// Also puts the button back to "Next", which matters when an option change leaves a finished stack
// whose button said "Finish". It leaves nextEnabled alone, so callers that need it changed set it
// themselves.
static void SetStep(StackWizard& w, int32_t step, const char* text) {
    w.StackStep = step;
    w.stepText = text;
    w.nextText = kStackNextText;
}

// The step after the darks: the flats when they are wanted, else the lights.
static void GoPastDarks(StackWizard& w) {
    if (w.options & kStackUseFlatField) SetStep(w, kStackStepFlat, kFlatStepText);
    else SetStep(w, kStackStepLight, kLightStep3Text);
}

void AddStackLog(StackWizard& w, const std::string& line) { w.log.push_back(line); }

// Replaces the whole log but keeps the options and the has... flags as they are. The opening line
// lasts until the first dark pick, which keeps no earlier lines.
void StartStackWizard(StackWizard& w) {
    w.log.assign(1, "No actions yet performed.");
    SetStep(w, kStackStepDark, kDarkStepText);
    w.nextEnabled = true;
}

// Tests the bit pairs from the lowest up, so 1 and 3 give dark, 4 and 12 give flat, and whatever
// has none of those four bits, such as 48, 64 or 192, gives light.
int StackStepRole(int32_t step) {
    if (step & 0x03) return kStackRoleDark;
    if (step & 0x0C) return kStackRoleFlat;
    return kStackRoleLight;
}

int PickStackFiles(StackWizard& w, int count) {
    int role = StackStepRole(w.StackStep);
    int index = role == kStackRoleDark ? 0 : role == kStackRoleFlat ? 1 : 2;
    // Earlier steps leave one result line each, so a repeated pick replaces its predecessor
    // instead of piling up. With a flat loaded, a light pick cuts a log of dark result, flat
    // result and old pick to 2 lines, then adds its own as the third.
    size_t keep = index == 0 ? 0 : index == 1 ? 1 : w.hasFlat ? 2 : 1;
    if (w.log.size() > keep) w.log.resize(keep);
    AddStackLog(w, count > 1 ? kPickTexts[index].multiple : kPickTexts[index].single);
    w.nextEnabled = true;
    w.StackStep = role == kStackRoleDark ? kStackStepDarkPicked
                  : role == kStackRoleFlat ? kStackStepFlatPicked : kStackStepLightPicked;
    return role;
}

// Drops the light frame from the preview with its log line; answers its role.
static int DiscardLight(StackWizard& w, const char* line) {
    if (!w.hasLight) return 0;
    w.hasLight = false;
    AddStackLog(w, line);
    return kStackRoleLight;
}

int ChangeStackOption(StackWizard& w, int option, bool checked, bool* askParameters) {
    if (askParameters) *askParameters = false;
    // The new option word is stored and written out before the switch, so even options that drop
    // nothing are kept. For example, clearing 0x04 in 0x05 leaves 0x01.
    w.options = checked ? (w.options | option) : (w.options & ~option);
    WriteAstroOpenFlags(w.options);
    int dropped = 0;
    switch (option) {
    case kStackUseFlatField:
        if (checked) {
            dropped = DiscardLight(w, "The astro-image has been discarded");
            // The mask 0xFC matches every step from the flat step on. A wizard still at the darks
            // (1 or 3) stays there, and GoPastDarks reads the changed option later.
            if (w.StackStep & 0xFC) SetStep(w, kStackStepFlat, kFlatStepText);
        } else {
            if (w.hasFlat) {
                // Only the flag is cleared here; the returned role bit tells the caller to delete
                // the item itself. With both a flat and a light loaded the answer is 4 | 0x10 =
                // 0x14.
                w.hasFlat = false;
                AddStackLog(w, "The flat-field has been discarded");
                dropped |= kStackRoleFlat;
            }
            dropped |= DiscardLight(w, "The flat adjusted astro-image has been discarded");
            if (w.StackStep & 0xFC) SetStep(w, kStackStepLight, kLightStep3Text);
        }
        break;
    case kStackDerotation:   // either state changes how lights are aligned
    case kStackStarTrails:
        dropped = DiscardLight(w, "The astro-image has been discarded");
        // Steps 16, 48, 64 and 192 return to an empty light step, so lights must be picked again;
        // dark and flat steps are not disturbed.
        if (w.StackStep & 0xF0) SetStep(w, kStackStepLight, kLightStep3Text);
        break;
    case kStackRemoveDeviants:   // these act only on later stacks
    case kStackSkewAlignment:
    case kStackColorMatrix:
        if (askParameters) *askParameters = checked;
        (w.hasLight ? ErrorBeep : PlayPeep)();
        return 0;
    default:
        return 0;
    }
    (dropped ? ErrorBeep : PlayPeep)();
    return dropped;
}

StackNextAction ChooseStackNext(const StackWizard& w, bool workerBusy) {
    // Must come first: while the worker runs, the button means abort whatever the step value says.
    if (workerBusy) return kStackNextAbortRun;
    if (w.StackStep & 0xC0) return kStackNextEnd;
    return kStackNextRunStep;
}

void BeginStackStep(StackWizard& w) {
    // Turns 64 into 192; steps 1 to 48 lack this bit and stay unchanged.
    if (w.StackStep & 0x40) w.StackStep |= 0x80;
    // The result line added at the end of the step takes this place, which keeps the one line per
    // step that PickStackFiles counts on. The check is needed because pop_back on an empty vector
    // is undefined.
    if (!w.log.empty()) w.log.pop_back();
}

// The second button, No, is the default, so pressing Enter at once does not bypass a step. Callers
// compare with Yes only, which makes Cancel count as No.
static int AskYesNoCancel(void* owner, const char* text, const char* caption) {
    return ShowMessageBox(owner, text, caption, kMessageBoxYesNoCancel | kMessageBoxDefaultSecond);
}

int AnswerEmptyStackStep(StackWizard& w, void* owner) {
    switch (w.StackStep) {
    case kStackStepDark:
        PlayBeop();
        if (AskYesNoCancel(owner,
                           "You have not yet selected a dark-frame for image\nsubtraction.\n\nARE YOU SURE?",
                           "Dark-frame Warning") != kMessageAnswerYes)
            return 0;
        AddStackLog(w, "Dark-frame subtraction has been bypassed.");
        GoPastDarks(w);
        // Nothing is picked in the new step yet; PickStackFiles enables the button again.
        w.nextEnabled = false;
        return 1;
    case kStackStepFlat:
        PlayBeop();
        if (AskYesNoCancel(owner,
                           "You have not yet selected a flat-field for vignetting\ncompensation.\n\nARE YOU SURE?",
                           "Flat-field Warning") != kMessageAnswerYes)
            return 0;
        AddStackLog(w, "Flat-field compensation has been bypassed.");
        SetStep(w, kStackStepLight, kLightStep5Text);
        w.nextEnabled = false;
        return 1;
    case kStackStepLight:
        PlayBeop();
        // Without a dark frame there is nothing to open in place of a stack, so the user is only
        // told and the step stays at 16.
        if (!w.hasDark) {
            ShowMessageBox(owner, "You have not yet selected any astro-image to be stacked.",
                           "Astro-image Warning", kMessageBoxOk);
            return 0;
        }
        if (AskYesNoCancel(owner,
                           "You have not yet selected any astro-images to be stacked.\n\n"
                           "Do you wish to open the dark-frame as an image?",
                           "Astro-image Warning") != kMessageAnswerYes)
            return 0;
        AddStackLog(w, "Astro-image processing has been bypassed.");
        // 192 makes the next ChooseStackNext answer kStackNextEnd, so the dark frame becomes the
        // result.
        w.StackStep = kStackStepAccepted;
        return 1;
    default:   // a step with files picked is the worker's
        return 0;
    }
}

// "The average of " + count in words + the tail.
static std::string AverageText(int count, const char* tail) {
    char text[32];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendDigitWord(out, count, 0);
    return std::string("The average of ") + text + tail;
}

// One file gets its own wording because nothing was averaged; zero or a negative count reports
// that nothing was selected.
std::string DarkStepResult(int count) {
    if (count <= 0) return "No dark-frames selected";
    if (count == 1) return "A single dark-frame has been acquired.";
    return AverageText(count, " Dark-frames has been computed.");
}

std::string FlatStepResult(int count) {
    if (count <= 0) return "No flat-fields selected";
    if (count == 1) return "A single flat-field has been acquired.";
    return AverageText(count, " flat-fields has been computed.");
}

std::string StackResult(int count) { return AverageText(count, " Astro-images has been computed."); }

// Expects BeginStackStep to have removed the pick's line, so that the result becomes the dark
// step's single line. GoPastDarks then reads the flat option as it stands now, not as it was at
// the pick.
void EndDarkStep(StackWizard& w, const std::string& result) {
    PlayPeep();
    AddStackLog(w, result);
    GoPastDarks(w);
}

void EndFlatStep(StackWizard& w, const std::string& result) {
    PlayPeep();
    AddStackLog(w, result);
    SetStep(w, kStackStepLight, kLightStep5Text);
}

// Leaves nextEnabled as it is, since the pick that led to step 48 already switched it on. The step
// number in the text depends on the flat option because the flat step uses up two numbers.
void AcceptSingleLight(StackWizard& w) {
    AddStackLog(w, "A single Astro-image has been selected.");
    w.StackStep = kStackStepAccepted;
    w.stepText = (w.options & kStackUseFlatField) ? "Step 7:  Click \"Finish\" to accept the image."
                                                  : "Step 5:  Click \"Finish\" to accept the image.";
    w.nextText = kStackFinishText;
    PlayPeep();
}

void EndStack(StackWizard& w, int count) {
    AddStackLog(w, StackResult(count));
    // 64 alone marks a finished stack; ChooseStackNext treats it like 192 and ends the dialog.
    w.StackStep = kStackStepStacked;
    w.stepText = (w.options & kStackUseFlatField)
                     ? "Step 7:  Image processing complete.\nStep 8:  Click \"Finish\" to accept the image."
                     : "Step 5:  Image processing complete.\nStep 6:  Click \"Finish\" to accept the image.";
    w.nextText = kStackFinishText;
    w.nextEnabled = true;
    PlayPeep();
}
