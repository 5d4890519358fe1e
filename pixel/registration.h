// Registration of images by reference points: least-squares fits of a
// WarpTransform to pairs of points (shift, similarity, affine, bilinear),
// and resampling through a transform (a new buffer, a PixelArray's current
// image, or a frame added into a stack's running mean). Quarter turns and
// mirrors, which move whole pixels, are rotate.h's.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/extents.h"
#include "core/pixelbuffer.h"

// Maps a point (x, y) of the output space to the point (X, Y) of the source
// space: X = a x + c y + e + g x y, Y = b x + d y + f + h x y.
struct WarpTransform {
    double a, b, c, d, e, f, g, h;
};

// What a fit produced.
enum TransformKind : int {
    kTransformIdentity = 0,
    kTransformShift = 1,
    kTransformSimilarity = 2,
    kTransformAffine = 3,
    kTransformBilinear = 4,
};

// A ReferencePointPair is four consecutive cells of a sub-cell chain, each
// holding one double: the point (tags 5 and 9) that the fitted transform
// gives for the point of tags 6 and 10. A list is any number of pairs in one
// chain and ends at the first cell that breaks the pattern.
constexpr uint8_t kPairTargetX = 5;
constexpr uint8_t kPairTargetY = 9;
constexpr uint8_t kPairSourceX = 6;
constexpr uint8_t kPairSourceY = 10;

// Puts a pair at the front of the owner's sub-cell chain and answers its
// first cell; null, with the chain as it was, when the pool cannot grow.
Cell* AddReferencePointPair(Cell* owner, double targetX, double targetY, double sourceX, double sourceY);

// The fits fill the transform from the list starting at `first` (null: an
// empty list) and answer the TransformKind they produced. Each needs a
// number of pairs (1, 2, 3, 4) and, with fewer, or when the points cannot
// carry the model (all equal, or on one line for the affine and bilinear
// models), falls back to the next simpler one; so the answer is never a
// transform with an infinite or undefined coefficient.
int ResetTransform(WarpTransform* t);
int FitTranslation(WarpTransform* t, const Cell* first);
int FitSimilarity(WarpTransform* t, const Cell* first);
int FitAffine(WarpTransform* t, const Cell* first);
int FitWarpTransform(WarpTransform* t, const Cell* first);

// x to the power n for n = 0 to 4; 0 for other n.
double IntPower(double x, int n);

// The point whose affine image (g and h ignored) is (X, Y). 0, with `out`
// untouched, when the affine part has no inverse or a coefficient is not
// finite; else 1.
int InvertAffinePoint(double out[2], double X, double Y, const WarpTransform& t);
// Grows the rectangle to take in the inverted point; 0 (unchanged) when it
// cannot be inverted.
int ExtendWarpedBounds(Extents* rect, double X, double Y, const WarpTransform& t);
// The bounding rectangle, in output space, of the source rectangle's four
// corners mapped back through the affine part: the target rectangle that
// holds the whole source image. 0, with `out` untouched, when the affine
// part has no inverse.
int WarpedBounds(Extents* out, const Extents& source, const WarpTransform& t);

// Rectangles name the centres of their first and last pixels: (minX, minY)
// is the first corner and (maxX, maxY) the second, in either direction; the
// step along an axis is +resolution when the second coordinate is not below
// the first, else -resolution. A source rectangle's first corner is the
// centre of the source image's bottom-left pixel.

// Blends the bilinear value of four source pixels (p00 at the point's
// pixel, p10 one column right, p01 one row up, p11 both) at fractions
// (fx, fy) into `out` as its (k + 1)-th sample: out := (k out + value) /
// (k + 1), stored in the type (integers truncated toward zero; (4,8) and
// (4,-32) blend B, G and R and keep the fourth word). Other types: nothing.
void BlendBilinear(uint8_t* out, const uint8_t* p00, const uint8_t* p10, const uint8_t* p11, const uint8_t* p01,
                   double fx, double fy, int channels, int bits, double k);
// Maps the output point (x, y) into the source and, when it falls on the
// source image (up to half a pixel outside its edge pixels' centres),
// blends the source there into `out` as sample k: 1; else 0.
int SampleWarped(uint8_t* out, double k, const Extents& source, const PixelBuffer* buffer, const WarpTransform& t,
                 double x, double y);

// What a long resampling tells the window that started it: called after
// every output row with the rows done and the row count. The pixel editor
// fills the hook with its progress bar; until then nothing is shown.
using PixelProgressPainter = void (*)(void* window, int done, int total);
void SetPixelProgressPainter(PixelProgressPainter painter);

// Sub-samples per axis are bounded, so that a transform shrinking the image
// a thousandfold cannot make one pixel cost a million samples.
constexpr int kMaxWarpSubSamples = 16;

// A new buffer of the target rectangle resampled from the source at the
// source's resolution and type. Both rectangles run between the centres of
// their corner pixels, so a target of 6000 x 4000 pixels spans 5999 x 3999
// pitches (its size is trunc(span / resolution + 1.5) each way), with the source's header (state changed,
// its own size, x and y the target's first corner). Null for a null source,
// a transform with a coefficient that is not finite, an output larger than
// a PixelBuffer can be, or no memory.
PixelBuffer* WarpBuffer(const Extents& target, const Extents& source, const WarpTransform& t,
                        const PixelBuffer* buffer);

// Resamples the current image of an unmarked PixelArray into a new buffer of
// the target rectangle at the resolution (<= 0: the image's own) and
// installs it: the item's resolution, X and Y take the resolution and the
// target's first corner, the slot takes the buffer, its size and AnchorCode
// 0 (bottom left), and an alternate image loses its buffer (it no longer
// matches). Reports progress to the window after every row when one is
// given. Answers the previous buffer, which the caller frees or keeps; null,
// with nothing changed, for a null or marked item, one without a current
// image, and the refusals of WarpBuffer.
PixelBuffer* WarpPixelArray(const Extents& target, const Extents& source, const WarpTransform& t, Cell* item,
                            double resolution, void* progressWindow);
// WarpPixelArray at the image's own resolution, without progress.
PixelBuffer* WarpPixelArraySimple(const Extents& target, const Extents& source, const WarpTransform& t, Cell* item);

// Adds a (4,-32) frame that has the accumulator's geometry, mapped through
// the transform, into the accumulator's running mean: every accumulator
// pixel that maps onto the frame takes the sample with its count word as
// the weight of the mean so far, and its count grows by one. The
// frames-stacked counter is the caller's. 0 for a null argument, a type
// other than (4,-32) or a transform that is not finite; else 1.
int AccumulateWarped(PixelBuffer* accumulator, const PixelBuffer* source, const WarpTransform& t);
