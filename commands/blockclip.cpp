// The block clipboard: ClipboardData text out and in, pictures in, and the
// click that places what is carried.
#include "commands/blockclip.h"

#include <cstring>
#include <vector>

#include "commands/placecells.h"
#include "commands/protocol.h"
#include "core/casefold.h"
#include "core/datafile.h"
#include "core/extents.h"
#include "core/framehooks.h"
#include "core/items.h"
#include "core/pixelbuffer.h"
#include "core/sound.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "core/units.h"
#include "format/headerrecords.h"
#include "format/pixelrows.h"
#include "format/recordlines.h"
#include "format/records.h"
#include "graphic/crosshair.h"
#include "graphic/grablist.h"
#include "graphic/grabtransform.h"
#include "graphic/view.h"
#include "pixel/imageslots.h"
#include "platform/clipboard.h"
#include "render/backbuffer.h"

// Turns the block's items into clipboard text, turns such text back into carried items on the
// GrabList, and makes a PixelArray of a clipboard picture. Copying goes over the items twice: the
// first pass gathers their layers, so that the layer records can stand ahead of the items the
// second pass writes. The writer is given the block's reference point and the reader the cursor
// point, which ties the two ends of a copy together. Pasted text stays on the GrabList until
// PasteTargetStep commits it or CancelPasteStep drops it, while a picture goes straight into the
// document.
const char kClipboardDataHead[] = "Quorvanta Clipboard Data";

namespace {

constexpr int kLayerLineFlagLength = 8;   // "Layer:: "
// Room for the longest pixel row line: a 32767-pixel row of 8-bit colour
// ("|" and up to 12 characters a pixel), plus the record line before it.
constexpr size_t kPixelRowText = 32767 * 12 + 4096;

// Must use the same bit layout as HasBlockLayer: layer 10 is byte 1, mask 0x04.
void AddLayer(BlockLayerSet* set, uint16_t layer) { set->bits[layer >> 3] |= uint8_t(1u << (layer & 7)); }

// Relies on the item kinds from kItemLine to kItemPixelArray having consecutive codes. Components
// are tested for separately by the callers.
bool IsWritableKind(uint8_t kind) { return kind >= kItemLine && kind <= kItemPixelArray; }

// One record line and its CR LF; a PixelArray's line with its image rows.
size_t AppendRecord(Cell* context, Cell* cell, std::string& text, double ox, double oy, int mode) {
    std::string line;
    // A refused record adds nothing to the text, and the 0 tells WriteClipboardItem to leave out a
    // component's contents as well.
    if (!WriteElementString(context, cell, line, ox, oy, mode)) return 0;
    PixelArrayCells p;
    if (ItemKind(cell) == kItemPixelArray && IndexPixelArrayCells(&p, cell) && !IsZeroCell(p.currentImage) &&
        p.currentImage->b.ptr) {
        // Measured first: kept in the text, the rows need room for all of them.
        const PixelBuffer* image = static_cast<PixelBuffer*>(p.currentImage->b.ptr);
        // The record line stands at the front of the buffer in both passes, and FormatPixelRows
        // adds the rows to it. The first pass finds the length, the second keeps the text.
        std::vector<char> buffer(kPixelRowText + line.size());
        std::memcpy(buffer.data(), line.c_str(), line.size() + 1);
        PixelRowOutput measure = {kPixelRowsMeasure, nullptr, nullptr};
        int64_t n = FormatPixelRows(image, buffer.data(), buffer.size(), measure);
        if (n > 0 && size_t(n) + line.size() + 1 > buffer.size()) buffer.resize(size_t(n) + line.size() + 1);
        // The line is put back because the measuring pass worked in this same buffer.
        std::memcpy(buffer.data(), line.c_str(), line.size() + 1);
        PixelRowOutput keep = {kPixelRowsKeep, nullptr, nullptr};
        if (n > 0) n = FormatPixelRows(image, buffer.data(), buffer.size(), keep);
        if (n > 0) {
            text.append(buffer.data(), line.size() + size_t(n));
            return line.size() + size_t(n);
        }
    }
    // Items without an image end here, and so does a PixelArray whose rows could not be formatted:
    // its record goes out alone.
    text += line;
    text += "\r\n";
    return line.size() + 2;
}

// The window's block items wholly inside, in document order.
std::vector<Cell*> BlockItems(EditingWindow* w) {
    std::vector<Cell*> items;
    Cell* head = w->ActiveDataFile;
    BlockShape shape;
    // The items are tested against a private copy of the region, which has to be released before
    // returning. The pointers collected are the document's own cells, so the list holds good only
    // while the document is unchanged.
    CaptureBlockShape(&shape, w->DefinedBlock);
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        uint8_t kind = ItemKind(m);
        if (!IsWritableKind(kind) && kind != kItemComponent) continue;
        if (ClassifyItemInBlock(&shape, m, &shape.layers) & kInsideWhole) items.push_back(m);
    }
    ReleaseBlockShape(&shape);
    return items;
}

// Little-endian, read byte by byte so that p needs no alignment. The top byte is widened first, as
// shifting it as an int could run into the sign bit.
uint32_t ReadU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

// ---- Writing

size_t WriteClipboardItem(Cell* context, Cell* item, std::string& text, double ox, double oy, int mode) {
    // A component is written as its own record, then its writable members, then the record at
    // item->link, which is also the head of the member ring and so closes the group. The result is
    // the number of bytes added.
    uint8_t kind = ItemKind(item);
    if (IsWritableKind(kind)) return AppendRecord(context, item, text, ox, oy, mode);
    if (kind != kItemComponent || !item->link) return 0;
    size_t n = AppendRecord(context, item, text, ox, oy, mode);
    if (!n) return 0;
    Cell* inner = item->link;
    for (Cell* m = NextMember(inner); m != inner; m = NextMember(m))
        if (IsWritableKind(ItemKind(m))) n += AppendRecord(context, m, text, ox, oy, mode);
    return n + AppendRecord(context, inner, text, ox, oy, mode);
}

size_t MeasureClipboardItem(Cell* context, Cell* item, BlockLayerSet* used, double ox, double oy) {
    // Collects layers from the item, or from the members when it is a component, and gets the
    // length by writing into a string that is thrown away. It has to walk the same members as
    // WriteClipboardItem, or a layer in use would miss its record.
    uint8_t kind = ItemKind(item);
    if (IsWritableKind(kind)) AddLayer(used, ItemLayer(item));
    if (kind == kItemComponent && item->link)
        for (Cell* m = NextMember(item->link); m != item->link; m = NextMember(m))
            if (IsWritableKind(ItemKind(m))) AddLayer(used, ItemLayer(m));
    std::string text;
    return WriteClipboardItem(context, item, text, ox, oy, 2);
}

std::string BuildClipboardData(EditingWindow* w) {
    Cell* head = w->ActiveDataFile;
    Cell* node = head->link;   // the document's node: its first unit writes the items
    double ox = w->SourceReferencePoint.x, oy = w->SourceReferencePoint.y;
    std::vector<Cell*> items = BlockItems(w);
    BlockLayerSet used;
    std::memset(used.bits, 0, sizeof used.bits);
    for (Cell* item : items) MeasureClipboardItem(node, item, &used, ox, oy);

    std::string text = std::string(kClipboardDataHead) + "\r\n\r\n";
    std::vector<char> line(4096);
    // The counter is an int because a 16-bit one would wrap after 65535 and never end the loop.
    // Layers come out in ascending number, whatever the order of the items.
    for (int n = 0; n < 65536; n++) {
        if (!HasBlockLayer(used, uint16_t(n))) continue;
        Cell* layer = FindLayer(head, uint16_t(n));
        if (!layer) continue;
        OutCursor out = OutCursorOf(line.data(), line.size());
        // A layer record that does not fit the line buffer is left out whole rather than written
        // cut short.
        if (WriteHeaderRecord(WindowRing(w), layer, out, 2) > 0 && !out.truncated) {
            text += line.data();
            text += "\r\n";
        }
    }
    for (Cell* item : items) WriteClipboardItem(node, item, text, ox, oy, 2);
    return text;
}

int CopyBlockToClipboard(EditingWindow* w) {
    // With no item inside, the text is just the head line and a blank line, and it still goes to
    // the clipboard.
    PutClipboardBlock(w->Frame, BuildClipboardData(w));
    PlayPeep();
    return 1;
}

// ---- Reading text

void ParseRecordText(Cell* head, Cell* place, const std::string& text, double xOffset, double yOffset) {
    RecordLineRun run = {};
    run.head = head;
    // The reader starts at this place in the ring. ParseBlockText passes the GrabList head, so the
    // items are carried rather than put into the document.
    run.cursor = place;
    run.run.form = kRecordFormText;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        // Accepts CR LF, CR or LF as a line end. "a\r\n\r\nb" gives "a", an empty line and "b",
        // while "a\n\nb" gives "a" and "b", since the second LF is taken with the first.
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        line.assign(text, at, end - at);
        at = end;
        if (at < text.size()) {
            at++;   // the CR or LF, and one LF after it
            if (at < text.size() && text[at] == '\n') at++;
        }
        int layerFlag = line.size() >= size_t(kLayerLineFlagLength) &&
                        WordEqualsNoCase(line.c_str(), kLayerLineFlagLength, "Layer:: ");
        // The last argument is the text still to come plus this line and two bytes for its line
        // end.
        ReadRecordTextLine(&run, line.c_str(), xOffset, yOffset, layerFlag, int64_t(text.size() - at + line.size() + 2));
    }
}

int ParseBlockText(EditingWindow* w, const std::string& text, bool pasteMarks) {
    Cell* list = &w->GrabList;
    int before = GrabNodeCount(w);
    // Remembered before parsing so that the marks below go to the new nodes alone. Items already
    // carried keep the tags they have.
    Cell* lastBefore = PrevMember(list);
    ParseRecordText(w->ActiveDataFile, list, text, w->CursorPoint.x, w->CursorPoint.y);
    if (pasteMarks) {
        Cell* node = lastBefore == list ? NextMember(list) : NextMember(lastBefore);
        for (; node != list; node = NextMember(node)) {
            // Arcs, pads, texts and PixelArrays are marked as held by their first point,
            // everything else as held whole. The mark is or-ed in, so the other tag bits survive.
            switch (ItemKind(node)) {
            case kItemArc:
            case kItemPad:
            case kItemText:
            case kItemPixelArray: node->tag |= kGrabFirstPoint; break;
            default: node->tag |= kGrabWhole; break;
            }
        }
    }
    return GrabNodeCount(w) - before;
}

int PasteBlockFromClipboard(EditingWindow* w) {
    std::string bytes;
    switch (GetClipboardBlock(w->Frame, &bytes)) {
    case kClipboardPicture:
        // The decoder's result is dropped: the answer says what the clipboard held, not whether
        // the picture could be used.
        PasteClipboardPicture(w, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        return kPastePicture;
    case kClipboardBlock:
    case kClipboardText:
        BeginScreenOutput(w->View);
        {
            // The crosshair comes off before the GrabList changes and returns only if it was
            // showing.
            bool shown = EraseCrossHair(w) != 0;
            ParseBlockText(w, bytes, true);
            if (shown) DrawCrossHair(w);
        }
        EndScreenOutput();
        return kPasteText;
    default:
        return kPasteNothing;
    }
}

// ---- Pictures

int DecodeClipboardDib(const uint8_t* bytes, size_t size, DibImage* out) {
    *out = DibImage{};
    constexpr size_t kHeader = 40;
    // The size is tested first, so the header reads stay inside the data. Only the 40-byte header
    // with one plane is taken; the longer header forms are refused.
    if (!bytes || size < kHeader || ReadU32(bytes) != kHeader || ReadU16(bytes + 12) != 1) return kDibBadHeader;
    int width = int32_t(ReadU32(bytes + 4));
    int32_t rawHeight = int32_t(ReadU32(bytes + 8));
    int bitCount = ReadU16(bytes + 14);
    uint32_t compression = ReadU32(bytes + 16);
    int32_t pelsPerMeter = int32_t(ReadU32(bytes + 24));
    uint32_t colorsUsed = ReadU32(bytes + 32);
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) return kDibBadHeader;
    bool rle = compression == 1;
    // Uncompressed data, run-length coding at 8 bits, and channel masks are accepted. Run-length
    // coding at 4 bits is refused.
    if (!(compression == 0 || (rle && bitCount == 8) || compression == 3)) return kDibBadHeader;
    // Sizes the program cannot hold are refused rather than cut to 16 bits;
    // a top-down picture has a negative height, and cannot be compressed.
    bool topDown = rawHeight < 0;
    // INT32_MIN has no positive counterpart, so it must be caught before the height is negated.
    if (rawHeight == INT32_MIN || (topDown && rle)) return kDibBadSize;
    int height = topDown ? -rawHeight : rawHeight;
    if (width < 1 || height < 1 || width > kPixelSizeLimit || height > kPixelSizeLimit) return kDibBadSize;

    size_t entries = bitCount <= 8 ? size_t(1) << bitCount : 0;
    if (entries && colorsUsed > 0 && colorsUsed < entries) entries = colorsUsed;   // a shorter table
    // With compression 3 three 4-byte channel masks stand where the colour table would be.
    // Otherwise an entry takes 4 bytes: 8 bits with 16 colours used gives 64 bytes.
    size_t table = compression == 3 ? 12 : entries * 4;
    // Compared by subtraction, which cannot wrap because size is already known to be at least
    // kHeader.
    if (table > size - kHeader) return kDibTruncated;
    const uint8_t* data = bytes + kHeader + table;
    size_t dataSize = size - kHeader - table;

    int m = width;   // row length in pixels
    // File rows are padded to 4 bytes. At 1 bit, width 33 rounds up to 64 pixels, or 8 bytes; at 4
    // bits, width 9 becomes 16 pixels, also 8 bytes. At 24 bits, width 5 takes 15 bytes and 5 % 4
    // = 1 of padding, 16 in all.
    if (bitCount == 1) m = (width + 31) & ~31;
    else if (bitCount == 4) m = (width + 7) & ~7;
    else if (bitCount == 8) m = (width + 3) & ~3;
    size_t rowBytes = bitCount == 1 ? size_t(m) / 8 : bitCount == 4 ? size_t(m) / 2 : bitCount == 8 ? size_t(m)
                      : bitCount == 24 ? size_t(3 * m + (m % 4)) : size_t(4) * size_t(m);
    // Run-length data has no fixed size to compare with, so its loop checks the bounds as it
    // reads.
    if (!rle && rowBytes * size_t(height) > dataSize) return kDibTruncated;

    // Pictures of up to 8 bits are widened to one palette index a byte; 24 and 32 bits both take
    // four bytes a pixel.
    int channels = bitCount <= 8 ? 1 : 4;
    PixelBuffer* image = NewPixelBuffer(width, height, channels, 8);
    // The last way to fail. From here the image always reaches the caller through out, and the
    // caller owns it.
    if (!image) return kDibBadSize;
    image->state = kBufferStateNew;
    for (size_t i = 0; i < entries && compression != 3; i++) {
        // Table entries are stored blue, green, red, spare; the palette value has red in bits 16
        // to 23 and blue lowest.
        const uint8_t* e = bytes + kHeader + 4 * i;
        image->palette[i] = uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
    }
    // Pixels per metre to pixels per inch, rounded: 2835 * 0.0254 + 0.5 = 72.5, so 72. A missing
    // or implausibly low value, below 48, becomes 100.
    int ppi = int(pelsPerMeter * 0.0254 + 0.5);
    if (ppi < 48) ppi = 100;
    if (ppi > 1000) ppi = 1000;

    // Pictures are normally stored bottom row first: with height 3, file row 0 goes to buffer row
    // 2. A top-down picture keeps its order.
    auto bufferRow = [&](int i) { return image->rowTable[topDown ? i : height - 1 - i]; };
    if (rle) {
        // Pairs of (count, value) and escapes; what the data leaves out stays 0.
        size_t at = 0;
        bool done = false;
        for (int i = 0; i < height && !done; i++) {
            uint8_t* row = bufferRow(i);
            int x = 0;
            bool rowStart = true;
            while (at + 2 <= dataSize) {
                uint8_t count = data[at], value = data[at + 1];
                at += 2;
                if (count > 0) {
                    // x counts on past the width while the store is held back, so an overlong run
                    // is read to its end without writing outside the row.
                    for (int k = 0; k < count; k++, x++)
                        if (x < width) row[x] = value;
                    rowStart = false;
                    continue;
                }
                if (value == 0) {   // end of line, passed over at the very start of a row
                    if (rowStart) continue;
                    break;
                }
                if (value == 1) {
                    done = true;
                    break;
                }
                if (value == 2) {   // delta: its offsets are skipped without moving
                    at += 2;
                    continue;
                }
                // Values from 3 up announce that many literal pixels, cut to what the data still
                // holds.
                size_t literal = value;
                if (literal > dataSize - at) literal = dataSize - at;
                for (size_t k = 0; k < literal; k++, x++)
                    if (x < width) row[x] = data[at + k];
                // Literal runs are padded to an even length: a value of 3 moves on by 3 + 1 = 4
                // bytes. Without this the next pair would be read one byte off.
                at += literal + (value & 1);
                rowStart = false;
            }
            // Without another full pair the remaining rows are left as they are.
            if (at + 2 > dataSize) done = true;
        }
    } else {
        for (int i = 0; i < height; i++) {
            const uint8_t* src = data + size_t(i) * rowBytes;
            uint8_t* row = bufferRow(i);
            for (int x = 0; x < width; x++) {
                switch (bitCount) {
                // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
                case 1: row[x] = (src[x >> 3] >> (7 - (x & 7))) & 1; break;
                // The even pixel is the high half of the byte, the odd one the low half.
                case 4: row[x] = (x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4; break;
                case 8: row[x] = src[x]; break;
                case 24:
                    row[4 * x] = src[3 * x];
                    row[4 * x + 1] = src[3 * x + 1];
                    row[4 * x + 2] = src[3 * x + 2];
                    row[4 * x + 3] = 0;
                    break;
                default: std::memcpy(row + 4 * x, src + 4 * x, 4); break;
                }
            }
        }
    }
    *out = DibImage{width, height, bitCount, ppi, image};
    return kDibDecoded;
}

int PasteClipboardPicture(EditingWindow* w, const uint8_t* bytes, size_t size) {
    Cell* head = w->ActiveDataFile;
    DibImage dib;
    // Decoding comes first, so a refused picture leaves the document untouched. Once it succeeds,
    // each failure exit below has to free the image.
    int result = DecodeClipboardDib(bytes, size, &dib);
    if (result != kDibDecoded) return result;
    double factor = 1.0;
    int inch = GetUnitFactor(head->link, "\"", &factor);
    // Keeps the divisions by the factor below from dividing by zero or giving a negative pixel
    // size.
    if (factor <= 0.0) factor = 1.0;
    // Behind the header records and the PixelArrays that lead the items.
    Cell* place = NextMember(head);
    int before = 0;
    while (place != head && (place->tag == kTagHeaderRecord || ItemKind(place) == kItemPixelArray)) {
        // Counts the PixelArrays passed over, for the name given below: two of them make the new
        // one "Image #3".
        if (ItemKind(place) == kItemPixelArray && place->tag != kTagHeaderRecord) before++;
        place = NextMember(place);
    }
    Cell* item = AllocTaggedCell(kItemPixelArray);
    if (!item) {
        FreePixelBuffer(dib.image);
        return kDibBadSize;
    }
    Cell* last = AppendValue(item, kPixX, kReferenceDecimals, 0.0);
    if (last) last = AppendValue(last, kPixY, kReferenceDecimals, 0.0);
    if (last) {
        // The size of one pixel: 100 pixels per inch with a factor of 1 gives 0.01. The subtype
        // set next adds the unit code from GetUnitFactor to the value.
        last = AppendValue(last, kPixResolution, kReferenceDecimals, 1.0 / (dib.pixelsPerInch * factor));
        if (last) last->subType = ValueSubType(kReferenceDecimals, inch);
    }
    if (last) last = ChainAppend(last, kPixTransform);
    if (last) last = ChainAppendFields(last, kSlotCurrentImage, 0, 0, WordOfInt(0), WordOfPtr(dib.image));
    // The appends run as a chain in which one failure skips the rest. The image pointer goes in
    // with the last of them, so a null here means no cell holds the image and it must be freed
    // separately.
    if (!last) {
        FreePixelBuffer(dib.image);
        FreeChain(item);
        FreeCell(item);
        return kDibBadSize;
    }
    SetSlotSize(last, dib.width, dib.height);
    StoreCellText(last, ("Image #" + std::to_string(before + 1)).c_str());
    // The buffer carries the same pixel size as the kPixResolution value, and the two have to
    // agree.
    dib.image->resolution = 1.0 / (dib.pixelsPerInch * factor);
    ListInsertBefore(item, place);
    // Journaled once the item is in its place in the ring, and before it is selected.
    JournalAdded(head, item, kUndoNewStep);   // one undo step
    SelectPixelArray(w, item);
    InvalidateView(w);
    return kDibDecoded;
}

// ---- Placing what is carried

namespace {

// Leaves the paste's click steps: no step, no orthogonal lock, no message.
int EndPasteSteps(EditingWindow* w) {
    // Shared by placing and cancelling, so both leave the window in the same state and answer 1.
    InstallClickStep(w, nullptr, nullptr, "");
    w->OrthoMode = kOrthoOff;
    ShowFunctionMessage(w, "");
    InvalidateStatusBar(w);
    return 1;
}

}  // namespace

int PasteTargetStep(EditingWindow* w) {
    // Both paste steps look the region up afresh and accept a window without a document or a
    // document without a block.
    Cell* region = w->ActiveDataFile ? FindHeaderRecord(w->ActiveDataFile, kHeaderKeyBlockRegion) : nullptr;
    if (region && (region->tag & 0xF0) == 0xF0) {
        // A moved block stands at its new place with no transform.
        w->BlockTransform = NoBlockTransform();
    }
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    Cell* first = NextMember(&w->GrabList);
    // A leading node with this tag is deleted before CommitGrab, so that it is not committed with
    // the carried items. Just the first node is examined.
    if (first != &w->GrabList && first->tag == 0xF1) DeleteRecord(first);
    CommitGrab(w);
    DrawCrossHair(w);
    EndScreenOutput();
    return EndPasteSteps(w);
}

int CancelPasteStep(EditingWindow* w) {
    BeginScreenOutput(w->View);
    bool shown = EraseCrossHair(w) != 0;
    // The carried items are dropped before the region is looked up. The region itself stays in the
    // document, with its tag set back to that of an ordinary header record.
    DropGrab(w);
    Cell* region = w->ActiveDataFile ? FindHeaderRecord(w->ActiveDataFile, kHeaderKeyBlockRegion) : nullptr;
    if (region) region->tag = kTagHeaderRecord;   // no longer carried
    if (shown) DrawCrossHair(w);
    EndScreenOutput();
    return EndPasteSteps(w);
}
