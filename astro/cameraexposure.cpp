// The three exposures. Per camera the requests and their order follow the
// devices' needs; the conversions are camerareadout.cpp's.
#include "astro/cameraexposure.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "astro/cameraprobe.h"
#include "astro/camerasbig.h"
#include "astro/camerareadout.h"
#include "astro/camerausb.h"
#include "astro/camerawire.h"
#include "core/textscan.h"
#include "pixel/pixeltype.h"
#include "platform/deviceclock.h"
#include "platform/programpath.h"

namespace {

// Holds CameraIoLock for a scope when it could be had.
struct IoLock {
    // False when the lock was not had in time. The scope runs on regardless, so the code using an
    // IoLock has to test this before it talks to the camera.
    bool held;
    explicit IoLock(int timeout) : held(AcquireSpinLock(&CameraIoLock, timeout) == 0) {}
    ~IoLock() {
        if (held) AcquireSpinLock(&CameraIoLock, 0);
    }
    IoLock(const IoLock&) = delete;
    IoLock& operator=(const IoLock&) = delete;
};

bool FrameBinned(const CameraSlot& s) { return (s.FlagBits & kCameraBinning) != 0; }
bool IsSx(const CameraSlot& s) { return s.VendorId == kVendorSx; }
// Such a camera delivers an unbinned frame as two half-height fields, which are read separately; a
// binned frame comes in one read. Other heads of the same camera do not count as interlaced.
bool SxInterlaced(const CameraSlot& s) {
    return IsSx(s) && s.HeadIndex == 0 && (s.ReadoutKind == kReadoutFieldsEvenSecond || s.ReadoutKind == kReadoutFieldsOddSecond);
}
bool SxKind4(const CameraSlot& s) { return IsSx(s) && s.HeadIndex == 0 && s.ReadoutKind == kReadoutDoubleWidth; }

// Sleeps until shortly before the camera delivers.
void Nap(int ms) {
    // A wait of 1000 ms sleeps 980 and leaves the rest to the read or poll that follows; one of
    // 250 ms or less returns at once.
    if (ms > 250) DeviceSleep(ms - 20);
}

template <class F> F ArtemisCall(CameraWindowState* state, int entry) {
    // The table holds untyped pointers, so the compiler cannot check F: it has to be the signature
    // cameradrivers.h gives for this entry, and the entry must be bound.
    return reinterpret_cast<F>(state->DriverEntryPoints.Artemis[entry]);
}
// One entry answers for the whole table, because BindCameraEntries clears them all when a name is
// missing.
bool ArtemisBound(CameraWindowState* state) { return state->DriverEntryPoints.Artemis[kArtemisConnect] != nullptr; }

// The transfer an SX camera delivers for a target of the target's size
// (a frame or a subframe) when one read fetches it all, and its buffer.
struct Transfer {
    // Borrowed: it points into the slot or into the caller's `rows`, so that vector must not be
    // resized before the conversion is done.
    uint8_t* buffer;
    size_t bufferBytes;
    size_t count;
};

// Size of a 2 by 2 binned target as 16-bit blocks: 64 by 64 pixels give 32 * 32 * 2 = 2048 bytes.
// Odd columns or rows are rounded down.
size_t BlockBytes(const PixelBuffer* t) { return size_t(t->columns / 2) * size_t(t->rows / 2) * 2; }

Transfer SxTransfer(CameraSlot& s, bool binned, const PixelBuffer* target, std::vector<uint8_t>& rows) {
    size_t w = size_t(target->columns), h = size_t(target->rows);
    // The window is asked for with twice the columns and half the rows, so the sample count stays
    // w * h: a 64 by 64 target is read as 128 by 32 samples, 8192 bytes.
    if (SxKind4(s)) return {s.ReadoutBuffer, s.ReadoutBytes, binned ? BlockBytes(target) : w * h * 2};
    // In this file the callers come here for binned interlaced frames; unbinned ones are fetched
    // field by field without a Transfer.
    if (SxInterlaced(s)) return {s.FieldBufferB, s.FieldBytes, binned ? BlockBytes(target) : w * (h / 2) * 2};
    if (s.Bits == 8) return {s.ScratchBuffer, s.ScratchBytes, binned ? BlockBytes(target) / 2 : w * h};
    if (binned) return {s.ScratchBuffer, s.ScratchBytes, BlockBytes(target)};
    // Unbinned 16-bit frames go through the caller's vector instead of a slot buffer. The same
    // vector has to be passed on to ConvertSx, which copies the samples out of it.
    rows.assign(w * h * 2, 0);
    return {rows.data(), rows.size(), w * h * 2};
}

// Converts what the SX transfers left in the slot's buffers (or `rows`)
// into the target.
int ConvertSx(CameraSlot& s, bool binned, const std::vector<uint8_t>& rows, PixelBuffer* target,
              bool subframe) {
    // The tests below follow the order of those in SxTransfer, which decided the buffer that was
    // filled. Changing the order in one of the two would convert a buffer the transfer never
    // wrote.
    int blockColumns = target->columns / 2;
    if (SxKind4(s)) {
        if (!binned) return UnfoldDoubleWidth(s.ReadoutBuffer, s.ReadoutBytes, target);
        if (!ExpandBinned(s.ReadoutBuffer, s.ReadoutBytes, blockColumns, target)) return 0;
        if (subframe) LowerKind4LeadingBlocks(target);
        return 1;
    }
    if (SxInterlaced(s)) {
        if (binned) return ExpandBinned(s.FieldBufferB, s.FieldBytes, blockColumns, target);
        // FieldBufferA holds the field read with kSxFieldSecond and FieldBufferB the one read with
        // kSxFieldFirst; ReadoutKind tells which of them supplies the even lines.
        return InterleaveFields(s.FieldBufferA, s.FieldBufferB, s.FieldBytes, s.ReadoutKind == kReadoutFieldsEvenSecond, target);
    }
    if (s.Bits == 8) {
        if (!binned) return WidenBytes(s.ScratchBuffer, s.ScratchBytes, target);
        // Binned 8-bit blocks: widened first, then spread like 16-bit blocks.
        size_t blocks = BlockBytes(target) / 2;
        if (blocks > s.ScratchBytes) return 0;
        std::vector<uint8_t> wide(blocks * 2);
        for (size_t i = 0; i < blocks; i++) {
            // The byte becomes the high half of a little-endian sample: 0x12 turns into 0x1200, so
            // 8-bit cameras span the 16-bit range.
            wide[2 * i] = 0;
            wide[2 * i + 1] = s.ScratchBuffer[i];
        }
        return ExpandBinned(wide.data(), wide.size(), blockColumns, target);
    }
    if (binned) return ExpandBinned(s.ScratchBuffer, s.ScratchBytes, blockColumns, target);
    return CopySamples(rows.data(), rows.size(), target);
}

// The simulated camera's source for a frame: for a sequence the numbered
// file beside the program when it fits the sensor, else the source read at
// the probe. `owned` is set when the caller frees it.
PixelBuffer* SimulatedFrameSource(CameraWindowState* state, const CameraSlot& s, int action, bool* owned) {
    *owned = false;
    if (action == kCaptureSequence) {
        char path[512];
        // Keeps 24 bytes free for the file name, which takes 14 characters and the terminator. The
        // number is cut to three digits, so frame 1005 looks for SimCam-005.fit again.
        int length = GetProgramFolder(path, sizeof path - 24);
        std::snprintf(path + length, sizeof path - size_t(length), "SimCam-%03d.fit", state->SequenceNumberShown % 1000);
        PixelBuffer* image = ReadCameraFitsFile(nullptr, path, nullptr);
        if (image && (image->channels != 1 || image->bits != 16)) image = ConvertPixelType(image, 1, 16, 1);
        if (image && image->columns == s.Width && image->rows == s.Height) {
            *owned = true;
            return image;
        }
        FreePixelBuffer(image);   // another size: not used
    }
    // This source belongs to the state and is used again for later frames, so `owned` stays false
    // and the caller must not free it.
    return state->SimulatedSource;
}

int ConvertSimulated(CameraWindowState* state, CameraSlot& s, int action, PixelBuffer* target, int x, int y,
                     bool binned) {
    bool owned = false;
    // Numbered files replace full frames alone; a guide subframe is cut from the shared source
    // even while a sequence runs.
    PixelBuffer* source = target == s.RawFrame ? SimulatedFrameSource(state, s, action, &owned) : state->SimulatedSource;
    int done = binned ? SumBinned(source, x, y, target) : CopyWindow(source, x, y, target);
    if (owned) FreePixelBuffer(source);
    return done;
}

// Waits for the Artemis image and copies what fits into the target.
int ReadArtemis(CameraWindowState* state, CameraSlot& s, PixelBuffer* target) {
    intptr_t h = s.ArtemisHandle;
    auto ready = ArtemisCall<ArtemisHandleEntry>(state, kArtemisImageReady);
    for (int polls = 0; !ready(h); polls++) {
        // The limit counts polls, not milliseconds, so how long it takes to give up depends on the
        // speed of the driver call.
        if (polls > 1000000) return 0;   // the camera never finished
        DeviceSleep(0);
    }
    // Returns the switch to 1. The exposure code has set it to 0, either from the start or in the
    // last 2500 ms of a long exposure.
    ArtemisCall<ArtemisSwitchEntry>(state, kArtemisSetAmplifierSwitched)(h, 1);
    int x = 0, y = 0, w = 0, hh = 0, bx = 0, by = 0;
    ArtemisCall<ArtemisImageDataEntry>(state, kArtemisGetImageData)(h, &x, &y, &w, &hh, &bx, &by);
    const uint8_t* samples = static_cast<const uint8_t*>(ArtemisCall<ArtemisBufferEntry>(state, kArtemisImageBuffer)(h));
    if (!samples || w <= 0 || hh <= 0) return 0;
    // The driver may deliver another size than the target's, so the smaller of the two is copied.
    // Source lines lie w samples apart even when fewer columns are taken, and target pixels
    // outside the copied part keep their old values.
    int rows = hh < target->rows ? hh : target->rows;
    int columns = w < target->columns ? w : target->columns;
    for (int r = 0; r < rows; r++) std::memcpy(target->rowTable[r], samples + size_t(r) * size_t(w) * 2, size_t(columns) * 2);
    return 1;
}

// QHY8 entries, in kQhyEntryNames order.
constexpr int kQhyStart = 1, kQhyTransfer = 2, kQhyAbort = 3, kQhyBuffer = 4;
bool QhyBound(CameraWindowState* state) { return state->DriverEntryPoints.Qhy[kQhyStart] != nullptr; }

int QhyValue(const char* text, int fallback) {
    int v = ParseInt(text);
    // Empty, unreadable, zero and negative texts all give the fallback, so a gain or bias of 0
    // cannot be sent.
    return v <= 0 ? fallback : v;
}

// Starts a QHY8 exposure of the window (x, y, width, height in the camera's
// padded geometry) with the binning.
void StartQhy(CameraWindowState* state, const CameraSlot& s, int ms, int x, int y, int w, int h, bool binned,
              bool shortFlag) {
    // The driver counts in units of 10 ms and the division drops the rest: 1234 ms are sent as
    // 123, and anything below 10 ms as 0.
    reinterpret_cast<QhyStartEntry>(state->DriverEntryPoints.Qhy[kQhyStart])(
        ms / 10, x, y, w, h, binned ? 2 : 1, binned ? 2 : 1, binned ? 1 : 0, QhyValue(s.GainText, 63),
        QhyValue(s.BiasText, 116), shortFlag ? 1 : 0);
}

// Fetches the QHY8 image into the read-out buffer and converts it: frames
// have lines of 3,042 (binned 1,522) samples, subframes of 66 (binned 34).
int ReadQhy(CameraWindowState* state, CameraSlot& s, PixelBuffer* target, bool binned, bool subframe) {
    // The call wants two places for results; the values are not used.
    int a = 0, b = 0;
    reinterpret_cast<QhyPairEntry>(state->DriverEntryPoints.Qhy[kQhyTransfer])(&a, &b);
    if (!s.ReadoutBuffer) return 0;
    reinterpret_cast<QhyBufferEntry>(state->DriverEntryPoints.Qhy[kQhyBuffer])(s.ReadoutBuffer);
    // The line lengths given here must equal the widths StartQhy asked for, 66 or 34 for a
    // subframe and 3042 or 1522 for a frame. With another length each row would start further off
    // than the one above it.
    if (subframe)
        return binned ? UnpackPaddedBlocks(s.ReadoutBuffer, s.ReadoutBytes, 34, 1, 2, target)
                      : UnpackPaddedLines(s.ReadoutBuffer, s.ReadoutBytes, 66, 2, 0, target);
    return binned ? UnpackPaddedBlocks(s.ReadoutBuffer, s.ReadoutBytes, 1522, 2, 2, target)
                  : UnpackPaddedLines(s.ReadoutBuffer, s.ReadoutBytes, 3042, 2, 0, target);
}

// Dark frames of a sequence are taken with the shutter closed.
int SbigShutterFor(const CameraWindowState* state, int action) {
    return action == kCaptureSequence && state->SaveAsDarkFrames ? 2 : 1;
}

void AbortExposure(CameraWindowState* state, CameraSlot& s) {
    {
        // The inner block limits the lock to the device command. When the lock is not had the
        // command is left out, but the counters and texts below are still brought up to date.
        IoLock lock(kLockSubframe);
        if (lock.held) {
            if (IsSx(s)) SendSxBlock(s.DeviceHandle, kSxReset, 0, s.HeadIndex, nullptr, 0);
            else if (s.VendorId == kVendorMx7c) SendMx7cReport(s.ReportHandle, kMx7cClear);
            else if (s.VendorId == kVendorArtemis && ArtemisBound(state))
                ArtemisCall<ArtemisHandleEntry>(state, kArtemisAbortExposure)(s.ArtemisHandle);
            else if (s.VendorId == kVendorQhy && QhyBound(state))
                reinterpret_cast<QhyVoidEntry>(state->DriverEntryPoints.Qhy[kQhyAbort])();
        }
    }
    if (state->CaptureRequest.load() != 0) {   // pause: the frame is taken again on resume
        // The interrupted frame had been counted already: a pause during frame 5 puts the count
        // back to 4, and the resumed capture takes frame 5 anew.
        int count = --state->SequenceCount;
        char text[24];
        std::snprintf(text, sizeof text, "%d of", count);
        SetCameraText(state->SequenceProgressText, text);
    } else {
        state->SequenceCount = 0;
        SetCameraText(state->SequenceProgressText, "");
    }
    state->ExposureRemaining = 0;
    SetCameraText(state->ExposureProgressText, "");
}

bool Supported(const CameraSlot& s, CameraWindowState* state) {
    // SX, MX7C and simulated cameras need no maker's library here. The other kinds are refused
    // until their library is bound, which lets later code call the entries without testing them.
    return IsSx(s) || s.VendorId == kVendorMx7c || s.VendorId == kVendorSimulated ||
           (s.VendorId == kVendorArtemis && ArtemisBound(state)) ||
           (s.VendorId == kVendorSbig && state->DriverEntryPoints.SbigDriverCommand) ||
           (s.VendorId == kVendorQhy && QhyBound(state));
}

CameraSlot* SlotOf(CameraWindowState* state, int slot) {
    // Both limits are tested before the slot is addressed, so a CameraCount above the array size
    // cannot lead outside the array.
    if (!state || slot < 0 || slot >= state->CameraCount || slot >= kCameraSlotLimit) return nullptr;
    CameraSlot* s = &state->Slots[slot];
    return s->RawFrame && Supported(*s, state) ? s : nullptr;
}

void UpdateInterlaceDelay(CameraSlot& s, int64_t fieldMilliseconds) {
    // A running average, two parts old and one part new: a delay of 300 and a read of 360 ms give
    // (600 + 360) / 3 = 320. One slow read therefore shifts the delay by a third of the
    // difference.
    s.InterlaceDelay = int32_t((2u * uint32_t(s.InterlaceDelay) + uint32_t(fieldMilliseconds)) / 3u);
}

// Clears the sensor of the slot (one SlotOf accepted) and starts a long
// exposure of `ms` as the camera needs it; `timed` is set to how long the
// system times it (an SX main head's clear takes 200 ms of it). False when
// the lock could not be had.
bool StartLongExposure(CameraWindowState* state, int slotIndex, int action, int ms, bool binned, int* timed) {
    CameraSlot& s = state->Slots[slotIndex];
    // Held just while the exposure is started. It is given back on return, so other threads can
    // reach the camera during the wait, and LongExposure takes it again for the read-out.
    IoLock lock(kLockLong);
    if (!lock.held) return false;
    state->ExposureTotal = ms;
    state->ExposureRemaining = ms;
    if (IsSx(s) && s.HeadIndex == 0) {
        SxClear(s.DeviceHandle, 8, 0);
        SxClear(s.DeviceHandle, 0, 0);
        *timed = ms + 200;
    } else if (IsSx(s)) {
        uint8_t sample[2];
        // Another head gets no SxClear here; a one-pixel read whose sample is thrown away takes
        // its place. The bytes are still fetched, so that they do not turn up at the front of the
        // frame's transfer.
        SxReadWindow(s.DeviceHandle, kSxFieldBoth, s.HeadIndex, 0, 0, 1, 1, 1, 1, -1);
        ReadTransfer(s.DeviceHandle, sample, sizeof sample, size_t(s.Bits / 8));
    } else if (s.VendorId == kVendorMx7c) {
        SendMx7cReport(s.ReportHandle, kMx7cClear);
        SendMx7cReport(s.ReportHandle, kMx7cStart);
    } else if (s.VendorId == kVendorSbig) {
        int shutter = SbigShutterFor(state, action);
        WaitSbigShutter(state, slotIndex, shutter);
        StartSbigExposure(state, slotIndex, ms, shutter);
    } else if (s.VendorId == kVendorQhy) {
        // The binned window starts at half the unbinned origin of (28, 6). Exposures of up to 5000
        // ms are flagged as short.
        if (binned) StartQhy(state, s, ms, 14, 3, 1522, 1012, true, ms <= 5000);
        else StartQhy(state, s, ms, 28, 6, 3042, 2022, false, ms <= 5000);
    } else if (s.VendorId == kVendorArtemis) {
        intptr_t h = s.ArtemisHandle;
        // Sets the full window for each exposure, because GuideFrameExposure leaves a 64 by 64 one
        // behind.
        ArtemisCall<ArtemisSubframeEntry>(state, kArtemisSubframe)(h, 0, 0, s.Width, s.Height);
        // Above 2500 ms the switch starts at 1 and ServeExposingCamera sets it to 0 near the end;
        // a shorter exposure has it at 0 throughout.
        ArtemisCall<ArtemisSwitchEntry>(state, kArtemisSetAmplifierSwitched)(h, ms > 2500 ? 1 : 0);
        ArtemisCall<ArtemisStartEntry>(state, kArtemisStartExposure)(h, float(ms * 0.001));
    }
    return true;
}

// What a long exposure has done to its camera while it runs.
struct ExposingSteps {
    bool fieldRead = false;      // the interlaced camera's second field read early
    bool amplifierOff = false;   // the Artemis amplifier switched off for the read-out
    bool clearDone = false;      // the SX sensor cleared before the read-out
};

// The device work due `t` ms into an exposure timed for `timed` ms: the
// early field read of interlaced cameras, the Artemis amplifier and the
// SX clear, each once.
void ServeExposingCamera(CameraWindowState* state, CameraSlot& s, bool binned, int64_t t, int timed,
                         ExposingSteps* done) {
    // Reading the second field early empties it, so it starts collecting light InterlaceDelay
    // later. At the end it waits about as long again while the first field is read, which evens
    // the two out: with a delay of 300 and 10000 ms timed, the first runs from 0 to 10000 and the
    // second from 300 to about 10300.
    if (SxInterlaced(s) && !binned && !done->fieldRead && t >= s.InterlaceDelay) {
        done->fieldRead = true;   // set even when the lock was not had
        IoLock lock(kLockField);
        if (lock.held) {
            SxReadWindow(s.DeviceHandle, kSxFieldSecond, s.HeadIndex, 0, 0, s.Width, s.Height / 2, 1, 1, -1);
            // These samples are not used; ReadLongExposure overwrites the buffer with the real
            // field.
            ReadTransfer(s.DeviceHandle, s.FieldBufferA, s.FieldBytes, size_t(s.Width) * size_t(s.Height));
        }
    }
    // The same balancing with this camera's own commands. Binning is not asked about, because
    // ReadLongExposure reads two fields from it either way.
    if (s.VendorId == kVendorMx7c && !done->fieldRead && t >= s.InterlaceDelay) {
        done->fieldRead = true;
        IoLock lock(kLockField);
        if (lock.held) {
            SendMx7cReport(s.ReportHandle, kMx7cEndSecond);
            SendMx7cReport(s.ReportHandle, kMx7cFieldTransfer);
            ReadTransfer(s.DeviceHandle, s.FieldBufferA, s.FieldBytes, kMx7cFieldBytes);
        }
    }
    // The flag makes sure the driver is called once and not on each pass of the waiting loop.
    if (s.VendorId == kVendorArtemis && !done->amplifierOff && timed - t < 2500) {
        done->amplifierOff = true;
        ArtemisCall<ArtemisSwitchEntry>(state, kArtemisSetAmplifierSwitched)(s.ArtemisHandle, 0);
    }
    // Once a field has been read early this clear is left out for the rest of the exposure. An
    // interlaced camera that is binned has no early read and does get it.
    if (IsSx(s) && !done->clearDone && !done->fieldRead && timed - t < 2500) {
        done->clearDone = true;
        IoLock lock(kLockField);
        if (lock.held) SxClear(s.DeviceHandle, 8, s.HeadIndex);
    }
}

// The exposure's progress `t` ms in: a focusing frame shows its percentage
// in the status window, other frames their seconds in the progress window,
// each only when it changed since `lastShown`.
void ShowExposureProgress(int action, int64_t t, int timed, WindowHandle status, WindowHandle progress,
                          int* lastShown) {
    char text[24];
    if (action == kCaptureFocusSingle) {
        // The product is computed in 64 bits, so long exposures do not overflow. `timed` cannot be
        // 0 here, since the waiting loop runs only while t is below it.
        int percent = int(t * 100 / timed);
        if (percent != *lastShown) {
            *lastShown = percent;
            std::snprintf(text, sizeof text, "%d%%", percent);
            SetCameraText(status, text);
        }
    } else if (int(t / 1000) != *lastShown) {
        *lastShown = int(t / 1000);
        std::snprintf(text, sizeof text, "%d of", *lastShown);
        SetCameraText(progress, text);
    }
}

// Waits out a started long exposure of `timed` ms, serving the camera and
// showing the progress. False, the exposure aborted, when the capture was
// stopped or paused meanwhile.
bool WaitOutLongExposure(CameraWindowState* state, CameraSlot& s, int action, bool binned, int timed,
                         WindowHandle status, WindowHandle progress) {
    int64_t start = DeviceTicks();
    ExposingSteps done;
    // -1 matches no percentage or second, so the first pass shows 0.
    int lastShown = -1;
    int64_t t;
    // Time is measured from the clock at the start, not added up from the sleeps, so late wake-ups
    // do not lengthen the exposure by their sum.
    while ((t = DeviceTicks() - start) < timed) {
        state->ExposureRemaining = int32_t(timed - t);
        DeviceSleep(10);
        // Only the low 16 bits hold the request compared here. A change is noticed within about
        // two sleeps of 10 ms, as long as no field transfer is under way.
        int requested = int(state->CaptureRequest.load() & 0xFFFF);
        if (requested == kCaptureIdle || requested == kCapturePaused) {
            AbortExposure(state, s);
            return false;
        }
        ServeExposingCamera(state, s, binned, t, timed, &done);
        ShowExposureProgress(action, t, timed, status, progress, &lastShown);
        // Skipped once the time is up, so that the read-out starts without another 10 ms of light.
        if (DeviceTicks() - start < timed) DeviceSleep(10);
    }
    // The loop ends before t reaches `timed`, so the last whole second is missing: at 10000 ms it
    // has shown 9, and the 10 is written here.
    if ((action == kCaptureImage || action == kCaptureSequence) && int(timed / 1000) != lastShown) {
        char text[24];
        std::snprintf(text, sizeof text, "%d of", int(timed / 1000));
        SetCameraText(progress, text);
    }
    return true;
}

// Reads a finished long exposure into the RawFrame of the slot (one SlotOf
// accepted); the caller holds the lock. 1 when the whole frame came and was converted.
int ReadLongExposure(CameraWindowState* state, int slotIndex, int action, bool binned) {
    CameraSlot& s = state->Slots[slotIndex];
    int converted = 0;
    std::vector<uint8_t> rows;
    if (IsSx(s)) {
        SxClear(s.DeviceHandle, 8, s.HeadIndex);
        if (SxInterlaced(s) && !binned) {
            int64_t before = DeviceTicks();
            // Bytes of one field: half the rows at two bytes a sample, which comes to Width *
            // Height.
            size_t field = size_t(s.Width) * size_t(s.Height);
            SxReadWindow(s.DeviceHandle, kSxFieldFirst, s.HeadIndex, 0, 0, s.Width, s.Height / 2, 1, 1, -1);
            bool whole = ReadTransfer(s.DeviceHandle, s.FieldBufferB, s.FieldBytes, field);
            // Measures the first field's read, the very time the second field has to wait. The
            // next exposure uses it for its early read.
            UpdateInterlaceDelay(s, DeviceTicks() - before);
            SxReadWindow(s.DeviceHandle, kSxFieldSecond, s.HeadIndex, 0, 0, s.Width, s.Height / 2, 1, 1, -1);
            // The transfer stands left of `whole`, so it takes place even when the first field
            // failed; the other way round the requested data would stay unfetched.
            whole = ReadTransfer(s.DeviceHandle, s.FieldBufferA, s.FieldBytes, field) && whole;
            converted = whole && ConvertSx(s, binned, rows, s.RawFrame, false);
        } else {
            // Twice the columns and half the rows is how this kind is addressed. Binning 4 across
            // therefore covers 2 by 2 pixels of the picture, where the plain kinds below ask for 2
            // by 2 directly.
            if (SxKind4(s))
                SxReadWindow(s.DeviceHandle, kSxFieldBoth, 0, 0, 0, 2 * s.Width, s.Height / 2, binned ? 4 : 1, 1, -1);
            else if (SxInterlaced(s))
                SxReadWindow(s.DeviceHandle, kSxFieldBoth, s.HeadIndex, 0, 0, s.Width, s.Height / 2, 2, 1, -1);
            else
                SxReadWindow(s.DeviceHandle, kSxFieldBoth, s.HeadIndex, 0, 0, s.Width, s.Height, binned ? 2 : 1,
                             binned ? 2 : 1, -1);
            Transfer tr = SxTransfer(s, binned, s.RawFrame, rows);
            converted = ReadTransfer(s.DeviceHandle, tr.buffer, tr.bufferBytes, tr.count) &&
                        ConvertSx(s, binned, rows, s.RawFrame, false);
        }
    } else if (s.VendorId == kVendorMx7c) {
        int64_t before = DeviceTicks();
        SendMx7cReport(s.ReportHandle, kMx7cEndFirst);
        SendMx7cReport(s.ReportHandle, kMx7cFieldTransfer);
        bool whole = ReadTransfer(s.DeviceHandle, s.FieldBufferB, s.FieldBytes, kMx7cFieldBytes);
        UpdateInterlaceDelay(s, DeviceTicks() - before);
        SendMx7cReport(s.ReportHandle, kMx7cEndSecond);
        SendMx7cReport(s.ReportHandle, kMx7cFieldTransfer);
        whole = ReadTransfer(s.DeviceHandle, s.FieldBufferA, s.FieldBytes, kMx7cFieldBytes) && whole;
        converted = whole && UnpackMx7cFields(s.FieldBufferA, s.FieldBufferB, s.FieldBytes, s.RawFrame);
    } else if (s.VendorId == kVendorSbig) {
        converted = ReadSbigFrame(state, slotIndex, 0, 0, s.RawFrame, binned, true);
    } else if (s.VendorId == kVendorQhy) {
        converted = ReadQhy(state, s, s.RawFrame, binned, false);
    } else if (s.VendorId == kVendorArtemis) {
        converted = ReadArtemis(state, s, s.RawFrame);
    } else {
        // Imitates the time a real read-out takes.
        DeviceSleep(1500);
        converted = ConvertSimulated(state, s, action, s.RawFrame, 0, 0, binned);
    }
    return converted;
}

}  // namespace

int LongExposureThreshold(const CameraSlot& slot) {
    // An allocated FieldBufferB stands for a camera read in two fields, which gets the higher
    // limit.
    return slot.FieldBufferB ? 2500 : 1000;
}

// Starts the exposure, waits it out and reads it, taking the lock for the first and last stage but
// not across the wait. It answers 0 when RawFrame holds a complete new frame. A refused slot, a
// stop or pause, a lock not had and a failed read all give -1, so callers cannot tell them apart
// by the result.
int LongExposure(CameraWindowState* state, int slotIndex, int action, int ms, WindowHandle status,
                 WindowHandle progress) {
    CameraSlot* sp = SlotOf(state, slotIndex);
    if (!sp) return -1;
    CameraSlot& s = *sp;
    bool binned = FrameBinned(s);
    int timed = ms;
    if (!StartLongExposure(state, slotIndex, action, ms, binned, &timed)) return -1;
    if (!WaitOutLongExposure(state, s, action, binned, timed, status, progress)) return -1;

    IoLock lock(kLockLong);
    if (!lock.held) {   // another thread keeps the camera: the frame is dropped
        state->ExposureRemaining = 0;
        return -1;
    }
    SetCameraText(status, "Reading");
    int converted = ReadLongExposure(state, slotIndex, action, binned);
    state->ExposureRemaining = 0;
    return converted ? 0 : -1;
}

// Keeps the lock from the clear to the read-out and does not look at CaptureRequest, so a stop or
// pause cannot interrupt it. That is why it suits brief exposures only.
int ShortExposure(CameraWindowState* state, int slotIndex, int action, int ms, WindowHandle status) {
    CameraSlot* sp = SlotOf(state, slotIndex);
    if (!sp) return -1;
    CameraSlot& s = *sp;
    bool binned = FrameBinned(s);
    IoLock lock(kLockSubframe);
    if (!lock.held) return -1;   // another thread keeps the camera: no frame
    SetCameraText(status, "Exposing");
    state->ExposureTotal = ms;
    // Nothing counts down during a short exposure: the value stays at -1 until the 0 at the end.
    state->ExposureRemaining = -1;
    int converted = 0;
    std::vector<uint8_t> rows;
    if (IsSx(s)) {
        CameraDevice d = s.DeviceHandle;
        SxClear(d, 8, s.HeadIndex);
        SxClear(d, 0, s.HeadIndex);
        if (s.HeadIndex != 0) {
            uint8_t sample[2];
            SxReadWindow(d, kSxFieldBoth, s.HeadIndex, 0, 0, 1, 1, 1, 1, -1);
            ReadTransfer(d, sample, sizeof sample, size_t(s.Bits / 8));
        }
        // The fields are exposed one after the other, not overlapping as in a long exposure, so
        // the shot takes twice `ms` plus both reads. The clear between them empties the second
        // field of the light gathered meanwhile.
        if (SxInterlaced(s) && !binned) {
            size_t field = size_t(s.Width) * size_t(s.Height);
            // `ms` travels with the window command, so the camera times the exposure itself. The
            // long path passes -1 here because it has done the waiting already.
            SxReadWindow(d, kSxFieldFirst, s.HeadIndex, 0, 0, s.Width, s.Height / 2, 1, 1, ms);
            Nap(ms);
            SetCameraText(status, "Reading Odd");
            bool whole = ReadTransfer(d, s.FieldBufferB, s.FieldBytes, field);
            SetCameraText(status, "Exposing");
            SxClear(d, 8, s.HeadIndex);
            SxReadWindow(d, kSxFieldSecond, s.HeadIndex, 0, 0, s.Width, s.Height / 2, 1, 1, ms);
            Nap(ms);
            SetCameraText(status, "Reading Even");
            whole = ReadTransfer(d, s.FieldBufferA, s.FieldBytes, field) && whole;
            converted = whole && ConvertSx(s, binned, rows, s.RawFrame, false);
        } else {
            if (SxKind4(s))
                SxReadWindow(d, kSxFieldBoth, 0, 0, 0, 2 * s.Width, s.Height / 2, binned ? 4 : 1, 1, ms);
            else if (SxInterlaced(s))
                SxReadWindow(d, kSxFieldBoth, s.HeadIndex, 0, 0, s.Width, s.Height / 2, 2, 1, ms);
            else
                SxReadWindow(d, kSxFieldBoth, s.HeadIndex, 0, 0, s.Width, s.Height, binned ? 2 : 1, binned ? 2 : 1, ms);
            Nap(ms);
            SetCameraText(status, "Reading");
            Transfer tr = SxTransfer(s, binned, s.RawFrame, rows);
            converted = ReadTransfer(d, tr.buffer, tr.bufferBytes, tr.count) && ConvertSx(s, binned, rows, s.RawFrame, false);
        }
    } else if (s.VendorId == kVendorMx7c) {
        // This camera stops exposing when the end command arrives, so the program does the timing.
        // Nap would return up to 20 ms early, or at once for short times, and cut the exposure.
        auto busyWait = [&]() {
            int64_t from = DeviceTicks();
            while (DeviceTicks() - from < ms) DeviceSleep(0);
        };
        SetCameraText(status, "Exposing");
        SendMx7cReport(s.ReportHandle, kMx7cClear);
        SendMx7cReport(s.ReportHandle, kMx7cStartField);
        busyWait();
        SendMx7cReport(s.ReportHandle, kMx7cEndFirst);
        SetCameraText(status, "Reading Odd");
        SendMx7cReport(s.ReportHandle, kMx7cFieldTransfer);
        bool whole = ReadTransfer(s.DeviceHandle, s.FieldBufferB, s.FieldBytes, kMx7cFieldBytes);
        SetCameraText(status, "Exposing");
        SendMx7cReport(s.ReportHandle, kMx7cStartField);
        busyWait();
        SendMx7cReport(s.ReportHandle, kMx7cEndSecond);
        SetCameraText(status, "Reading Even");
        SendMx7cReport(s.ReportHandle, kMx7cFieldTransfer);
        whole = ReadTransfer(s.DeviceHandle, s.FieldBufferA, s.FieldBytes, kMx7cFieldBytes) && whole;
        converted = whole && UnpackMx7cFields(s.FieldBufferA, s.FieldBufferB, s.FieldBytes, s.RawFrame);
    } else if (s.VendorId == kVendorSbig) {
        SetCameraText(status, "Exposing");
        int shutter = SbigShutterFor(state, action);
        WaitSbigShutter(state, slotIndex, shutter);
        StartSbigExposure(state, slotIndex, ms, shutter);
        Nap(ms);
        SetCameraText(status, "Reading");
        converted = ReadSbigFrame(state, slotIndex, 0, 0, s.RawFrame, binned, true);
    } else if (s.VendorId == kVendorQhy) {
        SetCameraText(status, "Exposing");
        if (binned) StartQhy(state, s, ms, 14, 3, 1522, 1012, true, true);
        else StartQhy(state, s, ms, 28, 6, 3042, 2022, false, true);
        Nap(ms);
        SetCameraText(status, "Reading");
        converted = ReadQhy(state, s, s.RawFrame, binned, false);
    } else if (s.VendorId == kVendorArtemis) {
        intptr_t h = s.ArtemisHandle;
        SetCameraText(status, "Exposing");
        ArtemisCall<ArtemisSubframeEntry>(state, kArtemisSubframe)(h, 0, 0, s.Width, s.Height);
        // Already at 0 when the exposure starts, since it is too short for a change on the way;
        // ReadArtemis sets it back to 1.
        ArtemisCall<ArtemisSwitchEntry>(state, kArtemisSetAmplifierSwitched)(h, 0);
        ArtemisCall<ArtemisStartEntry>(state, kArtemisStartExposure)(h, float(ms * 0.001));
        Nap(ms);
        SetCameraText(status, "Reading");
        converted = ReadArtemis(state, s, s.RawFrame);
    } else {
        SetCameraText(status, "Exposing");
        DeviceSleep(ms);
        SetCameraText(status, "Reading");
        DeviceSleep(1500);
        converted = ConvertSimulated(state, s, action, s.RawFrame, 0, 0, binned);
    }
    state->ExposureRemaining = 0;
    return converted ? 0 : -1;
}

int GuideFrameExposure(CameraWindowState* state, int slotIndex, int ms, int x, int y, PixelBuffer* target,
                       WindowHandle status) {
    CameraSlot* sp = SlotOf(state, slotIndex);
    // The size is fixed because the windows and byte counts below are written for it: one field of
    // 64 by 32 samples at two bytes is the 4096 used there.
    if (!sp || !target || target->columns != 64 || target->rows != 64 || target->channels != 1 || target->bits != 16)
        return -1;
    CameraSlot& s = *sp;
    if (x < 0 || y < 0 || x + 64 > s.Width || y + 64 > s.Height) return -1;
    // Tests the 2 by 2 flag alone, not kCameraBinning as FrameBinned does, so frame and subframe
    // need not agree.
    bool binned = (s.FlagBits & kCameraBin2x2) != 0;
    target->resolution = 0.01;
    IoLock lock(kLockSubframe);
    if (!lock.held) return -1;
    SetCameraText(status, "Exposing");
    int converted = 0;
    std::vector<uint8_t> rows;
    if (IsSx(s)) {
        CameraDevice d = s.DeviceHandle;
        SxClear(d, 0x80, s.HeadIndex);
        if (SxInterlaced(s) && !binned) {
            // From 0 the first call reads both fields and leaves 2. After that one field is read
            // per call: 2 is even and renews the first, 3 is odd and renews the second, and so on.
            // That halves the exposing time for each guide frame.
            int c = s.GuideFieldCounter;
            bool whole = true;
            if (c % 2 == 0) {
                SetCameraText(status, "Exposing");
                SxReadWindow(d, kSxFieldFirst, s.HeadIndex, x, y / 2, 64, 32, 1, 1, ms);
                Nap(ms);
                SetCameraText(status, "Reading Odd");
                whole = ReadTransfer(d, s.FieldBufferB, s.FieldBytes, 4096);
                if (c == 0) c = 1;
            }
            if (c % 2 == 1) {
                SetCameraText(status, "Exposing");
                SxReadWindow(d, kSxFieldSecond, s.HeadIndex, x, y / 2, 64, 32, 1, 1, ms);
                Nap(ms);
                SetCameraText(status, "Reading Even");
                whole = ReadTransfer(d, s.FieldBufferA, s.FieldBytes, 4096) && whole;
            }
            s.GuideFieldCounter = c + 1;
            // After the first call one of the two fields dates from the call before. Both buffers
            // must stay untouched between calls, and a series at a new position has to begin with
            // the counter at 0.
            converted = whole && InterleaveFields(s.FieldBufferA, s.FieldBufferB, 4096, s.ReadoutKind == kReadoutFieldsEvenSecond, target);
        } else {
            // The double-width layout needs the position converted as well: x = 100, y = 60
            // becomes column 200, row 30, with 128 by 32 samples.
            if (SxKind4(s)) SxReadWindow(d, kSxFieldBoth, 0, 2 * x, y / 2, 128, 32, binned ? 4 : 1, 1, ms);
            else if (SxInterlaced(s)) SxReadWindow(d, kSxFieldBoth, s.HeadIndex, x, y / 2, 64, 32, 2, 1, ms);
            else SxReadWindow(d, kSxFieldBoth, s.HeadIndex, x, y, 64, 64, binned ? 2 : 1, binned ? 2 : 1, ms);
            Nap(ms);
            SetCameraText(status, "Reading");
            Transfer tr = SxTransfer(s, binned, target, rows);
            converted = ReadTransfer(d, tr.buffer, tr.bufferBytes, tr.count) && ConvertSx(s, binned, rows, target, true);
        }
    } else if (s.VendorId == kVendorMx7c) {
        // Position in the units of the window report: x = 300, y = 100 gives row 52 and column
        // 108. Both divisions round down, so neighbouring positions can share a window.
        int r = y / 2 + 2, c = x / 3 + 8;
        auto wait = [&]() {
            int64_t from = DeviceTicks();
            // Sleeps through most of a longer exposure, then the loop waits out the remainder
            // exactly.
            Nap(ms);
            while (DeviceTicks() - from < ms) DeviceSleep(0);
        };
        SendMx7cReport(s.ReportHandle, kMx7cClear);
        SendMx7cReport(s.ReportHandle, kMx7cStart);
        wait();
        SetCameraText(status, "Reading Odd");
        SendMx7cReport(s.ReportHandle, kMx7cEndFirst);
        SendMx7cWindowReport(s.ReportHandle, r, c);
        bool whole = ReadTransfer(s.DeviceHandle, s.FieldBufferB, s.FieldBytes, kMx7cWindowBytes);
        SetCameraText(status, "Exposing");
        SendMx7cReport(s.ReportHandle, kMx7cStart);
        wait();
        SetCameraText(status, "Reading Even");
        SendMx7cReport(s.ReportHandle, kMx7cEndSecond);
        SendMx7cWindowReport(s.ReportHandle, r, c);
        whole = ReadTransfer(s.DeviceHandle, s.FieldBufferA, s.FieldBytes, kMx7cWindowBytes) && whole;
        converted = whole && UnpackMx7cWindows(s.FieldBufferA, s.FieldBufferB, s.FieldBytes, target);
    } else if (s.VendorId == kVendorSbig) {
        if (s.ReadoutKind == kSbigReadoutQuarterTurned) {   // the window in the sensor's own terms
            // The new values are computed before x and y are overwritten, as each depends on the
            // other. With a Width of 1000, x = 100 and y = 200 become 200 and 836.
            int turnedX = y, turnedY = (s.Width - 64) - x;
            x = turnedX;
            y = turnedY;
        }
        WaitSbigShutter(state, slotIndex, 1);
        StartSbigExposure(state, slotIndex, ms, 0);
        Nap(ms);
        SetCameraText(status, "Reading");
        converted = ReadSbigFrame(state, slotIndex, x, y, target, binned, false);
    } else if (s.VendorId == kVendorQhy) {
        SetCameraText(status, "Exposing");
        // Adds the origin used for full frames, so that x and y count from the same corner: x =
        // 100, y = 50 asks for (128, 56), or (64, 28) when binned.
        if (binned) StartQhy(state, s, ms, (x + 28) / 2, (y + 6) / 2, 34, 34, true, true);
        else StartQhy(state, s, ms, x + 28, y + 6, 66, 66, false, true);
        Nap(ms);
        SetCameraText(status, "Reading");
        converted = ReadQhy(state, s, target, binned, true);
    } else if (s.VendorId == kVendorArtemis) {
        intptr_t h = s.ArtemisHandle;
        ArtemisCall<ArtemisSubframeEntry>(state, kArtemisSubframe)(h, x, y, 64, 64);
        ArtemisCall<ArtemisSwitchEntry>(state, kArtemisSetAmplifierSwitched)(h, 0);
        ArtemisCall<ArtemisStartEntry>(state, kArtemisStartExposure)(h, float(ms * 0.001));
        Nap(ms);
        SetCameraText(status, "Reading");
        converted = ReadArtemis(state, s, target);
    } else {
        SetCameraText(status, "Exposing");
        DeviceSleep(ms);
        SetCameraText(status, "Reading");
        DeviceSleep(250);
        // The target is not RawFrame, so the window is cut from the shared source and no file is
        // read.
        converted = ConvertSimulated(state, s, kCaptureFocusSubframes, target, x, y, binned);
    }
    return converted ? 0 : -1;
}
