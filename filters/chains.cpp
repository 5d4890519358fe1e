// The reader chains of foreign formats as the open sequence sees them. The
// image readers and the foreign importers are not written yet: the image
// chain answers 0 and the import chain holds only the native readers that
// exist (versions 6 and 5, 4, 3 and 2).
#include "format/chains.h"

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/sound.h"
#include "format/nativefile.h"
#include "format/version2.h"
#include "format/version3.h"
#include "format/version4.h"
#include "platform/clock.h"

uint32_t OpenPixelImageDocument(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                                const char* fileName, uint16_t code) {
    return 0;
}

uint32_t ReadPixelImage(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName,
                        uint16_t code) {
    return 0;
}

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

uint32_t WritePixelDocument(EditingWindow* window, BufferedFile* file, const char* fileName, uint16_t code) {
    ErrorBeep();
    LocalTime now = {};
    ReadLocalTime(&now);
    uint32_t kind = window && window->ActiveDataFile ? uint32_t(DataFileKind(window->ActiveDataFile)) : 0;
    return WriteNativeDataFile(window, file, kind << 16, now);
}
