// Fuzz target for the reader of version 4 data files (format/version4.h);
// the body is oldversion_fuzz.h's. A saved text may take one round to settle
// in a ratio unit: a ratio's part below the four decimals its save writes
// is written as 0, which reads back as no ratio, and a component's bounds
// are written to more digits than the sizes they were measured from.
#include "format/version4.h"
#include "oldversion_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return oldfuzz::Run("version4", data, size, ReadLegacyV4File, "Tavrel Version 4.0\r\n", 1);
}
