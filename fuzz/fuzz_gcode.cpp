// Fuzz target for the G-code importer (filters/hpglimport.h); the body is import_fuzz.h's.
#include "filters/hpglimport.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return importfuzz::Run("gcode", "input.cnc", data, size, ImportGcode, kFileTypeGcode, "G00 X0 Y0 Z1\n");
}
