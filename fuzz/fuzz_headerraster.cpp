// Fuzz target for the header of a raw raster. Its data file lies beside the
// header: the input's first byte chooses whether a small data file is there,
// so the rows are read too.
#include <cstdio>

#include "fuzz/image_fuzz.h"
#include "format/chains.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dem = imagefuzz::ScratchPath("headerraster", "in.dem");
    if (size > 0 && data[0] == 'D') {
        FILE* out = std::fopen(dem.c_str(), "wb");
        if (out) {
            for (int i = 0; i < 4096; i++) std::fputc(i * 7, out);
            std::fclose(out);
        }
    } else {
        std::remove(dem.c_str());
    }
    return imagefuzz::Run("headerraster", ReadHeaderRaster, nullptr, kFileTypeHeaderRaster, data, size);
}
