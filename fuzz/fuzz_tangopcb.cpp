// Fuzz target for the Tango board importer (filters/boardimport.h); the body is import_fuzz.h's.
#include "filters/boardimport.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return importfuzz::Run("tangopcb", "input.pcb", data, size, ImportTangoPcb, kFileTypeTangoPcb, ";Tango-PCB\n");
}
