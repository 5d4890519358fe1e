// The separable resampling behind the keystone (trapezoid) and pin-cushion
// or barrel corrections: rows, then columns, stretched by a scale that
// changes linearly or quadratically across the image, with clamped cubic
// interpolation. The documents the corrections go into are made by the
// caller.
#pragma once

#include "core/pixelbuffer.h"

enum DistortionKind { kDistortionTrapezoid, kDistortionPinBarrel };

// A new float colour (4,-32) image of W + 2|h| columns and H + 2|v| rows
// resampled from the source (converted first when it has another type),
// its header from the source, z 0. Null for a null source, a source below
// 2 pixels either way, amounts whose scale denominator reaches 0 or less
// (trapezoid amounts of half the size and more against the profile), a
// result beyond the PixelBuffer limits, or no memory.
PixelBuffer* CorrectDistortion(const PixelBuffer* source, int horizontal, int vertical, DistortionKind kind);
