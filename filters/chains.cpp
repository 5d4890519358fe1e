// The import chains of foreign formats as the open sequence sees them. The
// foreign importers are not written yet: the import chain holds only the
// native readers that exist (versions 6 and 5, 4, 3 and 2). The image
// chains are in pixelchain.cpp.
#include "format/chains.h"

#include "format/nativefile.h"
#include "format/version2.h"
#include "format/version3.h"
#include "format/version4.h"

uint32_t RunShortImportChain(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                             const char* fileName, uint16_t code) {
    return ReadNativeDataFile(window, dataFile, file, fileName, code);
}

uint32_t RunImportChain(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                        const char* fileName, uint16_t code) {
    if (uint32_t answer = ReadNativeDataFile(window, dataFile, file, fileName, code)) return answer;
    if (uint32_t answer = ReadLegacyV4File(window, dataFile, file, fileName, code)) return answer;
    if (uint32_t answer = ReadLegacyV3File(window, dataFile, file, fileName, code)) return answer;
    return ReadLegacyV2File(window, dataFile, file, fileName, code);
}
