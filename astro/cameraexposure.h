// Taking a camera frame: the long exposure (timed by the system, with
// progress, cancel and pause, the early field read of interlaced cameras),
// the short exposure (timed by the camera, uninterrupted) and the 64 x 64
// subframe of focusing and guiding. Each talks to its device only while it
// holds CameraIoLock and turns what arrives into 16-bit rows
// (camerareadout.h). A frame whose lock wait runs out, or whose transfer is
// short or fails, is dropped: the target keeps its old samples and the
// answer is -1, so an old frame is never shown as new.
#pragma once

#include "astro/camerastate.h"

// Lock time-outs, milliseconds.
constexpr int kLockSubframe = 15000;   // subframes, short exposures, aborts
constexpr int kLockLong = 10000;       // start and read-out of a long exposure
constexpr int kLockField = 1000;       // reads in the middle of a long exposure

// 0 when the frame is in the slot's RawFrame; -1 when the lock was not had,
// the exposure was cancelled or paused, or the transfer failed.
int LongExposure(CameraWindowState* state, int slot, int action, int milliseconds, WindowHandle status,
                 WindowHandle progress);
int ShortExposure(CameraWindowState* state, int slot, int action, int milliseconds, WindowHandle status);
// 0 when the subframe at sensor column x, row y is in the target (64 x 64,
// (1,16)); -1 as above, the target unchanged.
int GuideFrameExposure(CameraWindowState* state, int slot, int milliseconds, int x, int y, PixelBuffer* target,
                       WindowHandle status);

// The ms at which an exposure counts as long: 2,500 on interlaced cameras,
// else 1,000.
int LongExposureThreshold(const CameraSlot& slot);
