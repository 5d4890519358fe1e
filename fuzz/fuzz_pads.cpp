// Fuzz target for the PADS PowerPCB importer (filters/boardimport.h); the body is import_fuzz.h's.
#include "filters/boardimport.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return importfuzz::Run("pads", "input.asc", data, size, ImportPadsPcb, kFileTypePads,
                           "!PADS-POWERPCB-V5.0-BASIC!\n");
}
