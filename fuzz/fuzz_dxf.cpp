// Fuzz target for the DXF importer (filters/dxfimport.h); the body is import_fuzz.h's.
#include "filters/dxfimport.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return importfuzz::Run("dxf", "input.dxf", data, size, ImportDxf, kFileTypeDxf, "0\nSECTION\n2\nENTITIES\n");
}
