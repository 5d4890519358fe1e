// Fuzz target for the n-body data set importer (filters/textimport.h) and the
// first frame the viewer draws of it; the body is import_fuzz.h's.
#include "filters/textimport.h"
#include "graphic/nbody.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return importfuzz::Run("nbody", "input.txt", data, size, ImportNBodyDataset, kFileTypeNBody,
                           "Dataset:\nNewtonian n-body simulation.\n", true);   // time steps hold TextLines
}
