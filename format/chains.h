// The entry points of the foreign-format reader chains that the open
// sequence calls: the image readers, and the import chain whose first
// readers are the native data-file readers. Both follow the document reader
// contract of format/opensequence.h. The open sequence and the save call
// them from here; filters/chains.cpp defines them, for the chains reach the
// foreign readers, which build on format. The foreign readers themselves
// come later; until then the chains answer with the native readers alone.
#pragma once

#include <cstdint>

#include "core/bufferedfile.h"
#include "core/cell.h"

struct EditingWindow;

// Reads the file through the image readers into a pixel document (one
// PixelArray item with the pixel editor's layers and grid). 0 when no image
// reader takes the file; no image reader exists yet, so always 0 for now.
uint32_t OpenPixelImageDocument(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                                const char* fileName, uint16_t code);

// Reads the file through the image readers (BMP, GIF, JPEG, TIFF, PCX, FITS,
// own pixel text, PNG, DICOM, DVI, raw elevation raster, in this order) into
// the current image slot of `target`, a PixelArray item in a DataFile's ring
// (or a DataFile head, for a pixel document), and names the item after the
// file. The first answer wins; in an astro window it carries editor kind 8.
// 0 when no image reader takes the file, with `target` as it came; no image
// reader exists yet, so always 0 for now.
uint32_t ReadPixelImage(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName,
                        uint16_t code);

// The importers that add to an existing document: Gerber, Excellon, HPGL
// and shape files, then the native data-file reader (which merges into a
// document that has its Units record). The first answer wins; the readers
// add their items to `dataFile`. 0 when none takes the file. The foreign
// importers come later; until then only the native reader answers.
uint32_t RunShortImportChain(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                             const char* fileName, uint16_t code);

// The native readers (versions 6 and 5, then 4, 3 and 2), then the foreign
// CAD, embroidery and data-set importers; the first answer wins. 0 when none
// takes the file.
uint32_t RunImportChain(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                        const char* fileName, uint16_t code);

// Writes a pixel or astro document into the open file (the caller flushes
// and closes it): its one image in the format of an image FileTypeCode, else
// the error sound and the native version 6 data file. No image writer
// exists yet, so every code is answered the second way. Answers the answer
// of the writer that wrote, 0 when the write failed.
uint32_t WritePixelDocument(EditingWindow* window, BufferedFile* file, const char* fileName, uint16_t code);
