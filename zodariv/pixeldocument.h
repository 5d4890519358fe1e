// How the pixel commands that make new documents reach the shell, which
// sits above them: the shell defines NewPixelDocument
// (shell/pixeldocument.cpp), so zodariv/ includes nothing of the shell.
#pragma once

#include <string>

#include "core/cell.h"
#include "core/pixelbuffer.h"

struct EditingWindow;

// A new document of the window holding the image, as every pixel command
// makes its result: the path made unique within the window, the document
// filled from the empty template `templateName` in the "Template Path"
// folder (else the program's "Template\" folder), FileTypeCode FITS on
// head and node, one PixelArray item at 0, 0 with the image's resolution as
// its current image and `itemName` as its name (null: the unique
// file name without its folder); the window's file tabs are
// rebuilt and the document is not made active. Answers the document; null
// when the pool gives out (the image is then freed).
Cell* NewPixelDocument(EditingWindow* window, const std::string& path, const char* templateName, PixelBuffer* image,
                       const char* itemName);
