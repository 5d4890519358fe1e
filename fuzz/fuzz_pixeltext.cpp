// Fuzz target for the own pixel text reader, with the writer's text read back.
#include "fuzz/image_fuzz.h"
#include "format/chains.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return imagefuzz::Run("pixeltext", ReadPixelText, WritePixelText, kFileTypePixelText, data, size);
}
