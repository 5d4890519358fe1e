// Fuzz target for the GenCAD importer (filters/boardimport.h); the body is import_fuzz.h's.
#include "filters/boardimport.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return importfuzz::Run("gencad", "input.cad", data, size, ImportGenCad, kFileTypeGenCad, "$HEADER\nGENCAD 1.4\n");
}
