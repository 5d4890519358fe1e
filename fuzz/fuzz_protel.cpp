// Fuzz target for the Protel importer's three forms (filters/boardimport.h); the body is import_fuzz.h's.
#include "filters/boardimport.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return importfuzz::Run("protel", "input.pcb", data, size, ImportProtelPcb, kFileTypeProtel, "PCB FILE 4\n");
}
