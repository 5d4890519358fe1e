// Stacking and buffer arithmetic: sample-by-sample work on whole
// PixelBuffers for the calibration and stacking of exposures (sub-pixel
// shifts, a running mean with per-pixel sample counts and deviations, dark
// subtraction, flat division) and the constant operations of the pixel
// editor. Resampling through a transform is registration.h's.
//
// A StackAccumulator is a (4,-32) buffer whose B, G and R hold the mean of
// the samples added so far and whose fourth word holds, as a 32-bit integer,
// how many samples the mean has (0: empty). A DeviationBuffer beside it
// holds the running sums of squared deviations (then the standard
// deviations) and, in its fourth word, the count before the latest sample.
//
// Integer samples saturate within their type: a sum, difference, product or
// clip never wraps around; (1,32) samples are signed. Float samples are
// computed as they come. Every operation that may change samples sets the
// buffer's state to changed; unsupported types and size mismatches leave
// the samples alone.
#pragma once

#include <cstdint>

#include "core/pixelbuffer.h"

// The sample count of an accumulator pixel (its fourth word).
int32_t StackCount(const PixelBuffer* buffer, int row, int column);

// Moves the content of a (4,-32) buffer by dx columns and dy rows (right
// and down when positive) with linear interpolation; vacated pixels become
// all zero (count included). A shift by the whole image or more clears it.
// Other types, and offsets that are not finite, change nothing.
void ShiftSubpixel(PixelBuffer* buffer, double dx, double dy);

// Welford's update of the mean and the deviation sums by every frame pixel
// that has a sample; all three (4,-32). The mean's frames-stacked counter
// goes from 0 to 2, else up by one.
void AccumulateWithVariance(PixelBuffer* mean, PixelBuffer* deviation, const PixelBuffer* frame);
// Turns the deviation sums into sample standard deviations where the
// stored count is above 0.
void FinishStandardDeviation(PixelBuffer* deviation);
// Takes out of the mean every frame sample that lies at least factor times
// the pixel's summed B, G and R deviations from it (factor <= 0 counts as
// 1); answers the number of pixels purged, 0 when refused.
int32_t PurgeDeviantPixels(PixelBuffer* mean, const PixelBuffer* deviation, const PixelBuffer* frame, double factor);

// dst += src for same-sized buffers of the pairs (1,16)/(1,16), (1,32)/(1,32),
// (1,16)/(1,32), (1,32)/(1,16), (1,-32)/(1,-32), and for (4,-32)/(4,-32) the
// count-weighted mean of the two (two empty pixels stay empty). Advances
// dst's frames-stacked counter by src's (at least 1).
void AddBuffer(PixelBuffer* dst, const PixelBuffer* src);
// dst -= the src pixel at (column + xOffset, row + yOffset): a dark frame
// larger than the image is used at the sub-frame's place. Refused for a
// negative offset or a src too small to cover dst there.
void SubtractBuffer(PixelBuffer* dst, const PixelBuffer* src, int32_t xOffset, int32_t yOffset);
// dst /= a float divisor of the same size; a divisor sample of 0 (or <= 0
// for an unsigned 16-bit dst) gives 0.
void DivideBuffer(PixelBuffer* dst, const PixelBuffer* divisor);

// Constant operations. Integer types use k = c truncated toward zero and
// held inside the type; float types use c. The 8-bit types stay.
void AddConstant(PixelBuffer* buffer, double c);
void MultiplyConstant(PixelBuffer* buffer, double c);
// Only when k >= 2 (integer types) or c >= 1 (float types).
void DivideConstant(PixelBuffer* buffer, double c);
void ClipBelow(PixelBuffer* buffer, double c);
void ClipAbove(PixelBuffer* buffer, double c);

// B, G and R of every (4,-32) pixel replaced by their square roots.
void SqrtChannels(PixelBuffer* buffer);
// Adds a frame pixel into the mean only where B, G and R each differ from
// the reference by less than the tolerance pixel's B; all (4,-32).
void AddWithinTolerance(PixelBuffer* mean, const PixelBuffer* reference, const PixelBuffer* tolerance,
                        const PixelBuffer* frame);
