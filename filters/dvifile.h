// The DVI page reader: typesets the pages of a TeX DVI file into 8-bit grey
// images of 8.5 x 11 inches at 300 pixels per inch, one PixelArray a page,
// with characters from the built-in bitmap fonts (dvifonts.h) and rules as
// filled rectangles. A document of one page is cut to its ink.
#pragma once

#include <cstdint>

#include "core/bufferedfile.h"
#include "core/cell.h"
#include "core/pixelbuffer.h"

struct EditingWindow;

constexpr int kDviPageColumns = 2550;
constexpr int kDviPageRows = 3300;
constexpr int kDviCropMargin = 25;   // pixels of white kept around the ink
// A page of 8 MB each: a file with more pages than this is read this far,
// so that a small hostile file cannot ask for gigabytes.
constexpr int kDviPageLimit = 50;

// The reader of the pixel chain: (kEditorPixel << 16) | "DV" whenever the
// file is a DVI file, also when it ends before any page; 0 otherwise. Pages
// are appended to a DataFile target in file order, each named "Page_" and
// its first count register; a PixelArray target takes the first page.
uint32_t ReadDviPages(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName,
                      uint16_t code);

// A DVI position or length in pixels: (p + 7894) / 15788, 15788 DVI units
// to the pixel, rounded to the nearest for positive p.
int32_t DviPixels(int32_t p);

// Cuts a page to the box of its non-white pixels widened by the margin
// within the page: answers a new buffer with the old one's header, or the
// page itself when the box is the whole page (then nothing is freed). The
// old page is freed when a new one is answered; null, with the page freed,
// when the memory cannot be had.
PixelBuffer* CropDviPage(PixelBuffer* page);
