// Fuzz target for the reader of version 2 data files (format/version2.h);
// the body is oldversion_fuzz.h's.
#include "format/version2.h"
#include "oldversion_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return oldfuzz::Run("version2", data, size, ReadLegacyV2File, "Tavrel Version 2.0\r\n");
}
