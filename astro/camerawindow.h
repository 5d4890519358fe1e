// What the camera window decides, apart from its controls: stepping a
// drop-down list by its spin button, which tab may be left or entered while
// a capture runs, the plate scale of the Setup tab, the display stretch of
// the Image tab (black and white points, gamma, the range of the sliders),
// the Sequence tab's flag bits and pause, and the adjustment of the camera
// image by mouse motion. The window procedure (win32/) applies the answers
// to its controls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "astro/camerastate.h"

// The tabs of the camera window.
constexpr int kCameraTabSetup = 0;
constexpr int kCameraTabFocus = 1;
constexpr int kCameraTabImage = 2;
constexpr int kCameraTabSequence = 3;

// ---- Spin buttons

// The list index a spin step (+1 up, -1 down) selects. With a selection it
// is the selection plus the step. Without one the typed text is read as a
// real v and the index is that of the last entry whose value is at most v
// (0 when none); stepping down from a value above that entry first steps
// past it. Clamped to the list; -1 for an empty list or a step other than
// +1 or -1.
int SpinListIndex(const std::vector<std::string>& entries, int selection, const char* typed, int step);

// ---- Tabs

struct CameraTabChange {
    bool refused;            // the change does not happen: select `selectTab`
    int selectTab;
    bool stopCapture;        // CaptureRequest = 0
    bool clearFocusHistory;  // the focus graphs start over
};
// Leaving tab `tab` while CaptureRequest is `request`.
CameraTabChange LeaveCameraTab(int tab, uint32_t request);
// Entering tab `tab`: refused (another tab selected) while an action of
// another tab runs.
CameraTabChange EnterCameraTab(int tab, uint32_t request);

// ---- Lists of the window

// The Focus tab's exposures, the Image tab's, the sequence counts and
// intervals and the Save As modes, each ended by a null entry, with the
// entry selected at first.
extern const char* const kFocusExposureEntries[];
extern const char* const kImageExposureEntries[];
extern const char* const kSequenceCountEntries[];
extern const char* const kSequenceIntervalEntries[];
extern const char* const kSaveAsEntries[];
constexpr int kFocusExposureDefault = 17;   // "0.10"
constexpr int kImageExposureDefault = 9;    // "1.0"
constexpr int kSequenceCountDefault = 9;    // "10"
// The first entry whose value is at least `seconds` - 0.0001 (the last one
// when none is).
int ExposureEntryIndex(const char* const* entries, double seconds);

// ---- Setup tab: settings of a camera

// The key of a camera setting: the name characters of its Name and the
// phrase (" Flag Bits").
std::string CameraSettingKey(const CameraSlot& slot, const char* phrase);
// Writes a camera setting; an empty value deletes the key.
void WriteCameraSetting(const CameraSlot& slot, const char* phrase, const std::string& value);
// Reads the per-camera keys into a slot at window creation (colour matrix
// offsets for colour cameras, interlace delay for interlaced ones, flag
// bits, telescope, aperture, focal length, reducer, camera angle); the
// exposures go back to 1.0 and 0.1 seconds.
void ReadCameraSlotSettings(CameraSlot& slot);
// Reads the library and autosave keys ("Skylumen ...") into the state.
void ReadCameraLibrarySettings(CameraWindowState* state);
// The other chip of an SBIG camera (slots 0 and 1, 2 and 3), -1 for none.
int PartnerSlot(const CameraWindowState* state, int slot);
// Stores the flag bits in the slot and its partner and writes their keys.
void StoreCameraFlagBits(CameraWindowState* state, int slot, uint32_t flagBits);
// The flag bits the Setup, Image and Focus boxes make (bit 5 drops out).
uint32_t CameraFlagBitsOf(bool mirrorX, bool mirrorY, bool dark, bool flat, bool bin, bool reticle);

// A typed chip temperature: the set point (°C, -25..25) and the text shown
// ("OFF" for a blank or a word, which is 25 °C, regulation off).
struct ChipTemperature {
    double celsius;
    std::string text;
};
ChipTemperature ChipTemperatureOf(const char* typed);

// The telescope models of the Setup tab, ended by a null name.
struct TelescopeModel {
    const char* name;
    float aperture;       // mm
    float focalLength;    // mm
    uint32_t mirrorBits;  // kCameraMirrorX / kCameraMirrorY
};
extern const TelescopeModel kTelescopeModels[];
// Chooses model row `row` for the slot and its partner: optics, telescope
// name, mirror bits, no reducer, no camera angle, and their keys.
void ChooseTelescopeModel(CameraWindowState* state, int slot, int row);
// A real with up to `decimals` decimals, trailing zeros dropped.
std::string TrimmedReal(double value, int decimals);

// ---- Setup tab: plate scale

// The focal length with the Barlow or reducer factor (0 = none).
double EffectiveFocalLength(double focalLength, double reducer);
struct PlateScale {
    bool shown;             // false: the fields keep what they show
    std::string pixelSize;  // arc seconds per pixel
    std::string imageSize;  // arc minutes of the sensor
};
PlateScale PlateScaleOf(const CameraSlot& slot, double focalLength);

// ---- Image tab: display stretch of the camera image ((4,-32))

// The black point is the low, the white point the high and the gamma the
// curve of the luminance, B, G and R levels alike; read back, each is the
// mean of the B, G and R values.
void SetCameraBlackPoint(PixelBuffer* image, double value);
void SetCameraWhitePoint(PixelBuffer* image, double value);
void SetCameraGamma(PixelBuffer* image, double gamma);
double CameraBlackPoint(const PixelBuffer* image);
double CameraWhitePoint(const PixelBuffer* image);

// The Zlog slider stands for the gamma -position / 10.
constexpr int kZlogMax = 40;
int ZlogOfGamma(double gamma);
double GammaOfZlog(int position);

// The range of the Zmin and Zmax sliders.
struct StretchRange {
    int32_t min, max;
};
constexpr int kStretchStep = 16;   // the sliders stay this far apart

// "Lower limit" (-1 left, +1 right) shifts the range by an eighth of its
// width; "Upper limit" halves (-1) or doubles (+1) the width above its
// minimum. False when refused (the caller beeps); the range is then as it
// was.
bool ShiftStretchRange(StretchRange* range, int direction);
bool ScaleStretchRange(StretchRange* range, int direction);

// A moved Zmax (hi) or Zmin (lo) slider pushes the other one so that they
// stay kStretchStep apart within the range.
void ZmaxMoved(int32_t* lo, int32_t* hi, StretchRange range);
void ZminMoved(int32_t* lo, int32_t* hi, StretchRange range);

// What the stretch controls show for a camera image: its black and white
// points, the gamma text, the sliders' range and the Zlog position.
struct StretchSliders {
    int32_t lo, hi;
    std::string gamma;
    StretchRange range;
    int zlog;
};
StretchSliders StretchSlidersOf(const PixelBuffer* image);

// ---- Sequence tab

// The slot's flag bits for Save As mode `mode` (kSave*) with the tab's
// "Dark-frame Subtraction" and "Flat-frame Compensation" boxes.
uint32_t SaveAsFlagBits(uint32_t flagBits, int mode, bool darkBox, bool flatBox);
// "Pause" and "Resume": a running sequence (action 5) pauses (6) and back,
// the slot kept; any other request stays as it is.
uint32_t TogglePausedSequence(uint32_t request);

// What a run in Save As mode `mode` must ask or refuse before it starts:
// the inputs it needs (a path and name) and the file it would overwrite.
enum class CameraPromptKind { None, Error, Question };
struct CameraPrompt {
    CameraPromptKind kind;
    const char* text;
    const char* caption;
};
// The first prompt of the check of the slot's run; a refusal (Error) stops
// the run, a question goes on only when answered OK and then the check is
// done (no mode asks twice).
CameraPrompt SequenceStartPrompt(const CameraWindowState* state, int slot, int mode);

// ---- Mouse adjustment of the camera image

// Keys and buttons held during the motion.
constexpr int kMouseLeft = 0x1;
constexpr int kMouseRight = 0x2;
constexpr int kMouseShift = 0x4;
constexpr int kMouseCtrl = 0x8;
constexpr int kMouseMiddle = 0x10;
constexpr int kMouseAlt = 0x20;

// What AdjustCameraImage did.
constexpr int kAdjustedLevels = 0x1;    // Z Min and Z Max show new means
constexpr int kAdjustedImage = 0x2;     // repaint the image and the histogram

// Applies one cursor motion (dx right, dy down, screen pixels) with the
// keys `keys` at the zoom (screen pixels per world unit): levels of chosen
// channels (buttons or Ctrl), a tilted plane (Shift), a quadratic from the
// centre outwards (Alt; additive with Shift too). Only (4,-32) images are
// changed; answers the kAdjusted* bits.
int AdjustCameraImage(PixelBuffer* image, int keys, int dx, int dy, double zoom);
// Outside the cross-hair mode, a motion this large clears the focus graphs.
bool MotionClearsFocusGraph(int dx, int dy);
