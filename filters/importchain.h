// The import chain as a table: each foreign or native importer, the code it
// takes as its own and the rule by which it treats a requested code, in the
// order the open sequence tries them. RunImportChain and
// RunShortImportChain (format/chains.h) walk it; tests walk it too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bufferedfile.h"
#include "core/cell.h"
#include "filters/importparts.h"

struct EditingWindow;

using ImportReader = uint32_t (*)(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                                  const char* fileName, uint16_t code);

struct ImporterRow {
    const char* name;      // the importer's name
    ImportReader reader;
    uint16_t ownCode;      // the code it takes as its own (for rule C: the one it refuses)
    ImportRule rule;
    bool inShortChain;     // also tried when a file is added into a document
};

// The rows in chain order; `count` gets their number.
const ImporterRow* ImportChainRows(size_t* count);
