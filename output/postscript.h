// The PostScript writer: one graphic document as a single level 2 page, to
// an output file or as a raw job to the printer; and the page content that
// the PDF writer shares: every printable item, layer by layer, in the
// layers' print colours, through the vector path and text operations.
#pragma once

#include <cstdint>

#include "core/bufferedfile.h"
#include "core/cell.h"
#include "output/printer.h"
#include "output/printsetup.h"
#include "output/vectorpath.h"

struct EditingWindow;

// What an export answers: refused or failed (the user was told), written,
// or nothing written because the region is empty.
constexpr int kExportFailed = 0;
constexpr int kExportWritten = 1;
constexpr int kExportEmptyRegion = 2;

struct PostScriptState {
    Cell* Document = nullptr;
    const PrinterCaps* DeviceContext = nullptr;   // null when a file is written
    double OriginX = 0, OriginY = 0;               // world point at page 0, 0
    VectorPage Page;   // Buffer, Cursor, the file or printer, Scale, region, Flags, path state
};

// How the page content turns a Layer record into its colour.
enum LayerColourRule {
    kLayerColourPostScript,   // print colour complemented (as stored when negative)
    kLayerColourPdf,          // as PostScript; with colour depth 0 the screen colour
};

// Writes the active document of the window as PostScript: into `file` when
// it is open for writing, else to the printer of the print set-up. Scale:
// the Print record's Scaling in inches on paper per inch of the drawing,
// turned into inches per world unit through the window's units; on a
// printer the scale modes apply. Refused (beep, kExportFailed) without a
// window, a document, or a file or printer; a printer step that fails
// aborts the job and shows the system's message (kExportFailed); a failed
// write answers kExportFailed. An empty region writes nothing.
int ExportDrawingPostScript(EditingWindow* window, BufferedFile* file);

// Writes the whole page from a prepared state (document, sink, origin,
// Scale, region and Flags set): header, set-up, macros, content, closing.
// 1, or 0 when a write failed.
int WritePostScriptPage(PostScriptState& state);

// Writes every printable item of the document, highest layer first, with
// the layer colour rule, sending the buffer on after each item once it
// holds 32 KB.
void DrawPageContent(VectorPage& page, Cell* document, LayerColourRule rule);

// Starts the page of a drawing export in the dialect: the print set-up of
// the window's document (into setup), its flags, the output region (into
// region) and the scale in inches per world unit. False when the region is
// empty; nothing is written either way.
bool StartExportPage(EditingWindow* window, VectorPage& page, VectorDialect dialect, PrintSetup* setup,
                     OutputRegion* region);
// The document's name as it goes into a page description: the file-name
// record's text, control characters dropped.
std::string DocumentTitle(Cell* document);
