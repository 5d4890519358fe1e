// The camera image document: each camera shows its calibrated, rendered
// frames in a document of its own, made on first use; a sequence with
// "Star Align and Accumulate" adds each frame to the shown image (after a
// star match on the first frame when star-field processing is on) and logs
// a line per frame in the Sequence tab's log.
//
// This changes shown documents, so it runs on the camera window's thread:
// the frame-processing thread hands its frame over by message and waits.
#pragma once

#include <string>

#include "astro/camerastate.h"

// Star markers of the shown image and of the frame being aligned.
constexpr uint16_t kAlignBaseLayer = 2;
constexpr uint16_t kAlignFrameLayer = 1;

// Shows frame F ((4,-32), owned by this call from now on) in the slot's
// camera image document: makes the document on first use, clears what was
// drawn on it, and replaces the image by F or, during an accumulating
// sequence (action kCaptureSequence, FrameNumber above 1), adds F into it.
// `log` is the frame's log text; what happened is appended to it. Answers
// the PixelBuffer now shown (F or the slot's ImageBuffer), null when
// nothing could be shown (F is then freed).
//
// An image the user converted to another type or cropped is not copied or
// added into: F takes its place.
PixelBuffer* ShowFrameInDocument(CameraWindowState* state, int slot, PixelBuffer* frame, int action,
                                 std::string* log);

// The file name of the camera image item: AutosaveFile, or when empty the
// name characters of the slot's Name; a final "-" dropped; then ".fit".
std::string CameraImageItemName(const CameraWindowState* state, int slot);
