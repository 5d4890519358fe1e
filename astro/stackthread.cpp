// The stacking worker: darks and flats averaged, light frames calibrated,
// aligned on their stars and stacked, then re-stacked with a skew and
// cleaned of deviant pixels from what the log says of each frame.
//
// Every change of the preview document (items read, deleted or renamed,
// images converted, star markers, the stack's buffers) happens under the
// ScreenLock, which the preview's repaint takes too, so the window never
// draws a half-changed document. Pacing pauses go through platform/pause.h.
#include "astro/stackthread.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <thread>

#include "render/screenhold.h"
#include "astro/stackcalls.h"
#include "astro/stacklog.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/docevents.h"
#include "core/extents.h"
#include "core/items.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "pixel/demosaic.h"
#include "pixel/displaystretch.h"
#include "pixel/imageslots.h"
#include "pixel/pixeltype.h"
#include "pixel/registration.h"
#include "pixel/rotate.h"
#include "pixel/stacking.h"
#include "pixel/stars.h"
#include "platform/pause.h"
#include "render/backbuffer.h"
#include "render/repaint.h"
#include "render/screendevice.h"

namespace {

// CalibrateLightFrame with a spare buffer for the colour conversion.
int CalibrateFrame(AstroStack* stack, Cell* item, bool forcePattern, PixelBuffer** spare);

// The mutex guards the map alone. AstroStackOf hands the pointer out after unlocking, so a stack
// must outlive every user that looked it up, the worker thread included.
std::mutex registryLock;
std::map<EditingWindow*, AstroStack*> registry;

// Holds the ScreenLock for a change of the preview document.
using PreviewHold = ScreenHold;

// Changes what the wizard shows and tells the dialog.
template <typename Change>
void ChangeWizard(AstroStack* stack, Change change) {
    {
        // The change runs with stack->lock held and the mutex is not recursive, so a change must
        // not call Log or ChangeWizard. Where both locks are held, the ScreenLock is taken first
        // and this one second; the opposite order could deadlock.
        std::lock_guard<std::mutex> hold(stack->lock);
        change(stack->wizard);
    }
    // The lock is released before the notice goes out, so a dialog that reads the wizard in
    // response does not wait on this thread.
    NotifyStackDialog(stack->dialog);
}

void Log(AstroStack* stack, const std::string& line) {
    ChangeWizard(stack, [&](StackWizard& w) { AddStackLog(w, line); });
}

std::string SizeText(const PixelBuffer* image) {
    return std::to_string(image->columns) + " x " + std::to_string(image->rows);
}

bool SameShape(const PixelBuffer* a, const PixelBuffer* b) {
    // A null image on either side counts as a mismatch, which lets callers pass the result of
    // GetCurrentImage unchecked. The sample depth is not compared.
    return a && b && a->columns == b->columns && a->rows == b->rows && a->channels == b->channels;
}

// Deletes the item (under the lock) and clears the field that held it.
void DeleteItem(Cell*& field) {
    if (!field) return;
    PreviewHold hold;
    // The parameter is a reference to the owner's own pointer, so clearing it here leaves no
    // dangling copy in that field, and a second call does nothing.
    ReleaseCellTree(field);
    field = nullptr;
}

void DeleteArcs(EditingWindow* window) {
    Cell* head = window->ActiveDataFile;
    if (!head) return;
    PreviewHold hold;
    // The members form a ring that closes on the head, which ends the walk and is itself never
    // tested. The successor is fetched before the release because m can no longer be read
    // afterwards.
    for (Cell* m = NextMember(head); m != head;) {
        Cell* next = NextMember(m);
        if ((m->tag & 0x0F) == kItemArc) ReleaseCellTree(m);
        m = next;
    }
}

void ForgetCurrentPixelArray(EditingWindow* window) {
    PreviewHold hold;
    SetCurrentPixelArrayNumber(window, 0);
}

// Asks the preview for a repaint of its whole picture.
void Repaint(EditingWindow* window) { DocumentAreaChanged(window, window->ActiveDataFile, nullptr); }

// The preview fits its view on the document and repaints it, on its own
// thread.
void Refit(EditingWindow* window) { DocumentPictureReplaced(window, window->ActiveDataFile); }

// The item's name text and the document's file-name record take the name.
void NameStack(AstroStack* stack, Cell* item, const std::string& name) {
    PreviewHold hold;
    // LightStep passes openFileName itself as the name; assigning a std::string to itself leaves
    // it unchanged, so that call only rewrites the two texts in the document.
    stack->openFileName = name;
    PixelArrayData d;
    DecodePixelArray(&d, item);
    if (d.name) ReplaceCellText(d.name, name.c_str());
    Cell* head = stack->window->ActiveDataFile;
    if (!head) return;
    Cell* record = GetHeaderRecord(head, kHeaderKeyFileName);
    if (!record) return;
    // A record that has a text cell gets it replaced, while one without gets a new cell after its
    // last attribute, so naming again does not pile up texts.
    if (Cell* text = FirstTextCell(record)) ReplaceCellText(text, name.c_str());
    else StoreCellText(LastAttribute(record), name.c_str());
}

Cell* ReadFrame(AstroStack* stack, const std::string& path) {
    PreviewHold hold;
    // The document is created lazily by the first read, so each step can start on an empty
    // preview.
    if (!stack->window->ActiveDataFile) NewStackDocument(stack->window);
    return ReadStackFrame(stack->window, nullptr, path.c_str());
}

// Loads a dark or flat of a multi-file step converted to the type; answers
// its image, null (item deleted) when unreadable.
PixelBuffer* LoadConverted(AstroStack* stack, const std::string& path, int channels, int bits, Cell** item) {
    *item = ReadFrame(stack, path);
    if (!*item) return nullptr;
    PreviewHold hold;
    ConvertPixelArrayType(stack->window, *item, channels, bits);
    PixelBuffer* image = GetCurrentImage(*item);
    // The item is deleted through the caller's own pointer, so a null answer always comes with a
    // null *item and the caller has nothing to release.
    if (!image) DeleteItem(*item);
    return image;
}

// The average of the picked darks (1) or flats (4) into the role's item.
// Answers the count averaged.
int AverageFrames(AstroStack* stack, int role, const char* abortLine) {
    const bool flat = role == kStackRoleFlat;
    // A reference to the stack's field, so that storing the first frame below puts it in the
    // document role at once. sum then points into that item and is owned by it, not by this
    // function.
    Cell*& field = flat ? stack->FlatFieldItem : stack->DarkFrameItem;
    ChangeWizard(stack, [](StackWizard& w) { w.nextText = kStackAbortText; });
    int count = 0;
    PixelBuffer* sum = nullptr;
    for (const std::string& path : stack->picked) {
        // The stop is tested between files only. After an abort the frames added so far still
        // count: the division below uses the number reached, so the field holds a valid average of
        // fewer frames.
        if (StackRunStopped(stack)) {
            ChangeWizard(stack, [&](StackWizard& w) {
                AddStackLog(w, abortLine);
                w.nextEnabled = true;
            });
            break;
        }
        Cell* item = nullptr;
        // Flats become one channel of 32-bit float, the layout DivideFlat needs to recognise
        // samples that are not above 0. Darks get no fixed type.
        PixelBuffer* image = flat ? LoadConverted(stack, path, 1, -32, &item) : LoadConverted(stack, path, 0, 0, &item);
        if (!image) continue;
        // The first readable file becomes the accumulator and sets the shape the rest must match.
        // The role's earlier item is deleted only now, so a pick in which nothing can be read
        // leaves it in place.
        if (count == 0) {
            DeleteItem(field);
            field = item;
            sum = image;
            NameStack(stack, item, StackResultName(path));
            count = 1;
            Refit(stack->window);
            continue;
        }
        if (!SameShape(sum, image)) {
            ErrorBeep();
            Log(stack, StackLogFileStart(path) + "Bypassed due to size mismatch (" + SizeText(image) + " against " +
                           SizeText(sum) + ").");
            DeleteItem(item);
            continue;
        }
        {
            PreviewHold hold;
            AddBuffer(sum, image);
        }
        DeleteItem(item);
        count++;
    }
    // Only frames really added count. Of five picks with one unreadable and one of another size,
    // count is 3 and the sum is divided by 3; a single frame is its own average.
    if (sum && count > 1) {
        PreviewHold hold;
        // A float colour sum keeps a mean already.
        if (flat || !(sum->channels == 4 && sum->bits == -32)) DivideConstant(sum, count);
    }
    ChangeWizard(stack, [](StackWizard& w) { w.nextText = kStackNextText; });
    return count;
}

// After the darks (without flats) or the flats: the wizard browses the
// library folder when the combo still shows its first entry.
void MaybeSwitchToLibrary(AstroStack* stack) {
    // This only raises a request flag. Both callers do so before their ChangeWizard call, so the
    // flag is already set when that call notifies the dialog.
    if (stack->comboOnFirstEntry && stack->libraryPathSet) stack->switchToLibrary = true;
}

void DarkStep(AstroStack* stack) {
    const int n = int(stack->picked.size());
    std::string result;
    if (n <= 0) {
        result = DarkStepResult(0);
    } else if (n == 1) {
        // A single pick is not read here: it is expected in DarkFrameItem already, as
        // LoadAstroCalibrationFrame leaves it, and needs only its type conversion.
        if (stack->DarkFrameItem) {
            PreviewHold hold;
            ConvertPixelArrayType(stack->window, stack->DarkFrameItem, 0, 0);
        }
        result = DarkStepResult(1);
    } else {
        result = DarkStepResult(AverageFrames(stack, kStackRoleDark, "Dark frame stacking aborted!"));
    }
    // With flats enabled the flat step is still to come, and FlatStep makes this call itself.
    if (!(stack->wizard.options & kStackUseFlatField)) MaybeSwitchToLibrary(stack);
    ChangeWizard(stack, [&](StackWizard& w) {
        w.hasDark = stack->DarkFrameItem != nullptr;
        EndDarkStep(w, result);
    });
    Refit(stack->window);
}

void FlatStep(AstroStack* stack) {
    const int n = int(stack->picked.size());
    std::string result;
    if (n <= 0) {
        result = FlatStepResult(0);
    } else if (n == 1) {
        if (stack->FlatFieldItem) {
            PreviewHold hold;
            ConvertPixelArrayType(stack->window, stack->FlatFieldItem, 1, -32);
        }
        result = FlatStepResult(1);
    } else {
        result = FlatStepResult(AverageFrames(stack, kStackRoleFlat, "Flat field stacking aborted!"));
    }
    MaybeSwitchToLibrary(stack);
    if (PixelBuffer* flat = GetCurrentImage(stack->FlatFieldItem)) {
        PreviewHold hold;
        // Scaling to a peak of 1.0 keeps calibrated lights near their own range: with a peak of
        // 40000, a flat sample of 20000 becomes 0.5 and doubles the light there. A peak of 0.8 is
        // multiplied by 1.25. A peak that is zero, negative or not finite leaves the samples
        // alone.
        const double top = MaxFloatSample(flat);
        // Brightest sample 1.0; a flat below 1 is scaled up instead.
        if (std::isfinite(top) && top >= 1) DivideConstant(flat, top);
        else if (std::isfinite(top) && top > 0) MultiplyConstant(flat, 1 / top);
        // The samples were rescaled, so the luminance levels from before no longer describe them.
        flat->levels[kLevelsLuminance] = {0, 0, 1.0f};
    }
    ChangeWizard(stack, [&](StackWizard& w) {
        w.hasFlat = stack->FlatFieldItem != nullptr;
        EndFlatStep(w, result);
    });
    Refit(stack->window);
}

// Divides the light by the flat; where the flat is not above 0 (a dead or
// masked pixel) the light becomes 0 rather than flipping its sign.
void DivideFlat(PixelBuffer* light, const PixelBuffer* flat) {
    // The whole buffer is divided first and the bad places are overwritten afterwards. That second
    // part needs a one-channel float flat and a float light; other types keep the plain quotient.
    DivideBuffer(light, flat);
    if (flat->channels != 1 || flat->bits != -32 || light->bits != -32) return;
    const int step = light->channels;
    for (int r = 0; r < light->rows; r++) {
        const float* f = reinterpret_cast<const float*>(flat->rowTable[r]);
        float* p = reinterpret_cast<float*>(light->rowTable[r]);
        // Negating the comparison also catches NaN samples in the flat. At most three words of a
        // pixel are cleared, so a fourth channel keeps its value. The caller has checked that both
        // images have the same columns and rows.
        for (int c = 0; c < light->columns; c++)
            if (!(f[c] > 0))
                for (int w = 0; w < std::min(step, 3); w++) p[step * c + w] = 0;
    }
}

// ---- Light frames

struct StackRun {
    // The run owns only spare. The light item belongs to the stack's document, and sum and
    // deviations are images inside that item, so both pointers must be fetched again whenever its
    // image slots change.
    AstroStack* stack;
    int options;
    Cell* light = nullptr;          // LightFrameItem
    PixelBuffer* sum = nullptr;     // its current image: the stack
    PixelBuffer* deviations = nullptr;
    double resolution = 0.01;       // world units of one pixel
    int count = 0;
    // The last frame's colour buffer, which the next frame of its size is
    // converted into: the system need not clear a fresh one for each frame.
    PixelBuffer* spare = nullptr;
    StackRun(AstroStack* s, int o) : stack(s), options(o) {}
    ~StackRun() { FreePixelBuffer(spare); }
    // The destructor frees spare, so a copied run would free the same buffer twice.
    StackRun(const StackRun&) = delete;
    StackRun& operator=(const StackRun&) = delete;
};

// Deletes a frame's item, its current image kept as the run's spare.
void DeleteFrame(StackRun& run, Cell*& item) {
    if (!item) return;
    PreviewHold hold;
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    // The buffer is detached from its cell before the tree is released, so the release cannot take
    // it along. The previous spare is freed first, which keeps at most one at a time. An item of
    // another tag, or without an image, is simply released whole.
    if (cells.currentImage && item->tag == kTagPixelArray && cells.currentImage->b.ptr) {
        FreePixelBuffer(run.spare);
        run.spare = static_cast<PixelBuffer*>(cells.currentImage->b.ptr);
        cells.currentImage->b = WordOfPtr(nullptr);
    }
    ReleaseCellTree(item);
    item = nullptr;
}

bool UsesVariance(const StackRun& run) {
    // With a skew requested, the first pass only finds the offsets; the deviations are then
    // gathered by RestackWithSkew, whose mean is the one that gets purged.
    return (run.options & kStackRemoveDeviants) && !(run.options & kStackSkewAlignment) && run.deviations;
}

void Accumulate(StackRun& run, PixelBuffer* frame, bool withVariance) {
    PreviewHold hold;
    if (withVariance && run.deviations) AccumulateWithVariance(run.sum, run.deviations, frame);
    else AddBuffer(run.sum, frame);
}

// Reads and calibrates a light frame; null (nothing left behind) when it
// cannot be read.
Cell* LoadLight(StackRun& run, const std::string& path) {
    Cell* item = ReadFrame(run.stack, path);
    if (!item) return nullptr;
    // The run's spare goes into the conversion and comes back through DeleteFrame, so one colour
    // buffer can circulate from frame to frame.
    if (!CalibrateFrame(run.stack, item, (run.options & kStackColorMatrix) != 0, &run.spare)) {
        DeleteItem(item);
        return nullptr;
    }
    return item;
}

// The frame's image when it fits the stack; else the bypass line.
PixelBuffer* FittingFrame(StackRun& run, Cell* item, std::string* line) {
    PixelBuffer* frame = GetCurrentImage(item);
    if (SameShape(frame, run.sum)) return frame;
    ErrorBeep();
    *line += "Bypassed due to size mismatch (" + (frame ? SizeText(frame) : std::string("none")) + " against " +
             SizeText(run.sum) + ").";
    return nullptr;
}

WarpTransform IdentityTransform() {
    WarpTransform t;
    ResetTransform(&t);
    return t;
}

// The frame warped through the transform into a new buffer of its size.
PixelBuffer* WarpFrame(const PixelBuffer* frame, const WarpTransform& t) {
    const double r = frame->resolution > 0 ? frame->resolution : 0.01;
    // The extents run from the first pixel to the last, hence the minus one: 101 columns at 0.01
    // span 0 to 1.00. Source and target share the rectangle, which keeps the size equal to the
    // stack's. The caller frees the result.
    const Extents rect{0, 0, (frame->columns - 1) * r, (frame->rows - 1) * r};
    return WarpBuffer(rect, rect, t, frame);
}

// Aligns and adds one later frame; answers its result text (empty when
// bypassed: the text is then in *line already).
bool AddAlignedFrame(StackRun& run, Cell* item, PixelBuffer* frame, std::string* line) {
    // True means the frame went into the stack and may be counted. On false nothing was added and
    // the reason has been appended to *line.
    EditingWindow* window = run.stack->window;
    AstroStack* stack = run.stack;
    const bool variance = UsesVariance(run);
    // Star trails want the motion of the stars kept, so the frame is added as it lies, with no
    // detection or matching.
    if (run.options & kStackStarTrails) {
        Accumulate(run, frame, variance);
        return true;
    }
    int r, f, m = 0;
    double dx = 0, dy = 0;
    {
        PreviewHold hold;
        // The reference stars are detected anew for each frame, because StackFrames deletes all
        // markers before calling this. They are taken from the growing stack, not from the first
        // frame as it was loaded.
        r = DetectStars(window, nullptr, run.light, kStackReferenceLayer);
        f = DetectStars(window, nullptr, item, kStackFrameLayer);
    }
    const int lo = std::min(r, f), hi = std::max(r, f);
    // Counts that differ threefold suggest unlike images: 30 against 90 is bypassed, 30 against 89
    // goes on. With no stars in one of them lo is 0 and the test always holds, so matching never
    // starts on an empty field.
    if (hi >= 3 * lo) {
        *line += StackCountMismatchResult(r, f);
        return false;
    }
    {
        PreviewHold hold;
        m = MatchStarFields(window, nullptr, kStackReferenceLayer, kStackFrameLayer, &dx, &dy);
    }
    // At least a third of the smaller count must pair up: with lo at 30, ten matches pass and nine
    // do not.
    if (3 * m < lo) {
        *line += StackPoorCorrelationResult(m, r, f);
        return false;
    }
    if (run.options & kStackDerotation) {
        WarpTransform t;
        FitSimilarity(&t, window->ReferencePoints);
        // For a similarity the determinant is the squared scale and a is the scale times the
        // cosine of the angle. Rounding can push a / s just past 1, where acos gives NaN, hence
        // the clamp. A negative determinant makes s NaN, which the test below rejects. The angle
        // is unsigned, from 0 to 180 degrees.
        const double s = std::sqrt(t.a * t.d - t.b * t.c);
        const double degrees = std::acos(std::clamp(t.a / s, -1.0, 1.0)) * 180 / 3.14159265358979323846;
        if (!std::isfinite(s) || !(s > 0) || !std::isfinite(degrees)) {
            *line += StackPoorCorrelationResult(m, r, f);
            return false;
        }
        // This readable line is left out when variance is kept, since the matrix line is logged in
        // its place for RemoveDeviants to read back.
        if (!variance) *line += StackDerotationResult(s, degrees, -t.e / run.resolution, -t.f / run.resolution);
        // The pairs are centred on the image; the stack counts from its
        // bottom-left pixel.
        const double hx = (run.sum->columns - 1) * run.resolution / 2, hy = (run.sum->rows - 1) * run.resolution / 2;
        // The shift moves both ends of each pair by half the image: at 101 columns and a
        // resolution of 0.01, hx is 0.5, so a target x of 0 becomes 0.5. The fit must then be
        // repeated, because moving the origin changes the translation of a rotated or scaled
        // transform.
        for (Cell* c = window->ReferencePoints; c; c = c->link)
            SetCellDouble(c, c->a.d + ((c->tag == kPairTargetX || c->tag == kPairSourceX) ? hx : hy));
        FitSimilarity(&t, window->ReferencePoints);
        if (variance) {
            // The matrix logged is the one fitted after the move, since WarpFrame counts from the
            // bottom-left pixel in the later pass as well.
            const double matrix[6] = {t.a, t.b, t.c, t.d, t.e, t.f};
            *line += StackMatrixResult(matrix);
            PixelBuffer* warped = WarpFrame(frame, t);
            if (warped) Accumulate(run, warped, true);
            FreePixelBuffer(warped);
        } else {
            PreviewHold hold;
            AccumulateWarped(run.sum, frame, t);
        }
    } else {
        // World units become pixels and y changes sign: dx 0.03 and dy 0.02 at 0.01 per pixel give
        // 3 and -2. The log carries these same pixel values, which the later passes hand to
        // ShiftSubpixel again.
        const double x = dx / run.resolution, y = -dy / run.resolution;
        *line += StackOffsetResult(x, y);
        {
            PreviewHold hold;
            ShiftSubpixel(frame, x, y);
        }
        Accumulate(run, frame, variance);
    }
    PreviewHold hold;
    // The sum has changed, so its display levels are recomputed before the caller repaints the
    // preview.
    ComputeDisplayLevels(run.sum, 1);
    (void)stack;
    return true;
}

void FinishFrameLine(StackRun& run, const std::string& line) {
    Log(run.stack, line);
    Repaint(run.stack->window);
    PauseMilliseconds(250);
}

// The first pass: every picked file loaded, calibrated, aligned and added.
void StackFrames(StackRun& run) {
    AstroStack* stack = run.stack;
    EditingWindow* window = stack->window;
    ChangeWizard(stack, [](StackWizard& w) { w.nextText = kStackAbortText; });
    // The list is walked in place without a lock, so picked must not change while a step runs. A
    // stop takes effect before the next file, never in the middle of one.
    for (const std::string& path : stack->picked) {
        if (StackRunStopped(stack)) {
            ChangeWizard(stack, [](StackWizard& w) {
                AddStackLog(w, "Astro-image stacking aborted!");
                w.nextEnabled = true;
            });
            break;
        }
        std::string line = StackLogFileStart(path);
        // Until a first light is in, the preview shows the flat, or the dark when there is no
        // flat.
        if (!run.light) {
            PreviewHold hold;
            SelectPixelArray(window, stack->FlatFieldItem ? stack->FlatFieldItem : stack->DarkFrameItem);
        }
        Cell* item = LoadLight(run, path);
        if (!item) {
            ErrorBeep();
            FinishFrameLine(run, line + "Bypassed: not a readable image.");
            continue;
        }
        // The first readable light becomes the stack itself: its calibrated image is the sum that
        // later frames are added to and whose shape they must have. Unreadable files ahead of it
        // are only logged, so this need not be the first pick.
        if (!run.light) {
            NameStack(stack, item, StackResultName(path));
            DeleteItem(stack->LightFrameItem);
            stack->LightFrameItem = run.light = item;
            run.sum = GetCurrentImage(item);
            if (run.sum && run.sum->resolution > 0) run.resolution = run.sum->resolution;
            // The preview's current PixelArray is chosen anew; the preview
            // is the run's own while it works, and its repaint reads the
            // choice under the lock.
            ForgetCurrentPixelArray(window);
            Refit(window);
            PreviewHold hold;
            if ((run.options & kStackRemoveDeviants) && !(run.options & kStackSkewAlignment))
                run.deviations = AlternateImageSlot(item, kSlotBlankCopy);
            // The count is not needed here. The detection puts the star markers on view until the
            // next file deletes them.
            if (!(run.options & kStackStarTrails)) DetectStars(window, nullptr, item, kStackReferenceLayer);
            line += "Loaded.";
            run.count = 1;
            FinishFrameLine(run, line);
            continue;
        }
        // The last frame's markers stayed visible through its pause. They go now, before the new
        // detection, so that stars of different frames do not mix.
        DeleteArcs(window);
        PixelBuffer* frame = FittingFrame(run, item, &line);
        if (frame) {
            if (AddAlignedFrame(run, item, frame, &line)) run.count++;
            else ErrorBeep();
        }
        // Added or bypassed, the frame's item goes; what was added now lives in run.sum.
        DeleteFrame(run, item);
        FinishFrameLine(run, line);
    }
    PauseMilliseconds(750);
    if (run.light) {
        PreviewHold hold;
        SelectPixelArray(window, run.light);
    }
    DeleteArcs(window);
    Repaint(window);
    PauseMilliseconds(250);
}

std::vector<std::string> LogLines(AstroStack* stack) {
    // A copy is needed: the passes append lines to this log while they loop over it, which would
    // invalidate iterators and feed them their own output.
    std::lock_guard<std::mutex> hold(stack->lock);
    return stack->wizard.log;
}

// The second pass: the frames again, shifted by their offsets plus the skew
// their number calls for.
void RestackWithSkew(StackRun& run) {
    AstroStack* stack = run.stack;
    const AstroOpenStack& p = stack->parameters;
    Log(stack, "Restacking with skewed alignment.");
    {
        PreviewHold hold;
        // Three steps empty the stack in place: a blank twin is made, exchanged with the current
        // image, and the old sum, now the alternate, is deleted. The sum pointer is stale after
        // that, and the alternate slot is free again for the deviations.
        AlternateImageSlot(run.light, kSlotBlankCopy);
        AlternateImageSlot(run.light, kSlotExchange);
        AlternateImageSlot(run.light, kSlotDelete);
        run.sum = GetCurrentImage(run.light);
        run.deviations = (run.options & kStackRemoveDeviants) ? AlternateImageSlot(run.light, kSlotBlankCopy) : nullptr;
    }
    int base = 0;
    for (const std::string& old : LogLines(stack)) {
        if (StackRunStopped(stack)) break;
        StackLogEntry e;
        if (!ReadStackLogLine(old, e)) continue;
        // The loaded frame gives the number from which the drift is counted, and it is restacked
        // too, since the sum is blank. With 30 pixels over 10 frame numbers, a frame five numbers
        // later calls for 15 pixels of skew.
        if (e.kind == kStackLogLoaded) base = e.frameNumber;
        else if (e.kind != kStackLogOffset) continue;
        double dx = e.dx, dy = e.dy;
        AddStackSkew(dx, dy, p.HorizontalSkew, p.VerticalSkew, p.SkewFileCount, e.frameNumber, base);
        Cell* item = LoadLight(run, e.name);
        if (!item) continue;
        std::string line = e.head + "     ";
        if (PixelBuffer* frame = FittingFrame(run, item, &line)) {
            {
                PreviewHold hold;
                ShiftSubpixel(frame, dx, dy);
            }
            if (run.deviations) {
                PreviewHold hold;
                AccumulateWithVariance(run.sum, run.deviations, frame);
            } else {
                Accumulate(run, frame, false);
            }
            // On success this replaces the provisional line, so a bypass text survives only for a
            // frame that did not fit. RemoveDeviants later reads its shifts from these lines.
            line = StackRestackedLine(e.head, dx, dy);
        }
        DeleteFrame(run, item);
        FinishFrameLine(run, line);
    }
}

// The third pass: every frame again, aligned as logged, takes out of the
// mean what lies too far from it.
void RemoveDeviants(StackRun& run) {
    AstroStack* stack = run.stack;
    Log(stack, "Removing aberrant pixels.");
    {
        PreviewHold hold;
        // The deviations must be complete first: this runs once, after the last frame was
        // accumulated and before any pixel is compared with them.
        FinishStandardDeviation(run.deviations);
    }
    const bool skew = (run.options & kStackSkewAlignment) != 0;
    // A factor of zero or below counts as unset and becomes 1.0.
    const double k = stack->parameters.DeviationFactor > 0 ? stack->parameters.DeviationFactor : 1.0;
    for (const std::string& old : LogLines(stack)) {
        if (StackRunStopped(stack)) break;
        StackLogEntry e;
        if (!ReadStackLogLine(old, e)) continue;
        // After a skewed restack the log holds two lines for a frame, the first offset and the
        // restacked one. Only the latter matches the current sum, and using both would purge the
        // frame twice.
        if (skew ? e.kind != kStackLogRestacked
                 : (e.kind != kStackLogLoaded && e.kind != kStackLogOffset && e.kind != kStackLogMatrix))
            continue;
        Cell* item = LoadLight(run, e.name);
        if (!item) continue;
        std::string line = e.head + "     ";
        if (PixelBuffer* frame = FittingFrame(run, item, &line)) {
            int32_t purged = 0;
            if ((run.options & kStackDerotation) && !skew) {
                // The loaded frame has no matrix line and gets the identity. It still goes through
                // the warp, so every frame here is resampled the same way before it is compared.
                WarpTransform t = IdentityTransform();
                if (e.kind == kStackLogMatrix) t = {e.matrix[0], e.matrix[1], e.matrix[2], e.matrix[3], e.matrix[4], e.matrix[5], 0, 0};
                PixelBuffer* warped = WarpFrame(frame, t);
                if (warped) {
                    PreviewHold hold;
                    purged = PurgeDeviantPixels(run.sum, run.deviations, warped, k);
                }
                FreePixelBuffer(warped);
            } else {
                PreviewHold hold;
                ShiftSubpixel(frame, e.dx, e.dy);
                purged = PurgeDeviantPixels(run.sum, run.deviations, frame, k);
            }
            line = StackPurgedLine(e.head, purged);
        }
        DeleteFrame(run, item);
        FinishFrameLine(run, line);
    }
}

void StackLights(AstroStack* stack, int options) {
    StackRun run{stack, options};
    StackFrames(run);
    const AstroOpenStack& p = stack->parameters;
    if (run.light && run.sum) {
        // The restack is skipped when both skews are zero, as it would repeat the first pass, or
        // when no file count is given to spread them over.
        if ((options & kStackSkewAlignment) && (p.HorizontalSkew || p.VerticalSkew) && p.SkewFileCount)
            RestackWithSkew(run);
        if ((options & kStackRemoveDeviants) && run.deviations) RemoveDeviants(run);
        PreviewHold hold;
        // The deviations live in the alternate slot and are not used past this point. The sum is
        // fetched again because the slots have changed.
        AlternateImageSlot(run.light, kSlotDelete);
        run.sum = GetCurrentImage(run.light);
        if (run.sum) {
            ComputeDisplayLevels(run.sum, 1);
            run.sum->subExposures = run.count;
        }
    }
    PauseMilliseconds(500);
    // Set before the wizard changes, so the count is in place when the dialog is notified. Without
    // a readable light it is 0 and hasLight turns false.
    stack->frameCount = run.count;
    ChangeWizard(stack, [&](StackWizard& w) {
        w.hasLight = run.light != nullptr;
        EndStack(w, run.count);
    });
}

void LightStep(AstroStack* stack, int options) {
    const int n = int(stack->picked.size());
    if (n == 1) {
        // A single light was read and calibrated when it was picked, so only its name is settled
        // here.
        if (stack->LightFrameItem) NameStack(stack, stack->LightFrameItem, stack->openFileName);
        ChangeWizard(stack, [](StackWizard& w) { AcceptSingleLight(w); });
    } else if (n > 1) {
        StackLights(stack, options);
    }
    // The calibration frames can go only now, since all three stacking passes reload their lights
    // and calibrate them afresh.
    DeleteItem(stack->DarkFrameItem);
    DeleteItem(stack->FlatFieldItem);
    ChangeWizard(stack, [](StackWizard& w) { w.hasDark = w.hasFlat = false; });
    ForgetCurrentPixelArray(stack->window);
    PauseMilliseconds(1000);
    DeleteArcs(stack->window);
    Refit(stack->window);
}

}  // namespace

// ---- The state of a preview window

void AttachAstroStack(EditingWindow* window, AstroStack* stack) {
    std::lock_guard<std::mutex> hold(registryLock);
    // The map does not own the stack. A null stack may be registered; lookups then answer null,
    // just as for an unknown window.
    registry[window] = stack;
    if (stack) stack->window = window;
}

void DetachAstroStack(EditingWindow* window) {
    std::lock_guard<std::mutex> hold(registryLock);
    // Detaching only stops new lookups. A worker already running keeps the pointer it fetched at
    // its start.
    registry.erase(window);
}

AstroStack* AstroStackOf(EditingWindow* window) {
    std::lock_guard<std::mutex> hold(registryLock);
    auto found = registry.find(window);
    return found == registry.end() ? nullptr : found->second;
}

uint32_t StackCommand(EditingWindow* window) {
    // WorkerCommand is a plain field shared between threads, so access to it must go through
    // atomic_ref. The acquire pairs with the release in SetStackCommand: what a thread wrote
    // before setting the command is visible to the worker that reads it.
    return std::atomic_ref<uint32_t>(window->WorkerCommand).load(std::memory_order_acquire);
}

void SetStackCommand(EditingWindow* window, uint32_t command) {
    std::atomic_ref<uint32_t>(window->WorkerCommand).store(command, std::memory_order_release);
}

int StackRunStopped(AstroStack* stack) {
    // Any command but Step counts as a stop, idle included, so this is meaningful only inside a
    // step that was started by that command.
    return StackCommand(stack->window) != kStackCommandStep || StackWorkerCancelled(stack->window);
}

// ---- Loading a pick

int CalibrateLightFrame(AstroStack* stack, Cell* item, bool forcePattern) {
    return CalibrateFrame(stack, item, forcePattern, nullptr);
}

namespace {

int CalibrateFrame(AstroStack* stack, Cell* item, bool forcePattern, PixelBuffer** spare) {
    EditingWindow* window = stack->window;
    PreviewHold hold;
    ConvertPixelArrayType(window, item, 0, 0);
    PixelBuffer* light = GetCurrentImage(item);
    if (!light) return 0;
    struct Calibration {
        Cell* item;
        const char* name;
    };
    // The order matters, dark first and flat second: a light of 1100 with a dark of 100 and a flat
    // of 0.5 gives 2000, while dividing first would give 2100. Both are applied before the colour
    // conversion, while light and calibration frames still match pixel for pixel.
    const Calibration calibrations[2] = {{stack->DarkFrameItem, "Dark-frame"}, {stack->FlatFieldItem, "Flat-field"}};
    for (int i = 0; i < 2; i++) {
        PixelBuffer* frame = GetCurrentImage(calibrations[i].item);
        if (!frame) continue;
        if (frame->columns != light->columns || frame->rows != light->rows) {
            // A frame of another size would be applied out of place.
            Log(stack, std::string(calibrations[i].name) + " of " + SizeText(frame) + " not applied to the image of " +
                           SizeText(light) + ".");
            continue;
        }
        if (i == 0) SubtractBuffer(light, frame, 0, 0);
        else DivideFlat(light, frame);
    }
    const AstroOpenStack& p = stack->parameters;
    // The pattern code packs the kind in the low byte, the X offset from bit 8 and the Y offset
    // from bit 16: kind 2 with both offsets 1 is 0x10102. It is written before the conversion
    // below, which turns the sensor pattern into colour.
    if (forcePattern && p.ColorType != 0)
        CfaPatternName(light->colourMatrix, sizeof light->colourMatrix,
                       (p.ColorYOffset << 16) | (p.ColorXOffset << 8) | p.ColorType);
    ConvertPixelArrayTypeReusing(window, item, 0, -32, spare);
    // The conversion may have put another buffer in place, so the earlier pointer must not be used
    // again.
    light = GetCurrentImage(item);
    if (!light) return 0;
    // Mirroring comes last because the calibration frames were applied in stored pixel order. The
    // flags are cleared afterwards so that nothing mirrors the image a second time.
    if (light->flags & kPixelMirroredX) MirrorBufferOnX(light);
    if (light->flags & kPixelMirroredY) MirrorBufferOnY(light);
    light->flags &= ~(kPixelMirroredX | kPixelMirroredY);
    return 1;
}

}  // namespace

int LoadAstroCalibrationFrame(EditingWindow* window, const char* path, int roleFlags) {
    AstroStack* stack = AstroStackOf(window);
    if (!window || !stack) return 0;
    Cell** field = (roleFlags & kStackRoleDark)    ? &stack->DarkFrameItem
                   : (roleFlags & kStackRoleFlat)  ? &stack->FlatFieldItem
                   : (roleFlags & kStackRoleLight) ? &stack->LightFrameItem
                                                   : nullptr;
    {
        PreviewHold hold;
        if (!window->ActiveDataFile) NewStackDocument(window);
        // The release answers the cell that followed the old item, so the new one can be inserted
        // in the same place. When that cell is the document head the old item was the last member,
        // and null is passed instead.
        Cell* before = nullptr;
        if (field && *field) {
            before = ReleaseCellTree(*field);
            *field = nullptr;
        }
        // A null, empty or blank-led path just clears the role. The cast keeps bytes above 127, as
        // in UTF-8 names, from comparing as negative.
        if (path && uint8_t(path[0]) > ' ' && window->ActiveDataFile) {
            Cell* item = ReadStackFrame(window, before == window->ActiveDataFile ? nullptr : before, path);
            if (item && field) *field = item;
            // Only a light is calibrated on loading, with whatever dark and flat are present at
            // that moment. Failure leaves the role empty.
            if (item && field == &stack->LightFrameItem &&
                !CalibrateLightFrame(stack, item, stack->parameters.ColorType != 0)) {
                ReleaseCellTree(item);
                *field = nullptr;
            }
        }
        std::lock_guard<std::mutex> lock(stack->lock);
        // The flags are refreshed on every path through here, so a file that could not be read
        // shows up as a missing item even though the answer is 1.
        stack->wizard.hasDark = stack->DarkFrameItem != nullptr;
        stack->wizard.hasFlat = stack->FlatFieldItem != nullptr;
        stack->wizard.hasLight = stack->LightFrameItem != nullptr;
    }
    Refit(window);
    return 1;
}

// ---- The step and the worker

void RunAstroStackStep(AstroStack* stack) {
    int options;
    int32_t step;
    {
        std::lock_guard<std::mutex> hold(stack->lock);
        // Starting the step and reading its number and options happen under one lock, so the three
        // belong to the same state of the wizard.
        BeginStackStep(stack->wizard);
        options = stack->wizard.options;
        step = stack->wizard.StackStep;
    }
    NotifyStackDialog(stack->dialog);
    switch (step) {
    case kStackStepDark:   // nothing picked: the question, without holding the wizard
    case kStackStepFlat:
    case kStackStepLight: {
        StackWizard copy;
        {
            std::lock_guard<std::mutex> hold(stack->lock);
            copy = stack->wizard;
        }
        // The question may stay open for long, so it works on a copy with no lock held. The
        // answered copy then replaces the wizard as a whole.
        AnswerEmptyStackStep(copy, stack->dialog);
        ChangeWizard(stack, [&](StackWizard& w) { w = copy; });
        break;
    }
    case kStackStepDarkPicked: DarkStep(stack); break;
    case kStackStepFlatPicked: FlatStep(stack); break;
    case kStackStepLightPicked: LightStep(stack, options); break;
    default: break;   // "Finish" steps are the dialog's
    }
    // The step ends by exchange, not by a plain store: Step becomes Idle, and if that fails
    // because an abort came in, the abort is used up as well. A quit command matches neither
    // exchange and stays for the thread's loop to see.
    uint32_t expected = kStackCommandStep;
    std::atomic_ref<uint32_t> command(stack->window->WorkerCommand);
    if (!command.compare_exchange_strong(expected, kStackCommandIdle) && expected == kStackCommandAbort)
        command.compare_exchange_strong(expected, kStackCommandIdle);
    NotifyStackDialog(stack->dialog);
}

uint32_t AstroStackThread(EditingWindow* window) {
    AstroStack* stack = AstroStackOf(window);
    // Looked up once. Without an attached stack the thread ends before it sets running.
    if (!stack) return 0;
    stack->running.store(1);
    for (;;) {
        const uint32_t command = StackCommand(window);
        if (command == kStackCommandQuit || StackWorkerCancelled(window)) break;
        if (command == kStackCommandStep) {
            RunAstroStackStep(stack);
        } else if (command == kStackCommandAbort) {
            // An abort that arrives between steps has nothing to stop and is dropped. The exchange
            // leaves a newer step or quit command untouched.
            uint32_t expected = kStackCommandAbort;
            std::atomic_ref<uint32_t>(window->WorkerCommand).compare_exchange_strong(expected, kStackCommandIdle);
        } else {
            // Idle: a real wait, not a pacing pause.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    SetStackCommand(window, kStackCommandIdle);
    NotifyStackDialog(stack->dialog);
    // Clearing running is the last access to the stack, after the final notice, so a thread that
    // waits for it knows the worker no longer uses the stack.
    stack->running.store(0);
    return 0;
}
