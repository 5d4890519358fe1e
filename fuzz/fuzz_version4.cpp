// Fuzz target for the reader of version 4 data files (format/version4.h);
// the body is oldversion_fuzz.h's.
#include "format/version4.h"
#include "oldversion_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return oldfuzz::Run("version4", data, size, ReadLegacyV4File, "Tavrel Version 4.0\r\n");
}
