// Describing a document: counting its elements and estimating the memory it
// takes (the file information tip and dialog), naming its format in words,
// and choosing the text editor's syntax-colouring mode from its file name.
// Showing the counts belongs to the frame and the dialogs.
#pragma once

#include <cstdint>
#include <string>

#include "core/cell.h"
#include "core/textcursor.h"

// What CountElements finds in a document.
struct ElementCounts {
    uint32_t lines;                   // Line and Fill items
    uint32_t arcs;                    // Arc and Spiral items
    uint32_t vias;                    // Pads whose type's low three bits are 3
    uint32_t throughHolePads;         // other Pads without the surface bit
    uint32_t surfaceMountPads;        // other Pads with the surface bit
    uint32_t connectedPads;           // Pads but vias that carry a signal
    uint32_t texts;                   // Text items
    uint32_t pixelArrays;             // PixelArray items, inside every Component too
    uint32_t throughHoleComponents;   // more through-hole than surface-mount pads
    uint32_t surfaceMountComponents;  // more surface-mount than through-hole pads
    uint64_t memoryBytes;             // the estimate, bytes; 64 bits so large images do not wrap
    uint32_t words;                   // runs of characters above the blank in the text lines
    uint32_t textLines;               // TextLines
    uint32_t layerRecords;            // Layer HeaderRecords
};

// Walks the document's list once (into every Component) and fills the
// counts; answers the memory estimate. Items inside a Component whose name
// is missing, empty or begins with "$" (a logo, a drawing aid) are left out
// of the item and pad counts, but not of the pixel arrays or the memory.
// The memory estimate is 16 bytes for every Cell visited (items and their
// sub-cells, Component and inner-list heads, TextLines and their text cells,
// HeaderRecords with at most 256 sub-cells each, the DefaultComponent record
// 32 bytes), plus for every image of a PixelArray its header, row table and
// pixels. A null head gives all zeros.
uint64_t CountElements(Cell* dataFile, ElementCounts* counts);

// A FileTypeCode: two letters, the first in the high byte ("C6" = 0x4336).
constexpr uint16_t FileTypeCodeOf(char first, char second) {
    return uint16_t((uint8_t(first) << 8) | uint8_t(second));
}

// Appends the name of the document's format ("TAVREL V6 PCB", "ASCII Text",
// "Unknown Pixel Array") chosen by its editor kind and FileTypeCode; answers
// the characters written (0 for a null head).
int FileKindName(OutCursor& out, const Cell* dataFile);

// Syntax-colouring modes of text documents.
enum TextSyntaxMode {
    kSyntaxNone = 0,        // a text document of no known kind
    kSyntaxAssembler = 1,
    kSyntaxCLike = 2,
    kSyntaxVhdl = 3,
    kSyntaxHtml = 4,        // HTML, XML and PHP
    kSyntaxOther = 5,       // a document of another editor kind
    kSyntaxHelpText = 7,    // context-help texts
    kSyntaxTex = 8,
    kSyntaxPlainText = 9,
};

// The document's file name from its last "." on (the whole name when it has
// none); empty when the document has no FileNameRecord.
std::string FileNameTail(const Cell* dataFile);

// The mode by the extension of the document's file name (from its last ".",
// compared ignoring case); a name without a known extension gives
// kSyntaxNone in a text document and kSyntaxOther in any other. 0 for null.
int TextSyntaxKind(const Cell* dataFile);
