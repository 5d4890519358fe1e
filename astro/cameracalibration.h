// The dark frame and flat field of a camera: their names in the calibration
// library, loading them on demand, and the per-slot cache that lets a run of
// exposures read the library once. The window, the frame processing and the
// guiding all load through here; each gets its own reference to the cached
// frame, so one thread dropping the cache never frees a frame another is
// still subtracting or dividing by.
#pragma once

#include <memory>
#include <string>

#include "astro/camerastate.h"

// Which exposure a dark frame is for.
constexpr int kDarkForImage = 0;   // the image exposure; failures are shown
constexpr int kDarkForFocus = 1;
constexpr int kDarkForGuide = 2;

// File names: "F\P_C_[T_]E.fit" for darks, "F\P_C_S[_R].fit" for flats.
std::string DarkFrameName(const CameraWindowState* state, int slot, double seconds);
std::string FlatFieldName(const CameraWindowState* state, int slot);

// The cached (or newly loaded) dark frame of the slot for the exposure
// `which` picks, as (1,-32); null when subtraction is off or no usable file
// exists. Image darks that fail show "Dark-frame File Error" and clear the
// slot's subtraction bit. A file of another size than the sensor is not used
// ("cannot be processed").
std::shared_ptr<PixelBuffer> LoadDarkFrame(CameraWindowState* state, int slot, int which);
// The cached or newly loaded flat field, as (1,-32) with its largest sample
// 1.0; null when compensation is off or there is no usable file (shown,
// with the bit cleared). A flat of another type is converted to float grey
// first; one of another size than the sensor is not used.
std::shared_ptr<PixelBuffer> LoadFlatField(CameraWindowState* state, int slot);

// The standard calibration of a raw (1,16) camera frame: a new (1,-32)
// frame (the caller frees it) of raw - dark, divided by the normalised flat
// (0 where the flat is 0); a dark or flat null or of another size is left
// out. Null without memory.
PixelBuffer* CalibrateCameraFrame(const PixelBuffer* raw, const PixelBuffer* dark, const PixelBuffer* flat);

// Drop the cached frame, for callers that change what it depends on.
void DropDarkFrame(CameraWindowState* state, int slot);
void DropFlatField(CameraWindowState* state, int slot);
