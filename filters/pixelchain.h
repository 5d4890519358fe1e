// The table of image formats that the reader and writer chains walk, and
// the dispatch of a FileTypeCode to its reader and writer. The chains
// themselves are declared in format/chains.h for the open sequence and the
// save entry.
#pragma once

#include <cstdint>
#include <string>

#include "core/bufferedfile.h"
#include "core/cell.h"
#include "core/pixelbuffer.h"

struct EditingWindow;

// One image format, in the order the reader chain tries them.
struct PixelFormat {
    uint16_t code;      // FileTypeCode
    uint8_t readerKind; // EditorKind the reader answers (7 pixel, 8 astro)
    bool hasWriter;     // a writer of its own; the others save as pixel text
    const char* name;
};
extern const PixelFormat kPixelFormats[];
extern const int kPixelFormatCount;

// The row of the code, or null.
const PixelFormat* FindPixelFormat(uint16_t code);

// The reader or writer of a format's row (not the requested code: that is
// passed on for the reader to test). A format whose reader or writer is not
// there answers 0.
uint32_t CallPixelReader(uint16_t format, EditingWindow* window, Cell* target, BufferedFile* file,
                         const char* fileName, uint16_t code);
uint32_t CallPixelWriter(uint16_t format, EditingWindow* window, PixelBuffer* buffer, BufferedFile* file,
                         const char* fileName, uint16_t code);

// The FileTypeCode an image file's name proposes by its extension (".bmp",
// ".fit", ".jpg", ".png", in any case); the own pixel text for any other.
uint16_t PixelImageTypeOf(const std::string& name);

// What a pixel document holds, for its save to an image file.
struct PixelDocumentCensus {
    int images;          // PixelArray items
    int drawn;           // lines, fills, arcs, spirals, pads, texts, components, text lines
    Cell* firstImage;    // the first PixelArray, or null
};
PixelDocumentCensus CountPixelDocument(Cell* head);
