// The ESRI shape file importer (see shapefile.cpp).
#pragma once

#include <cstdint>

#include "core/bufferedfile.h"
#include "core/cell.h"

struct EditingWindow;

constexpr uint16_t kFileTypeShape = 0x5346;   // "SF"

// Shape types the importer reads; a file of any other type is refused.
enum ShapeType { kShapeNull = 0, kShapePoint = 1, kShapePolyline = 3, kShapePolygon = 5 };

// A shape file (points, polylines or polygons): 0x45346, or 0 when the file
// is not one. The content is tested whatever code is asked for.
uint32_t ImportShapeFile(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                         uint16_t code);

// Turns the big-endian word into the machine's order in place; the same
// pointer.
uint32_t* ReadBigEndian32(uint32_t* word);
