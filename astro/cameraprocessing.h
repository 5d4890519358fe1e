// What the frame-processing thread makes of a handed frame before it is
// shown: the names of sequence files, the log text of each sequence frame,
// and writing the raw frame of an "Individual FITS Files" sequence. The
// frame it works on is the slot's HandedFrame, which the capture thread no
// longer touches. The thread itself: focus subframes calibrated and drawn
// into the focus view with their focus measure; camera frames calibrated
// by the Save As mode, rendered and handed to the window's thread, which
// shows them in the camera image document (shown documents change only
// there); at the end of a dark or flat sequence the window's thread stores
// the accumulated image in the calibration library.
#pragma once

#include <string>

#include "astro/camerastate.h"

// Save As modes of a sequence (the Sequence tab's list).
constexpr int kSaveIndividualFits = 0;
constexpr int kSaveRawDark = 1;
constexpr int kSaveRawFlat = 2;
constexpr int kSaveRenderedFlat = 3;
constexpr int kSaveNone = 4;

// AutosavePath "\" AutosaveFile "-" nnn ".fit" for the frame number (each
// separator only when the text does not already end with it).
std::string SequenceFileName(const CameraWindowState* state, int frameNumber);

// The log text of a sequence frame in the mode: the quoted file name part
// and a blank, "Image_" n and a blank for mode 4, empty for frames outside
// sequences (action other than 5).
std::string SequenceLogText(const CameraWindowState* state, int slot, int action, int mode, int frameNumber);

// Writes the slot's handed frame as the sequence file of FrameNumber, with
// "Writing" in the status window. Answers 1 when the file was written.
int WriteSequenceFrame(CameraWindowState* state, int slot, WindowHandle status);

// ---- The frame-processing thread

// What the processing thread asks of the window's thread.
constexpr int kWindowJobShowFrame = 1;    // ShowFrameInDocument, then the stretch controls
constexpr int kWindowJobEndSequence = 2;  // store a dark or flat sequence in the library
struct CameraWindowJob {
    int kind;               // kWindowJob*
    int slot;
    int action;             // the served capture action
    PixelBuffer* frame;     // kWindowJobShowFrame: the rendered frame, owned by the job
    std::string* log;       // the frame's log text
    WindowHandle status;    // the status control of the request
    PixelBuffer* shown;     // answer: the buffer now shown, or null
};

// Does the job on the calling thread (the window's): shows the frame or
// ends the sequence. The stretch controls are the window's to set after.
void ServeCameraWindowJob(CameraWindowState* state, CameraWindowJob* job);
// Hands the job to the window's thread and returns when it is done: on
// Windows by a message to the camera window (served there by
// ServeCameraWindowJob); natively, and without a window, at once.
void RunOnCameraWindow(CameraWindowState* state, CameraWindowJob* job);

// One pass: serves ActiveProcessing (clearing it) or sleeps 10 ms.
// Answers 0 when there was nothing to do.
int FrameProcessingPass(CameraWindowState* state);
// The thread: passes until StopThreads is set.
void FrameProcessingThread(CameraWindowState* state);
// The focus measure of a rendered focus subframe: its luminance range.
float FocusMeasure(const PixelBuffer* frame);
