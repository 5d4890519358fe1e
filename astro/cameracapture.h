// The capture thread of the camera window: it serves the request word the
// window writes, stamps each frame, takes the long or short exposure or the
// focus subframe, and hands one frame at a time to the frame-processing
// thread, pacing sequences on the device clock. At the hand-off the frame
// changes owner: the slot's RawFrame (or GuideFrameA) is swapped with its
// spare, so the next read-out never writes into a frame being processed.
#pragma once

#include <string>

#include "astro/camerastate.h"
#include "platform/clock.h"

// The cooler text of an SBIG camera: "(" t "°C) " p "%" with t in one
// decimal from the thermistor counts and p = power x 100 / 255; empty for
// counts outside 1-4095 (no temperature shown).
std::string SbigCoolerText(int counts, int power);

// The Sequence Interval list's text in ms: its leading integer seconds, times
// 60 when the word after the separator starts with m or M, 3,600 with h or
// H ("Continuous": 0).
int SequenceIntervalMilliseconds(const char* text);

// Stamps the slot's RawFrame with the optics, the camera and the time
// (date YYYY-MM-DD, time hh:mm:ss).
void StampRawFrame(CameraSlot& slot, double seconds, const LocalTime& now);

// Hands the served frame on: waits ("Waiting") while the processing thread
// is busy; a request of 0 meanwhile drops the frame ("Idle") and answers 0.
// Otherwise swaps the frame with its spare, sets FrameNumber and
// ActiveProcessing and answers 1.
int HandOffFrame(CameraWindowState* state, int slot, int action, int frameNumber, WindowHandle status);

// One pass of the thread's loop; answers 0 when it had nothing to do.
int CapturePass(CameraWindowState* state);
// The thread: passes until StopThreads is set.
void CaptureThread(CameraWindowState* state);

// Starts the capture thread; 0 when it runs already or cannot be started.
int StartCameraThreads(CameraWindowState* state);
// Starts the frame-processing thread (cameraprocessing.h) beside it; 0 when
// it runs already or cannot be started.
int StartFrameProcessing(CameraWindowState* state);
// Closing: cancels the request (an exposure in progress aborts), asks the
// threads to stop, joins them, then closes the devices and libraries. The
// thread releases CameraIoLock itself on its way out.
void StopCameraThreads(CameraWindowState* state);
