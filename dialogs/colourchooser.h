// The colour chooser's portable half: the picture of all hues from black
// through the pure hue to white, the colours of its 64 swatches and 16
// greys, and the rules by which its Red, Green and Blue fields, scroll bars
// and samples follow each other. win32/colourchooser.cpp is the dialog.
#pragma once

#include <cstdint>
#include <vector>

#include "render/backbuffer.h"

constexpr int kPictureWidth = 768;
constexpr int kPictureHeight = 256;

constexpr int kFirstSwatchId = 5000;   // 5000 + 16r + 4g + b
constexpr int kFirstGreyId = 5064;     // 5064 to 5079
constexpr int kPictureId = 5080;
constexpr int kChoiceIds[3] = {5081, 5085, 5089};      // the colour under the mouse
constexpr int kSelectionIds[3] = {5082, 5086, 5090};   // the chosen components
constexpr int kScrollIds[3] = {5083, 5087, 5091};
constexpr int kViewIds[3] = {5084, 5088, 5092};        // each component alone
constexpr int kWholeSampleId = 5093;
constexpr int kChooserConfirmId = 5099;

// The picture: a top-down 32-bit bitmap header and its pixels, 0x00RRGGBB.
struct ColourPicture {
    BitmapInfoHeader header;
    std::vector<uint32_t> pixels;
};

// The pixel of the picture built with step s (2 for the 768 x 256 picture)
// at column x and row y (rows top-down). Outside the picture 0.
uint32_t ColourPicturePixel(int x, int y, int step);
// A new 768 x 256 picture; the caller keeps it.
ColourPicture* BuildColourChooserPicture();
// Built on first use and kept for the whole run; shared with the thread
// colour window.
extern ColourPicture* ColourChooserPicture;

// The colour of a swatch (5000 to 5063) or grey (5064 to 5079); -1 for any
// other control.
int32_t SwatchColour(int id);
// The picture pixel under a point of the picture control whose client area
// is width x height (the point relative to its top-left corner).
uint32_t PictureColourAt(const ColourPicture* picture, int x, int y, int width, int height);

// A scroll bar request: 0 line up, 1 line down, 2 page up, 3 page down,
// 4 thumb track (to `track`), anything else keeps the position. Answers the
// new position clamped to 0..255; the component is 255 minus it.
int ScrollComponentPosition(int position, int request, int track);
// A typed component kept to its low 8 bits (300 gives 44).
int TypedComponent(const char* text);
// The colour of three components (each kept to 8 bits).
inline uint32_t ColourOfComponents(int r, int g, int b) {
    return uint32_t((r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF));
}
