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

// The check after a successful import: Text items (no marks) without a text
// are released; PixelArray items (no marks) without a picture read it from
// the file their name gives, relative to the document's folder, and are
// deleted when the name leaves the folder (a "..", drive, UNC or device
// name) or the file is not an image. Items inside Components too.
void CheckImportedItems(EditingWindow* window, Cell* dataFile, const char* fileName);
