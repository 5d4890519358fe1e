// The pixel edits that the Edit menu calls, declared here for the handlers
// and defined by the pixel editor (zodariv/), which sits above commands/.
#pragma once

#include <cstdint>

#include "core/cell.h"

struct EditingWindow;

// Keeps the current image in the alternate slot, then filters each pixel
// from its 3 by 3 neighbourhood there (edges repeated): operation 1 the
// minimum, 2 the maximum, 3 the mean. 1, or 0 for a null window or item or
// one without a current image.
int ApplyConvolution3x3(EditingWindow* window, Cell* item, int operation);

// Pixel margins in the order left, top, right, bottom: a positive count
// removes columns or rows, a negative one adds a zero border.
struct PixelMargins {
    int32_t left, top, right, bottom;
};

// Answers 1 after the change. 0, changing nothing, for a null item or
// margins, no current image, all margins 0, margins that leave no pixel, or
// a result beyond the PixelBuffer limits. keepOld 1 leaves the previous
// buffer to the caller (for its undo record); 0 frees it.
int CropPixelArray(Cell* item, const PixelMargins* margins, int keepOld);

// ---- Pixel commands that make new documents of the window (the new
// document is not made active; the source is left as it was).

// What the pixel operation dialogs hand back besides their answer.
struct PixOperationValues {
    // Colour alignment, in pixels: horizontal shift of red, green, blue
    // (positive to the right), vertical shift (positive up), coma (positive
    // enlarges the channel radially).
    float colourAlign[9];
    // The LRGB frames: documents chosen for red, green, blue, luminance and
    // the colour image; null for none.
    Cell* frames[5];
    // "Select Image": the pixel array selected when the list opens.
    Cell* referenceArray;
    // The stacking wizard's parameters, shown and stored by its three
    // templates: the deviant-pixel limit, the skew over a file count, and
    // the colour type forced on light frames with its pattern offsets.
    double deviationLimit;
    int32_t horizontalSkew, verticalSkew, skewFileCount;
    int32_t colourType, colourXOffset, colourYOffset;
};
// The modal parameter dialog of the command on the window's frame
// (trapezoid, pin/barrel, colour alignment, LRGB frames), by its code.
// Answers 0 when escaped; the packed amounts (vertical << 16 | horizontal
// & 0xFFFF) of the distortions, 0 for both 0; 1 for colour alignment; the
// frame flags of the LRGB choice (0x1 red, 0x2 green, 0x4 blue, 0x8
// luminance, 0x10 colour image). The shell defines it.
intptr_t RunPixOperationDialog(EditingWindow* window, uint32_t code, PixOperationValues* values);

// The modal "Select Pixel Array" list on the window's frame: 0 for
// Escape, -1 for its none row, else the chosen PixelArray item of any of
// the window's documents. The shell defines it.
intptr_t RunPixSelectionDialog(EditingWindow* window);

// The modal "Pixel Array StackUp" list on the window's frame: 1 after
// Confirm stored the new drawing order of the active document's pixel
// arrays, 0 for Escape. The shell defines it.
intptr_t RunPixStackupDialog(EditingWindow* window);

// Subtracts the chosen image from the target's current image (or divides
// it by the chosen one) and recomputes the display levels. The chosen item
// itself, a size that differs and, for the subtraction, another pixel type
// are refused with their message boxes. 1 after the change, else 0.
int SubtractOrDivideImage(EditingWindow* window, Cell* target, Cell* chosen, bool divide);
// De-mosaics the target's one-channel frame with the pattern's column and
// row phase into a new float colour document named like the active one
// (made unique). 1, or 0 for a source that is not a one-channel frame.
int DemosaicIntoDocument(EditingWindow* window, Cell* item, int columnPhase, int rowPhase);

// "&Flatten": the drawing under the active document's first image becomes
// a new pixel document of the window (shell/flatten.h). 1 when the new
// document was made and shown, else 0 (after "Beop"). The shell defines it.
int FlattenDrawing(EditingWindow* window);

// Opens the modeless Image Processing dialog of the window on the pixel
// array (it keeps its handle in the window's ZodAriv tool slot while open).
// 1 when it opened. The shell defines it.
int OpenImageProcessingDialog(EditingWindow* window, Cell* item);

// Four one-channel documents "L_", "R_", "G_" and "B_" beside the active
// document from the item's (4,8) or (4,-32) image. Answers 4; 0 for an
// image of another type, or (after a message box) for no PixelArray.
int SplitLrgb(EditingWindow* window, Cell* item);
// One colour document from the first PixelArray of each frame document
// (red, green, blue, luminance, colour image; null for none), named after
// the reference frame's document without its "L_"-like prefix. 1, or 0
// when no frame gives an image or the frames are integer ones.
int CombineLrgb(EditingWindow* window, Cell* const frames[5]);
// Keystone and pin-cushion/barrel corrections into a new float colour
// document "Z_" + name + ".fit" of W + 2|h| by H + 2|v| pixels. 1, or 0
// for no PixelArray or current image and for amounts or sizes refused.
int CorrectTrapezoid(EditingWindow* window, Cell* item, int horizontal, int vertical);
int CorrectPinBarrel(EditingWindow* window, Cell* item, int horizontal, int vertical);
// Red, green and blue moved and scaled radially by their nine parameters
// (see PixOperationValues) into a new float colour document "K_" + name +
// ".fit"; the window's reference point pairs become those of the last
// channel that moved. 1, or 0 as above.
int AlignColourChannels(EditingWindow* window, Cell* item, const float* parameters);
