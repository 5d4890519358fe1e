// The stacking wizard's steps without its window: the step value and what
// each pick, option change and "Next" does to it, the step texts, the log
// lines, the button text, the sounds and the questions. The dialog
// procedure and the stacking worker call these and carry out the pixel work
// themselves; what they must drop from the preview comes back as role bits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Values of StackStep. The role bits of a pick (dark 1, flat 4, light 0x10)
// are the low bit of each pair; the high bit of a pair says files are picked.
constexpr int32_t kStackStepDark = 1;           // dark step, nothing picked
constexpr int32_t kStackStepDarkPicked = 3;     // dark frames picked
constexpr int32_t kStackStepFlat = 4;           // flat step, nothing picked
constexpr int32_t kStackStepFlatPicked = 12;    // flat fields picked
constexpr int32_t kStackStepLight = 16;         // light step, nothing picked
constexpr int32_t kStackStepLightPicked = 48;   // light frames picked
constexpr int32_t kStackStepStacked = 64;       // stack finished: "Finish"
constexpr int32_t kStackStepAccepted = 192;     // single image accepted: "Finish"

// Roles of the preview's PixelArray items, as LoadAstroCalibrationFrame takes them.
constexpr int kStackRoleDark = 1;
constexpr int kStackRoleFlat = 4;
constexpr int kStackRoleLight = 0x10;

// Option bits ("Astro Open Flags") and the check boxes that carry them.
constexpr int kStackUseFlatField = 0x01;      // STACK_USE_FLAT_FIELD
constexpr int kStackRemoveDeviants = 0x02;    // STACK_REMOVE_DEVIANTS
constexpr int kStackDerotation = 0x04;        // STACK_DEROTATION
constexpr int kStackSkewAlignment = 0x08;     // STACK_SKEW_ALIGNMENT
constexpr int kStackStarTrails = 0x10;        // STACK_STAR_TRAILS
constexpr int kStackColorMatrix = 0x20;       // STACK_COLOR_MATRIX

// Texts of the "&Next" button.
extern const char* const kStackNextText;     // "Next"
extern const char* const kStackAbortText;    // "Abort"
extern const char* const kStackFinishText;   // "Finish"

// What the wizard shows besides its file list and preview. `log` is the log
// list box line by line; the later passes of a stack read it back.
struct StackWizard {
    int32_t StackStep = kStackStepDark;
    int options = 0;                  // kStack... option bits
    std::vector<std::string> log;
    std::string stepText;             // static STACK_STEP_TEXT
    std::string nextText;             // button STACK_NEXT
    bool nextEnabled = true;
    bool hasDark = false;             // the preview holds DarkFrameItem
    bool hasFlat = false;             // ... FlatFieldItem
    bool hasLight = false;            // ... LightFrameItem
};

// The opening state: one log line "No actions yet performed.", the dark
// step's text, "Next", step 1.
void StartStackWizard(StackWizard& w);

// The step a role bit of StackStep belongs to: kStackRoleDark, kStackRoleFlat
// or kStackRoleLight (a value past the light step counts as the light step).
int StackStepRole(int32_t step);

// Files picked in the list: `count` 1 for a single file (which the caller
// loads into the role's preview), more for several (the caller drops the
// role's preview). Trims the log to the lines of the earlier steps, adds the
// pick's line, enables "&Next" and moves to 3, 12 or 48. Answers the role.
int PickStackFiles(StackWizard& w, int count);

// An option check box changed (one kStack... bit). Updates `options`,
// plays "Peep" or "Beep", logs and answers the roles whose preview items the
// caller must delete (0 for none), and moves the step as the option asks.
// `askParameters` becomes true when the option's parameter dialog should run
// (deviants, skew, colour: when checked).
int ChangeStackOption(StackWizard& w, int option, bool checked, bool* askParameters);

// What "&Next" does on the dialog's side.
enum StackNextAction {
    kStackNextAbortRun,   // the worker is busy: abort it
    kStackNextEnd,        // "Finish": end the dialog with the document
    kStackNextRunStep,    // hand the current step to the worker
};
StackNextAction ChooseStackNext(const StackWizard& w, bool workerBusy);

// The worker's start of a step: 0x40 gains 0x80, the pick's log line goes.
void BeginStackStep(StackWizard& w);

// Steps 1, 4 and 16 (nothing picked): "Beop" and the question, with the
// answer's effect. `owner` owns the message box. Answers 1 when the step
// was bypassed (the wizard moved on), 0 when the user declined.
int AnswerEmptyStackStep(StackWizard& w, void* owner);

// Result texts of the dark and flat steps for `count` picked files.
std::string DarkStepResult(int count);
std::string FlatStepResult(int count);
// "The average of " + count in words + " Astro-images has been computed."
std::string StackResult(int count);

// Ends a finished dark step (3) or flat step (12) with its result: "Peep",
// the result in the log, the next step's text, "Next" and the step value.
void EndDarkStep(StackWizard& w, const std::string& result);
void EndFlatStep(StackWizard& w, const std::string& result);
// Step 48 with one file: "Finish" and step 192.
void AcceptSingleLight(StackWizard& w);
// Step 48 after the stack loop: the count's line, "Finish" and step 64.
void EndStack(StackWizard& w, int count);

// Adds a log line (the list box scrolls to it).
void AddStackLog(StackWizard& w, const std::string& line);
