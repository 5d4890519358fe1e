// Fuzz target for the Gerber importer (filters/camimport.h); the body is import_fuzz.h's.
#include "filters/camimport.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return importfuzz::Run("gerber", "input.gbr", data, size, ImportGerber, kFileTypeGerber, "%FSLAX24Y24*%\n%ADD10C,0.01*%\n");
}
