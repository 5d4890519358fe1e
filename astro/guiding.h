// The autoguider's two threads: the guide exposure thread, which takes one
// 64 x 64 frame around the target marker for each request, and the guiding
// thread, which measures the star in each frame, smooths the error and
// either turns it into guide pulses or runs one step of the calibration
// (camera angle, guide rate, Dec backlash). The dialog's controls reach
// them through the state's GuiderControls; they stop when GuiderStop is set.
#pragma once

#include "astro/camerastate.h"

constexpr int kGuideSmoothing = 16;    // raw positions kept for the smoothing
constexpr double kArcsecPerMs = 0.015; // star motion per ms of guide pulse at rate 1
constexpr int kGuidePulseLimit = 750;  // ms, before the 5 ms relay allowance

// ---- Exposure thread.

// 1 when the main camera's exposure (ms left, -1 short) leaves no room for
// a guide frame of `ms`.
int GuideExposureBlocked(int exposureRemaining, int ms);
// The sensor origin of the guide frame: centred on the marker (or the
// sensor), mirrored as the slot's flags say, held on the sensor and, for a
// colour sensor, on even coordinates.
void GuideFrameOrigin(const CameraSlot& slot, int haveMarker, int markerX, int markerY, int* x, int* y);
// Serves one request (GuideRequest already taken into GuideExposureActive):
// exposes the frame and hands it to the guiding thread. Answers 1 when a
// frame was handed over.
int ServeGuideRequest(CameraWindowState* state);
// The thread: waits for requests until GuiderStop.
void GuideExposureThread(CameraWindowState* state);

// ---- Guiding thread.

// What the guiding thread keeps between frames.
struct GuidingContext {
    double raPositions[kGuideSmoothing];    // raw measured positions, newest first
    double decPositions[kGuideSmoothing];
    double w0[2], w1[2], w3[2], north[2], south[2];   // calibration points (RA, Dec)
    int k;                                   // Dec search factor
    // The last frame, for the dialog and tests.
    double curRa, curDec, prevRa, prevDec;   // smoothed errors, arc-seconds
    double rmsRa, rmsDec;                    // of the last 16 smoothed errors
    int decPulse, raPulse;                   // the guiding pulse sent, ms
    int star;                                // the frame held a star
};

// The n-frame weighted mean (weights n, n-1, ..., 1) of a history, newest first.
double SmoothedError(const double* history, int n);
// A computed pulse held to 750 ms with the 5 ms allowance (0 stays 0).
int LimitGuidePulse(int ms);
// The guide rate the loop and the calibration work with.
double EffectiveGuideRate(double rate);
// The pulse of one axis: 0 within the null zone (an error equal to it still
// pulses), else the controller's output in ms; 0 when it is not finite.
int GuideAxisPulse(double cur, double prev, double integralGain, double derivativeGain, double nullZone, double g);
// The two numbers of a "Resolution:" text ("a" or "a x b"); 0 when the first
// is not a number.
int ParseResolution(const char* text, double* r1, double* r2);

// The result of the East-West leg of the calibration.
struct EastWestResult {
    int ok;
    double rate;    // clamped to 0.5-1.0 when ok
    double angle;   // turns
};
// W0 and W4 the home samples before and after, W1 West, W3 East; avg the
// pixel size in arc-seconds.
EastWestResult EvaluateEastWest(const double w0[2], double w1[2], double w3[2], const double w4[2], double avg);

// Asks the error charts shown (GuiderControls::RaChart, DecChart) to
// repaint with the newest entry; nothing while they are hidden. Win32
// invalidates them; the native build counts the calls.
void RedrawGuideCharts(CameraWindowState* state);

// Processes the frame waiting in GuideFrameB (GuideFrameReady set): one pass
// of the loop, which clears GuideFrameReady. Answers 1 when a star was
// measured.
int ProcessGuideFrame(CameraWindowState* state, GuidingContext* context);
// The thread: waits for frames until GuiderStop.
void GuidingThread(CameraWindowState* state);

// Starts both threads (making GuideFrameB when missing); 0 when they run
// already or without memory.
int StartGuiderThreads(CameraWindowState* state);
// Asks both threads to stop, wakes their waits, joins them and opens every
// relay of the guider. Safe when they do not run.
void StopGuiderThreads(CameraWindowState* state);
