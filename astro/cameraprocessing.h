// What the frame-processing thread makes of a handed frame before it is
// shown: the names of sequence files, the log text of each sequence frame,
// and writing the raw frame of an "Individual FITS Files" sequence. The
// frame it works on is the slot's HandedFrame, which the capture thread no
// longer touches.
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
