// The Print record of a graphic document as the output drivers read it:
// the Flags word with its fields, the Scaling, the manual Bounds and the
// transparency colour; and the output region it names in a window.
#pragma once

#include <cstdint>

#include "core/cell.h"

struct EditingWindow;

// Fields of the Flags word.
enum SourceRegion : uint32_t {
    kManualRectangle = 0,
    kBlockRectangle = 1,
    kVisibleArea = 2,
    kEntireFile = 3,
};
enum ScaleMode : uint32_t {
    kPrintToScale = 0,
    kScaleToX = 1,
    kScaleToY = 2,
    kScaleToPage = 3,
};
enum OutputType : uint32_t {
    kDibToPrinter = 0,
    kPixelFile = 1,
    kPostScriptToPrinter = 2,
    kPostScriptFile = 3,
    kPdfFile = 4,
};
constexpr uint32_t kUseScreenBackground = 0x10;
constexpr uint32_t kCentreOnPage = 0x20;
constexpr uint32_t kMirrorImage = 0x40;
constexpr uint32_t kNegativeImage = 0x80;
inline uint32_t SourceRegionOf(uint32_t flags) { return flags & 3; }
inline uint32_t ScaleModeOf(uint32_t flags) { return (flags >> 2) & 3; }
inline uint32_t ExcludedDataTypesOf(uint32_t flags) { return (flags >> 8) & 0xFF; }
inline uint32_t ColourDepthCodeOf(uint32_t flags) { return (flags >> 16) & 0xFF; }
inline uint32_t OutputTypeOf(uint32_t flags) { return flags >> 24; }

// Sub-cell tags of the Print record.
constexpr uint8_t kPrintFlagsTag = 33;
constexpr uint8_t kPrintScalingTag = 34;
constexpr uint8_t kPrintBoundsTag = 35;   // 35 to 38: x min, y min, x max, y max
constexpr uint8_t kPrintTransparencyTag = 39;
// The Display record's background colour sub-cell.
constexpr uint8_t kDisplayBackgroundTag = 36;

struct PrintSetup {
    uint32_t Flags = 0;
    double Scaling = 1;         // 0 or less reads as 1.0
    double Bounds[4] = {};      // x min, y min, x max, y max
    int32_t TransparencyColour = -1;   // -1: none
};

// Reads the document's Print record without changing the document: a
// missing record or sub-cell reads as 0 (Scaling as 1.0).
PrintSetup ReadPrintSetup(Cell* head);

// The output region of the Print record in the window, world units. A block
// region without a block falls back to the visible area, and `flags`' region
// bits then say so. 1 when the region is not empty (min < max both ways).
struct OutputRegion {
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};
int FindOutputRegion(EditingWindow* window, uint32_t* flags, const PrintSetup& setup, OutputRegion* region);

