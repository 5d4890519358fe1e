// Fuzz target for the GIF decoder and LZW coder: any input is decoded or
// refused; the first decoded image is written back through our coder and
// must decode to the same indexes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "filters/giffile.h"
#include "fuzz/decoder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BufferedFile* file = decoderfuzz::OpenInput("gif", data, size);
    std::vector<PixelBuffer*> images;
    int count = DecodeGif(file, &images, false);
    if (count != int(images.size())) std::abort();
    if (count && images[0]->rows * images[0]->columns <= 65536) {
        const std::string& path = decoderfuzz::OutputPath("gif");
        BufferedFile* back = NewBufferedFile();
        if (!back || !OpenWriteFile(back, path.c_str())) std::abort();
        if (WriteGif(nullptr, images[0], back, nullptr, kFileTypeGif) != kFileTypeGif) std::abort();
        FlushFile(back);
        CloseFile(back);
        if (!OpenReadFile(back, path.c_str())) std::abort();
        ReadFileBlock(back);
        std::vector<PixelBuffer*> again;
        if (DecodeGif(back, &again, true) != 1) std::abort();
        for (int r = 0; r < images[0]->rows; r++)
            if (std::memcmp(again[0]->rowTable[r], images[0]->rowTable[r], size_t(images[0]->columns))) std::abort();
        FreePixelBuffer(again[0]);
        FreeBufferedFile(back);
    }
    for (PixelBuffer* b : images) FreePixelBuffer(b);
    return 0;
}
