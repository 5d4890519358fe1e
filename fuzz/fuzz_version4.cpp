// Fuzz target for the reader of version 4 data files (format/version4.h);
// the body is oldversion_fuzz.h's. A saved text may take one round to settle:
// a unit option after a Line can make the Line's ends one written point,
// and reopening drops it.
#include "format/version4.h"
#include "oldversion_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return oldfuzz::Run("version4", data, size, ReadLegacyV4File, "Tavrel Version 4.0\r\n", 1);
}
