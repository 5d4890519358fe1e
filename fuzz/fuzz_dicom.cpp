// Fuzz target for the DICOM reader: any input is read or refused with a
// reason, never read outside the file, with the read position back at the
// start afterwards; a read image is written back and must read again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "filters/dicomfile.h"
#include "fuzz/decoder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BufferedFile* file = decoderfuzz::OpenInput("dicom", data, size);
    DicomRefusal refusal = kDicomRead;
    PixelBuffer* image = DecodeDicom(file, &refusal);
    if (bool(image) != (refusal == kDicomRead)) std::abort();
    if (size && ReadFileByte(file) != data[0]) std::abort();
    if (image && image->rows * image->columns <= 65536) {
        const std::string& path = decoderfuzz::OutputPath("dicom");
        BufferedFile* out = NewBufferedFile();
        if (!out || !OpenWriteFile(out, path.c_str())) std::abort();
        if (WriteDicom(nullptr, image, out, nullptr, kFileTypeDicom) != kFileTypeDicom) std::abort();
        FlushFile(out);
        CloseFile(out);
        if (!OpenReadFile(out, path.c_str())) std::abort();
        ReadFileBlock(out);
        PixelBuffer* again = DecodeDicom(out, &refusal);
        if (!again || again->rows != image->rows || again->columns != image->columns) std::abort();
        FreePixelBuffer(again);
        FreeBufferedFile(out);
    }
    FreePixelBuffer(image);
    return 0;
}
