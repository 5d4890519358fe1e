// Painting a text view into memory: the visible lines of the window's
// document, each cut into tokens by its language mode and drawn in their
// colours from a cache of glyphs, then the marked block inverted. The window
// copies the result to the screen; tests compare it with golden images.
#pragma once

#include <cstdint>
#include <string>

struct EditingWindow;

// A 32-bit 0x00RRGGBB pixel area, rows top-down, `stride` pixels apart.
struct TextCanvas {
    uint32_t* pixels;
    int width, height, stride;
};

// The font of text views: a face and its cell height in pixels (the zoom).
struct TextFontSpec {
    std::string face;
    int cellHeight;
};
extern TextFontSpec ScreenFont;
// The font of preview sub-windows (a file dialog's preview), which a click
// grows and a right click shrinks.
extern TextFontSpec PreviewTextFont;
// The font the window paints with: the preview font in a sub-window, else
// the screen font.
TextFontSpec& TextFontOf(const EditingWindow* window);

constexpr uint32_t kTextBackground = 0xFFFFFF;   // the window colour
constexpr int kSmallestFontHeight = 1;
constexpr int kLargestFontHeight = 63;

// The ink laid over a pixel with the coverage `alpha` (0 none, 255 all),
// channel by channel, rounded: how anti-aliased glyphs are drawn.
uint32_t BlendInk(uint32_t under, uint32_t ink, unsigned alpha);

// CharWidth and LineHeight of the window from the font (and the glyph cache
// made ready for it).
void MeasureTextFont(EditingWindow* window, const TextFontSpec& font);

// Draws the window's visible lines into the canvas, whose size is the view's
// client area. Refreshes TopLineCell and CaretLineCell and raises
// TextLineCount to every painted line's index; it never lowers it, so the
// line below the last one that a recount allows stays reachable. 0.
int PaintTextWindow(EditingWindow* window, const TextCanvas& canvas);
