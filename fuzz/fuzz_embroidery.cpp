// Fuzz target for the embroidery importers (filters/embroidery.h): the PEC
// and PES reader, or the DST reader when bit 1 of the input's last byte is
// set; the body is import_fuzz.h's.
#include "filters/embroidery.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0 && (data[size - 1] & 2))
        return importfuzz::Run("embroidery-dst", "input.dst", data, size, ImportDstStitches, kFileTypeDst,
                               "LA:x\rST:1\rCO:1\r+X:1\r-X:1\r+Y:1\r-Y:1\r");
    return importfuzz::Run("embroidery-pec", "input.pec", data, size, ImportPecStitches, kFileTypePec,
                           "#PEC0001LA:");
}
