// Fuzz target for the FITS reader, with the writer's file read back.
#include "fuzz/image_fuzz.h"
#include "format/chains.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return imagefuzz::Run("fits", ReadFits, WriteFits, kFileTypeFits, data, size);
}
