// Fuzz target for the Excellon importer (filters/camimport.h); the body is import_fuzz.h's.
#include "filters/camimport.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return importfuzz::Run("excellon", "input.drl", data, size, ImportExcellon, kFileTypeExcellon, "M48\nT1C0.035\n%\n");
}
