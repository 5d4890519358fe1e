// The camera window's decisions and the display stretch of its image.
#include "astro/camerawindow.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "astro/cameracalibration.h"
#include "astro/cameraprocessing.h"
#include "core/settings.h"
#include "core/textbuild.h"
#include "core/textscan.h"
#include "platform/file.h"

namespace {

std::string RealText(double v, int decimals) {
    char text[64];
    FormatReal(text, sizeof text, v, decimals);
    return text;
}

// AdjustCameraImage relies on this test before it reads rows as float samples, four to a pixel. A
// null image answers false.
bool IsCameraImage(const PixelBuffer* image) { return image && image->channels == 4 && image->bits == -32; }

// B, G and R levels, the colour groups after luminance.
constexpr int kColourGroups[3] = {kLevelsBlue, kLevelsGreen, kLevelsRed};

}  // namespace

// The times must stay ascending and the list must end in null: ExposureEntryIndex takes the first
// entry that is not below the wanted time and stops at the null.
const char* const kFocusExposureEntries[] = {
    "0.001", "0.002", "0.003", "0.004", "0.005", "0.006", "0.008", "0.010", "0.012", "0.015", "0.020", "0.025",
    "0.030", "0.040", "0.050", "0.060", "0.080", "0.10",  "0.12",  "0.15",  "0.2",   "0.3",   "0.4",   "0.5",
    "0.6",   "0.8",   "1.0",   "1.2",   "1.5",   "2.0",   "3.0",   "4.0",   "5.0",   "6.0",   "8.0",   "10.0",
    nullptr};
const char* const kImageExposureEntries[] = {"0.001", "0.002", "0.005", "0.01", "0.02", "0.05", "0.1", "0.2",
                                             "0.5",   "1.0",   "2.0",   "5.0",  "10",   "15",   "20",  "30",
                                             "60",    "90",    "120",   "180",  "240",  "360",  "480", nullptr};
const char* const kSequenceCountEntries[] = {"1",  "2",  "3",   "4",   "5",   "6",   "7",   "8",   "9",   "10",  "12",
                                             "15", "20", "25",  "30",  "35",  "40",  "50",  "60",  "80",  "100", "120",
                                             "150", "200", "250", "300", "400", "500", "600", "800", "1000", nullptr};
const char* const kSequenceIntervalEntries[] = {
    "Continuous", "1 second",   "2 seconds",  "3 seconds",  "4 seconds",  "5 seconds",  "6 seconds",
    "8 seconds",  "10 seconds", "12 seconds", "15 seconds", "20 seconds", "30 seconds", "45 seconds",
    "1 minute",   "2 minutes",  "3 minutes",  "4 minutes",  "5 minutes",  "6 minutes",  "8 minutes",
    "10 minutes", "20 minutes", "30 minutes", "45 minutes", "1 hour",     "2 hours",    "3 hours",
    "4 hours",    "5 hours",    "6 hours",    "8 hours",    "12 hours",   "24 hours",   nullptr};
const char* const kSaveAsEntries[] = {"Individual FITS Files", "Raw Dark Frame", "Raw Flat Field",
                                      "Rendered Flat Field", "--- None ---", nullptr};

// Picks the first entry that reaches the wanted time, so 0.007 in the focus list gives index 6,
// "0.008". The tolerance of 0.0001 lets a time stored as float, such as 0.1f, which is slightly
// above 0.1, still find its own entry.
int ExposureEntryIndex(const char* const* entries, double seconds) {
    int i = 0;
    for (; entries[i]; i++)
        if (ParseReal(entries[i]) >= seconds - 0.0001) return i;
    // A time longer than every entry gets the last one; an empty list gives 0.
    return i > 0 ? i - 1 : 0;
}

// Columns are name, aperture and focal length in millimetres, and mirror bits, where 1 is
// kCameraMirrorX. The row with the null name must stay last, since ChooseTelescopeModel finds the
// end of the table by it.
const TelescopeModel kTelescopeModels[] = {
    {"Astro-Tech AT106", 106, 690, 0},          {"Celestron 14\" SCT", 355.6f, 3910, 0},
    {"Celestron 11\" SCT", 280, 2800, 0},       {"Celestron 9\xBC\" SCT", 235, 2350, 0},
    {"Celestron 8\" SCT", 203.2f, 2032, 0},     {"Celestron 6\" SCT", 150, 1500, 0},
    {"Celestron 5\" SCT", 125, 1250, 0},        {"Celestron 102ST", 102, 500, 0},
    {"Celestron 14\" SC", 355.6f, 675, 1},      {"Celestron 11\" SC", 280, 504, 1},
    {"Celestron 8\" SC", 203.2f, 406, 1},       {"Meade 14\" RCX", 355.6f, 2845, 0},
    {"Meade 12\" RCX", 304.8f, 2438, 0},        {"Meade 10\" RCX", 254, 2032, 0},
    {"Meade 14\" LX", 355.6f, 3556, 0},         {"Meade 12\" LX", 304.8f, 3048, 0},
    {"Meade 10\" LX", 254, 2540, 0},            {"Meade 8\" LX", 203.2f, 2032, 0},
    {"Meade 14\" SC", 355.6f, 700, 1},          {"Meade 10\" SC", 254, 457, 1},
    {"Megrez 110APO", 110, 655, 0},             {"Nikkor 24/2.8", 9, 24, 0},
    {"Nikkor 135/2.8", 49, 135, 0},             {"Nikkor 200/4.0", 50, 200, 0},
    {"Orion 120ED", 120, 900, 0},               {"Orion 100ED", 100, 900, 0},
    {"Orion 80ED", 80, 600, 0},                 {"Orion 120ST", 120, 600, 0},
    {"Orion 80ST", 80, 400, 0},                 {"Sigma 70~300", 18, 70, 0},
    {"Takahashi Sky90", 90, 504, 0},            {"Televue NP101", 101, 540, 0},
    {"William Optics FLT132", 132, 925, 0},     {"William Optics FLT110", 110, 770, 0},
    {"William Optics 110ED", 110, 770, 0},      {"William Optics 90FD", 90, 620, 0},
    {"William Optics 80FD", 80, 555, 0},        {"William Optics 80ED", 80, 545, 0},
    {"William Optics 66SD", 66, 388, 0},        {nullptr, 0, 0, 0}};

std::string TrimmedReal(double value, int decimals) {
    char text[64];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendRealTrimmed(out, value, decimals);
    return text;
}

// The phrase is joined straight onto the camera's name, so callers pass it with its leading space.
// Two slots with the same Name share their stored settings.
std::string CameraSettingKey(const CameraSlot& slot, const char* phrase) {
    char name[sizeof slot.Name];
    CopyNameChars(name, sizeof name, slot.Name);
    return std::string(name) + phrase;
}

namespace {

// The limit counts characters without the terminator, hence the + 1. Whatever the limit,
// GetSetting is never offered more than the 256 bytes of the buffer.
std::string SettingText(const std::string& key, size_t limit) {
    char text[256] = "";
    GetSetting(key.c_str(), text, limit + 1 < sizeof text ? limit + 1 : sizeof text);
    return text;
}

// Looks at the first character only, so text with a leading space counts as blank. Without the
// unsigned cast, characters above 0x7F could be negative and would pass for blanks.
bool Blank(const std::string& text) { return text.empty() || static_cast<unsigned char>(text[0]) <= ' '; }

}  // namespace

// An empty value removes the key instead of storing an empty text; ChooseTelescopeModel clears the
// focal reducer this way.
void WriteCameraSetting(const CameraSlot& s, const char* phrase, const std::string& value) {
    std::string key = CameraSettingKey(s, phrase);
    if (value.empty()) DeleteSetting(key.c_str());
    else SetSetting(key.c_str(), value.c_str());
}

// Name, CfaCode and FieldBufferB must be set before the call: the name forms the keys, and the
// other two decide whether the colour matrix and the interlace delay are read at all.
void ReadCameraSlotSettings(CameraSlot& s) {
    s.ImageExposure = 1.0f;
    s.FocusExposure = 0.1f;
    s.FlagBits = 0;
    if (s.CfaCode & 0xFF) {
        // "kind x,y": the kind is the camera's own and is skipped.
        std::string m = SettingText(CameraSettingKey(s, " Color Matrix"), 32);
        // With "RGGB 1,0" the pointer stops at the blank, x becomes 1 and y 0. Without a comma y
        // is 0.
        const char* p = m.c_str();
        while (*p && *p != ' ') p++;
        int x = ParseInt(p);
        const char* comma = std::strchr(p, ',');
        int y = comma ? ParseInt(comma + 1) : 0;
        // The kind in the low byte is kept; x goes to bits 8-15 and y to bits 16-23. Kind 1 with x
        // 1 and y 0 gives 0x101.
        s.CfaCode = (s.CfaCode & 0xFF) | uint32_t(y & 0xFF) << 16 | uint32_t(x & 0xFF) << 8;
    }
    // Only a slot that has a second field buffer has a delay between fields. The setting is in
    // seconds and the slot in milliseconds, so "0.25" becomes 250; a blank setting leaves the
    // slot's present delay alone.
    if (s.FieldBufferB) {
        std::string delay = SettingText(CameraSettingKey(s, " Interlace Delay"), 32);
        if (!Blank(delay)) s.InterlaceDelay = int32_t(ParseReal(delay.c_str()) * 1000);
    }
    // Stored as a decimal number, as StoreCameraFlagBits and ChooseTelescopeModel write it.
    s.FlagBits = uint32_t(ParseInt(SettingText(CameraSettingKey(s, " Flag Bits"), 32).c_str()));
    CopyCameraText(s.Telescope, SettingText(CameraSettingKey(s, " Telescope"), 31).c_str());
    s.ApertureDiameter = float(ParseReal(SettingText(CameraSettingKey(s, " Aperture Diameter"), 32).c_str()));
    s.FocalLength = float(ParseReal(SettingText(CameraSettingKey(s, " Focal Length"), 32).c_str()));
    s.FocalReducer = float(ParseReal(SettingText(CameraSettingKey(s, " Focal Reducer"), 32).c_str()));
    // The setting is in degrees, the slot in turns: 90 becomes 0.25.
    s.CameraAngle = float(ParseReal(SettingText(CameraSettingKey(s, " Camera Angle"), 32).c_str()) / 360);
}

void ReadCameraLibrarySettings(CameraWindowState* state) {
    CopyCameraText(state->LibraryPath, SettingText("Skylumen Library Path", 240).c_str());
    CopyCameraText(state->DarkPrefix, SettingText("Skylumen Darkframe Name", 64).c_str());
    CopyCameraText(state->FlatPrefix, SettingText("Skylumen Flatfield Name", 64).c_str());
    CopyCameraText(state->AutosavePath, SettingText("Skylumen Autosave Path", 240).c_str());
    CopyCameraText(state->AutosaveFile, SettingText("Skylumen Autosave File", 63).c_str());
}

// Slots pair up as 0 with 1 and 2 with 3, which flipping the lowest bit gives. Both must be
// present and both SBIG, otherwise the answer is -1; with three cameras, slot 2 has no partner.
int PartnerSlot(const CameraWindowState* state, int slot) {
    if (!state || slot < 0 || slot >= state->CameraCount) return -1;
    int other = slot ^ 1;
    if (state->Slots[slot].VendorId != kVendorSbig || other >= state->CameraCount) return -1;
    return state->Slots[other].VendorId == kVendorSbig ? other : -1;
}

// The bin box maps to kCameraBin2x2 alone. kCameraBinSecondMode is never part of the result, so
// storing the result over a slot's flags drops that bit.
uint32_t CameraFlagBitsOf(bool mirrorX, bool mirrorY, bool dark, bool flat, bool bin, bool reticle) {
    return (mirrorX ? kCameraMirrorX : 0) | (mirrorY ? kCameraMirrorY : 0) | (dark ? kCameraDarkSubtract : 0) |
           (flat ? kCameraFlatField : 0) | (bin ? kCameraBin2x2 : 0) | (reticle ? kCameraReticle : 0);
}

// Sets the whole flag word, not single bits, in the slot and in its SBIG partner if there is one,
// and stores it under each slot's own name, so the pair stays alike.
void StoreCameraFlagBits(CameraWindowState* state, int slot, uint32_t flagBits) {
    if (!state || slot < 0 || slot >= kCameraSlotLimit) return;
    for (int i : {slot, PartnerSlot(state, slot)}) {
        if (i < 0) continue;
        state->Slots[i].FlagBits = flagBits;
        WriteCameraSetting(state->Slots[i], " Flag Bits", std::to_string(flagBits));
    }
}

// Text counts as a temperature when its first character lies between '!' and '9', which covers
// digits, signs and the decimal point. Null, empty text, a leading blank or a letter, as in "OFF",
// gives 25 and "OFF".
ChipTemperature ChipTemperatureOf(const char* typed) {
    const unsigned char first = static_cast<unsigned char>(typed ? typed[0] : 0);
    if (first < '!' || first > '9') return {25, "OFF"};
    double t = ParseReal(typed);
    // Held to -25 to 25 degrees: "-40" gives -25, and the text is made from the limited value.
    t = t < -25 ? -25 : t >= 25 ? 25 : t;
    // The literal is split because C is a hexadecimal digit and would otherwise be read as part of
    // the escape.
    return {t, TrimmedReal(t, 1) + "\xB0" "C"};
}

// Applies one table row to the slot and its SBIG partner, in memory and in the settings, so that
// ReadCameraSlotSettings finds the same telescope later.
void ChooseTelescopeModel(CameraWindowState* state, int slot, int row) {
    if (!state || slot < 0 || slot >= kCameraSlotLimit || row < 0) return;
    // Walks up to the row rather than indexing it at once: a row at or beyond the closing entry
    // returns here, before anything past the table is read.
    for (int r = 0; r <= row; r++)
        if (!kTelescopeModels[r].name) return;
    const TelescopeModel& m = kTelescopeModels[row];
    for (int i : {slot, PartnerSlot(state, slot)}) {
        if (i < 0) continue;
        CameraSlot& s = state->Slots[i];
        s.ApertureDiameter = m.aperture;
        s.FocalLength = m.focalLength;
        WriteCameraSetting(s, " Aperture Diameter", TrimmedReal(m.aperture, 2));
        WriteCameraSetting(s, " Focal Length", TrimmedReal(m.focalLength, 2));
        CopyCameraText(s.Telescope, m.name);
        WriteCameraSetting(s, " Telescope", m.name);
        // Only the two mirror bits come from the model; dark, flat, binning and reticle bits stay
        // as they were.
        s.FlagBits = (s.FlagBits & ~(kCameraMirrorX | kCameraMirrorY)) | m.mirrorBits;
        WriteCameraSetting(s, " Flag Bits", std::to_string(s.FlagBits));
        s.FocalReducer = 0;
        WriteCameraSetting(s, " Focal Reducer", "");
        s.CameraAngle = 0;
    }
}

// Steps from the selected entry, or, with no selection, from where the typed number falls among
// ascending entries. With 1, 2, 5, 10 and 3 typed, a step up gives 5 and a step down gives 2. An
// empty list or a step other than 1 or -1 answers -1.
int SpinListIndex(const std::vector<std::string>& entries, int selection, const char* typed, int step) {
    const int count = int(entries.size());
    if (count == 0 || (step != 1 && step != -1)) return -1;
    int index;
    if (selection >= 0) {
        index = selection + step;
    } else {
        const double v = ParseReal(typed ? typed : "");
        index = 0;
        // Searches from the top for the last entry not above the typed number. Index 0 is not
        // compared, being the fallback.
        for (int i = count - 1; i >= 1; i--)
            if (ParseReal(entries[size_t(i)].c_str()) <= v) {
                index = i;
                break;
            }
        // A number between two entries is moved to the upper one first, so that the step down
        // lands on the lower neighbour instead of skipping it: 3 goes to 5, then to 2.
        if (step < 0 && v > ParseReal(entries[size_t(index)].c_str())) index++;
        index += step;
    }
    // Stepping past either end stays on the end entry; this also catches a selection beyond a list
    // that has become shorter.
    return index < 0 ? 0 : index >= count ? count - 1 : index;
}

// The Focus tab is answered before the action is looked at, so a running focus capture does not
// count against leaving it. From other tabs, an action other than idle answers with the capture's
// tab: Sequence from kCaptureSequence up, paused included, and Image below that.
CameraTabChange LeaveCameraTab(int tab, uint32_t request) {
    const uint32_t action = request & 0xFFFF;
    if (tab == kCameraTabFocus) return {false, tab, true, true};
    if (action != kCaptureIdle)
        return {true, action >= kCaptureSequence ? kCameraTabSequence : kCameraTabImage, false, false};
    return {false, tab, true, false};
}

// The tests go from the highest action down, so each threshold only sees what the earlier ones let
// through. Request 0x00010005 is action 5 for slot 1 and leads to the Sequence tab. Idle and
// kCaptureFocusSubframes leave the asked tab as it is.
CameraTabChange EnterCameraTab(int tab, uint32_t request) {
    const uint32_t action = request & 0xFFFF;
    if (action >= kCaptureSequence) return {true, kCameraTabSequence, false, false};
    if (action == kCaptureImage) return {true, kCameraTabImage, false, false};
    if (action >= kCaptureFocusFrames) return {true, kCameraTabFocus, false, false};
    return {false, tab, false, false};
}

// A reducer of 0 means none is fitted; 2000 mm with 0.63 gives 1260 mm.
double EffectiveFocalLength(double focalLength, double reducer) {
    return reducer != 0 ? focalLength * reducer : focalLength;
}

PlateScale PlateScaleOf(const CameraSlot& slot, double focalLength) {
    PlateScale scale{false, "", ""};
    // Written as a negation so that a NaN also ends here.
    if (!(focalLength >= 10)) return scale;
    // Arc seconds per micrometre at this focal length (the rounded
    // constant the program has always shown).
    const double s = 205.92 / focalLength;
    // Arc seconds per pixel: 9 micrometres at 2000 mm give about 0.927. A pixel size of 0 leaves
    // the scale unshown.
    const double px = slot.PixelWidth * s, py = slot.PixelHeight * s;
    if (px == 0 || py == 0) return scale;
    scale.shown = true;
    scale.pixelSize = px != py ? RealText(px, 1) + " x " + RealText(py, 1) : RealText(px, 3);
    // Field size in arc minutes: 1000 pixels of 0.927 arc seconds give 15.4. The width alone
    // chooses the number of decimals, so both sides are written alike.
    const double ax = slot.Width / 60.0 * px, ay = slot.Height / 60.0 * py;
    const int d = ax < 10 ? 2 : ax < 100 ? 1 : 0;
    scale.imageSize = RealText(ax, d) + " x " + RealText(ay, d);
    return scale;
}

// Writes every level group, luminance included, while CameraBlackPoint averages the three colour
// groups only.
void SetCameraBlackPoint(PixelBuffer* image, double value) {
    if (image)
        for (DisplayLevels& l : image->levels) l.low = float(value);
}

void SetCameraWhitePoint(PixelBuffer* image, double value) {
    if (image)
        for (DisplayLevels& l : image->levels) l.high = float(value);
}

void SetCameraGamma(PixelBuffer* image, double gamma) {
    if (image)
        for (DisplayLevels& l : image->levels) l.gamma = float(gamma);
}

// The image must not be null here, unlike in the setters. After single channels were adjusted the
// mean may match none of them.
double CameraBlackPoint(const PixelBuffer* image) {
    double sum = 0;
    for (int g : kColourGroups) sum += image->levels[g].low;
    return sum / 3;
}

double CameraWhitePoint(const PixelBuffer* image) {
    double sum = 0;
    for (int g : kColourGroups) sum += image->levels[g].high;
    return sum / 3;
}

int ZlogOfGamma(double gamma) { return int(gamma * -10); }
double GammaOfZlog(int position) { return position / -10.0; }

// Moves both ends by an eighth of the width, which stays the same: 0 to 4096 becomes 512 to 4608.
// The limit is tested before the move, so the last step may carry min past it. False means nothing
// changed.
bool ShiftStretchRange(StretchRange* range, int direction) {
    const int32_t step = (range->max - range->min) / 8;
    if (direction < 0) {
        if (range->min < -32767) return false;
        range->min -= step;
        range->max -= step;
        return true;
    }
    if (direction > 0) {
        if (range->min > 32767) return false;
        range->min += step;
        range->max += step;
        return true;
    }
    return false;
}

// Halves or doubles the width and keeps min fixed. A width of 512 can still shrink to 256 and one
// of 32768 can still grow to 65536; beyond that the range is left alone and the answer is false.
bool ScaleStretchRange(StretchRange* range, int direction) {
    int32_t w = range->max - range->min;
    if (direction < 0) {
        if (w < 512) return false;
        w /= 2;
    } else if (direction > 0) {
        if (w > 65535) return false;
        w *= 2;
    } else {
        return false;
    }
    range->max = range->min + w;
    return true;
}

// Called after the high slider moved: the low one is pushed down to keep at least kStretchStep
// between them.
void ZmaxMoved(int32_t* lo, int32_t* hi, StretchRange range) {
    if (*hi - kStretchStep < *lo) {
        *lo = *hi - kStretchStep;
        // With no room left below, the pair rests on the bottom of the range, and the slider just
        // moved is pushed back up to hold the gap.
        if (*lo < range.min) {
            *lo = range.min;
            *hi = range.min + kStretchStep;
        }
    }
}

// The counterpart for the low slider: it pushes the high one up, and at the top of the range the
// pair rests on range.max.
void ZminMoved(int32_t* lo, int32_t* hi, StretchRange range) {
    if (*hi < *lo + kStretchStep) {
        *hi = *lo + kStretchStep;
        if (range.max < *lo + kStretchStep) {
            *hi = range.max;
            *lo = range.max - kStretchStep;
        }
    }
}

StretchSliders StretchSlidersOf(const PixelBuffer* image) {
    StretchSliders s{};
    double lows = 0, highs = 0;
    for (int g : kColourGroups) {
        lows += image->levels[g].low;
        highs += image->levels[g].high;
    }
    // The sum is cut to a whole number before the division, so lows of 100, 100 and 101 give 100.
    s.lo = int32_t(lows) / 3;
    s.hi = int32_t(highs) / 3;
    const double curve = image->levels[kLevelsLuminance].gamma;
    char text[64];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendRealTrimmed(out, curve, 4);
    s.gamma = text;
    // Limited to 255 to 65535, so the power of two found below lies between 128 and 32768 and the
    // slider range between 256 and 65536.
    int32_t span = s.hi - s.lo;
    span = span <= 255 ? 255 : span >= 65535 ? 65535 : span;
    // Levels that lie within 0 to 255 get a range from 0; otherwise it starts near the low level.
    int32_t base = s.hi <= 255 && s.lo >= 0 ? 0 : s.lo;
    int32_t c = 0x8000;
    while (c > span) c >>= 1;
    // The loop found the largest power of two not above the span, and this doubles it: a span of
    // 3000 gives 2048, then 4096.
    c *= 2;
    // Rounds the start down to a multiple of an eighth of the range, the step of
    // ShiftStretchRange. The mask works because c is a power of two: 1100 with a range of 4096
    // becomes 1024.
    base &= ~(c / 8 - 1);
    s.range = {base, base + c};
    s.zlog = ZlogOfGamma(curve);
    return s;
}

// Both calibration bits are cleared first and then set by the mode; the other flags pass through.
// The two boxes count only for individual files and unsaved sequences.
uint32_t SaveAsFlagBits(uint32_t flagBits, int mode, bool darkBox, bool flatBox) {
    uint32_t bits = flagBits & ~(kCameraDarkSubtract | kCameraFlatField);
    switch (mode) {
    case kSaveIndividualFits:
    case kSaveNone:
        return bits | (darkBox ? kCameraDarkSubtract : 0) | (flatBox ? kCameraFlatField : 0);
    case kSaveRawFlat:
    case kSaveRenderedFlat:
        return bits | kCameraDarkSubtract;   // flats are dark-subtracted, never flat-compensated
    default:
        return bits;   // raw dark frames are taken as they come
    }
}

// The slot in the upper half is kept: 0x00020005 becomes 0x00020006 and back. A request with
// another action is returned unchanged.
uint32_t TogglePausedSequence(uint32_t request) {
    const uint32_t action = request & 0xFFFF, slot = request & 0xFFFF0000u;
    if (action == kCaptureSequence) return slot | kCapturePaused;
    if (action == kCapturePaused) return slot | kCaptureSequence;
    return request;
}

namespace {

bool Filled(const char* text) { return static_cast<unsigned char>(text[0]) > ' '; }

// Tests by opening the file for reading, so a file that cannot be opened counts as absent.
bool FileExists(const std::string& path) {
    FileHandle file = OpenFileForReading(path.c_str(), kShareRead);
    if (!file) return false;
    CloseFileHandle(file);
    return true;
}

constexpr const char* kOverwriteCaption = "Image Overwrite Warning";

}  // namespace

// Each saving mode first checks the texts its file name is built from and answers an error if one
// is blank; only then does it look for an existing file and ask about overwriting. A null state or
// a slot out of range gives no prompt.
CameraPrompt SequenceStartPrompt(const CameraWindowState* state, int slot, int mode) {
    const CameraPrompt none{CameraPromptKind::None, "", ""};
    if (!state || slot < 0 || slot >= kCameraSlotLimit) return none;
    switch (mode) {
    case kSaveIndividualFits:
        if (!Filled(state->AutosavePath) || !Filled(state->AutosaveFile))
            return {CameraPromptKind::Error,
                    "A path and file name are required to\nsave a sequence of images to disk.",
                    "Image Sequencing Error"};
        // Only the first file of the sequence is looked for; later numbers are not checked.
        if (FileExists(SequenceFileName(state, 1)))
            return {CameraPromptKind::Question,
                    "The specified image sequence already exists.\n\nDo you wish to overwrite the current image set?",
                    kOverwriteCaption};
        return none;
    case kSaveRawDark:
        if (!Filled(state->LibraryPath) || !Filled(state->DarkPrefix))
            return {CameraPromptKind::Error,
                    "A library path and dark frame file prefix\nare required to capture a sequence of dark\nframe "
                    "images.",
                    "Dark Frame Sequencing Error"};
        // The name depends on the slot's image exposure, so a dark frame of another exposure time
        // need not raise the question.
        if (FileExists(DarkFrameName(state, slot, state->Slots[slot].ImageExposure)))
            return {CameraPromptKind::Question,
                    "The target dark frame file already exists.\n\nDo you wish to overwrite the current dark frame?",
                    kOverwriteCaption};
        return none;
    case kSaveRawFlat:
    case kSaveRenderedFlat:
        if (!Filled(state->LibraryPath) || !Filled(state->FlatPrefix))
            return {CameraPromptKind::Error,
                    "A library path and flat field file prefix\nare required to capture a sequence of flat\nfield "
                    "images.",
                    "Flat Field Sequencing Error"};
        if (FileExists(FlatFieldName(state, slot)))
            return {CameraPromptKind::Question,
                    "The target flat field file already exists.\n\nDo you wish to overwrite the current flat field?",
                    kOverwriteCaption};
        return none;
    case kSaveNone:
        return {CameraPromptKind::Question,
                "The specified image sequence will not be saved\nto disk.\n\nAre you sure?", "Image Discard Warning"};
    default:
        return none;
    }
}

bool MotionClearsFocusGraph(int dx, int dy) { return std::abs(dx) >= 8 || std::abs(dy) >= 8; }

// Turns a mouse drag into level changes or a shape correction of the samples, by the exact set of
// keys held. Answers 0 when nothing applies, otherwise kAdjusted* bits.
int AdjustCameraImage(PixelBuffer* image, int keys, int dx, int dy, double zoom) {
    // A camera image the user converted to another type is left alone.
    if (!IsCameraImage(image) || keys == 0) return 0;
    const int width = image->columns, height = image->rows;
    // The gradients are divided by the image size, so a drag has the same effect from edge to edge
    // at any size. With dy 40 and 100 rows, c is -10 and e is 0.2.
    const double a = -0.25 * dx, b = 0.5 * dx / width, c = -0.25 * dy, e = 0.5 * dy / height;
    int done = kAdjustedImage;

    // Levels of single channels (index 0 B, 1 G, 2 R).
    const bool red = keys == kMouseLeft || keys == kMouseCtrl;
    const bool blue = keys == kMouseRight || keys == kMouseCtrl;
    const bool green = keys == (kMouseLeft | kMouseRight) || keys == kMouseCtrl || keys == kMouseMiddle;
    const bool chosenLevels[3] = {blue, green, red};
    // An unset pixel size counts as the default, as items read it; a zoom
    // that is not positive steps as zoom 1.
    const double pixel = image->resolution > 0 ? image->resolution : 0.01;
    if (!(zoom > 0)) zoom = 1;
    for (int k = 0; k < 3; k++) {
        if (!chosenLevels[k]) continue;
        DisplayLevels& l = image->levels[kColourGroups[k]];
        double lo = l.low, hi = l.high;
        double sx = (hi - lo) * 0.001 / (pixel * zoom);
        // The negated comparison replaces a NaN as well as a small step. A range of 20000 at pixel
        // size 0.01 and zoom 10 gives 200 counts per mouse pixel.
        if (!(sx >= 10)) sx = 10;
        double sy = pixel / zoom;
        if (!(sy >= 1)) sy = 1;
        // Dragging down raises the black point, dragging right lowers the white point. The limits
        // after each keep kStretchStep between the two, and the cap at 65535 comes last.
        lo += dy * sy;
        if (lo < 0) lo = 0;
        if (lo > hi - kStretchStep) lo = hi - kStretchStep;
        hi -= dx * sx;
        if (lo + kStretchStep > hi) hi = lo + kStretchStep;
        if (hi > 65535) hi = 65535;
        l.low = float(lo);
        l.high = float(hi);
    }
    if (keys & (kMouseLeft | kMouseRight | kMouseCtrl | kMouseMiddle)) done |= kAdjustedLevels;

    // The channels the shape corrections work on, by their key sets.
    auto channels = [&](int all, int r, int bl, int g, int g2, bool* chosen) {
        chosen[0] = keys == all || keys == bl;
        chosen[1] = keys == all || keys == g || keys == g2;
        chosen[2] = keys == all || keys == r;
        return chosen[0] || chosen[1] || chosen[2];
    };
    bool chosen[3];
    const int plane = kMouseShift, multiply = kMouseAlt, add = kMouseAlt | kMouseShift;
    // Each call refills chosen and the first match ends the chain, so chosen holds the channels of
    // the mode picked. Shift or Alt without a button takes all three channels; the -1 means that
    // the plane has no second key set for green.
    const int mode = channels(plane, plane | 1, plane | 2, plane | 3, -1, chosen) ? 1
                     : channels(multiply, multiply | 1, multiply | 2, multiply | 3, multiply | kMouseMiddle, chosen) ? 2
                     : channels(add, add | 1, add | 2, add | 3, add | kMouseMiddle, chosen) ? 3 : 0;
    if (mode) {
        for (int r = 0; r < height; r++) {
            float* p = reinterpret_cast<float*>(image->rowTable[r]);
            // Runs from 1 at the top row through 0 in the middle to nearly -1 at the bottom; s
            // does the same from left to right.
            const double t = double(height - 2 * r) / height;
            for (int x = 0; x < width; x++, p += 4) {
                const double s = double(width - 2 * x) / width;
                // Only the first three samples of a pixel are changed, in the order B, G, R; the
                // fourth is left as it is.
                for (int k = 0; k < 3; k++) {
                    if (!chosen[k]) continue;
                    double v = p[k];
                    // Mode 1 adds a tilted plane that is zero at the centre: with dy 40 it runs
                    // from -10 at the top to nearly 10 at the bottom. Mode 2 scales and mode 3
                    // offsets by the squared distance from the centre lines, so the centre pixel
                    // keeps its value and the edges change most.
                    if (mode == 1) v += (c + r * e) + (a + x * b);
                    else if (mode == 2) v += v * (-t * t * e + s * s * b);
                    else v += t * t * c - s * s * a;
                    p[k] = float(v);
                }
            }
        }
        // Set only when samples were rewritten; a change of levels alone leaves the state as it
        // was.
        image->state = kBufferStateChanged;
    }
    return done;
}
