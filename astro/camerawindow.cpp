// The camera window's decisions and the display stretch of its image.
#include "astro/camerawindow.h"

#include <cmath>
#include <cstdlib>

#include "astro/cameracalibration.h"
#include "astro/cameraprocessing.h"
#include "platform/file.h"
#include "core/textbuild.h"
#include "core/textscan.h"

namespace {

std::string RealText(double v, int decimals) {
    char text[64];
    FormatReal(text, sizeof text, v, decimals);
    return text;
}

bool IsCameraImage(const PixelBuffer* image) { return image && image->channels == 4 && image->bits == -32; }

// B, G and R levels, the colour groups after luminance.
constexpr int kColourGroups[3] = {kLevelsBlue, kLevelsGreen, kLevelsRed};

}  // namespace

int SpinListIndex(const std::vector<std::string>& entries, int selection, const char* typed, int step) {
    const int count = int(entries.size());
    if (count == 0 || (step != 1 && step != -1)) return -1;
    int index;
    if (selection >= 0) {
        index = selection + step;
    } else {
        const double v = ParseReal(typed ? typed : "");
        index = 0;
        for (int i = count - 1; i >= 1; i--)
            if (ParseReal(entries[size_t(i)].c_str()) <= v) {
                index = i;
                break;
            }
        if (step < 0 && v > ParseReal(entries[size_t(index)].c_str())) index++;
        index += step;
    }
    return index < 0 ? 0 : index >= count ? count - 1 : index;
}

CameraTabChange LeaveCameraTab(int tab, uint32_t request) {
    const uint32_t action = request & 0xFFFF;
    if (tab == kCameraTabFocus) return {false, tab, true, true};
    if (action != kCaptureIdle)
        return {true, action >= kCaptureSequence ? kCameraTabSequence : kCameraTabImage, false, false};
    return {false, tab, true, false};
}

CameraTabChange EnterCameraTab(int tab, uint32_t request) {
    const uint32_t action = request & 0xFFFF;
    if (action >= kCaptureSequence) return {true, kCameraTabSequence, false, false};
    if (action == kCaptureImage) return {true, kCameraTabImage, false, false};
    if (action >= kCaptureFocusFrames) return {true, kCameraTabFocus, false, false};
    return {false, tab, false, false};
}

double EffectiveFocalLength(double focalLength, double reducer) {
    return reducer != 0 ? focalLength * reducer : focalLength;
}

PlateScale PlateScaleOf(const CameraSlot& slot, double focalLength) {
    PlateScale scale{false, "", ""};
    if (!(focalLength >= 10)) return scale;
    // Arc seconds per micrometre at this focal length (the rounded
    // constant the program has always shown).
    const double s = 205.92 / focalLength;
    const double px = slot.PixelWidth * s, py = slot.PixelHeight * s;
    if (px == 0 || py == 0) return scale;
    scale.shown = true;
    scale.pixelSize = px != py ? RealText(px, 1) + " x " + RealText(py, 1) : RealText(px, 3);
    const double ax = slot.Width / 60.0 * px, ay = slot.Height / 60.0 * py;
    const int d = ax < 10 ? 2 : ax < 100 ? 1 : 0;
    scale.imageSize = RealText(ax, d) + " x " + RealText(ay, d);
    return scale;
}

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

void ZmaxMoved(int32_t* lo, int32_t* hi, StretchRange range) {
    if (*hi - kStretchStep < *lo) {
        *lo = *hi - kStretchStep;
        if (*lo < range.min) {
            *lo = range.min;
            *hi = range.min + kStretchStep;
        }
    }
}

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
    s.lo = int32_t(lows) / 3;
    s.hi = int32_t(highs) / 3;
    const double curve = image->levels[kLevelsLuminance].gamma;
    char text[64];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendRealTrimmed(out, curve, 4);
    s.gamma = text;
    int32_t span = s.hi - s.lo;
    span = span <= 255 ? 255 : span >= 65535 ? 65535 : span;
    int32_t base = s.hi <= 255 && s.lo >= 0 ? 0 : s.lo;
    int32_t c = 0x8000;
    while (c > span) c >>= 1;
    c *= 2;
    base &= ~(c / 8 - 1);
    s.range = {base, base + c};
    s.zlog = ZlogOfGamma(curve);
    return s;
}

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

uint32_t TogglePausedSequence(uint32_t request) {
    const uint32_t action = request & 0xFFFF, slot = request & 0xFFFF0000u;
    if (action == kCaptureSequence) return slot | kCapturePaused;
    if (action == kCapturePaused) return slot | kCaptureSequence;
    return request;
}

namespace {

bool Filled(const char* text) { return static_cast<unsigned char>(text[0]) > ' '; }

bool FileExists(const std::string& path) {
    FileHandle file = OpenFileForReading(path.c_str(), kShareRead);
    if (!file) return false;
    CloseFileHandle(file);
    return true;
}

constexpr const char* kOverwriteCaption = "Image Overwrite Warning";

}  // namespace

CameraPrompt SequenceStartPrompt(const CameraWindowState* state, int slot, int mode) {
    const CameraPrompt none{CameraPromptKind::None, "", ""};
    if (!state || slot < 0 || slot >= kCameraSlotLimit) return none;
    switch (mode) {
    case kSaveIndividualFits:
        if (!Filled(state->AutosavePath) || !Filled(state->AutosaveFile))
            return {CameraPromptKind::Error,
                    "A path and file name are required to\nsave a sequence of images to disk.",
                    "Image Sequencing Error"};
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

int AdjustCameraImage(PixelBuffer* image, int keys, int dx, int dy, double zoom) {
    // A camera image the user converted to another type is left alone.
    if (!IsCameraImage(image) || keys == 0) return 0;
    const int width = image->columns, height = image->rows;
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
        if (!(sx >= 10)) sx = 10;
        double sy = pixel / zoom;
        if (!(sy >= 1)) sy = 1;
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
    const int mode = channels(plane, plane | 1, plane | 2, plane | 3, -1, chosen) ? 1
                     : channels(multiply, multiply | 1, multiply | 2, multiply | 3, multiply | kMouseMiddle, chosen) ? 2
                     : channels(add, add | 1, add | 2, add | 3, add | kMouseMiddle, chosen) ? 3 : 0;
    if (mode) {
        for (int r = 0; r < height; r++) {
            float* p = reinterpret_cast<float*>(image->rowTable[r]);
            const double t = double(height - 2 * r) / height;
            for (int x = 0; x < width; x++, p += 4) {
                const double s = double(width - 2 * x) / width;
                for (int k = 0; k < 3; k++) {
                    if (!chosen[k]) continue;
                    double v = p[k];
                    if (mode == 1) v += (c + r * e) + (a + x * b);
                    else if (mode == 2) v += v * (-t * t * e + s * s * b);
                    else v += t * t * c - s * s * a;
                    p[k] = float(v);
                }
            }
        }
        image->state = kBufferStateChanged;
    }
    return done;
}
