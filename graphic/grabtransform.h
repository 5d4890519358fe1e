// Transforms of what the cursor carries: turning, mirroring, flipping to
// the other board side, scaling and stretching the working copies of the
// GrabList about the cursor point, so that the preview shows the result and
// CommitGrab writes it as one undo step. Also the mirror of a component
// definition in place, and the quarter turn of a schematic symbol that keeps
// its labels upright. Only ApplyGrabTransform and ApplyBlockTransform draw
// (they erase and redraw the preview themselves); callers of the others
// erase the preview before and draw it after.
#pragma once

#include <cstdint>

#include "core/editwindow.h"

// Scale modes: which coordinates and sizes a scale changes.
constexpr int kScaleAll = 0;       // positions on both axes and all sizes
constexpr int kScaleXOnly = 1;     // x coordinates (and a pad's size x)
constexpr int kScaleYOnly = 2;     // y coordinates (and a pad's size y)
constexpr int kScaleNothing = 3;

// Flags of ApplyGrabTransform and of the Block menu's transform.
constexpr uint32_t kTransformMirrorX = 0x1;
constexpr uint32_t kTransformMirrorY = 0x2;
constexpr int kTransformScaleModeShift = 2;   // bits 2-3: the scale mode

// The Block menu's transform of the window (BlockTransform): the numbers
// of its rotation (turns) and scale factor, and its flags.
double BlockTransformRotation(const EditingWindow* window);
double BlockTransformScale(const EditingWindow* window);
uint32_t BlockTransformFlags(const EditingWindow* window);
// No transform: rotation 0, scale 1.0, no flags, both sub-types 0.
BlockTransformState NoBlockTransform();

// Each answers 1, or 0 for an empty GrabList (and where noted).
int RotateGrabQuarter(EditingWindow* window);
// The quarter turn of a schematic symbol carried whole whose labels stand
// in a column beside its body: the body turns, the labels stay upright and
// are set again beside the turned body. 1 when it did the turn; 0 (nothing
// changed) when the document, the list or the labels do not fit.
int DerotateGrabbedText(EditingWindow* window);
int RotateGrab(EditingWindow* window, double turns);   // 0 also for an angle of 0
int MirrorGrabX(EditingWindow* window);
int MirrorGrabY(EditingWindow* window);
// MirrorGrabX that also moves items to the paired layer of the other side
// (Top and Bottom layers of one type, by the first letter of their names).
int FlipToOtherSide(EditingWindow* window);
int ScaleGrab(EditingWindow* window, double factor, int scaleMode);
// A factor of 0 or below counts as 1.
int StretchGrab(EditingWindow* window, double xFactor, double yFactor);
// Rotation (when not 0), scale (when not 0, by the flags' mode), mirror X
// and Y (by the flags), in that order, with the cross-hair and preview
// erased before and drawn again after.
int ApplyGrabTransform(EditingWindow* window, double turns, double factor, uint32_t flags);
int ApplyBlockTransform(EditingWindow* window);
// Mirrors every item of the component that ends the active document about
// x = 0 of its own coordinates. 0 when the last member is not a Component.
int MirrorComponentDefinition(EditingWindow* window);
