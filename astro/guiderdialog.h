// What the autoguider dialog decides, apart from its controls: the
// "AutoGuider Control" settings line, the entries its lists select for the
// stored values, the mode checks and the "Calibrate" button, and the timer
// tick's frame request. The Win32 dialog procedure moves values between its
// controls and the state and calls these.
#pragma once

#include <string>

#include "astro/camerastate.h"

constexpr int kGuideExposureCount = 36;
extern const char* const kGuideExposureTexts[kGuideExposureCount];
constexpr int kGuideExposureDefault = 23;   // "0.5"
constexpr int kGuideGainCount = 21;          // "0.0" to "2.0"
constexpr int kGuideGainDefault = 6;         // "0.6"

// Reads a settings line into the state (a null line: the defaults of a
// missing key); the count is held to 1-16.
void ReadGuiderSettings(CameraWindowState* state, const char* line);
// The nine-field line of the state's parameters.
std::string GuiderSettingsLine(const CameraWindowState* state);
void LoadGuiderSettings(CameraWindowState* state);
void SaveGuiderSettings(const CameraWindowState* state);

// The list entry for a stored value: the first not below it, else the default.
int GuideExposureIndex(double seconds);
int GuideGainIndex(double gain);
// The gain list's text of an entry ("0.0" to "2.0").
std::string GuideGainText(int index);

// What the Setup tab shows of the guider camera and its telescope; "N/A"
// where a value it needs is 0.
struct GuiderCameraTexts {
    std::string pixelCount;    // "640 x 480"
    std::string pixelSize;     // micrometres, 2 decimals; " x " the height when it differs
    std::string diameter;      // mm, at most 2 decimals
    std::string focalLength;   // mm with the reducer, at most 2 decimals
    std::string focalRatio;    // "f/" focal length / diameter, at most 1 decimal
    std::string resolution;    // arc-seconds per pixel, as the camera window's plate scale
};
GuiderCameraTexts GuiderCameraTextsOf(const CameraSlot& slot);

// "Autoexpose" and "Autoguide" clicked (both boxes of each follow).
void SetGuiderAutoexpose(CameraWindowState* state, int checked);
void SetGuiderAutoguide(CameraWindowState* state, int checked);

// The "Calibrate" button: aborts a running calibration, or (with a guide
// star, after the user's Yes) starts one. Answers 1 when a calibration was
// started; 0 otherwise, with the sound or box shown.
int PressCalibrate(CameraWindowState* state);

// The timer tick: one guide frame is asked for while "Autoexpose" is on, a
// guide star is marked and nothing is in hand. 1 when asked.
int GuiderTimerTick(CameraWindowState* state);
