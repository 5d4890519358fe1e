// What a graphic document loses when it is saved in a foreign format: the
// loss scan over its items, the rule of each FileTypeCode, and the text of
// the "Export Filter Warning" that the save entry shows before it writes.
#pragma once

#include <cstdint>
#include <string>

#include "core/cell.h"

// Loss flags: one bit per kind of content, each with its line in the warning.
constexpr uint32_t kLossLines = 0x1;            // every Line or Fill
constexpr uint32_t kLossBigFills = 0x2;         // Fills beyond the format's vertex limit
constexpr uint32_t kLossArcs = 0x4;             // every Arc
constexpr uint32_t kLossEllipses = 0x8;         // Arcs that are not circular
constexpr uint32_t kLossSpirals = 0x10;
constexpr uint32_t kLossPads = 0x20;
constexpr uint32_t kLossTexts = 0x40;
constexpr uint32_t kLossPixelArrays = 0x80;
constexpr uint32_t kLossEmbeddedPixels = 0x100; // images changed or without a file of their own
constexpr uint32_t kLossComponents = 0x200;
constexpr uint32_t kLossColors = 0x400;         // items with a Color attribute
constexpr uint32_t kLossParameterRange = 0x800; // parameter numbers the format lacks
constexpr uint32_t kLossLongParameters = 0x1000;

// What the scan finds.
struct LossScan {
    uint32_t flags;            // kLoss* bits of the content (kLossBigFills and the
                               // parameter bits are the rule's to add)
    int largestFill;           // most outline vertices of one Fill
    uint32_t parameterNumbers; // bit n: a Component has parameter record n (n below 32)
    int longestParameter;      // the longest parameter text, in text cells
};

// Scans the document's items, descending into Components.
LossScan ScanExportLosses(Cell* head);

// The figures a rule adds to the warning.
struct LossReport {
    uint32_t flags;
    int fillLimit;       // N of "Filled solids with more than N vertices.", 0: all
    int parameterFrom;   // N1 and N2 of "Component parameters N1 ~ N2."
    int parameterTo;
    int parameterBytes;  // N of "Component parameters longer than N bytes."
};

// Applies the rule of the FileTypeCode to the scan: removes the bits the
// format keeps and adds those of its limits.
LossReport ApplyLossRule(const LossScan& scan, uint16_t code);

// The warning's text for the target (its name is shown without the
// folder); empty when nothing is lost.
std::string ExportLossMessage(const char* fileName, const LossReport& report);

// 1 when a save of the editor kind under the code is checked for losses:
// kinds 2 to 6, codes other than "C5", "C6" and "PD".
int ChecksExportLosses(int editorKind, uint16_t code);
