// Fuzz target for the reader of version 3 data files (format/version3.h);
// the body is oldversion_fuzz.h's.
#include "format/version3.h"
#include "oldversion_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return oldfuzz::Run("version3", data, size, ReadLegacyV3File, "Tavrel Version 3.0\r\n");
}
