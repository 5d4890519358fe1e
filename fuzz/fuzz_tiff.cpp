// Fuzz target for the TIFF reader: any input is read or refused with a
// reason, never read outside the file, with the read position back at the
// start afterwards.
#include <cstdint>
#include <cstdlib>

#include "filters/tifffile.h"
#include "fuzz/decoder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BufferedFile* file = decoderfuzz::OpenInput("tiff", data, size);
    double density = 0;
    TiffRefusal refusal = kTiffRead;
    PixelBuffer* image = DecodeTiff(file, &density, &refusal);
    if (bool(image) != (refusal == kTiffRead)) std::abort();
    if (size && ReadFileByte(file) != data[0]) std::abort();
    FreePixelBuffer(image);
    return 0;
}
