// The manufacturing files of a board as its GerberOut and GerberFile
// records set them up: one RS-274X (extended Gerber) photo-plot file per
// layer file, the Excellon drill file and a short listing, each named after
// the document with the file's suffix as extension and written beside it.
// A layer file draws the items of its source layers as the output
// rasteriser draws them, so that a plotted layer and a printed one agree:
// copper files add every through-hole pad and clear its hole, masks swell
// and paste files shrink their pads by the GerberOut values. The set-up
// itself is gerbersetup.h's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cell.h"

struct EditingWindow;

// One enabled output file, as its GerberFile record holds it.
struct GerberFileJob {
    uint8_t type = 0;              // the Gerber file type; bit 3 the bottom side
    std::string suffix;
    bool option = false;           // the record's option marker
    std::vector<uint16_t> layers;  // source layers
};

// The files of the document's GerberFile records in Sequence order; records
// without a type or suffix are left out.
std::vector<GerberFileJob> GerberFileJobs(Cell* document);

// What the writers need besides the document.
struct GerberWriteContext {
    double inchesPerUnit = 1;   // the document's world unit in inches
    uint16_t flags = 0;         // GerberOut's: millimetres, no file/date stamp
    std::string stamp;          // the file/date stamp line's text (without the stamp flag)
    double maskSwell = 0, pasteShrink = 0, planePadSwell = 0, planeHoleSwell = 0;   // world units
};

// The context of a document: GerberOut's flags and lengths (zero when
// missing) and the stamp made of `name` and the local time.
GerberWriteContext GerberContextOf(Cell* document, double inchesPerUnit, const std::string& name);

// The text of one file: a Gerber layer file, the Excellon drill file (type
// 4) or the listing (type 7).
std::string GerberFileText(Cell* document, const GerberFileJob& job, const GerberWriteContext& context);

// Writes every enabled file beside the window's document (its name's stem,
// "." and the suffix), each through a temporary file that replaces the
// target only when whole. Answers the number written; 0 when there were
// none, or after a file that could not be written or whose suffix holds a
// path character (told with "File Error"; the files before it stay).
int RunGerberOutput(EditingWindow* window);
