// Finding the document that shows a camera's image and the framing reticle
// drawn into it. The camera image document of a slot is the DataFile named
// by the name characters of the slot's Name and " Image"; its first
// unmarked PixelArray item holds the shown (4,-32) image. Both change or
// read a shown document: they run on the camera window's thread.
#pragma once

#include <string>

#include "astro/camerastate.h"

// The reticle's layer and the style and width of its items.
constexpr uint16_t kReticleLayer = 1;
constexpr uint8_t kReticleStyle = 32;
constexpr double kReticleWidth = 0.01;
// The pixel size of the camera image in world units.
constexpr double kCameraPixelSize = 0.01;

// "<name characters of Name> Image": the camera image document's name.
std::string CameraImageDocumentName(const CameraSlot& slot);

// The camera image DataFile of the slot, or null. Sets the slot's
// ImageDataFile, ImageItem and ImageBuffer to what it found (each null when
// missing). Null state or an index outside the slots: null, nothing changed.
Cell* FindChannelImage(CameraWindowState* state, int slot);

// Which frame RenderRawFrame renders.
constexpr int kRenderCameraFrame = 0;
constexpr int kRenderGuideFrameA = 1;
constexpr int kRenderGuideFrameB = 2;

// A new (4,-32) colour image (the caller's) of a raw frame: the guide frame
// A (the focus subframe handed to the processing when there is one) or B, or the slot's frame (its WorkFrame, else the frame handed to the
// processing, else RawFrame). Monochrome and binned frames become grey
// (binned ones after their skipped lines were filled in), colour-filter
// frames are de-mosaiced; with "Star Field Processing" the levels follow
// the stars. Status "Rendering" or "Coloring", then "Idle", when a status
// window is given. Null without a frame, for an unknown filter kind, or
// without memory.
PixelBuffer* RenderRawFrame(CameraWindowState* state, int slot, int source, WindowHandle status);

// Adds (on) or removes (off) the framing reticle of the slot's image
// document: two lines through the middle and four circles about it, on the
// reticle layer, appended on every call. Off removes every line, arc,
// spiral, pad, text and component item and leaves the image. The owner's
// view is repainted when the document is the shown one and something
// changed. Nothing without an ImageDataFile. Answers 0.
int DrawReticle(CameraWindowState* state, int slot, int on);

// Kinds of DrawFrameView.
constexpr int kFrameViewPlain = 0;
constexpr int kFrameViewProfile = 1;   // the frame as a profile view
constexpr int kFrameViewReticle = 2;   // a tilted cross-hair and two circles over it
constexpr int kFrameViewCompass = 3;   // the reticle with N, E, S and W markers

// Draws the buffer scaled to fit the target window's client area with its
// top-left corner there, under the ScreenLock, with the reticle of the kind
// turned by `angle` (turns). 0 when a pointer is null, else 1. Any thread.
int DrawFrameView(EditingWindow* window, WindowHandle target, PixelBuffer* buffer, double angle, int kind);

// Paints the percentage bar value / total into the window: black up to the
// share, white after, the percentage centred. Repaints only when the bar's
// width changed since the last paint of the same window; answers the
// percentage painted (0..100), or 0 when nothing had to be repainted.
int PaintProgressBar(WindowHandle window, int32_t value, int32_t total);
