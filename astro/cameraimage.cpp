// Showing and accumulating camera frames in the camera image document.
#include "astro/cameraimage.h"

#include <cstring>

#include "astro/cameracalls.h"
#include "astro/cameradisplay.h"
#include "astro/cameraprocessing.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/sound.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "filters/pixelimage.h"
#include "pixel/displaystretch.h"
#include "pixel/stacking.h"
#include "pixel/stars.h"
#include "render/screendevice.h"

namespace {

// Puts a finished camera frame into the document of its slot and keeps the slot's ImageItem and
// ImageBuffer pointing at what is shown. ShowFrameInDocument makes the document if there is none;
// otherwise it clears the drawn items and then swaps, copies, adds or star-aligns the frame. The
// frame belongs to this code from the call on, so each path either hangs it in the document's item
// or frees it. AlignShiftX and AlignShiftY carry the last accepted shift from one aligned frame to
// the next and are zeroed whenever the base image changes.
constexpr int kCameraPixelDecimals = 6;

std::string Real3(double v) {
    char text[64];
    FormatReal(text, sizeof text, v, 3);
    return text;
}

// A new PixelArray item holding the frame at the end of the document; the
// temporary item of a star match has no name. Null when the pool gave out
// (the frame is then freed).
Cell* AddFrameItem(CameraWindowState* state, int slot, Cell* document, PixelBuffer* frame, bool named) {
    frame->resolution = kCameraPixelSize;
    std::string name = named ? CameraImageItemName(state, slot) : std::string();
    return PlacePixelImage(state->Owner, document, frame, named ? name.c_str() : nullptr, kCameraPixelDecimals);
}

// Replaces the text of an existing name cell; an item without one gets its name stored from the
// last cell of its chain.
void SetItemName(CameraWindowState* state, int slot, Cell* item) {
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    std::string name = CameraImageItemName(state, slot);
    if (!IsZeroCell(cells.name)) {
        ReplaceCellText(cells.name, name.c_str());
        return;
    }
    Cell* last = item;
    while (last->link) last = last->link;
    StoreCellText(last, name.c_str());
}

// The stored shift is measured against the present base image, so it has to go whenever that image
// is replaced.
void ResetShift(CameraWindowState* state) { state->AlignShiftX = state->AlignShiftY = 0; }

void LogLine(CameraWindowState* state, const std::string& text) { AddCameraListLine(state->SequenceLog, text.c_str()); }

// Everything drawn on the image (star markers, the reticle) goes; the
// PixelArray and the header records stay.
void ClearDrawnItems(Cell* document) {
    // The member list may end in null or lead back to the document, hence both tests.
    // ReleaseCellTree hands back the cell to go on with, so a freed cell is never stepped from.
    for (Cell* m = NextMember(document); m && m != document;) {
        uint8_t kind = ItemKind(m);
        // The range test takes in each kind numbered from kItemArc to kItemText; renumbering the
        // kinds would change what is erased.
        bool drawn = kind == kItemLine || (kind >= kItemArc && kind <= kItemText) || kind == kItemComponent;
        m = drawn ? ReleaseCellTree(m) : NextMember(m);
    }
}

// Whether frames can be copied or added into the shown image: the user may
// have converted or cropped it since.
bool SameShape(const PixelBuffer* image, const PixelBuffer* frame) {
    // CopyFrameInto relies on this test: four channels of 32-bit samples make the 16 bytes a pixel
    // that it copies. Only the image's type is checked, as the frame has to come in as (4,-32).
    return image->channels == 4 && image->bits == -32 && image->columns == frame->columns &&
           image->rows == frame->rows;
}

// Puts the frame into the item's current-image slot in place of the shown
// image, which is freed.
void SwapInFrame(CameraSlot& s, PixelBuffer* frame) {
    for (Cell* c = s.ImageItem->link; c; c = c->link)
        if (c->tag == kSlotCurrentImage) {
            frame->resolution = kCameraPixelSize;
            frame->state = kBufferStateNew;
            // The old buffer is the one ImageBuffer points to, so the cell and ImageBuffer must
            // both be set to the frame before anything else reads them.
            FreePixelBuffer(static_cast<PixelBuffer*>(c->b.ptr));
            c->b = WordOfPtr(frame);
            // Columns fill the low 16 bits and rows the next 16: 640 x 480 gives 480 * 65536 + 640
            // = 31457920.
            c->a = WordOfInt(int64_t(uint16_t(frame->columns)) | int64_t(uint16_t(frame->rows)) << 16);
            s.ImageBuffer = frame;
            return;
        }
}

void CopyFrameInto(PixelBuffer* image, const PixelBuffer* frame) {
    CopyPixelHeader(image, frame);
    for (int r = 0; r < frame->rows; r++)
        std::memcpy(image->rowTable[r], frame->rowTable[r], size_t(frame->columns) * 16);
}

// Matches the stars of the frame against those of the shown image and adds
// the frame, shifted onto it, into the image. False when the pool gave out
// and the frame is gone.
bool AlignAndAdd(CameraWindowState* state, int slot, Cell* document, PixelBuffer* frame, std::string* log) {
    // DetectStars works on items, so the frame is hung in the document for the length of the
    // match. A refused match still answers true: the shown image stays as it was and the caller
    // frees the frame.
    CameraSlot& s = state->Slots[slot];
    Cell* temporary = AddFrameItem(state, slot, document, frame, false);
    if (!temporary) return false;
    const int p = DetectStars(state->Owner, document, s.ImageItem, kAlignBaseLayer);
    const int q = DetectStars(state->Owner, document, temporary, kAlignFrameLayer);
    const int fewer = p < q ? p : q, more = p < q ? q : p;
    // The smaller star count must be more than a third of the larger: 10 against 30 is refused, 11
    // against 30 goes on. No stars at all is refused too, since 0 <= 0.
    if (3 * fewer <= more) {
        ErrorBeep();
        *log += "Mismatch (" + std::to_string(p) + "/" + std::to_string(q) + ")";
    } else {
        // The match starts with the last accepted shift and works on copies, so a refused frame
        // leaves the stored shift alone.
        double dx = state->AlignShiftX, dy = state->AlignShiftY;
        const int m = MatchStarFields(state->Owner, document, kAlignBaseLayer, kAlignFrameLayer, &dx, &dy);
        // At least a third of the smaller count must pair up: with 20 stars, 6 pairs are refused
        // and 7 are enough.
        if (3 * m < fewer) {
            ErrorBeep();
            *log += "Correlation (" + std::to_string(m) + " of " + std::to_string(p) + "/" + std::to_string(q) + ")";
        } else {
            state->AlignShiftX = dx;
            state->AlignShiftY = dy;
            // Dividing by the pixel size turns the item shift into pixels, and y changes sign on
            // the way to rows.
            const double columns = dx / kCameraPixelSize, rows = -dy / kCameraPixelSize;
            ShiftSubpixel(frame, columns, rows);
            AddBuffer(s.ImageBuffer, frame);
            if (state->AutoWhiteBalance) ComputeDisplayLevels(s.ImageBuffer, 1);
            *log += "(" + Real3(columns) + "," + Real3(rows) + ")";
        }
    }
    // The star markers and the temporary item; the frame stays ours.
    for (Cell* m = NextMember(document); m && m != document;)
        m = m->tag == kItemArc ? ReleaseCellTree(m) : NextMember(m);
    DeleteRecord(temporary);
    return true;
}

}  // namespace

std::string CameraImageItemName(const CameraWindowState* state, int slot) {
    std::string name;
    if (state->AutosaveFile[0]) {
        name = state->AutosaveFile;
    } else {
        char chars[sizeof state->Slots[0].Name + 1];
        CopyNameChars(chars, sizeof chars, state->Slots[slot].Name);
        name = chars;
    }
    // Only one dash is dropped: "M31-" gives "M31.fit", "M31--" gives "M31-.fit".
    if (!name.empty() && name.back() == '-') name.pop_back();
    return name + ".fit";
}

PixelBuffer* ShowFrameInDocument(CameraWindowState* state, int slot, PixelBuffer* frame, int action,
                                 std::string* log) {
    if (!state || slot < 0 || slot >= kCameraSlotLimit || !frame || !log) {
        FreePixelBuffer(frame);
        return nullptr;
    }
    CameraSlot& s = state->Slots[slot];
    EditingWindow* owner = state->Owner;
    Cell* document = FindChannelImage(state, slot);

    if (!document) {
        document = NewCameraImageDocument(owner, CameraImageDocumentName(s).c_str());
        if (!document) {
            FreePixelBuffer(frame);
            return nullptr;
        }
        s.ImageDataFile = document;
        s.ImageItem = AddFrameItem(state, slot, document, frame, true);
        // AddFrameItem has already freed the frame here; freeing it again would be a double free.
        if (!s.ImageItem) return nullptr;
        s.ImageBuffer = frame;
        if (s.FlagBits & kCameraReticle) DrawReticle(state, slot, 1);
        ShowCameraImageDocument(owner, document);
        if (action == kCaptureSequence) {
            *log += "(base)";
            ResetCameraList(state->SequenceLog);
            LogLine(state, *log);
        }
        ResetShift(state);
        return frame;
    }

    // The image is about to be overwritten or freed, so the undo and redo steps go first. Clearing
    // the flags keeps a new frame from counting as an edit.
    PurgeUndoStack(document, 0);
    PurgeRedoStack(document, 0);
    document->subType &= uint8_t(~(kDocBackupMade | kDocReadOnly | kDocAutosaveDirty | kDocModified));
    // Runs before any star match, so old markers do not mix with new ones; the reticle is drawn
    // again at the end.
    ClearDrawnItems(document);

    if (s.ImageItem && s.ImageBuffer) {
        const bool accumulate = state->StarAlignAccumulate != 0;
        const int number = state->FrameNumber;
        if (!SameShape(s.ImageBuffer, frame)) {
            // A converted or cropped image: the frame takes its place and
            // starts a new base.
            ResetShift(state);
            SwapInFrame(s, frame);
            SetItemName(state, slot, s.ImageItem);
            if (accumulate && action == kCaptureSequence && number >= 1) {
                *log += "(base)";
                if (number == 1) ResetCameraList(state->SequenceLog);
                LogLine(state, *log);
            }
        } else {
            // Without accumulation each frame replaces the image. With it, frames 0 and 1 replace
            // and frame 2 is the first to be added.
            const bool replace = !accumulate || number <= 1;
            // Turns false only when AlignAndAdd lost the frame, which must then not be freed here.
            bool ours = true;
            if (accumulate && number == 1) {
                *log += "(base)";
                ResetCameraList(state->SequenceLog);
                LogLine(state, *log);
            } else if (accumulate && number > 1) {
                // In the other save modes frames are added unshifted, even with star-field
                // processing on.
                if ((state->SaveAsMode == kSaveIndividualFits || state->SaveAsMode == kSaveNone) &&
                    state->StarFieldProcessing) {
                    ours = AlignAndAdd(state, slot, document, frame, log);
                } else {
                    AddBuffer(s.ImageBuffer, frame);
                    ComputeDisplayLevels(s.ImageBuffer, 0);
                    *log += "(accumulated)";
                }
                LogLine(state, *log);
            }
            if (replace) {
                ResetShift(state);
                CopyFrameInto(s.ImageBuffer, frame);
                SetItemName(state, slot, s.ImageItem);
            }
            if (ours) FreePixelBuffer(frame);
        }
        // The frame passed in is by now swapped in or gone, so from here the name stands for the
        // shown buffer.
        frame = s.ImageBuffer;
    }

    // Reached with a missing item or buffer only when the block above was skipped, so the frame is
    // still unused and can go into a new item.
    if (s.ImageItem && !s.ImageBuffer) {
        ReleaseCellTree(s.ImageItem);
        s.ImageItem = nullptr;
    }
    if (!s.ImageItem) {
        s.ImageItem = AddFrameItem(state, slot, document, frame, true);
        s.ImageBuffer = s.ImageItem ? frame : nullptr;
        if (!s.ImageItem) return nullptr;
        ResetShift(state);
    }
    if (s.FlagBits & kCameraReticle) DrawReticle(state, slot, 1);
    if (owner && owner->ActiveDataFile == document && owner->View) InvalidateWindowRect(owner->View, nullptr);
    return frame;
}
