// The lunar sequencer's run: the worker that lists the sources, opens each
// in the astro window, finds the Moon, and either logs its colours or cuts
// out, scales and saves the window around it with corner overlays. The
// worker owns none of the window's documents: it hands opening, releasing
// and saving to the window's thread (the dialog serves them on
// kMoonSequenceMessage) and waits for the answer; the image itself is
// changed under the ScreenLock that the repaint takes. The dialog reads what
// the run shows from the run record. Pacing pauses go through
// platform/pause.h. The rules it applies are astro/moonsequence.h's.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "astro/moonsequence.h"
#include "core/cell.h"
#include "core/editwindow.h"

// The run flag, kept in the window's worker command word.
constexpr uint32_t kMoonRunIdle = 0;      // not started, or finished
constexpr uint32_t kMoonRunRunning = 1;   // set by the worker once it copied the parameters
constexpr uint32_t kMoonRunStop = 3;      // set by the dialog: stop at the next check

// The dialog's progress texts, by their control.
enum MoonField : int {
    kMoonStatusField,   // MOON_PROGRESS_STATE
    kMoonSourceField,   // MOON_SOURCE_NAME "Source File Name:"
    kMoonCentreField,   // MOON_CENTRE "Center Point:"
    kMoonSkewField,     // MOON_SKEW_AMOUNT "Skew Amount:"
    kMoonTargetField,   // MOON_TARGET_NAME "Target File Name:"
    kMoonFieldCount,
};
extern const int kMoonFieldControls[kMoonFieldCount];

// A document call the worker waits for.
enum MoonRequest : int {
    kMoonRequestNone,
    kMoonRequestDropGrab,   // erase the cross-hair, drop the GrabList
    kMoonRequestOpen,       // path -> document
    kMoonRequestRelease,    // document
    kMoonRequestSave,       // path, value -> the save's answer
    kMoonRequestShowNone,   // activate no document
};

// One run. The dialog fills `params`, `window`, `dialog` and `logPath`
// before it starts the worker, which copies them first; the rest is shared
// under `lock`.
struct MoonSequenceRun {
    MoonSequenceParams params;
    EditingWindow* window = nullptr;
    void* dialog = nullptr;   // null: the worker serves its own document calls (headless runs)
    std::string logPath;      // created anew per run; when it cannot be, the run makes images

    std::mutex lock;
    std::condition_variable answered;
    std::string texts[kMoonFieldCount];
    unsigned changedTexts = 0;        // a bit per MoonField since the dialog last took them
    bool singleStep = false;          // the step buttons' checks, written by the dialog
    bool continuous = false;
    bool uncheckSingleStep = false;   // the worker unchecked "Single Step"; the dialog follows

    int request = kMoonRequestNone;
    std::string requestPath;
    Cell* requestDocument = nullptr;
    uint32_t requestValue = 0;
    Cell* answerDocument = nullptr;
    uint32_t answerValue = 0;

    int outputs = 0;   // images saved by the run
};

// The run of the window; null when none is attached. Attach before the
// worker starts, detach after it stopped.
void AttachMoonSequence(EditingWindow* window, MoonSequenceRun* run);
void DetachMoonSequence(EditingWindow* window);

uint32_t MoonRunFlag(const EditingWindow* window);
void SetMoonRunFlag(EditingWindow* window, uint32_t flag);

// The worker procedure (shell's worker protocol; the run flag is the
// window's command word). Answers 0 after the end steps, with the flag 0 and
// the dialog told; at once without an attached run.
uint32_t MoonSequenceThread(EditingWindow* window);

// On the window's thread, when told by kMoonSequenceMessage: carries out the
// document call the worker waits for, if any. 1 when one was served.
int ServeMoonSequence(MoonSequenceRun* run);

// What the dialog shows: the texts changed since the last take (a bit per
// MoonField in the answer), and whether "Single Step" is to be unchecked.
unsigned TakeMoonTexts(MoonSequenceRun* run, std::string texts[kMoonFieldCount], bool* uncheckSingleStep);
