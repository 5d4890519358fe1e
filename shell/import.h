// Adding a file to the document a window shows, rather than opening it as a
// document of its own: an image becomes a new PixelArray item, a plot or a
// native data file is merged through the short import chain. The readers
// are the chains' (format/chains.h); this file places, journals and cleans up.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/pixelbuffer.h"

struct EditingWindow;

// Reads an image file into a new PixelArray item of the window's active
// document: the item (tag 7 with x 0.0 and y 0.0 at precision 6 and a
// rotation cell) goes in front of `before`, or with null in front of the
// first member that is neither a HeaderRecord nor an unmarked PixelArray;
// then the image readers fill it (ReadPixelImage). The path is completed as
// the file queue completes paths. Answers the item, not journalled (the
// caller decides how the change is recorded); null, with the document as it
// was, when there is no window, active document or path, when the file
// cannot be opened, or when no image reader takes it.
Cell* ReadPixelFileAsItem(EditingWindow* window, Cell* before, const char* path, uint32_t kindAndCode);
// The current image of the image file as the readers make it, outside any
// document: the caller frees it. Null when the file cannot be opened or no
// image reader takes it.
PixelBuffer* ReadPixelFileImage(const char* path, uint32_t kindAndCode);

// Adds the file to the window's active document: as a new PixelArray item
// (placed as above) when an image reader takes it, else through the short
// import chain. What is added is journalled as one undo step, so the
// document becomes modified and one undo takes the whole import back. A
// reader that fails part-way leaves nothing of the file behind.
// Answers 1 when something was added. 0 for a path that is empty or begins
// with a character not above the blank; 0 with nothing changed when the
// window shows no document, when it is read-only (the read-only notice and
// Beep), or, after ErrorBeep, when the file cannot be opened or no reader
// takes it.
int ImportFileIntoDataFile(EditingWindow* window, const char* path, uint32_t kindAndCode);
