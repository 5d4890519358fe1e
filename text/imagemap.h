// HTML client-side image maps as graphic documents: the import turns the
// images a page uses with a map into PixelArray items stacked top-down and
// every AREA of their maps into a region item on its image (a filled
// rectangle or polygon, or a circle), so the image-map editor (kind 9) can
// edit them beside the page's lines; the export writes the regions back as
// MAP and AREA lines and returns the document to text. Pictures are read
// only from inside the page's folder.
#pragma once

#include <string>

#include "core/foldernames.h"

struct EditingWindow;

// One image pixel in world units.
constexpr double kImageMapPixel = 0.01;

// Builds the image-map document from the window's HTML text document and
// answers the number of regions built. With no loadable mapped image the
// answer is 0 and the document stays text (only the items, layers, signals
// and format records of an earlier import are gone). Otherwise the
// document's kind is the image map's, and the caller shows it.
int ImportImageMap(EditingWindow* window);

// WriteImageMap, the export, is declared by the save (format/savefile.h),
// which calls it, and defined here.

