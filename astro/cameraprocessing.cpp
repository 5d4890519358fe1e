// Sequence file names, log texts and the raw frame write.
#include "astro/cameraprocessing.h"

#include <cstdio>
#include <cstring>

#include "astro/cameracalibration.h"
#include "astro/cameradisplay.h"
#include "astro/cameraimage.h"
#include "core/sound.h"
#include "core/textbuild.h"
#include "core/textscan.h"
#include "format/chains.h"
#include "pixel/displaystretch.h"
#include "pixel/gradient.h"
#include "pixel/imageslots.h"
#include "pixel/pixeltype.h"
#include "pixel/rotate.h"
#include "pixel/stacking.h"
#include "platform/deviceclock.h"
#include "platform/messagebox.h"

namespace {

// Empty text answers false, so callers add their separator to an empty path, file name or prefix
// as well.
bool EndsWith(const char* text, char c) {
    size_t n = std::strlen(text);
    return n > 0 && text[n - 1] == c;
}

// Three digits is the least width, not a limit: 7 gives "007", 1234 stays "1234". File names and
// quoted log names both take their number from here, so they agree.
std::string ThreeDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", n);
    return text;
}

// The temperature part of a dark-frame name: the whole degrees and "_",
// nothing for a camera without a temperature.
std::string TemperaturePart(const CameraSlot& s) {
    const char* t = s.TemperatureText;
    // OR with 0x20 folds capitals, so "N/A" and "n/a" both match. The tests run left to right and
    // stop at the first mismatch, so a text shorter than three characters is not read past its
    // end.
    if ((t[0] | 0x20) == 'n' && t[1] == '/' && (t[2] | 0x20) == 'a' && t[3] == 0) return "";
    return std::to_string(ParseInt(t)) + "_";
}

std::string WholeSeconds(double seconds) {
    char text[32];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendReal(out, seconds, 0);
    return text;
}

}  // namespace

// With the path "D:\sky", the file "m31-" and frame 7 this gives "D:\sky\m31-007.fit": the
// backslash is added, while the dash is already there and is not doubled.
std::string SequenceFileName(const CameraWindowState* state, int frameNumber) {
    std::string name = state->AutosavePath;
    if (!EndsWith(state->AutosavePath, '\\')) name += "\\";
    name += state->AutosaveFile;
    if (!EndsWith(state->AutosaveFile, '-')) name += "-";
    return name + ThreeDigits(frameNumber) + ".fit";
}

// Slot and action are tested before the slot is touched, so a bad slot gives an empty text.
std::string SequenceLogText(const CameraWindowState* state, int slot, int action, int mode, int frameNumber) {
    if (action != kCaptureSequence || slot < 0 || slot >= kCameraSlotLimit) return "";
    const CameraSlot& s = state->Slots[slot];
    std::string n = ThreeDigits(frameNumber);
    switch (mode) {
    case kSaveIndividualFits:
        // Follows the same dash rule and number width as SequenceFileName, so the log quotes the
        // name of the file on disk without its path and ".fit". A change to one has to be made in
        // the other.
        return "\"" + std::string(state->AutosaveFile) + (EndsWith(state->AutosaveFile, '-') ? "" : "-") + n + "\" ";
    case kSaveRawDark:
        // The prefix "Dark", a temperature of -10, 300 seconds and frame 4 give "Dark_-10_300-004"
        // in quotes. Without a temperature the middle part drops out: "Dark_300-004".
        return "\"" + std::string(state->DarkPrefix) + (EndsWith(state->DarkPrefix, '_') ? "" : "_") +
               TemperaturePart(s) + WholeSeconds(s.ImageExposure) + "-" + n + "\" ";
    case kSaveRawFlat:
    case kSaveRenderedFlat:
        return "\"" + std::string(state->FlatPrefix) + (EndsWith(state->FlatPrefix, '_') ? "" : "_") +
               WholeSeconds(s.ImageExposure) + "-" + n + "\" ";
    case kSaveNone:
        // The number is not padded here, as no file name has to be matched: frame 7 is "Image_7".
        return "Image_" + std::to_string(frameNumber) + " ";
    default:
        return "";
    }
}

// The number comes from state->FrameNumber, so that must still belong to the handed frame when
// this runs. The status is left at "Writing"; ServeCameraFrame sets it back to "Idle" later.
int WriteSequenceFrame(CameraWindowState* state, int slot, WindowHandle status) {
    if (!state || slot < 0 || slot >= kCameraSlotLimit || !state->Slots[slot].HandedFrame) return 0;
    std::string name = SequenceFileName(state, state->FrameNumber);
    SetCameraText(status, "Writing");
    return WritePixelBuffer(state->Owner, state->Slots[slot].HandedFrame, nullptr, name.c_str(), kFileTypeFits) != 0;
}

// ---- The frame-processing thread

namespace {

// A focus subframe is shown at most this often.
constexpr int kFocusFramePeriod = 100;   // ms
// A dark frame whose luminance spans more than this was not taken dark.
constexpr float kDarkFrameLimit = 500;

bool ProcessingStops(CameraWindowState* state) { return state->StopThreads.load() != 0; }

void MirrorByFlags(PixelBuffer* frame, uint32_t flags) {
    if (flags & kCameraMirrorX) MirrorBufferOnX(frame);
    if (flags & kCameraMirrorY) MirrorBufferOnY(frame);
}

void SetIntText(WindowHandle window, long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%ld", value);
    SetCameraText(window, text);
}

// The mean of the B, G and R lows (or highs), as the Focus tab shows it.
long MeanLevel(const PixelBuffer* frame, bool high) {
    // The loop relies on the blue, green and red level indexes being adjacent, with blue first and
    // red last. The sum is cut to a whole number before the integer division, so 10, 10 and 12
    // give 32 / 3 = 10.
    float sum = 0;
    for (int c = kLevelsBlue; c <= kLevelsRed; c++) sum += high ? frame->levels[c].high : frame->levels[c].low;
    return long(sum) / 3;
}

// Works in one go from dark subtraction through rendering to the view and the focus graph. The
// rendered frame belongs to this function and is freed here; the handed subframe is changed in
// place but not freed.
void ServeFocusSubframe(CameraWindowState* state, int slot) {
    WindowHandle status = state->FocusProcessStatus;
    SetCameraText(status, "Computing");
    // Taken before the dark frame is loaded, so the period covers the work too: a pass that took
    // 30 ms waits another 70 ms at the end. Setting StopThreads cuts that wait short.
    int64_t start = DeviceTicks();
    CameraSlot& s = state->Slots[slot];
    std::shared_ptr<PixelBuffer> dark = LoadDarkFrame(state, slot, kDarkForFocus);
    // The subframe handed on is the spare the capture thread no longer fills.
    PixelBuffer* subframe = state->HandedGuideFrame;
    // The subframe covers just a part of the sensor, so the focus origin says which part of the
    // dark belongs to it. Mirroring comes later, while both are still in the same orientation
    // here.
    if (dark && subframe) SubtractBuffer(subframe, dark.get(), state->FocusOriginX, state->FocusOriginY);
    // The subframe is not passed on: RenderRawFrame is told by kind what to render, and the
    // pointer here only decides whether to ask. When no frame comes back, the view and the history
    // stay as they were.
    PixelBuffer* frame = subframe ? RenderRawFrame(state, slot, kRenderGuideFrameA, nullptr) : nullptr;
    if (frame) {
        MirrorByFlags(frame, s.FlagBits);
        const DisplayLevels& l = frame->levels[kLevelsLuminance];
        SetIntText(state->FocusZMinText, long(l.low));
        SetIntText(state->FocusZMaxText, long(l.high));
        DrawFrameView(state->Owner, state->FocusView, frame, 0, state->FocusViewKind.load());
        // Entry 0 is the newest measure and the oldest falls off the end. Source and destination
        // overlap, which memmove allows and memcpy does not. The new measure must be stored before
        // the graph is redrawn.
        std::memmove(state->FocusHistory + 1, state->FocusHistory, (kFocusHistoryLength - 1) * sizeof(float));
        std::memmove(state->FocusHistory2 + 1, state->FocusHistory2, (kFocusHistoryLength - 1) * sizeof(float));
        state->FocusHistory[0] = FocusMeasure(frame);
        RedrawCameraControl(state->FocusGraph);
        FreePixelBuffer(frame);
    }
    while (DeviceTicks() - start < kFocusFramePeriod && !ProcessingStops(state)) DeviceSleep(0);
    SetCameraText(status, "Idle");
}

// The calibrated frame of the slot's handed frame: raw - dark, over the flat.
PixelBuffer* StandardCalibration(CameraWindowState* state, int slot, WindowHandle status) {
    // The calibrated frame reaches RenderRawFrame through the slot's WorkFrame, not as an
    // argument. It is freed and set to null afterwards so that no stale pointer stays in the slot.
    // The shared pointers keep dark and flat alive until calibration is done. The caller owns the
    // frame returned.
    CameraSlot& s = state->Slots[slot];
    std::shared_ptr<PixelBuffer> dark = LoadDarkFrame(state, slot, kDarkForImage);
    std::shared_ptr<PixelBuffer> flat = LoadFlatField(state, slot);
    s.WorkFrame = CalibrateCameraFrame(s.HandedFrame, dark.get(), flat.get());
    if (!s.WorkFrame) return nullptr;
    PixelBuffer* frame = RenderRawFrame(state, slot, kRenderCameraFrame, status);
    FreePixelBuffer(s.WorkFrame);
    s.WorkFrame = nullptr;
    return frame;
}

// A grey float frame as a colour float one with levels for its samples.
PixelBuffer* GreyToColour(PixelBuffer* grey) {
    // Callers hand their buffer over and go on with the result alone. The type is changed in two
    // steps, first one channel of 32-bit float (-32), then four channels. The levels are computed
    // last because they must describe the converted samples.
    PixelBuffer* frame = ConvertPixelType(ConvertPixelType(grey, 1, -32, 1), 4, -32, 1);
    if (frame) ComputeDisplayLevels(frame, 0);
    return frame;
}

// Only a sequence looks at the Save As mode; other actions get the standard calibration. The
// caller owns the frame returned, and null means there is nothing to show.
PixelBuffer* CalibratedFrame(CameraWindowState* state, int slot, int action, int mode, WindowHandle status) {
    CameraSlot& s = state->Slots[slot];
    if (action != kCaptureSequence) return StandardCalibration(state, slot, status);
    switch (mode) {
    case kSaveIndividualFits:
        // The raw frame goes to disk before any calibration.
        WriteSequenceFrame(state, slot, status);
        return StandardCalibration(state, slot, status);
    case kSaveRawDark:
        // A raw dark is passed on without subtraction, since the dark signal is the very thing
        // being recorded.
        return GreyToColour(ClonePixelBuffer(s.HandedFrame));
    case kSaveRawFlat:
    case kSaveRenderedFlat: {
        // The clone keeps HandedFrame raw, and float samples can hold values below zero after the
        // dark is taken off.
        s.WorkFrame = ConvertPixelType(ClonePixelBuffer(s.HandedFrame), 1, -32, 1);
        if (!s.WorkFrame) return nullptr;
        std::shared_ptr<PixelBuffer> dark = LoadDarkFrame(state, slot, -1);
        // A dark of another size is skipped and the flat goes on without subtraction, since its
        // pixels would not line up.
        if (dark && dark->columns == s.WorkFrame->columns && dark->rows == s.WorkFrame->rows)
            SubtractBuffer(s.WorkFrame, dark.get(), 0, 0);
        PixelBuffer* frame = RenderRawFrame(state, slot, kRenderCameraFrame, status);
        FreePixelBuffer(s.WorkFrame);
        s.WorkFrame = nullptr;
        return GreyToColour(frame);
    }
    default:
        return StandardCalibration(state, slot, status);
    }
}

void ServeCameraFrame(CameraWindowState* state, int slot, int action) {
    CameraSlot& s = state->Slots[slot];
    // Relies on the order of the action numbers: the focus actions come up to kCaptureFocusSingle,
    // the image and sequence actions after it.
    WindowHandle status = action <= kCaptureFocusSingle ? state->FocusProcessStatus : state->ImageProcessStatus;
    // Read once, so that calibration, log text and mirroring agree even if the setting changes
    // meanwhile.
    const int mode = state->SaveAsMode;
    PixelBuffer* frame = CalibratedFrame(state, slot, action, mode, status);
    if (!frame) {
        SetCameraText(status, "Idle");
        return;
    }
    std::string log = SequenceLogText(state, slot, action, mode, state->FrameNumber);
    // Dark and flat frames keep the sensor's orientation, because the library images made from
    // them are applied to frames that are not yet mirrored.
    if (mode == kSaveIndividualFits || mode == kSaveNone) {
        MirrorByFlags(frame, s.FlagBits);
        frame->flags = 0;
    }
    if (action == kCaptureFocusFrames || action == kCaptureFocusSingle) {
        // The levels are read before the job is run, since the frame belongs to the job from then
        // on.
        SetIntText(state->FocusZMinText, MeanLevel(frame, false));
        SetIntText(state->FocusZMaxText, MeanLevel(frame, true));
    }
    // The job points to the local log text. That holds because RunOnCameraWindow returns only when
    // the job is done.
    CameraWindowJob job{kWindowJobShowFrame, slot, action, frame, &log, status, nullptr};
    RunOnCameraWindow(state, &job);
    SetCameraText(status, "Idle");
}

// The accumulated image of a dark or flat sequence, stored in the library.
void StoreCalibrationImage(CameraWindowState* state, int slot, int mode) {
    CameraSlot& s = state->Slots[slot];
    if (!FindChannelImage(state, slot) || !s.ImageItem || !s.ImageBuffer) return;
    if (mode == kSaveRawDark) {
        const DisplayLevels& l = s.ImageBuffer->levels[kLevelsLuminance];
        // Lows of 1000 and highs of 1600 span 600 and bring up the question; a span of exactly 500
        // does not. Any answer but yes leaves the library as it was.
        if (l.high - l.low > kDarkFrameLimit) {
            PlayBeop();
            if (ShowMessageBox(state->Dialog,
                               "The captured dark frame image does not\nappear to be very dark.\n\n"
                               "Do you wish to continue with this image?",
                               "Dark Frame Warning", kMessageBoxYesNo) != kMessageAnswerYes)
                return;
        }
    }
    // ConvertPixelArrayType answers 0 whether or not it converted: the
    // image's type tells.
    ConvertPixelArrayType(state->Owner, s.ImageItem, 1, -32);
    // Looked up again because the conversion may have replaced the buffer that the slot pointed
    // to.
    FindChannelImage(state, slot);
    if (!s.ImageBuffer || s.ImageBuffer->channels != 1 || s.ImageBuffer->bits != -32) return;
    // Both steps change the accumulated image in place, gradient first, so they must come before
    // the write. A raw flat is stored without them.
    if (mode == kSaveRenderedFlat) {
        RemoveGradient(s.ImageBuffer);
        RenderFlat(s.ImageBuffer);
    }
    std::string name = mode == kSaveRawDark ? DarkFrameName(state, slot, s.ImageExposure) : FlatFieldName(state, slot);
    if (!WritePixelBuffer(state->Owner, s.ImageBuffer, nullptr, name.c_str(), kFileTypeFits)) return;
    AddCameraListLine(state->SequenceLog,
                      mode == kSaveRawDark ? "Dark Frame stored in library" : "Flat Field stored in library");
}

}  // namespace

float FocusMeasure(const PixelBuffer* frame) {
    if (!frame) return 0;
    return frame->levels[kLevelsLuminance].high - frame->levels[kLevelsLuminance].low;
}

void ServeCameraWindowJob(CameraWindowState* state, CameraWindowJob* job) {
    if (!state || !job || job->slot < 0 || job->slot >= kCameraSlotLimit) return;
    switch (job->kind) {
    case kWindowJobShowFrame:   // the frame is the job's until shown
        // Showing takes the frame over, so the job's pointer is cleared and nobody can use or free
        // it a second time.
        job->shown = ShowFrameInDocument(state, job->slot, job->frame, job->action, job->log);
        job->frame = nullptr;
        return;
    case kWindowJobEndSequence:   // a dark or flat run leaves its image in the library
        // Relies on the dark and two flat modes being the adjacent numbers 1 to 3. Other modes
        // store nothing but still get "Complete" and the sound.
        if (state->SaveAsMode >= kSaveRawDark && state->SaveAsMode <= kSaveRenderedFlat)
            StoreCalibrationImage(state, job->slot, state->SaveAsMode);
        if (state->ViewWindow) RedrawCameraControl(state->ViewWindow);
        SetCameraText(job->status, "Complete");
        PlayFinished();
        return;
    default:   // not a job of ours
        return;
    }
}

int FrameProcessingPass(CameraWindowState* state) {
    if (!state || ProcessingStops(state)) return 0;
    uint32_t request = state->ActiveProcessing.load();
    if (request == 0) {
        DeviceSleep(10);
        return 0;
    }
    // The low 16 bits hold the action and the high 16 the slot: 0x10005 is action 5 for slot 1.
    // The shift is unsigned, so the slot cannot be negative and only its upper limits need a test.
    int action = int(request & 0xFFFF), slot = int(request >> 16);
    if (slot < kCameraSlotLimit && slot < state->CameraCount) {
        switch (action) {
        case kCaptureFocusSubframes:
            ServeFocusSubframe(state, slot);
            break;
        case kCaptureFocusFrames:
        case kCaptureFocusSingle:
        case kCaptureImage:
        case kCaptureSequence:
            if (state->Slots[slot].HandedFrame) ServeCameraFrame(state, slot, action);
            break;
        case kProcessSequenceEnd: {
            CameraWindowJob job{kWindowJobEndSequence, slot, action, nullptr, nullptr, state->ImageProcessStatus,
                                nullptr};
            RunOnCameraWindow(state, &job);
            break;
        }
        default:   // not a request of ours: cleared without work
            break;
        }
    }
    // Cleared last, so a value other than 0 means the handed frame is still in use. A new request
    // has to wait for 0, as this store would wipe it out. Requests for an unknown slot or action
    // are cleared too, or they would come back on each pass.
    state->ActiveProcessing = 0;
    return 1;
}

void FrameProcessingThread(CameraWindowState* state) {
    while (state && !ProcessingStops(state)) FrameProcessingPass(state);
    // The thread's last use of state, so the count tells others when it has finished with it.
    if (state) state->WorkersRunning--;
}
