// Fuzz target for the Tango schematic importer (filters/boardimport.h); the body is import_fuzz.h's.
#include "filters/boardimport.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return importfuzz::Run("tangoschematic", "input.sch", data, size, ImportTangoSchematic, kFileTypeTangoSchematic,
                           "TANGO_SCHEMATIC\n");
}
