// The camera image document's look-up and its framing reticle.
#include "astro/cameradisplay.h"

#include <algorithm>

#include "core/datafile.h"
#include "core/filequeue.h"
#include "core/items.h"
#include "core/textbuild.h"
#include "pixel/demosaic.h"
#include "render/screendevice.h"

// Ties a camera slot to the document that shows its image, and turns raw frames into colour
// images. The look-up searches by a name built from the slot and stores document, item and buffer
// in the slot. The reticle code reads that stored document and does no search of its own, so the
// slot's document must be set before it has any effect. Rendering needs neither: it picks a frame
// from the state or the slot, chooses grey or de-mosaicing from the slot's binning and filter
// code, and hands back a new image.
std::string CameraImageDocumentName(const CameraSlot& slot) {
    char name[sizeof slot.Name + 8];
    CopyNameChars(name, sizeof name, slot.Name);
    return std::string(name) + " Image";
}

Cell* FindChannelImage(CameraWindowState* state, int slot) {
    if (!state || slot < 0 || slot >= kCameraSlotLimit) return nullptr;
    CameraSlot& s = state->Slots[slot];
    Cell* document = FindDataFile(state->Owner, CameraImageDocumentName(s).c_str());
    Cell* item = nullptr;
    PixelBuffer* buffer = nullptr;
    if (document) {
        // The members form a ring that leads back to the document, so meeting the document again
        // ends the walk.
        for (Cell* m = NextMember(document); m && m != document; m = NextMember(m))
            if (m->tag == kItemPixelArray) {
                item = m;
                break;
            }
        for (Cell* c = item ? item->link : nullptr; c; c = c->link)
            if (c->tag == kSlotCurrentImage) {
                buffer = static_cast<PixelBuffer*>(c->b.ptr);
                break;
            }
    }
    // Stored after a failed search too, so that nulls replace what an earlier look-up left in the
    // slot.
    s.ImageDataFile = document;
    s.ImageItem = item;
    s.ImageBuffer = buffer;
    return document;
}

namespace {

// A range test: a kind added with a number between kItemLine and kItemText would be deleted along
// with the reticle.
bool IsReticleKind(uint8_t kind) {
    return (kind >= kItemLine && kind <= kItemText) || kind == 13 || kind == kItemComponent;
}

void RepaintIfShown(CameraWindowState* state, Cell* document) {
    EditingWindow* owner = state->Owner;
    if (owner && owner->ActiveDataFile == document && owner->View) InvalidateWindowRect(owner->View, nullptr);
}

}  // namespace

int DrawReticle(CameraWindowState* state, int slot, int on) {
    if (!state || slot < 0 || slot >= kCameraSlotLimit) return 0;
    CameraSlot& s = state->Slots[slot];
    Cell* document = s.ImageDataFile;
    if (!document) return 0;
    if (on) {
        // A 1001 by 801 image gives a = 10 and c = 8: the lines cross at (5, 4), and r = 4 makes
        // circles of radius 1, 2, 3 and 4, the largest reaching the nearer edges.
        const double a = (s.Width - 1) * kCameraPixelSize, c = (s.Height - 1) * kCameraPixelSize;
        const double b = a / 2, d = c / 2, r = std::min(b, d);
        const uint8_t width = ValueSubType(0, 0);
        NewLineItem(document, kReticleLayer, kReticleStyle, width, kReticleWidth, 0, d, a, d, nullptr);
        NewLineItem(document, kReticleLayer, kReticleStyle, width, kReticleWidth, b, 0, b, c, nullptr);
        for (double part : {0.25, 0.5, 0.75, 1.0})
            NewArcItem(document, kReticleLayer, kReticleStyle, width, kReticleWidth, b, d, kCoordinateSubType,
                       r * part, 0, 0, 0, 0, nullptr);
    } else {
        int deleted = 0;
        for (Cell* m = NextMember(document); m && m != document;) {
            if (IsReticleKind(ItemKind(m))) {
                // The walk goes on from the cell the release answers; stepping from the released
                // cell itself would read freed memory.
                m = ReleaseCellTree(m);
                deleted++;
            } else {
                m = NextMember(m);
            }
        }
        if (!deleted) return 0;
    }
    RepaintIfShown(state, document);
    return 0;
}

PixelBuffer* RenderRawFrame(CameraWindowState* state, int slot, int source, WindowHandle status) {
    if (!state || slot < 0 || slot >= kCameraSlotLimit) return nullptr;
    CameraSlot& s = state->Slots[slot];
    // The camera's own frame is the one handed to the processing: the
    // capture thread may already be reading the next one into RawFrame.
    // Likewise the focus subframe handed on goes before GuideFrameA.
    PixelBuffer* frame = source == kRenderGuideFrameA   ? (state->HandedGuideFrame ? state->HandedGuideFrame
                                                                                 : state->GuideFrameA)
                         : source == kRenderGuideFrameB ? state->GuideFrameB
                         : s.WorkFrame                  ? s.WorkFrame
                         : s.HandedFrame                ? s.HandedFrame
                                                        : s.RawFrame;
    if (!frame) return nullptr;
    const bool guide = source == kRenderGuideFrameA || source == kRenderGuideFrameB;
    // With star processing on, the slot's frame gets mode 1, guide frame A mode 2 and guide frame
    // B mode 3.
    const int mode = !state->StarFieldProcessing ? 0 : guide ? source + 1 : 1;
    const int binning = int((s.FlagBits & kCameraBinning) >> 4);
    // Binning sums neighbouring pixels of different filter colours, so a binned frame is treated
    // as monochrome whatever its CfaCode says.
    const int kind = binning ? 0 : CfaKind(int(s.CfaCode));
    PixelBuffer* image = nullptr;
    switch (kind) {
    case 0:
        if (status) SetCameraText(status, "Rendering");
        if (binning) FillSkippedLines(frame, binning);
        image = MonoToColour(frame, mode);
        break;
    case 1:
    case 2:
        if (status) SetCameraText(status, "Coloring");
        image = kind == 1 ? DemosaicRggb(frame, CfaColumnPhase(int(s.CfaCode)), CfaRowPhase(int(s.CfaCode)), mode)
                          : DemosaicCmyg(frame, CfaColumnPhase(int(s.CfaCode)), CfaRowPhase(int(s.CfaCode)), mode);
        break;
    default:
        return nullptr;
    }
    if (status) SetCameraText(status, "Idle");
    return image;
}
