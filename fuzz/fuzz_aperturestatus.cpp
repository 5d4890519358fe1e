// Fuzz target for the photo-plot status text importer (filters/textimport.h); the body is import_fuzz.h's.
#include "filters/textimport.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return importfuzz::Run("aperturestatus", "input.txt", data, size, ImportApertureStatusText, kFileTypeApertureStatus, "*STATUS\n*END_STATUS\n");
}
