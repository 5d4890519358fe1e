// The PDF writer: one graphic document as a one-page PDF 1.3 file of eight
// fixed objects, the page's pixel arrays as inline images under the paths
// of its lines, fills, arcs, spirals, pads and texts, a cross-reference
// table of exact byte offsets and a trailer.
#pragma once

#include <string>

#include "core/bufferedfile.h"
#include "core/cell.h"
#include "core/decode.h"
#include "output/vectorpath.h"

struct EditingWindow;

struct PdfState {
    Cell* Document = nullptr;
    std::string Title;     // the document's name after its last backslash
    std::string Author;
    std::string Creator;   // the version text
    std::string CreationDate;   // "D:" and the local date and time
    VectorPage Page;       // Buffer, Cursor, Flushed, the file, Scale, region, Flags, background, path state
};

// Writes the active document of the window as PDF into the open file:
// kExportWritten, kExportEmptyRegion (nothing written) or kExportFailed
// (refused with a beep, or a write failed). Scale: the Print record's
// Scaling turned into inches per world unit through the window's units.
int ExportDrawingPdf(EditingWindow* window, BufferedFile* file);
// Writes the whole file from a prepared state. 1, or 0 when a write failed.
int WritePdfFile(PdfState& state);
// Writes one decoded PixelArray as an inline image of the content stream.
int WritePdfImage(PdfState& state, const PixelArrayData& image);

// A text as the inside of a PDF string: "(", ")" and "\" escaped, control
// characters dropped.
std::string PdfStringText(const std::string& text);
