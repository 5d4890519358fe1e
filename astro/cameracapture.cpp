// The capture thread's passes. Waits poll the request words on the device
// clock, so tests run whole sequences in simulated time.
#include "astro/cameracapture.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "astro/cameraexposure.h"
#include "astro/cameraprobe.h"
#include "astro/cameraprocessing.h"
#include "astro/guiding.h"
#include "core/sound.h"
#include "platform/deviceclock.h"
#include "platform/threadend.h"

// Runs the camera's capture loop and the start and end of its threads. CaptureThread repeats
// CapturePass, which reads one request word, stamps and exposes a frame, and gives it to the
// processing thread through HandOffFrame. The threads signal each other through shared words in
// the window state: CaptureRequest asks for work and cancels it when set to 0, ActiveCapture and
// ActiveProcessing show what each side is busy with, and StopThreads ends the loops.
// StopCameraThreads must join the workers before the devices are closed.
std::string SbigCoolerText(int counts, int power) {
    // The limits also keep the formula below defined: 0 would divide by zero, and 4096 would make
    // its divisor 0.
    if (counts < 1 || counts > 4095) return "";
    // Counts of 2048 give r = 10 and t of about -6.9; with a power of 128 the text reads -6.9
    // degrees and 50%.
    double r = 10.0 / (4096.0 / counts - 1);
    double t = 25 - 25 * std::log(r / 3) / std::log(2.57);
    char text[48];
    // The literal is split after \xB0 because C is a hex digit and would otherwise be read as part
    // of the escape.
    std::snprintf(text, sizeof text, "(%.1f\xB0" "C) %d%%", t, power * 100 / 255);
    return text;
}

int SequenceIntervalMilliseconds(const char* text) {
    if (!text) return 0;
    char* end = nullptr;
    long seconds = std::strtol(text, &end, 10);
    // Text without leading digits, such as "Continuous", or a value of 0 or less means no
    // interval.
    if (end == text || seconds <= 0) return 0;
    long ms = seconds * 1000;
    if (*end) {
        // end points at the separator, so the unit is the character after it: "5 min" gives 5000 *
        // 60 = 300000. If the text stops at the separator, this reads the terminator and the value
        // stays in seconds.
        char unit = end[1];
        if (unit == 'm' || unit == 'M') ms *= 60;
        else if (unit == 'h' || unit == 'H') ms *= 3600;
    }
    return ms > 0x7FFFFFFF ? 0x7FFFFFFF : int(ms);
}

// RawFrame is swapped with its spare between exposures, so its fields are written afresh for each
// frame instead of being relied on from the last one.
void StampRawFrame(CameraSlot& s, double seconds, const LocalTime& now) {
    PixelBuffer* f = s.RawFrame;
    if (!f) return;
    f->resolution = 0.01;
    for (DisplayLevels& l : f->levels) l.high = 65535.0f;
    CopyCameraText(f->colourMatrix, s.CfaName);
    f->flags = (s.FlagBits & (kCameraMirrorX | kCameraMirrorY)) << 4;
    CopyCameraText(f->telescope, s.Telescope);
    f->aperture = s.ApertureDiameter;
    // A reducer of 0 means none is set; otherwise a focal length of 2000 with 0.63 is recorded as
    // 1260.
    f->focalLength = s.FocalReducer != 0 ? s.FocalLength * s.FocalReducer : s.FocalLength;
    CopyCameraText(f->instrument, s.Name);
    f->pixelSizeX = s.PixelWidth;
    f->pixelSizeY = s.PixelHeight;
    f->exposure = float(seconds);
    // The date as FITS writes it (YYYY-MM-DD): the older form dd/mm/yy would
    // read a month-first date as another day or as no date at all.
    std::snprintf(f->observationDate, sizeof f->observationDate, "%04u-%02u-%02u", unsigned(now.year) % 10000u,
                  unsigned(now.month) % 100u, unsigned(now.day) % 100u);
    // The remainders hold each number to two digits, so the text keeps a fixed length whatever the
    // clock returns.
    std::snprintf(f->observationTime, sizeof f->observationTime, "%02u:%02u:%02u", unsigned(now.hour) % 100u,
                  unsigned(now.minute) % 100u, unsigned(now.second) % 100u);
}

namespace {

bool Stopping(CameraWindowState* state) { return state->StopThreads.load() != 0; }

// Swaps a frame with its spare (made of the same shape on first use); the
// spare becomes the frame the next read-out fills.
void SwapWithSpare(PixelBuffer*& frame, PixelBuffer*& spare) {
    if (!frame) return;
    if (!spare) spare = NewPixelBuffer(frame->columns, frame->rows, frame->channels, frame->bits);
    if (spare) std::swap(frame, spare);
}

}  // namespace

int HandOffFrame(CameraWindowState* state, int slot, int action, int frameNumber, WindowHandle status) {
    if (state->ActiveProcessing.load() != 0) {
        SetCameraText(status, "Waiting");
        while (state->ActiveProcessing.load() != 0) {
            // A cancelled frame is not swapped; it stays in place and the next read-out overwrites
            // it.
            if (state->CaptureRequest.load() == 0 || Stopping(state)) {
                SetCameraText(status, "Idle");
                state->ActiveCapture = 0;
                return 0;
            }
            DeviceSleep(0);
        }
    }
    CameraSlot& s = state->Slots[slot];
    // The swap must wait until ActiveProcessing is 0, because until then the processing thread may
    // still be reading the spare.
    if (action == kCaptureFocusSubframes) SwapWithSpare(state->GuideFrameA, state->HandedGuideFrame);
    else SwapWithSpare(s.RawFrame, s.HandedFrame);
    state->FrameNumber = frameNumber;
    // Set after the swap and the frame number, since this word tells the processing thread that
    // both are ready. It carries the same action and slot as the request.
    state->ActiveProcessing = state->ActiveCapture.load();
    state->ActiveCapture = 0;
    if (action == kCaptureFocusSubframes) SetCameraText(status, "Idle");
    return 1;
}

int CapturePass(CameraWindowState* state) {
    if (!state || Stopping(state)) return 0;
    // The word is read once and the pass works from this copy, because the window may change the
    // request at any moment.
    uint32_t request = state->CaptureRequest.load();
    if (request == 0) {
        DeviceSleep(10);
        return 0;
    }
    state->ActiveCapture = request;
    // The action is in the low 16 bits and the slot in the high ones: 0x00020003 is action 3 for
    // slot 2.
    int action = int(request & 0xFFFF), slot = int(request >> 16);
    if (slot >= state->CameraCount || slot >= kCameraSlotLimit) {   // a request for no camera
        state->ActiveCapture = 0;
        state->CaptureRequest = 0;
        return 1;
    }
    CameraSlot& s = state->Slots[slot];
    WindowHandle status = action <= kCaptureFocusSingle ? state->FocusStatusText : state->ImageStatusText;
    WindowHandle progress = action >= kCaptureImage ? state->ExposureProgressText : nullptr;

    if (action == kCapturePaused) {
        // The pass stays here until the action changes or the threads are stopped, looking every
        // 250 ms.
        SetCameraText(state->ImageStatusText, "Paused");
        while (int(state->CaptureRequest.load() & 0xFFFF) == kCapturePaused && !Stopping(state)) DeviceSleep(250);
        state->ActiveCapture = 0;
        return 1;
    }
    if (action == kCaptureFocusSubframes) {
        state->SequenceCount = 0;
        if (!state->GuideFrameA) state->GuideFrameA = NewPixelBuffer(64, 64, 1, 16);
        if (!state->GuideFrameA || s.Width < 64 || s.Height < 64) {
            state->ActiveCapture = 0;
            state->CaptureRequest = 0;
            return 1;
        }
        state->GuideFrameA->exposure = s.FocusExposure;
        // The cursor is in document units of 0.01 per pixel, the resolution StampRawFrame sets, so
        // 3.00 becomes pixel 300.
        int x = int(state->CursorX * 100), y = int(state->CursorY * 100);
        if (s.FlagBits & kCameraMirrorX) x = s.Width - x;
        // Y is turned over when its mirror bit is clear, the reverse of X. With a height of 1000,
        // row 300 becomes 700, and the subframe centred on it starts at 668.
        if (!(s.FlagBits & kCameraMirrorY)) y = s.Height - y;
        x -= 32;
        y -= 32;
        // Keeps the whole 64-pixel square on the sensor: with a width of 640, a start of 598 is
        // moved back to 576.
        x = x < 0 ? 0 : x > s.Width - 64 ? s.Width - 64 : x;
        y = y < 0 ? 0 : y > s.Height - 64 ? s.Height - 64 : y;
        if (s.CfaCode) {
            // An even origin keeps the subframe in step with a two-by-two colour pattern. Rounding
            // down after the clamp cannot push it past the edge.
            x &= ~1;
            y &= ~1;
        }
        GuideFrameExposure(state, slot, int(s.FocusExposure * 1000), x, y, state->GuideFrameA, status);
        state->FocusOriginX = x;
        state->FocusOriginY = y;
        HandOffFrame(state, slot, action, 0, status);
        // The request is left set, so the next pass takes another subframe until the window
        // changes it.
        return 1;
    }
    if (action < kCaptureFocusFrames || action > kCaptureSequence) {   // not a request of ours
        state->ActiveCapture = 0;
        state->CaptureRequest = 0;
        return 1;
    }
    if (action == kCaptureSequence) {
        // The start tick is taken for the first frame alone; the due times of the later ones are
        // counted from it.
        if (state->SequenceCount++ == 0) state->SequenceStartTick = uint32_t(DeviceTicks());
        char text[24];
        std::snprintf(text, sizeof text, "%d of", state->SequenceCount.load());
        SetCameraText(state->SequenceProgressText, text);
    } else {
        state->SequenceCount = 0;
    }
    double seconds = action == kCaptureFocusFrames ? s.FocusExposure : s.ImageExposure;
    LocalTime now{};
    // Read before the exposure, so the frame is stamped with its start and not its end.
    ReadLocalTime(&now);
    StampRawFrame(s, seconds, now);
    int ms = int(seconds * 1000);
    int result = ms >= LongExposureThreshold(s) ? LongExposure(state, slot, action, ms, status, progress)
                                                : ShortExposure(state, slot, action, ms, status);
    // No frame is handed on. The request is left alone, so the next pass finds either a cancelled
    // request or the same one again.
    if (result != 0) {
        state->ActiveCapture = 0;
        return 1;
    }
    SetCameraText(progress, "");
    if (!HandOffFrame(state, slot, action, state->SequenceCount, status)) return 1;
    if (action != kCaptureSequence) {
        state->CaptureRequest = 0;
        SetCameraText(status, "Idle");
        return 1;
    }
    if (state->SequenceCount >= state->SequenceTotal) {
        SetCameraText(status, "Complete");
        PlayPeep();
        // The end-of-sequence word uses the same variable as the last frame, so it has to wait
        // until that frame has been processed.
        while (state->ActiveProcessing.load() != 0) {
            if (state->CaptureRequest.load() == 0 || Stopping(state)) return 1;
            DeviceSleep(0);
        }
        state->ActiveProcessing = uint32_t(slot) << 16 | kProcessSequenceEnd;
        state->CaptureRequest = 0;
        SetCameraText(state->SequenceProgressText, "");
        return 1;
    }
    int64_t interval = SequenceIntervalMilliseconds(state->SequenceIntervalText);
    // Without star-field processing, frames keep to a fixed grid, so exposure time does not add up
    // as drift: start 5000, interval 60000 and two frames taken give 125000. With it, the interval
    // runs from now. A due time already past starts the next frame at once.
    int64_t due = state->StarFieldProcessing ? DeviceTicks() + interval
                                             : int64_t(state->SequenceStartTick) + state->SequenceCount * interval;
    int64_t shown = -1;
    for (int64_t left; (left = due - DeviceTicks()) > 0;) {
        if (state->CaptureRequest.load() == 0 || Stopping(state)) {
            SetCameraText(status, "Idle");
            state->ActiveCapture = 0;
            return 1;
        }
        // The status is rewritten only when the whole second changes; 4500 ms left shows "T-4".
        // Starting from -1 makes the first turn write it.
        if (left / 1000 != shown) {
            shown = left / 1000;
            char text[24];
            std::snprintf(text, sizeof text, "T-%d", int(shown));
            SetCameraText(status, text);
        }
        DeviceSleep(0);
    }
    return 1;
}

void CaptureThread(CameraWindowState* state) {
    while (state && !Stopping(state)) CapturePass(state);
    if (state) state->WorkersRunning--;
}

int StartCameraThreads(CameraWindowState* state) {
    // A second start is refused while the thread object is joinable, since assigning over a
    // joinable std::thread ends the program.
    if (!state || state->CaptureWorker.joinable()) return 0;
    state->StopThreads = 0;
    state->WorkersRunning++;   // counted before it runs: it may end at once
    try {
        state->CaptureWorker = std::thread([state] {
            ThreadEndGuard ending;
            CaptureThread(state);
        });
    } catch (...) {   // the system cannot make a thread
        state->WorkersRunning--;
        return 0;
    }
    return 1;
}

int StartFrameProcessing(CameraWindowState* state) {
    if (!state || state->ProcessingWorker.joinable()) return 0;
    // Both workers share this flag, so starting either one clears an earlier stop for both.
    state->StopThreads = 0;
    state->WorkersRunning++;
    try {
        state->ProcessingWorker = std::thread([state] {
            ThreadEndGuard ending;
            FrameProcessingThread(state);
        });
    } catch (...) {   // the system cannot make a thread
        state->WorkersRunning--;
        return 0;
    }
    return 1;
}

void StopCameraThreads(CameraWindowState* state) {
    if (!state) return;
    // Cancelling and setting the flag must come before the joins, or a thread in the middle of a
    // wait would keep them from returning. A worker that was never started is not joinable and is
    // skipped.
    state->CaptureRequest = 0;
    state->StopThreads = 1;
    if (state->CaptureWorker.joinable()) state->CaptureWorker.join();
    if (state->ProcessingWorker.joinable()) state->ProcessingWorker.join();
    // The autoguider's threads end first, and its relays are opened while
    // the devices are still there to hear it.
    if (state->GuideExposureWorker.joinable() || state->GuidingWorker.joinable()) StopGuiderThreads(state);
    // Comes last because the joined threads use the devices until they end.
    CloseCameraDevices(state);
}
