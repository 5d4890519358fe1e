// Fuzz target for the JPEG marker scan, Exif walk and decoder: any input is
// decoded or refused (the read position back at the start after a
// refusal), with no crash, hang or stray memory access.
#include <cstdint>
#include <cstdlib>

#include "filters/jpegfile.h"
#include "fuzz/decoder_fuzz.h"
#include "platform/posix/messagebox_fake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BufferedFile* file = decoderfuzz::OpenInput("jpeg", data, size);
    JpegFacts facts;
    PixelBuffer* image = DecodeJpeg(nullptr, file, &facts);
    if (!image && size && ReadFileByte(file) != data[0]) std::abort();
    FreePixelBuffer(image);
    ResetMessageBoxFake();   // the boxes of this input
    return 0;
}
