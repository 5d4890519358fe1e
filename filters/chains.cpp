// The import chains of the open sequence and of adding a file into a
// document, walked from one table in the order the importers are tried.
// The image chains are in pixelchain.cpp.
#include "filters/importchain.h"

#include "filters/boardimport.h"
#include "filters/camimport.h"
#include "filters/dxfimport.h"
#include "filters/embroidery.h"
#include "filters/hpglimport.h"
#include "filters/shapeimport.h"
#include "filters/textimport.h"
#include "format/chains.h"
#include "format/nativefile.h"
#include "format/version2.h"
#include "format/version3.h"
#include "format/version4.h"

namespace {

uint32_t NativeReader(EditingWindow* w, Cell* d, BufferedFile* f, const char* n, uint16_t c) {
    return ReadNativeDataFile(w, d, f, n, c);
}
uint32_t LegacyV4Reader(EditingWindow* w, Cell* d, BufferedFile* f, const char* n, uint16_t c) {
    return ReadLegacyV4File(w, d, f, n, c);
}
uint32_t LegacyV3Reader(EditingWindow* w, Cell* d, BufferedFile* f, const char* n, uint16_t c) {
    return ReadLegacyV3File(w, d, f, n, c);
}
uint32_t LegacyV2Reader(EditingWindow* w, Cell* d, BufferedFile* f, const char* n, uint16_t c) {
    return ReadLegacyV2File(w, d, f, n, c);
}

const ImporterRow kImportChain[] = {
    {"ReadNativeDataFile", NativeReader, kFileTypeNative6, kRuleA, false},
    {"ReadLegacyV4File", LegacyV4Reader, kFileTypeLegacy4, kRuleA, false},
    {"ReadLegacyV3File", LegacyV3Reader, kFileTypeLegacy3, kRuleA, false},
    {"ReadLegacyV2File", LegacyV2Reader, kFileTypeLegacy2, kRuleA, false},
    // A Protel board is told by its exact first line; asked before the
    // plots, whose score of two-letter words its records would also pass.
    {"ImportProtelPcb", ImportProtelPcb, kFileTypeProtel, kRuleA, false},
    {"ImportGcode", ImportGcode, kFileTypeGcode, kRuleB, false},
    {"ImportGerber", ImportGerber, kFileTypeGerber, kRuleB, true},
    {"ImportExcellon", ImportExcellon, kFileTypeExcellon, kRuleB, true},
    {"ImportHpgl", ImportHpgl, kFileTypeHpgl, kRuleB, true},
    {"ImportDxf", ImportDxf, kFileTypeDxf, kRuleB, false},
    {"ImportTangoPcb", ImportTangoPcb, kFileTypeTangoPcb, kRuleB, false},
    {"ImportTangoSchematic", ImportTangoSchematic, kFileTypeTangoSchematic, kRuleB, false},
    {"ImportGenCad", ImportGenCad, kFileTypeGenCadRefused, kRuleC, false},
    {"ImportPadsPcb", ImportPadsPcb, kFileTypePads, kRuleE, false},
    {"ImportCircuitMakerText", ImportCircuitMakerText, kFileTypeCircuitMaker, kRuleB, false},
    {"ImportApertureStatusText", ImportApertureStatusText, kFileTypeApertureStatus, kRuleB, false},
    {"ImportNBodyDataset", ImportNBodyDataset, 0, kRuleD, false},
    {"ImportPecStitches", ImportPecStitches, kFileTypePec, kRuleA, false},
    {"ImportDstStitches", ImportDstStitches, kFileTypeDst, kRuleA, false},
    {"ImportShapeFile", ImportShapeFile, kFileTypeShape, kRuleE, true},
};

// Whether the DataFile's ring ends elsewhere than at `last`: a reader that
// answered 0 after adding records recognised the file but could not read it
// whole, so no later reader is to take it.
bool RingChanged(Cell* dataFile, Cell* first, Cell* last) {
    return NextMember(dataFile) != first || PrevMember(dataFile) != last;
}

}  // namespace

const ImporterRow* ImportChainRows(size_t* count) {
    *count = std::size(kImportChain);
    return kImportChain;
}

uint32_t RunShortImportChain(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                             const char* fileName, uint16_t code) {
    for (const ImporterRow& row : kImportChain) {
        if (!row.inShortChain) continue;
        Cell *first = NextMember(dataFile), *last = PrevMember(dataFile);
        if (uint32_t answer = row.reader(window, dataFile, file, fileName, code)) return answer;
        if (RingChanged(dataFile, first, last)) return 0;
    }
    // The native reader comes last here: it merges into a document.
    return ReadNativeDataFile(window, dataFile, file, fileName, code);
}

uint32_t RunImportChain(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                        const char* fileName, uint16_t code) {
    for (const ImporterRow& row : kImportChain) {
        Cell *first = NextMember(dataFile), *last = PrevMember(dataFile);
        if (uint32_t answer = row.reader(window, dataFile, file, fileName, code)) {
            CheckImportedItems(window, dataFile, fileName);
            return answer;
        }
        if (RingChanged(dataFile, first, last)) return 0;
    }
    return 0;
}
