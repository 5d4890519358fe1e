// Fuzz target for the HPGL importer (filters/hpglimport.h); the body is import_fuzz.h's.
#include "filters/hpglimport.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return importfuzz::Run("hpgl", "input.plt", data, size, ImportHpgl, kFileTypeHpgl, "IN;SP1;PU0,0;PD;PU;PD;PU;PD;PU;");
}
