// The autoguider dialog's portable decisions.
#include "astro/guiderdialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "astro/camerawindow.h"
#include "astro/guidestar.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/textbuild.h"
#include "core/textcursor.h"
#include "core/textscan.h"
#include "platform/messagebox.h"

namespace {
constexpr const char* kSettingsKey = "AutoGuider Control";
constexpr double kListSlack = 1e-6;   // stored floats compared with the list's decimals
}

const char* const kGuideExposureTexts[kGuideExposureCount] = {
    "0.001", "0.002", "0.003", "0.004", "0.005", "0.006", "0.008", "0.010", "0.012",
    "0.015", "0.020", "0.025", "0.030", "0.040", "0.050", "0.060", "0.080", "0.10",
    "0.12",  "0.15",  "0.2",   "0.3",   "0.4",   "0.5",   "0.6",   "0.8",   "1.0",
    "1.2",   "1.5",   "2.0",   "3.0",   "4.0",   "5.0",   "6.0",   "8.0",   "10.0",
};

// Defaults go in first, so a null line leaves zero gains, guide rate 1 and a count that the clamp
// at the end lifts from 0 to 1. A line holds the count, four gains, the Dec backlash and the null
// zone; a guide rate may follow before the flags. The order must stay that of GuiderSettingsLine.
void ReadGuiderSettings(CameraWindowState* state, const char* line) {
    state->IntegrationCount = 0;
    state->RaIntegralGain = state->RaDerivativeGain = state->DecIntegralGain = state->DecDerivativeGain = 0;
    state->DecBacklash = state->NullZone = 0;
    state->GuideRate = 1.0f;
    state->GuiderFlags = 0;
    if (line) {
        const char* at = line;
        state->IntegrationCount = ReadInt(at);
        double v[7];
        // Seven reals are read whatever the layout, because only what is left behind the seventh
        // tells which layout it is. The blanks after it are skipped so that a trailing space does
        // not pass for another field.
        for (double& x : v) x = ReadReal(at);
        while (*at == ' ') at++;
        state->RaIntegralGain = float(v[0]);
        state->RaDerivativeGain = float(v[1]);
        state->DecIntegralGain = float(v[2]);
        state->DecDerivativeGain = float(v[3]);
        state->DecBacklash = float(v[4]);
        state->NullZone = float(v[5]);
        // With "4 0.5,0.1 0.5,0.1,0.2 0.3,1.25 3" the 3 is left over, so 1.25 is the rate and 3
        // the flags. With "... 0.3,3" nothing is left: the seventh real, 3, is the flags and the
        // rate stays 1.
        if (*at) {
            state->GuideRate = float(v[6]);
            state->GuiderFlags = uint32_t(ReadInt(at));
        } else {   // the older line without the guide rate
            // The step through int32_t matters for flags with the top bit set, which are stored as
            // a negative number: converting a negative double straight to an unsigned type is
            // undefined.
            state->GuiderFlags = uint32_t(int32_t(v[6]));
        }
    }
    state->IntegrationCount = std::clamp(int(state->IntegrationCount), 1, 16);
}

// The writer for ReadGuiderSettings: always the longer layout, with the guide rate ahead of the
// flags. Each table entry carries its own separator, so a new field needs its place both here and
// in the reader's v[] indices.
std::string GuiderSettingsLine(const CameraWindowState* state) {
    // Each real with the separator before it and its decimals.
    const struct { const char* before; double value; int decimals; } reals[] = {
        {" ", state->RaIntegralGain, 2}, {",", state->RaDerivativeGain, 2}, {" ", state->DecIntegralGain, 2},
        {",", state->DecDerivativeGain, 2}, {",", state->DecBacklash, 3}, {" ", state->NullZone, 3},
        {",", state->GuideRate, 3},
    };
    char text[256];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendInt(out, state->IntegrationCount);
    for (const auto& r : reals) {
        AppendText(out, r.before);
        AppendRealTrimmed(out, r.value, r.decimals);
    }
    AppendText(out, " ");
    // Written as signed, so flags with bit 31 set come out negative; the reader's cast back to
    // uint32_t restores the same bits.
    AppendInt(out, int32_t(state->GuiderFlags));
    return text;
}

void LoadGuiderSettings(CameraWindowState* state) {
    char line[256];
    // A negative answer from GetSetting passes null instead of the buffer, which has not been
    // initialised here, and the state gets the defaults.
    ReadGuiderSettings(state, GetSetting(kSettingsKey, line, sizeof line) >= 0 ? line : nullptr);
}

void SaveGuiderSettings(const CameraWindowState* state) { SetSetting(kSettingsKey, GuiderSettingsLine(state).c_str()); }

// Relies on the texts standing in rising order: 0.007 passes the entries up to "0.006" and lands
// on "0.008", index 6. A value above 10.0, or a NaN, for which each comparison is false, falls to
// the default.
int GuideExposureIndex(double seconds) {
    for (int i = 0; i < kGuideExposureCount; i++)
        if (ParseReal(kGuideExposureTexts[i]) >= seconds - kListSlack) return i;
    return kGuideExposureDefault;
}

// The slack is needed because gains are stored as float: 0.6f read as double is about 0.60000002,
// which without it would miss entry 6 and select "0.7". A negative gain gives entry 0, one above
// 2.0 the default.
int GuideGainIndex(double gain) {
    for (int i = 0; i < kGuideGainCount; i++)
        if (i / 10.0 >= gain - kListSlack) return i;
    return kGuideGainDefault;
}

// Built from integers, so no rounding enters: index 13 gives "1.3". Entries are tenths, the same
// step that GuideGainIndex divides by.
std::string GuideGainText(int index) {
    char text[8];
    std::snprintf(text, sizeof text, "%d.%d", index / 10, index % 10);
    return text;
}

namespace {

// The value with at most `decimals` decimals, or "N/A" for 0 or a value
// that is not a finite number.
std::string TrimmedOrNone(double value, int decimals) {
    if (!std::isfinite(value) || value == 0) return "N/A";
    char text[64];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendRealTrimmed(out, value, decimals);
    return text;
}

}  // namespace

GuiderCameraTexts GuiderCameraTextsOf(const CameraSlot& slot) {
    GuiderCameraTexts t;
    char text[96];
    std::snprintf(text, sizeof text, "%d x %d", int(slot.Width), int(slot.Height));
    t.pixelCount = text;
    if (slot.PixelWidth != slot.PixelHeight)
        std::snprintf(text, sizeof text, "%.2f x %.2f", double(slot.PixelWidth), double(slot.PixelHeight));
    else
        std::snprintf(text, sizeof text, "%.2f", double(slot.PixelWidth));
    t.pixelSize = text;
    double focal = EffectiveFocalLength(slot.FocalLength, slot.FocalReducer);
    t.diameter = TrimmedOrNone(slot.ApertureDiameter, 2);
    t.focalLength = TrimmedOrNone(focal, 2);
    t.focalRatio = "N/A";
    // Both values must be nonzero before the division. 800 mm over 150 mm is 5.33 and shows as
    // "f/5.3".
    if (slot.FocalLength != 0 && slot.ApertureDiameter != 0) {
        std::string ratio = TrimmedOrNone(double(slot.FocalLength) / double(slot.ApertureDiameter), 1);
        // TrimmedOrNone can still answer "N/A" for a quotient that is not finite; the prefix is
        // left off then, so the field does not read "f/N/A".
        if (ratio != "N/A") t.focalRatio = "f/" + ratio;
    }
    PlateScale scale = PlateScaleOf(slot, focal);
    t.resolution = scale.shown ? scale.pixelSize : "N/A";
    return t;
}

// Guiding and calibration both live on the frames that GuiderTimerTick requests, and it requests
// none without Autoexpose. Switching it off therefore ends both and gives the button its
// "Calibrate" text back.
void SetGuiderAutoexpose(CameraWindowState* state, int checked) {
    GuiderControls& g = state->Guider;
    g.Autoexpose = checked ? 1 : 0;
    if (checked) {
        SetCameraText(g.CalibrationStatus, "Auto-Exposing");
        return;
    }
    g.Autoguide = 0;
    g.Calibrating = 0;   // ends a calibration
    SetCameraText(g.CalibrateButton, "Calibrate");
    SetCameraText(g.CalibrationStatus, "");
}

// Guiding needs frames, so checking it switches Autoexpose on too, and it ends a calibration
// because the two modes exclude each other. Unchecking leaves Autoexpose on, and the frames go on
// without guiding.
void SetGuiderAutoguide(CameraWindowState* state, int checked) {
    GuiderControls& g = state->Guider;
    if (checked) {
        g.Autoexpose = 1;
        g.Autoguide = 1;
        g.Calibrating = 0;
        SetCameraText(g.CalibrateButton, "Calibrate");
        SetCameraText(g.CalibrationStatus, "Auto-guiding in progress");
        return;
    }
    g.Autoguide = 0;
    SetCameraText(g.CalibrationStatus, g.Autoexpose ? "Auto-Exposing" : "");
}

// One button with two meanings, told apart by Calibrating. On the way to a start, a slot index out
// of range ends silently, a missing image sounds, and a missing marker sounds and explains itself
// in a box.
int PressCalibrate(CameraWindowState* state) {
    GuiderControls& g = state->Guider;
    if (g.Calibrating) {   // "Abort"
        // Withdraws a frame that was requested but not yet taken up; clearing Autoexpose below
        // keeps the next timer tick from asking again.
        state->GuideRequest = 0;
        state->CalibrationStep = 0;
        state->CalibrationCounter = 0;
        SetCameraText(g.CalibrationStatus, "");
        SetCameraText(g.CalibrateButton, "Calibrate");
        g.Calibrating = 0;
        g.Autoexpose = 0;
        return 0;
    }
    int index = state->GuiderSlot;
    if (index < 0 || index >= kCameraSlotLimit) return 0;
    CameraSlot& slot = state->Slots[index];
    if (!slot.ImageDataFile || !slot.ImageItem || !slot.ImageBuffer) {
        PlayBeop();
        return 0;
    }
    if (!FindTargetMarker(slot)) {
        PlayBeop();
        ShowMessageBox(nullptr,
                       "This function requires a guide star.\n\nPlease select an appropriate guide\nstar and try "
                       "your request again.",
                       "Autoguider Calibration", kMessageBoxOk);
        return 0;
    }
    int answer = ShowMessageBox(nullptr,
                                "Recalibrating the autoguider will require several\nminutes of time and will "
                                "recalculate camera angle\nand guide rate parameters\n\nAre you sure?",
                                "Calibration Warning", kMessageBoxYesNoCancel | kMessageBoxDefaultSecond);
    // Nothing in the state has been touched up to here, so any answer but Yes keeps the old camera
    // angle and guide rate.
    if (answer != kMessageAnswerYes) return 0;
    state->CalibrationStep = 0;
    state->CalibrationCounter = 0;
    // MeasureGuideImage turns positions by the negative of this angle. At 0 the calibration sees
    // star movements along the frame's own axes, not already turned by the previous result.
    slot.CameraAngle = 0;
    state->GuideRate = 1.0f;
    g.Autoguide = 0;
    g.Autoexpose = 1;
    g.Calibrating = 1;
    SetCameraText(g.CalibrateButton, "Abort");
    SetCameraText(g.CalibrationStatus, "Sampling Home position");
    return 1;
}

// A tick sets a request flag and does no exposure itself. GuideRequest, GuideExposureActive and
// GuideFrameReady must all be 0, so with exposures longer than the timer interval ticks are
// dropped instead of queued.
int GuiderTimerTick(CameraWindowState* state) {
    if (!state->Guider.Autoexpose) return 0;
    int index = state->GuiderSlot;
    if (index < 0 || index >= kCameraSlotLimit) return 0;
    const CameraSlot& slot = state->Slots[index];
    if (!slot.ImageDataFile || !slot.ImageItem || !slot.ImageBuffer || !FindTargetMarker(slot)) return 0;
    if (state->GuideRequest != 0 || state->GuideExposureActive != 0 || state->GuideFrameReady != 0) return 0;
    state->GuideRequest = 1;
    return 1;
}
