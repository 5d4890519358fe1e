// Fuzz target for the DVI page reader: any input is refused, leaving the
// DataFile empty and the file at its first byte, or read to at most the page
// limit of pages, each a whole page or one cut to its ink.
#include <cstdint>
#include <cstdlib>

#include "core/datafile.h"
#include "core/items.h"
#include "filters/dvifile.h"
#include "filters/pixelimage.h"
#include "fuzz/decoder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BufferedFile* file = decoderfuzz::OpenInput("dvi", data, size);
    Cell* document = CreateDataFile(nullptr, "pages.dvi", 0);
    if (!document) return 0;
    uint32_t answer = ReadDviPages(nullptr, document, file, "pages.dvi", 0);
    int64_t position = file->offset - file->count + file->position;
    int pages = 0;
    for (Cell* m = NextMember(document); m != document; m = NextMember(m)) {
        if (m->tag == kTagHeaderRecord) continue;   // the document's own records
        PixelBuffer* page = PlacedImage(m);
        if ((m->tag & kItemKindMask) != kItemPixelArray || !page || page->channels != 1 || page->bits != 8 ||
            page->columns > kDviPageColumns || page->rows > kDviPageRows)
            std::abort();
        pages++;
    }
    if (!answer && (pages || position != 0)) std::abort();
    if (pages > kDviPageLimit) std::abort();
    ReleaseCellTree(document->link);
    return 0;
}
