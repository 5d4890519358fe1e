// The GIS data window's portable side: which map feature lies under the
// cross-hair, the attribute table of its layer ('|'-separated rows in a
// text file beside the map, named after the layer), the record of the
// feature read from it, the picture it names, and the view exchange of the
// window's caption double click. The dialog (win32/gisdata.cpp) only shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/cell.h"
#include "core/editwindow.h"

struct BufferedFile;

constexpr int kGisColumns = 12;            // columns kept from a table row
constexpr int kGisShownRows = 10;          // rows the window has
constexpr size_t kGisTablePathSize = 304;  // the attribute file's path, its NUL included
constexpr size_t kGisPicturePathSize = 256;

// One query's record: the labels and values of the first twelve columns,
// the special columns (Web, Image, GIS in column 1 or later) apart.
struct GisRecord {
    std::string labels[kGisColumns];   // column name and ":"
    std::string values[kGisColumns];   // column 0: the key; empty when no record was found
    int webColumn = -1, imageColumn = -1, gisColumn = -1;
    std::string web, image, gis;       // the special columns' values, '/' of Image turned to '\'
    std::string webSite;               // "Web Site:" before the header row
    int columns = 0;                   // columns of the header row (0: no header row)
    bool found = false;                // a row with the key was read
    std::vector<int> rows;             // the columns shown, in order, at most kGisShownRows
};

// The key of a feature's text: up to its first '|', at most 64 characters,
// every character 255 after the first turned into a blank.
std::string GisKey(const char* text);

// Reads the attribute table from the open file: the labels from the header
// row, then the data rows until the first whose key equals `key` (letter
// case aside). Values of column 0 and of the kept columns are filled;
// `rows` lists the columns to show.
void ReadGisTable(BufferedFile* file, const std::string& key, GisRecord* record);

// The attribute file of a layer: the document's folder, the layer name and
// ".txt". Its length, or 0 (out empty) when the document has no folder, the
// name is not a plain file name or the path does not fit `size`.
size_t GisTablePath(const char* documentPath, const char* layerName, char* out, size_t size);

// The picture an Image value names, as the window opens it: a relative
// path inside the document's folder, prefixed with that folder, when the
// file can be opened; empty otherwise: no value, a path that leaves the
// folder (a drive, "\\", "..", a device), a missing file, or a path longer
// than kGisPicturePathSize.
std::string GisPicturePath(const char* documentPath, const std::string& image);

// A view kept for the caption exchange: zero values fit the document at the
// next repaint.
struct GisSwapView {
    double zoom = 0;
    WorldPoint origin = {0, 0};
};

// What the window keeps between queries.
struct GisWindowState {
    Cell* GisShownItem = nullptr;   // the feature last shown: found again, it changes nothing
    std::vector<std::pair<const Cell*, uint16_t>> markedLayers;  // (document, layer) without table
    GisSwapView mainSwap, pictureSwap;
    bool exchanged = false;   // the map is in the picture window
};

// The outcome of a query.
enum GisQueryAnswer {
    kGisQueryStopped = 0,   // nothing to show anew: the window keeps what it shows
    kGisQueryRead = 1,      // the record was read into `record`
};

// A query at the main window's cross-hair: the Text (else Fill) within one
// pixel, the current layer preferred; stops for no document, no feature,
// the feature shown last, a layer unknown, marked or without name, a
// feature without text, and a table that cannot be opened (the layer is
// then marked, so that it is not tried again). Otherwise the record is read
// and its picture resolved into `picture`, and `layerName` is the layer's.
int QueryGisRecord(EditingWindow* main, GisWindowState* state, GisRecord* record, std::string* layerName,
                   std::string* picture);

// Placing a picture of `dx` x `dy` world units in an area `width` pixels
// wide: a picture not wide (dx * 0.75 < dy) is fitted to the width; a wide
// one gets an area 1.618 times as high as wide, fitted to its height, and
// pans. A picture without extent keeps `height` and zoom 0.
struct GisPicturePlace {
    int height;   // the area's new height, pixels
    double zoom;  // the picture window's zoom
    bool pans;    // a wide picture sweeps across the window
};
GisPicturePlace PlaceGisPicture(int width, int height, double dx, double dy);

// The caption double click's exchange is the shell's: SwapDocumentViews
// (dialogs/shellcalls.h).
