// Loading and caching the calibration frames. The cache of a slot is
// guarded by its own lock, held while the cache is looked at or filled.
#include "astro/cameracalibration.h"

#include <cstring>

#include "astro/cameraprobe.h"
#include "core/textbuild.h"
#include "core/textscan.h"
#include "pixel/imageslots.h"
#include "pixel/pixeltype.h"
#include "pixel/stacking.h"
#include "platform/messagebox.h"

namespace {

// Guards the indexing of Slots and CalibrationGuard in the functions below, which answer an empty
// name or null, or do nothing, when it fails.
bool ValidSlot(const CameraWindowState* state, int slot) {
    return state && slot >= 0 && slot < kCameraSlotLimit;
}

void AppendFolder(OutCursor& out, const char* folder) {
    AppendText(out, folder);
    size_t n = std::strlen(folder);
    // The length test comes first so that an empty folder does not read the byte before the
    // string; it gets a backslash as well.
    if (n == 0 || folder[n - 1] != '\\') AppendText(out, "\\");
}

bool SameCaseInsensitive(const char* a, const char* b) {
    // Setting bit 0x20 makes "N" and "n" equal and leaves "/" as it is, which is enough for the
    // "N/A" this is compared with.
    for (; *a && *b; a++, b++)
        if ((*a | 0x20) != (*b | 0x20)) return false;
    // True only when both strings ended together, so a mere prefix does not match.
    return *a == *b;
}

struct FreeBuffer {
    void operator()(PixelBuffer* b) const { FreePixelBuffer(b); }
};

// Takes over the buffer: the last reference frees it through FreePixelBuffer, so the caller must
// not free it after this.
std::shared_ptr<PixelBuffer> Shared(PixelBuffer* b) { return std::shared_ptr<PixelBuffer>(b, FreeBuffer()); }

void ShowLoadFailure(CameraWindowState* state, const char* intro, const std::string& name, bool opened,
                     const char* caption) {
    std::string text = std::string(intro) + "\"" + name + "\"" + (opened ? "\n cannot be processed." : "\n cannot be located.");
    ShowMessageBox(state->Dialog, text.c_str(), caption, kMessageBoxOk);
}

bool SensorSized(const CameraSlot& s, const PixelBuffer* b) {
    return b && b->columns == s.Width && b->rows == s.Height;
}

}  // namespace

// With the folder "C:\Lib", the prefix "Dark", a camera "Cam", the temperature text "5" and 60
// seconds, the name is "C:\Lib\Dark_Cam_5_60.fit". The temperature and its underscore are left out
// when the text is "N/A".
std::string DarkFrameName(const CameraWindowState* state, int slot, double seconds) {
    if (!ValidSlot(state, slot)) return "";
    const CameraSlot& s = state->Slots[slot];
    char name[1024];
    OutCursor out = OutCursorOf(name, sizeof name);
    AppendFolder(out, state->LibraryPath);
    AppendText(out, state->DarkPrefix);
    AppendText(out, "_");
    AppendNameChars(out, s.Name);
    AppendText(out, "_");
    if (!SameCaseInsensitive(s.TemperatureText, "N/A")) {
        AppendInt(out, ParseInt(s.TemperatureText));
        AppendText(out, "_");
    }
    AppendReal(out, seconds, 0);
    AppendText(out, ".fit");
    return name;
}

std::string FlatFieldName(const CameraWindowState* state, int slot) {
    if (!ValidSlot(state, slot)) return "";
    const CameraSlot& s = state->Slots[slot];
    char name[1024];
    OutCursor out = OutCursorOf(name, sizeof name);
    AppendFolder(out, state->LibraryPath);
    AppendText(out, state->FlatPrefix);
    AppendText(out, "_");
    AppendNameChars(out, s.Name);
    AppendText(out, "_");
    AppendNameChars(out, s.Telescope);
    // A reducer of 0 or 1 does not change the focal length and adds nothing to the name. For
    // others the dot becomes a dash, so 0.63 adds "_0-63".
    if (s.FocalReducer != 0 && s.FocalReducer != 1.0f) {
        char reducer[64];
        OutCursor r = OutCursorOf(reducer, sizeof reducer);
        AppendRealTrimmed(r, s.FocalReducer, 3);
        for (char* c = reducer; *c; c++)
            if (*c == '.') *c = '-';
        AppendText(out, "_");
        AppendText(out, reducer);
    }
    AppendText(out, ".fit");
    return name;
}

std::shared_ptr<PixelBuffer> LoadDarkFrame(CameraWindowState* state, int slot, int which) {
    if (!ValidSlot(state, slot)) return nullptr;
    CameraSlot& s = state->Slots[slot];
    // Held through the file reading and the message box, so a second thread asking for the same
    // slot waits and then finds the cached frame. The mutex is not recursive and also guards the
    // flat: nothing called from here may load or drop a frame of this slot.
    std::lock_guard<std::mutex> hold(state->CalibrationGuard[slot]);
    if (!(s.FlagBits & kCameraDarkSubtract)) {
        s.DarkFrame.reset();
        return nullptr;
    }
    double seconds = which == kDarkForFocus ? s.FocusExposure : which == kDarkForGuide ? s.GuideExposure : s.ImageExposure;
    if (s.DarkFrame) {
        // Whole seconds decide: every exposure below a second shares one dark.
        if (int(s.DarkFrame->exposure) == int(seconds)) return s.DarkFrame;
        // A slot holds one dark at a time, so switching between exposures of different whole
        // seconds reads the library again. Threads still using the old dark keep it alive through
        // their own references.
        s.DarkFrame.reset();
    }
    std::string name = DarkFrameName(state, slot, seconds);
    int opened = 0;
    PixelBuffer* image = ReadCameraFitsFile(state->Owner, name.c_str(), &opened);
    if (image && !SensorSized(s, image)) {   // another camera's or binning's dark: not subtracted
        FreePixelBuffer(image);
        image = nullptr;
    }
    if (image) {
        // The cache test above compares this field, so it is set to the seconds asked for,
        // whatever the file said.
        image->exposure = float(seconds);
        // On success the source belongs to the conversion and is not freed here; on failure it is
        // still ours and is freed below.
        PixelBuffer* grey = ConvertPixelType(image, 0, 0, 1);
        if (grey) {
            s.DarkFrame = Shared(grey);
            return s.DarkFrame;
        }
        FreePixelBuffer(image);
    }
    // Focus and guide darks fail silently and leave the bit set, so the next call tries again. A
    // failed image dark clears the bit, so the message does not return with every exposure.
    if (which != kDarkForImage) return nullptr;
    ShowLoadFailure(state, "The dark-frame file named:\n", name, opened != 0, "Dark-frame File Error");
    s.FlagBits &= ~kCameraDarkSubtract;
    return nullptr;
}

std::shared_ptr<PixelBuffer> LoadFlatField(CameraWindowState* state, int slot) {
    if (!ValidSlot(state, slot)) return nullptr;
    CameraSlot& s = state->Slots[slot];
    std::lock_guard<std::mutex> hold(state->CalibrationGuard[slot]);
    if (!(s.FlagBits & kCameraFlatField)) {
        s.FlatField.reset();
        return nullptr;
    }
    // A prefix that is empty or starts with a blank or control character counts as none. The cast
    // keeps characters from 0x80 up from comparing as negative.
    if (uint8_t(state->FlatPrefix[0]) <= ' ') {
        s.FlatField.reset();
        ShowMessageBox(state->Dialog, "No flat-field file has been specified.", "Flat-field File Error", kMessageBoxOk);
        s.FlagBits &= ~kCameraFlatField;
        return nullptr;
    }
    // Unlike the dark, the flat is not checked against the current settings: it is reused until it
    // is dropped or compensation is switched off.
    if (s.FlatField) return s.FlatField;
    std::string name = FlatFieldName(state, slot);
    int opened = 0;
    PixelBuffer* image = ReadCameraFitsFile(state->Owner, name.c_str(), &opened);
    if (image && !SensorSized(s, image)) {
        FreePixelBuffer(image);
        image = nullptr;
    }
    // Only a float grey flat can be normalised: another type is converted.
    if (image && (image->channels != 1 || image->bits != -32)) {
        PixelBuffer* grey = ConvertPixelType(image, 1, -32, 1);
        // If the conversion fails, the source is freed and image becomes null, which leads into
        // the failure message below.
        if (!grey) FreePixelBuffer(image);
        image = grey;
    }
    if (!image) {
        ShowLoadFailure(state, "The flat-field file named:\n", name, opened != 0, "Flat-field File Error");
        s.FlagBits &= ~kCameraFlatField;
        return nullptr;
    }
    // Scales the largest sample to 1, so dividing by the flat leaves the brightest area unchanged
    // and lifts the dimmer ones. With a maximum of 40000, a sample of 20000 becomes 0.5 and
    // doubles the pixel it divides. A maximum of 0 or less is not scaled, and the clipping then
    // leaves the flat all 0.
    double m = MaxFloatSample(image);
    if (m >= 1) DivideConstant(image, m);
    else if (m > 0) MultiplyConstant(image, 1 / m);
    // A sample at or below 0 marks no light: dividing by it gives 0.
    ClipBelow(image, 0);
    image->levels[kLevelsLuminance] = DisplayLevels{0, 0, 1.0f};
    s.FlatField = Shared(image);
    return s.FlatField;
}

// Waits for a load in progress on this slot, then gives up the cache's reference; the next
// LoadDarkFrame reads the file again.
void DropDarkFrame(CameraWindowState* state, int slot) {
    if (!ValidSlot(state, slot)) return;
    std::lock_guard<std::mutex> hold(state->CalibrationGuard[slot]);
    state->Slots[slot].DarkFrame.reset();
}

void DropFlatField(CameraWindowState* state, int slot) {
    if (!ValidSlot(state, slot)) return;
    std::lock_guard<std::mutex> hold(state->CalibrationGuard[slot]);
    state->Slots[slot].FlatField.reset();
}

PixelBuffer* CalibrateCameraFrame(const PixelBuffer* raw, const PixelBuffer* dark, const PixelBuffer* flat) {
    if (!raw) return nullptr;
    // A float grey frame would be answered as itself: it is copied. Any
    // other type converts straight into the new frame, the raw one unchanged.
    PixelBuffer* work = raw->channels == 1 && raw->bits == -32
                            ? ClonePixelBuffer(raw)
                            : ConvertPixelType(const_cast<PixelBuffer*>(raw), 1, -32, 0);
    if (!work) return nullptr;
    // The dark must be subtracted before the division, because the flat corrects only the light:
    // raw 1100, dark 100 and flat 0.5 give 2000.
    if (dark && dark->columns == work->columns && dark->rows == work->rows) SubtractBuffer(work, dark, 0, 0);
    if (flat && flat->columns == work->columns && flat->rows == work->rows) DivideBuffer(work, flat);
    return work;
}
