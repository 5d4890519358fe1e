// The guide star: its measurement in each 64 x 64 guide frame (brightest
// pixel, star test, centroid, turned into arc-seconds on the RA and Dec
// axes), and the target marker that the user places on a star of the guider
// camera's image document. Guide pulses and the guiding loop are elsewhere
// (guidepulse.h, guiding.h).
#pragma once

#include <cstdint>

#include "astro/camerastate.h"

constexpr double kArcsecPerMicronMm = 205.92;   // arc-seconds per micrometre at 1 mm focal length
constexpr float kStarTestLevels = 240.0f;       // luminance levels a frame needs to hold a star
constexpr int kGuideFrameSize = 64;

// Offsets (x, y) of the brightness-weighted centre of the disc of the radius
// around (column, row) of a rendered (4,-32) image, each the mean of
// (offset + 1): a star centred on the pixel gives x = +1, y = -1 (y grows
// upwards). Answers 0, writing nothing, when state or image is missing, the
// radius is below 3 or the disc leaves the image; 1 otherwise.
int StarCentroid(const CameraWindowState* state, const PixelBuffer* image, int column, int row, int radius, double* x,
                 double* y);

// One guide frame's measurement.
struct GuideMeasurement {
    PixelBuffer* image;   // the rendered (4,-32) frame; the caller frees it
    int star;             // 1 when the frame passed the star test
    int column, row;      // the brightest pixel
    int radius;           // of the centroid window
    int centroided;       // 0 when the window left the frame: the brightest pixel was taken
    double px, py;        // pixels from the frame middle, x right, y up
    double ra, dec;       // the guide position, arc-seconds
};

// Arc-seconds per micrometre of the slot's optics (focal length times the
// reducer when it is not 0); 0 when the focal length is not positive.
double GuideScale(const CameraSlot& slot);

// Steps after rendering: the star test on the image's luminance levels, the
// brightest pixel of the inner 48 x 48, the centroid around it and the
// conversion. Without a usable plate scale the position stays in pixels.
// Answers m->star. `image` is only read.
int MeasureGuideImage(const CameraWindowState* state, const CameraSlot& slot, const PixelBuffer* image,
                      GuideMeasurement* m);

// The whole measurement of GuideFrameB: the guide dark frame subtracted at
// the frame's sensor origin, the frame rendered and unmirrored, its display
// levels shown in the level fields and the frame in the guide view, then
// MeasureGuideImage. m->image is null only without memory.
int MeasureGuideStar(CameraWindowState* state, GuideMeasurement* m);

// Draws a rendered guide frame into the guide view of the tab shown
// (GuiderControls::FrameView) when that view is visible and enabled; nothing
// without one. Win32 draws it; the native build counts the calls
// (posix/guideicons_fake.h).
void DrawGuideView(CameraWindowState* state, const PixelBuffer* image);

// The rendered (4,-32) image of a raw (1,16) frame of the slot (grey or
// de-mosaiced), display levels set; the caller frees it. Null without memory.
PixelBuffer* RenderGuideFrame(const CameraSlot& slot, const PixelBuffer* raw, int originX, int originY);

// An 8-neighbour direction code as (dy << 8) | (dx & 0xFF), dx and dy -1, 0
// or +1 (as signed bytes).
uint16_t DirectionOffset(int code);

// ---- The target marker: a Component named "$$TGT", the last member of the
// guider's image DataFile while a guide star is selected; its sub-type byte
// holds the marked star's place in the brightness order.

// The marker of the slot's image document, or null.
Cell* FindTargetMarker(const CameraSlot& slot);
// The centre of the marker's circle in sensor pixels (world units times
// 100, truncated); 0 without a marker.
int TargetMarkerCentre(const CameraSlot& slot, int* x, int* y);
// Appends a new marker around (x, y) (world units) with the star index.
// Null without memory.
Cell* BuildTargetMarker(Cell* dataFile, double x, double y, int index);
// Moves every Line and Arc of the marker by (dx, dy) world units and asks
// the owner window to repaint the place. 0 when the image document's last
// member is not a Component.
int MoveTargetMarker(CameraWindowState* state, int slot, double dx, double dy);
// "Select Guide &Star": marks the next fainter star, or the brightest when no
// marker is there; after the faintest none. 0 (and the "Beop" sound) without
// the image document and its image; 1 otherwise.
int SelectGuideStar(CameraWindowState* state);
