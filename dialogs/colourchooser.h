// The colour chooser's portable half: the picture of all hues from black
// through the pure hue to white, the colours of its 64 swatches and 16
// greys, and the rules by which its Red, Green and Blue fields, scroll bars
// and samples follow each other. win32/colourchooser.cpp is the dialog.
#pragma once

#include <cstdint>
#include <vector>

#include "render/backbuffer.h"

#include "resources/dialogs.rh"

constexpr int kPictureWidth = 768;
constexpr int kPictureHeight = 256;

constexpr int kFirstSwatchId = CHOOSER_SWATCH(0);   // + 16r + 4g + b
constexpr int kFirstGreyId = CHOOSER_GREY(0);       // 16 greys
// The colour under the mouse, the chosen components, their scroll bars and
// each component alone, by component (red, green, blue).
constexpr int kChoiceIds[3] = {CHOOSER_CHOICE(0), CHOOSER_CHOICE(1), CHOOSER_CHOICE(2)};
constexpr int kSelectionIds[3] = {CHOOSER_SELECTION(0), CHOOSER_SELECTION(1), CHOOSER_SELECTION(2)};
constexpr int kScrollIds[3] = {CHOOSER_SCROLL(0), CHOOSER_SCROLL(1), CHOOSER_SCROLL(2)};
constexpr int kViewIds[3] = {CHOOSER_VIEW(0), CHOOSER_VIEW(1), CHOOSER_VIEW(2)};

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
