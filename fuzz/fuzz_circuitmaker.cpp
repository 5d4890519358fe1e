// Fuzz target for the CircuitMaker text importer (filters/textimport.h); the body is import_fuzz.h's.
#include "filters/textimport.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return importfuzz::Run("circuitmaker", "input.txt", data, size, ImportCircuitMakerText, kFileTypeCircuitMaker, "CircuitMaker Text\n");
}
