// Fuzz target for the PNG decoder: any input is decoded or refused, with
// the read position at the start after a refusal; a decoded image is
// written back as PNG and must decode again to the same size.
#include <cstdint>
#include <cstdlib>

#include "filters/pngfile.h"
#include "fuzz/decoder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BufferedFile* file = decoderfuzz::OpenInput("png", data, size);
    double density = 0;
    PixelBuffer* image = DecodePng(file, &density);
    if (!image) {
        if (size && ReadFileByte(file) != data[0]) std::abort();
    } else if (image->rows * image->columns <= 4096) {
        BufferedFile* out = NewBufferedFile();
        std::string path = "/dev/shm/qv-fuzz-png-out-" + std::to_string(getpid());
        if (!out || !OpenWriteFile(out, path.c_str())) std::abort();
        if (!WritePng(nullptr, image, out, nullptr, kFileTypePng)) std::abort();
        FlushFile(out);
        CloseFile(out);
        if (!OpenReadFile(out, path.c_str())) std::abort();
        ReadFileBlock(out);
        PixelBuffer* again = DecodePng(out, &density);
        if (!again || again->rows != image->rows || again->columns != image->columns) std::abort();
        FreePixelBuffer(again);
        FreeBufferedFile(out);
    }
    FreePixelBuffer(image);
    return 0;
}
