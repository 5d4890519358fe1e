// The lunar image sequencer's rules without its dialog and thread: the run's
// parameters read from the dialog's texts, the source list, where each
// frame's cut-out is centred, the output names and types, the colour
// statistics line and the corner overlays. The worker and the dialog that
// pace a run over these are not here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/pixelbuffer.h"

struct MoonSequenceParams {
    std::string sourceFolder;
    std::string sourceMask;
    std::string outputMask;
    std::string cornerImage[4];   // upper left, upper right, lower left, lower right
    int32_t targetRadius = 0;
    double midCentreX = 0, midCentreY = 0;
    double skewX = 0, skewY = 0, skewFrames = 0;
    double sizeX = 0, sizeY = 0;
    double scale = 1;
    int32_t fileType = 3;
};

// The numbers of a dialog text: each skips to the next digit and reads a
// number there; with `signedValues` the skip also stops at "-", which makes
// the number negative. Missing numbers read as 0. "1280x960" gives 1280 and
// 960; "-849,209/77" (signed) gives -849, 209 and 77.
std::vector<double> ReadMoonNumbers(const char* text, int count, bool signedValues);

// Fills the numeric fields from the dialog's texts (radius, "x,y" mid
// centre, "x,y/frames" skew, "WxH" size, scale).
void ReadMoonSequenceNumbers(MoonSequenceParams& p, const char* radius, const char* midCentre, const char* skew,
                             const char* size, const char* scale);

// The field a run cannot start with: MOON_SIZE (the image size) when either side
// is below one pixel or larger than an image can be; 0 when the parameters
// can run.
int MoonSequenceParamsError(const MoonSequenceParams& p);

// The offset of frame k of n in pixels: skew / skewFrames × (k − n/2) +
// mid centre, or the mid centre alone when skewFrames is 0.
void MoonFrameOffset(const MoonSequenceParams& p, int k, int n, double* offX, double* offY);

// The scale a run uses: 1 for a scale below 0.2 or from 2 on (and for one
// that is not finite).
double MoonOutputScale(double scale);

// Output types by the combo's index; any other index is FITS.
struct MoonOutputType {
    const char* extension;   // ".fit", ".bmp", ".gif", ".jpg", ".png"
    int editorKind;          // 8 astro for FITS, else 7 pixel
    uint16_t fileType;       // FileTypeCode of the save
};
MoonOutputType MoonOutputTypeOf(int index);

// folder + "\\" + mask + "-" + the frame number with at least three digits
// (12 gives "012", 1000 gives "1000", so no later frame overwrites an
// earlier one) + the type's extension.
std::string MoonOutputName(const std::string& folder, const std::string& mask, int frame, int fileType);

// The folder's files matching the mask, in ascending case-insensitive name
// order; empty when none match or the folder cannot be read.
std::vector<std::string> ListMoonSources(const std::string& folder, const std::string& mask);

// The statistics of one float colour (4,-32) source: dim (mean below 500)
// and bright (2000 and more) pixels above the luminance low level, each
// class's mean normalised by the colour levels, stretched by the gamma and
// given as hue, saturation and value. A class without pixels, or levels
// whose low and high are equal, give 0, never a NaN.
struct MoonStatistics {
    int64_t dim = 0, bright = 0;
    double dimHsv[3] = {0, 0, 0};
    double brightHsv[3] = {0, 0, 0};
};
// 0 (nothing filled) for a null image or another type.
int MeasureMoonColours(const PixelBuffer* image, MoonStatistics* s);
// "|File Name|Dim|H|S|V|Bright|H|S|V\r\n", the log's first line.
extern const char kMoonLogHeader[];
// "|name|dim|h|s|v|bright|h|s|v\r\n", counts as integers, colours with 5 decimals.
std::string MoonStatisticsLine(const std::string& name, const MoonStatistics& s);

// Lays the 24-bit colour corner image into a corner of the float colour
// output (bit 0 right, bit 1 bottom), pure green (0, 255, 0) transparent,
// scaled into the output's luminance levels. 1 when drawn; 0 for a missing
// buffer, another type, or an image that does not fit.
int DrawCornerOverlay(PixelBuffer* output, const PixelBuffer* corner, int cornerIndex);
