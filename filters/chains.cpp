// The reader chains of foreign formats as the open sequence sees them. The
// image readers, the native readers and the foreign importers are not
// written yet: both chains answer 0 for now.
#include "filters/chains.h"

uint32_t OpenPixelImageDocument(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                                const char* fileName, uint16_t code) {
    return 0;
}

uint32_t RunImportChain(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                        const char* fileName, uint16_t code) {
    return 0;
}
