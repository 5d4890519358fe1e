// Fuzz target for the PCX reader.
#include "fuzz/image_fuzz.h"
#include "format/chains.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return imagefuzz::Run("pcx", ReadPcx, nullptr, kFileTypePcx, data, size);
}
