// The stacking wizard's work on its preview window: loading a picked frame
// into its role, and the worker that averages darks and flats and
// calibrates, aligns and stacks light frames. The worker stays alive
// between the wizard's steps and acts on the window's command word; it
// reports through the wizard's log (later passes read their own lines back)
// and tells the dialog by a posted message. The dialog itself is
// astro/win32's; what the shell does for both is astro/stackcalls.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "astro/stacksettings.h"
#include "astro/stackwizard.h"
#include "core/cell.h"
#include "core/editwindow.h"

// The command word of the preview window's worker.
constexpr uint32_t kStackCommandIdle = 0;    // sleeps and looks again
constexpr uint32_t kStackCommandStep = 1;    // do the current step
constexpr uint32_t kStackCommandAbort = 2;   // the running loop stops at its next file
constexpr uint32_t kStackCommandQuit = 3;    // the worker ends

// Marker layers of the star detection: the stack's stars and the frame's.
constexpr uint16_t kStackReferenceLayer = 2;
constexpr uint16_t kStackFrameLayer = 1;

// The preview window's stacking state. The dialog fills the picks, options
// and folder facts before it sets the command word to kStackCommandStep; the
// worker then owns everything but `wizard`, which both sides change only
// under `lock` (the dialog reads it when told by the posted message).
struct AstroStack {
    EditingWindow* window = nullptr;   // the preview: its document, ReferencePoints, PixelArray index
    void* dialog = nullptr;            // owner of the questions, target of the posted message

    std::mutex lock;                   // guards `wizard`
    StackWizard wizard;

    Cell* DarkFrameItem = nullptr;     // PixelArray items of the preview document
    Cell* FlatFieldItem = nullptr;
    Cell* LightFrameItem = nullptr;
    AstroOpenStack parameters;         // DeviationFactor, skews, forced colour pattern

    std::vector<std::string> picked;   // full paths of the picked files, in list order
    std::string openFileName;          // the last single pick's path (the shared open-file name)
    bool comboOnFirstEntry = false;    // the folder combo shows its first entry
    bool libraryPathSet = false;       // "Skylumen Library Path" is set
    bool switchToLibrary = false;      // set by the worker: browse the combo's second entry

    std::atomic<int> running{0};       // 1 from the worker's start to its return
    int frameCount = 0;                // light frames of the last stack
};

// The preview window's state, found by the window (the worker's argument);
// null when none is attached. Attach before the worker starts, detach after
// it stopped.
void AttachAstroStack(EditingWindow* window, AstroStack* stack);
void DetachAstroStack(EditingWindow* window);
AstroStack* AstroStackOf(EditingWindow* window);

// The command word, read and written from both threads.
uint32_t StackCommand(EditingWindow* window);
void SetStackCommand(EditingWindow* window, uint32_t command);

// Loads one picked file into its role in the preview document (role flags:
// the StackStep value; the first of the bits 1 dark, 4 flat, 0x10 light
// decides; none: a further PixelArray without a role). The role's old item
// goes first; a null or empty path only removes it. A light frame is
// calibrated at once. The view is refitted. Answers 1; 0 without a window
// or stack state.
int LoadAstroCalibrationFrame(EditingWindow* window, const char* path, int roleFlags);

// Calibrates a loaded light frame: automatic float type, the dark frame
// subtracted and the flat field divided out when they fit (a calibration
// frame of another size is not applied and a line says so), the forced
// colour pattern (with forcePattern and a ColorType), colour float, the
// mirror requests carried out. Answers 1; 0 when the item has no image.
int CalibrateLightFrame(AstroStack* stack, Cell* item, bool forcePattern);

// Does the current step (what command 1 asks) on the calling thread:
// dispatch, the step's work, the log and the step's end. The worker calls
// it; tests call it directly.
void RunAstroStackStep(AstroStack* stack);

// The worker procedure of the preview window (shell's worker protocol):
// idles on the command word, runs a step for command 1, ends for command 3
// or when the window cancels it.
uint32_t AstroStackThread(EditingWindow* window);

// 1 when the run should stop its loop: an abort, a quit or a cancel.
int StackRunStopped(AstroStack* stack);
