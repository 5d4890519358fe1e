// Fuzz target for the PNG decoder: any input is decoded or refused, with
// the read position at the start after a refusal; a decoded image is
// written back as PNG and must decode again to the same size. Every second
// input has its chunk CRCs mended first, so that mutations reach the image
// data instead of ending at the checksum.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "filters/pngfile.h"
#include "fuzz/decoder_fuzz.h"

namespace {

// The input with the CRC of every whole chunk after the signature recomputed.
std::vector<uint8_t> MendCrcs(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    size_t pos = 8;
    while (pos + 12 <= bytes.size()) {
        uint32_t length = uint32_t(bytes[pos]) << 24 | bytes[pos + 1] << 16 | bytes[pos + 2] << 8 | bytes[pos + 3];
        if (length > bytes.size() - pos - 12) break;
        uint32_t crc = uint32_t(crc32(0, bytes.data() + pos + 4, uInt(length + 4)));
        size_t at = pos + 8 + length;
        bytes[at] = uint8_t(crc >> 24), bytes[at + 1] = uint8_t(crc >> 16);
        bytes[at + 2] = uint8_t(crc >> 8), bytes[at + 3] = uint8_t(crc);
        pos = at + 4;
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, size_t size) {
    std::vector<uint8_t> mended;
    const uint8_t* data = raw;
    if (size > 8 && (raw[size - 1] & 1)) {
        mended = MendCrcs(raw, size);
        data = mended.data();
    }
    BufferedFile* file = decoderfuzz::OpenInput("png", data, size);
    double density = 0;
    PixelBuffer* image = DecodePng(file, &density);
    if (!image) {
        if (size && ReadFileByte(file) != data[0]) std::abort();
    } else if (image->rows * image->columns <= 4096) {
        BufferedFile* out = NewBufferedFile();
        const std::string& path = decoderfuzz::OutputPath("png");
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
