// The entry points of the foreign-format reader chains that the open
// sequence calls: the image readers and writers, and the import chain whose
// first readers are the native data-file readers. The readers follow the
// document reader contract of format/opensequence.h. The open sequence and
// the save call them from here; filters/ defines them (filters/pixelchain.cpp
// the image chains), for the chains reach the foreign readers, which build
// on format.
#pragma once

#include <cstdint>

#include "core/bufferedfile.h"
#include "core/cell.h"
#include "core/docinfo.h"
#include "core/pixelbuffer.h"

struct EditingWindow;

// FileTypeCodes of the image formats (two letters, the first in the high byte).
constexpr uint16_t kFileTypeBmp = FileTypeCodeOf('B', 'M');
constexpr uint16_t kFileTypeGif = FileTypeCodeOf('G', 'I');
constexpr uint16_t kFileTypeJpeg = FileTypeCodeOf('J', 'P');
constexpr uint16_t kFileTypeTiff = FileTypeCodeOf('T', 'F');
constexpr uint16_t kFileTypePcx = FileTypeCodeOf('P', 'C');
constexpr uint16_t kFileTypeTi = FileTypeCodeOf('T', 'I');      // written as pixel text
constexpr uint16_t kFileTypeFits = FileTypeCodeOf('F', 'T');
constexpr uint16_t kFileTypePixelText = FileTypeCodeOf('Q', 'V');
constexpr uint16_t kFileTypePng = FileTypeCodeOf('P', 'G');
constexpr uint16_t kFileTypeDicom = FileTypeCodeOf('D', 'C');
constexpr uint16_t kFileTypeDvi = FileTypeCodeOf('D', 'V');
constexpr uint16_t kFileTypeHeaderRaster = FileTypeCodeOf('H', 'D');
// The requested code of the astro callers: detect, and leave a FITS frame raw.
constexpr uint16_t kPixelCodeAstro = 0xFFFF;

// The image or page format that a file's first bytes name by a signature
// of its own that no text file begins with (BMP, GIF, JPEG, TIFF, PCX, FITS,
// PNG, DICOM, DVI): its FileTypeCode, and its name in `name` when not null;
// 0 when the bytes name none. A file so marked that its reader refuses is a
// damaged file of that format, not text.
uint16_t IdentifyPixelFormat(const unsigned char* bytes, int count, const char** name);

// 1 when the code is one of the image formats a pixel document saves to
// (BM, DC, FT, GI, JP, QV, PC, PG, TI).
int IsPixelSaveCode(uint16_t code);

// Reads the file through the image readers into a pixel document: one
// PixelArray item, then the pixel editor's units, layers and grid, the grid
// spacing from the image's pixel size. 0 when no image reader takes the
// file, with the DataFile as it came.
uint32_t OpenPixelImageDocument(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                                const char* fileName, uint16_t code);

// Reads the file through the image readers (BMP, GIF, JPEG, TIFF, PCX, FITS,
// own pixel text, PNG, DICOM, DVI, raw raster with a header, in this order)
// into `target`: a DataFile head (a new PixelArray item is appended to its
// ring) or a PixelArray item (tag byte 7; its current image is replaced, its
// place, transform and resolution kept). An image in the DataFile's own
// folder is named by its bare file name. The first answer wins; in an astro
// window it carries editor kind 8. 0 when no reader takes the file, with
// `target` as it came and the file at its first byte.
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
// and closes it). Under an image code (IsPixelSaveCode) the image of its
// PixelArray goes out in that format; when the document holds more than that
// one image (drawn items, text lines, further PixelArrays) the "Export Filter
// Warning" lists what the file cannot hold first, and a document without
// any image answers 0: an image name never receives a native data file.
// Any other code writes the native version 6 data file. Answers the
// writer's answer, 0 when nothing or not all was written.
uint32_t WritePixelDocument(EditingWindow* window, BufferedFile* file, const char* fileName, uint16_t code);

// Writes the current image of a PixelArray item (tag byte exactly 7) with
// WritePixelBuffer. 0 for a null or marked item, an item without a current
// image, or no destination.
uint32_t WritePixelArrayFile(EditingWindow* window, Cell* item, BufferedFile* file, const char* fileName,
                             uint16_t code);

// The writer chain: the writer of the code writes the image (BMP, GIF,
// JPEG, PNG, FITS, DICOM); every other code writes the own pixel text.
// With `file` open for writing the image is appended to it (the caller
// flushes and closes); otherwise, with a file name, a temporary file beside
// the target is written and then replaces it, and a target that cannot be
// created shows "Unable to open target data file.". Answers the bare
// FileTypeCode written and sets the buffer's state to 255 (it matches its
// file); 0 for a null buffer, no destination, or a failed write.
uint32_t WritePixelBuffer(EditingWindow* window, PixelBuffer* buffer, BufferedFile* file, const char* fileName,
                          uint16_t code);
