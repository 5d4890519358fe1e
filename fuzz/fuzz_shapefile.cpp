// Fuzz target for the shape file importer (filters/shapeimport.h); the body is import_fuzz.h's.
#include "filters/shapeimport.h"
#include "import_fuzz.h"

// A polygon file's header: the fuzzer need not find its magic numbers.
static std::string ShapeHeader() {
    std::string h(100, '\0');
    h[2] = 0x27, h[3] = 0x0A, h[28] = char(0xE8), h[29] = 3, h[32] = 5;
    return h;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return importfuzz::Run("shapefile", "input.shp", data, size, ImportShapeFile, kFileTypeShape, ShapeHeader());
}
