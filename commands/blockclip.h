// The block clipboard of the graphic editors: the items of the block as
// ClipboardData text (record lines relative to the block's reference point,
// after the Layer records they use), read back onto the GrabList at the
// cross-hair; a clipboard picture pasted as a new PixelArray; and the click
// that places what Block Move, Block Copy and the pastes carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "commands/block.h"
#include "core/cell.h"
#include "core/editwindow.h"

// The first line of ClipboardData; an empty line follows it.
extern const char kClipboardDataHead[];

// The record text of one item as the clipboard holds it, appended to `text`:
// its record line with CR LF (a PixelArray followed by its "|" rows, a
// Component by its members of kinds 1 to 7 and its "EndComp::" line), all
// coordinates less the origin. `context` is the unit context of the
// records (a DataFileNode, or the window's ring cell); `mode` that of
// WriteElementRecord. Answers the bytes appended, 0 for a kind that writes
// nothing.
size_t WriteClipboardItem(Cell* context, Cell* item, std::string& text, double originX, double originY, int mode);
// The bytes WriteClipboardItem will append for the item, with the layers of
// what it writes (the item, or a Component's members) set in `usedLayers`.
size_t MeasureClipboardItem(Cell* context, Cell* item, BlockLayerSet* usedLayers, double originX, double originY);

// The ClipboardData of the window's block: the head line, an empty line,
// the Layer records of the layers used, then the wholly inside items.
std::string BuildClipboardData(EditingWindow* window);
// Puts the block's ClipboardData on the clipboard as text (and under the
// program's own block format); 1.
int CopyBlockToClipboard(EditingWindow* window);

// Parses record text into the document's ring or any list (a GrabList, a
// component's inner ring) before `place`, adding the offsets to every
// coordinate: lines end at CR or LF (one LF after either is passed over),
// "Layer::" lines find or make the layer by name, image rows and older
// object lines are read as a data file reads them, other lines add nothing.
void ParseRecordText(Cell* head, Cell* place, const std::string& text, double xOffset, double yOffset);

// Parses record text onto the GrabList at the cross-hair. With `pasteMarks` every new
// top-level node is marked to follow the cursor (Arcs, Pads, Texts and
// PixelArrays by their first point). Answers the nodes added.
int ParseBlockText(EditingWindow* window, const std::string& text, bool pasteMarks);

// Results of PasteBlockFromClipboard.
constexpr int kPasteNothing = 0;   // neither a picture nor text on the clipboard
constexpr int kPasteText = 2;      // text parsed onto the GrabList
constexpr int kPastePicture = 3;   // a picture, pasted or refused

int PasteBlockFromClipboard(EditingWindow* window);

// ---- Clipboard pictures (a device-independent bitmap: 40-byte header,
// colour table, rows)

// The refusals of DecodeClipboardDib.
constexpr int kDibDecoded = 0;
constexpr int kDibBadHeader = 1;    // header size, planes, bit count or compression refused
constexpr int kDibBadSize = 2;      // a width or height the program cannot hold
constexpr int kDibTruncated = 3;    // the colour table or rows run past the data

struct DibImage {
    int width, height;
    int bitCount;
    int pixelsPerInch;
    struct PixelBuffer* image;   // owned by the caller once decoded
};

// Decodes `size` bytes of a clipboard picture into a new PixelBuffer (one
// 8-bit channel with the palette up to 8 bits, else four). Never reads past
// `size`; top-down pictures (negative height) are read top row first.
// Answers kDibDecoded with `out->image` set, or a refusal with nothing made.
int DecodeClipboardDib(const uint8_t* bytes, size_t size, DibImage* out);

// Pastes a clipboard picture as a new PixelArray "Image #n" behind the
// header records and leading PixelArrays of the active document, as one
// undo step, and makes it the current PixelArray. Answers kDibDecoded or
// the refusal.
int PasteClipboardPicture(EditingWindow* window, const uint8_t* bytes, size_t size);

// ---- The target step of the carrying commands

// The click that places the carried items (one undo step).
int PasteTargetStep(EditingWindow* window);
// Esc or a right click: the carried items are dropped.
int CancelPasteStep(EditingWindow* window);
