// The lunar sequencer's worker: the source list, then per source the Moon's
// centre, and the colour log or the recentred, scaled output image with its
// corner overlays. Documents are opened, released and saved by the window's
// thread at the worker's request; the image is converted, measured and
// resampled under the ScreenLock.
#include "astro/moonthread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <vector>

#include "astro/mooncalls.h"
#include "render/screenhold.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/docevents.h"
#include "core/textbuild.h"
#include "pixel/gradient.h"
#include "pixel/imageslots.h"
#include "pixel/pixeltype.h"
#include "pixel/registration.h"
#include "pixel/rotate.h"
#include "platform/file.h"
#include "platform/pause.h"
#include "render/screendevice.h"
#include "resources/astro.rh"

const int kMoonFieldControls[kMoonFieldCount] = {MOON_PROGRESS_STATE, MOON_SOURCE_NAME, MOON_CENTRE, MOON_SKEW_AMOUNT,
                                                 MOON_TARGET_NAME};

namespace {

std::mutex registryLock;
std::map<EditingWindow*, MoonSequenceRun*> registry;

MoonSequenceRun* MoonSequenceRunOf(EditingWindow* window) {
    std::lock_guard<std::mutex> hold(registryLock);
    auto found = registry.find(window);
    return found == registry.end() ? nullptr : found->second;
}

bool Running(MoonSequenceRun* run) {
    return MoonRunFlag(run->window) == kMoonRunRunning && !MoonWorkerCancelled(run->window);
}

void Show(MoonSequenceRun* run, MoonField field, const std::string& text) {
    {
        std::lock_guard<std::mutex> hold(run->lock);
        run->texts[field] = text;
        run->changedTexts |= 1u << field;
    }
    NotifyMoonDialog(run->dialog);
}

// "x, y" with up to three decimals, trailing zeros dropped.
std::string PairText(double x, double y) {
    char text[96];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendRealTrimmed(out, x, 3);
    AppendText(out, ", ");
    AppendRealTrimmed(out, y, 3);
    return text;
}

// Carries out a document call on the calling thread (the window's).
void CarryOut(MoonSequenceRun* run, int request, const std::string& path, Cell* document, uint32_t value,
              Cell** answerDocument, uint32_t* answerValue) {
    EditingWindow* window = run->window;
    switch (request) {
    case kMoonRequestDropGrab: DropMoonGrab(window); break;
    case kMoonRequestOpen: *answerDocument = OpenMoonSource(window, path.c_str()); break;
    case kMoonRequestRelease: ReleaseMoonSource(window, document); break;
    case kMoonRequestSave: *answerValue = SaveMoonOutput(window, path.c_str(), value); break;
    case kMoonRequestShowNone: ActivateNoMoonSource(window); break;
    default: break;
    }
}

// Hands a document call to the window's thread and waits for its answer.
// Without a dialog (a headless run) the worker makes the call itself. A
// window that asks its worker to stop meanwhile ends the wait with no
// answer (null, 0).
struct Answer {
    Cell* document = nullptr;
    uint32_t value = 0;
};
Answer Ask(MoonSequenceRun* run, int request, const std::string& path = std::string(), Cell* document = nullptr,
           uint32_t value = 0) {
    Answer answer;
    if (!run->dialog) {
        CarryOut(run, request, path, document, value, &answer.document, &answer.value);
        return answer;
    }
    std::unique_lock<std::mutex> hold(run->lock);
    run->request = request;
    run->requestPath = path;
    run->requestDocument = document;
    run->requestValue = value;
    run->answerDocument = nullptr;
    run->answerValue = 0;
    NotifyMoonDialog(run->dialog);
    while (run->request != kMoonRequestNone) {
        run->answered.wait_for(hold, std::chrono::milliseconds(50));
        if (run->request != kMoonRequestNone && MoonWorkerCancelled(run->window)) {
            run->request = kMoonRequestNone;   // the window's thread is closing and will not answer
            return answer;
        }
    }
    answer.document = run->answerDocument;
    answer.value = run->answerValue;
    return answer;
}

// Waits between steps in single-step mode: unchecks "Single Step", then
// waits in quarter seconds until a step button is checked or the flag
// changes. False when the run is to end.
bool StepPause(MoonSequenceRun* run) {
    if (!Running(run)) return false;
    {
        std::lock_guard<std::mutex> hold(run->lock);
        if (run->continuous) return true;
    }
    PauseMilliseconds(250);
    {
        std::lock_guard<std::mutex> hold(run->lock);
        run->singleStep = false;
        run->uncheckSingleStep = true;
    }
    NotifyMoonDialog(run->dialog);
    for (;;) {
        if (!Running(run)) return false;
        {
            std::lock_guard<std::mutex> hold(run->lock);
            if (run->singleStep || run->continuous) return true;
        }
        PauseMilliseconds(250);
    }
}

bool Continuous(MoonSequenceRun* run) {
    std::lock_guard<std::mutex> hold(run->lock);
    return run->continuous;
}

void Repaint(EditingWindow* window) { DocumentAreaChanged(window, window->ActiveDataFile, nullptr); }

struct LogFile {
    FileHandle handle = nullptr;
    bool headerWritten = false;
    void Write(const std::string& text) { WriteToFile(handle, text.data(), int64_t(text.size())); }
};

// The window's current PixelArray as float colour with its Moon centre
// found; null when the document gives no image or nothing is bright in it.
PixelBuffer* ScanSource(EditingWindow* window, int targetRadius, Cell** item) {
    ScreenHold hold;
    *item = SelectPixelArray(window, nullptr);
    if (!*item) return nullptr;
    SelectPixelArray(window, *item);
    PixelBuffer* image = GetCurrentImage(*item);
    if (!image) return nullptr;
    // The centroid, the statistics and the overlays read float colour.
    if (image->channels != 4 || image->bits != -32) {
        ConvertPixelArrayType(window, *item, 4, -32);
        image = GetCurrentImage(*item);
        if (!image || image->channels != 4 || image->bits != -32) return nullptr;
    }
    if (image->referenceX == 0 && image->referenceY == 0) {
        FindBrightCentroid(image, 0);
        if (targetRadius != 0 && (image->referenceX != 0 || image->referenceY != 0))
            FindBrightCentroid(image, targetRadius);
    }
    if (image->referenceX == 0 && image->referenceY == 0) return nullptr;
    return image;
}

// Resamples the window's PixelArray into the output rectangle whose centre
// lies offX columns left of and offY rows above the Moon's centre.
bool RebuildPixelArray(EditingWindow* window, Cell* item, const MoonSequenceParams& p, double offX, double offY) {
    ScreenHold hold;
    PixelBuffer* image = GetCurrentImage(item);
    if (!image) return false;
    PixelArrayData d;
    DecodePixelArray(&d, item);
    const double px = d.resolution;
    const double wx = px * image->referenceX + d.x1 - px * offX;
    const double wy = px * (image->rows - image->referenceY - 1) + d.y1 + px * offY;
    const double s = MoonOutputScale(p.scale);
    const double w = (std::max(p.sizeX, 1.0) - 1) * px, h = (std::max(p.sizeY, 1.0) - 1) * px;
    const double hw = w / (2 * s), hh = h / (2 * s);

    Cell owner{};
    owner.link = window->ReferencePoints;
    FreeChain(&owner);
    window->ReferencePoints = nullptr;
    owner.link = nullptr;
    // Added in reverse, since each pair goes to the front.
    if (!AddReferencePointPair(&owner, wx - hw, wy + hh, 0, h) || !AddReferencePointPair(&owner, wx + hw, wy + hh, w, h) ||
        !AddReferencePointPair(&owner, wx + hw, wy - hh, w, 0) || !AddReferencePointPair(&owner, wx - hw, wy - hh, 0, 0)) {
        FreeChain(&owner);
        return false;
    }
    window->ReferencePoints = owner.link;
    WarpTransform t;
    FitSimilarity(&t, window->ReferencePoints);
    const Extents source{d.x1, d.y1, d.x1 + (image->columns - 1) * px, d.y1 + (image->rows - 1) * px};
    const Extents target{0, 0, w, h};
    PixelBuffer* previous = WarpPixelArraySimple(target, source, t, item);
    if (!previous) return false;
    FreePixelBuffer(previous);
    return true;
}

}  // namespace

// ---- The run record and its flag

void AttachMoonSequence(EditingWindow* window, MoonSequenceRun* run) {
    std::lock_guard<std::mutex> hold(registryLock);
    registry[window] = run;
    if (run) run->window = window;
}

void DetachMoonSequence(EditingWindow* window) {
    std::lock_guard<std::mutex> hold(registryLock);
    registry.erase(window);
}

uint32_t MoonRunFlag(const EditingWindow* window) {
    return std::atomic_ref<uint32_t>(const_cast<EditingWindow*>(window)->WorkerCommand).load(std::memory_order_acquire);
}

void SetMoonRunFlag(EditingWindow* window, uint32_t flag) {
    std::atomic_ref<uint32_t>(window->WorkerCommand).store(flag, std::memory_order_release);
}

int ServeMoonSequence(MoonSequenceRun* run) {
    int request;
    std::string path;
    Cell* document;
    uint32_t value;
    {
        std::lock_guard<std::mutex> hold(run->lock);
        // A call being served already (a message box of the save pumps
        // messages) is not served twice.
        if (run->request == kMoonRequestNone || run->request < 0) return 0;
        request = run->request;
        run->request = -request;
        path = run->requestPath;
        document = run->requestDocument;
        value = run->requestValue;
    }
    Cell* answerDocument = nullptr;
    uint32_t answerValue = 0;
    CarryOut(run, request, path, document, value, &answerDocument, &answerValue);
    {
        std::lock_guard<std::mutex> hold(run->lock);
        if (run->request == -request) {
            run->answerDocument = answerDocument;
            run->answerValue = answerValue;
            run->request = kMoonRequestNone;
        }
    }
    run->answered.notify_all();
    return 1;
}

unsigned TakeMoonTexts(MoonSequenceRun* run, std::string texts[kMoonFieldCount], bool* uncheckSingleStep) {
    std::lock_guard<std::mutex> hold(run->lock);
    const unsigned changed = run->changedTexts;
    for (int f = 0; f < kMoonFieldCount; f++)
        if (changed & (1u << f)) texts[f] = run->texts[f];
    run->changedTexts = 0;
    *uncheckSingleStep = run->uncheckSingleStep;
    run->uncheckSingleStep = false;
    return changed;
}

// ---- The worker

uint32_t MoonSequenceThread(EditingWindow* window) {
    MoonSequenceRun* run = MoonSequenceRunOf(window);
    if (!run) return 0;
    MoonSequenceParams p;
    std::string logPath;
    {
        std::lock_guard<std::mutex> hold(run->lock);
        p = run->params;
        logPath = run->logPath;
    }
    void* const dialog = run->dialog;
    SetMoonRunFlag(window, kMoonRunRunning);
    Show(run, kMoonStatusField, "Initializing");
    PauseMilliseconds(1000);

    // The log decides the mode: statistics when it can be made, else images.
    LogFile log;
    log.handle = logPath.empty() ? nullptr : CreateFileForWriting(logPath.c_str());

    PixelBuffer* corners[4] = {nullptr, nullptr, nullptr, nullptr};
    bool anyCorner = false;
    for (int i = 0; i < 4; i++) {
        if (p.cornerImage[i].empty() || uint8_t(p.cornerImage[i][0]) <= ' ') continue;
        if (!anyCorner) Show(run, kMoonStatusField, "Reading corner overlay images");
        anyCorner = true;
        corners[i] = ReadMoonCorner((p.sourceFolder + "\\" + p.cornerImage[i]).c_str());
    }
    if (anyCorner) PauseMilliseconds(1000);

    Show(run, kMoonStatusField, "Creating Source File Name List");
    const std::vector<std::string> names = ListMoonSources(p.sourceFolder, p.sourceMask);
    const int n = int(names.size());
    bool going = true;
    for (int i = 0; i < n && going; i++) {
        Show(run, kMoonSourceField, i == 0 ? p.sourceMask : names[size_t(i) - 1]);
        PauseMilliseconds(50);
        going = StepPause(run);
    }
    Show(run, kMoonStatusField, "Complete");
    Show(run, kMoonSourceField, "");
    if (Running(run)) PauseMilliseconds(2000);

    if (going && Running(run)) Ask(run, kMoonRequestDropGrab);

    Cell* source = nullptr;   // the source document shown
    for (int k = 1; k <= n && going && Running(run); k++) {
        const std::string& name = names[size_t(k) - 1];
        Show(run, kMoonStatusField, "Reading Source Image");
        Show(run, kMoonSourceField, name);
        Cell* opened = Ask(run, kMoonRequestOpen, p.sourceFolder + "\\" + name).document;
        PauseMilliseconds(100);
        if (source && source != opened) Ask(run, kMoonRequestRelease, std::string(), source);
        source = opened;
        going = StepPause(run);
        if (!going) break;

        Show(run, kMoonStatusField, "Scanning Image Content");
        Cell* item = nullptr;
        PixelBuffer* image = opened ? ScanSource(window, p.targetRadius, &item) : nullptr;
        if (image) {
            double offX, offY;
            MoonFrameOffset(p, k, n, &offX, &offY);
            Show(run, kMoonCentreField, PairText(image->referenceX, image->referenceY));
            Show(run, kMoonSkewField, PairText(offX, offY));
            PauseMilliseconds(100);
            going = StepPause(run);
            if (!going) break;

            if (log.handle) {
                MoonStatistics s;
                {
                    ScreenHold hold;
                    MeasureMoonColours(GetCurrentImage(item), &s);
                }
                if (!log.headerWritten) log.Write(kMoonLogHeader);
                log.headerWritten = true;
                log.Write(MoonStatisticsLine(name, s));
            } else {
                Show(run, kMoonStatusField, "Rebuilding Pixel Array");
                const bool rebuilt = RebuildPixelArray(window, item, p, offX, offY);
                // The view fits the new picture (on its own thread).
                DocumentPictureReplaced(window, window->ActiveDataFile);
                PauseMilliseconds(100);
                going = StepPause(run);
                if (!going) break;
                if (rebuilt) {
                    bool drawn = false, first = true;
                    for (int i = 0; i < 4; i++) {
                        if (!corners[i]) continue;
                        if (first) Show(run, kMoonStatusField, "Adding Corner Overlay Images");
                        first = false;
                        ScreenHold hold;
                        drawn = DrawCornerOverlay(GetCurrentImage(item), corners[i], i) || drawn;
                    }
                    if (drawn) {
                        Repaint(window);
                        PauseMilliseconds(500);
                        going = StepPause(run);
                        if (!going) break;
                    }
                    const std::string output = MoonOutputName(p.sourceFolder, p.outputMask, k, p.fileType);
                    const MoonOutputType type = MoonOutputTypeOf(p.fileType);
                    Show(run, kMoonStatusField, "Creating Output File");
                    Show(run, kMoonTargetField, output);
                    const uint32_t value = (uint32_t(type.editorKind) << 16) | type.fileType;
                    // A save that failed told the user already; going on
                    // would only fail again for every further frame.
                    if (!Ask(run, kMoonRequestSave, output, nullptr, value).value) going = false;
                    else run->outputs++;
                }
            }
        }
        if (!going) break;
        if (!Running(run) || Continuous(run)) {
            Show(run, kMoonStatusField, "Idle");
            PauseMilliseconds(2000);
        } else {
            going = StepPause(run);
        }
        for (MoonField f : {kMoonSourceField, kMoonCentreField, kMoonSkewField, kMoonTargetField}) Show(run, f, "");
    }

    if (source) Ask(run, kMoonRequestRelease, std::string(), source);
    Show(run, kMoonStatusField, "Terminating");
    if (log.handle) CloseFileHandle(log.handle);
    if (MoonRunFlag(window) == kMoonRunRunning) PauseMilliseconds(1000);
    for (PixelBuffer* c : corners) FreePixelBuffer(c);
    Ask(run, kMoonRequestShowNone);
    // The dialog may end the run record once the flag is 0.
    SetMoonRunFlag(window, kMoonRunIdle);
    NotifyMoonDialog(dialog);
    return 0;
}
