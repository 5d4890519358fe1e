// Cutting a pixel array to a rectangle by two corner clicks.
#include "commands/pixelcrop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/component.h"
#include "commands/edit.h"
#include "commands/pixeledits.h"
#include "commands/protocol.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/framehooks.h"
#include "core/items.h"
#include "core/sound.h"
#include "core/undo.h"
#include "graphic/capture.h"
#include "graphic/crosshair.h"
#include "graphic/grablist.h"
#include "graphic/grabpreview.h"
#include "graphic/pick.h"
#include "pixel/imageslots.h"
#include "pixel/registration.h"
#include "commands/placecells.h"
#include "render/backbuffer.h"
#include "render/viewhooks.h"
#include "resources/commandcodes.rh"

namespace {

// Crops or resamples a pixel array through a dialog followed by clicks. CropCommand sizes the
// dialog from the array, then either waits for two corners, which become margins cut off a copy,
// or carries an outline whose centre click warps a copy onto an upright rectangle. The chosen way
// and size travel in the header record's constraint cell, and then in the carried outline; the
// first corner travels in the window. Both ways edit a copy and journal it in place of the array,
// so a failed edit leaves the document's item as it was.
constexpr uint8_t kCropOutlineTag = 0x31;   // a Line whose points all follow the cursor
constexpr uint8_t kCropRingTag = 0x13;      // an Arc whose centre follows the cursor

// The array under the cursor within t (made current), else the current one.
Cell* CropArray(EditingWindow* w, double t) {
    Cell* array = PickPixelArray(w, 0, w->CursorPoint.x, w->CursorPoint.y, t);
    if (array) return SelectPixelArray(w, array);
    array = SelectPixelArray(w, nullptr);
    return array ? SelectPixelArray(w, array) : nullptr;
}

// Converts screen pixels to world units: 2 pixels at zoom 4 reach 0.5 units. A zoom of zero or
// less gives no tolerance instead of a division by zero.
double ZoomTolerance(const EditingWindow* w, double pixels) { return w->Zoom > 0 ? pixels / w->Zoom : 0.0; }

// Ends the steps and takes the rubber band and carried items off the view.
void EndCropSteps(EditingWindow* w, bool dropCarried) {
    w->ClickStep = nullptr;
    w->CancelStep = nullptr;
    w->StepPrompt[0] = 0;
    BeginScreenOutput(w->View);
    // The cross-hair is erased while the band mode and carried items still describe what is on the
    // view; changing them first could leave remnants behind.
    EraseCrossHair(w);
    w->RubberBandMode = kRubberBandNone;
    if (dropCarried) DropGrab(w);
    w->RubberBandOrigin = {0, 0};
    DrawCrossHair(w);
    EndScreenOutput();
    w->OrthoMode = kOrthoOff;
    ShowFunctionMessage(w, nullptr);
}

// The free units-table entry named "Pixels" for the dialog, or 0 when none is free.
int AddPixelsUnit(EditingWindow* w, double resolution) {
    for (int u = 0; u < kUnitCount; u++) {
        // An entry whose name starts with a blank, a control character or the terminator counts as
        // free.
        if (static_cast<unsigned char>(w->UnitsTable[u].name[0]) > ' ') continue;
        std::strcpy(w->UnitsTable[u].name, "Pixels");
        // The factor takes world units to pixels: at a resolution of 0.01 it is 100, so a width of
        // 6.4 is shown as 640.
        w->UnitsTable[u].factor = 1 / resolution;
        return u;
    }
    return 0;
}

// The outline of the aspect or size way on the cursor (with eight guide
// rings for the size way that asks for them), and the centre step.
void CarryCropOutline(EditingWindow* w, Cell* array, Cell* record, int mode) {
    PixelArrayData d{};
    DecodePixelArray(&d, array);
    Cell* constraint = FindSubCell(record, kLineConstraint);
    const double W = constraint->a.f[0], H = constraint->b.f[0];
    double width = W, height = H;
    // The fixed aspect way treats W and H as a ratio and takes the largest such rectangle that
    // fits the array. For an array of 6.4 by 4.8 and a ratio of 16 to 9, the width is min(6.4,
    // 8.53) = 6.4 and the height min(4.8, 3.6) = 3.6. Otherwise W and H are used as the size
    // itself.
    if ((mode & 3) == kConstraintFixedAspect && W > 0 && H > 0) {
        const double P = d.columns * d.resolution, Q = d.rows * d.resolution;
        width = std::min(P, W / H * Q);
        height = std::min(Q, H / W * P);
    }
    const WorldPoint c = w->CursorPoint;
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    Cell* node = ListAppendTagged(&w->GrabList, MakeItemTagWord(kCropOutlineTag, 0, 0));
    if (node) {
        Cell* last = ChainAppendFields(node, kLineWidth, uint8_t(mode & 0xFF), 1, WordOf(d.resolution), WordOfInt(0));
        // The constraint goes along with the outline, because CropCenterStep reads the way and
        // size from there and not from the header record.
        last = AppendCopy(last, constraint);
        const double x0 = c.x - width / 2, y0 = c.y - height / 2, x1 = c.x + width / 2, y1 = c.y + height / 2;
        last = AppendValue(last, kLineX1, 6, x0);
        last = AppendValue(last, kLineY1, 6, y0);
        last = AppendValue(last, kLineX2, 6, x1);
        last = AppendValue(last, kLineY2, 6, y1);
        // The corners run lower left, lower right, upper right, upper left. CropCenterStep pairs
        // them by position with its target corners and measures the width from 0 to 1 and the
        // height from 0 to 3, so the order must match there.
        const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (const auto& p : corners) {
            last = AppendValue(last, kLineVertexX, 6, p[0]);
            last = AppendValue(last, kLineVertexY, 6, p[1]);
        }
    }
    Cell* ring = FindSubCell(record, kLineRingRadius);
    const double r = ring ? ring->a.f[0] : 0.0;
    // Bit 4 of the mode asks for the rings. Their radii rise in eighths up to r: for r = 2 they
    // run from 0.25 to 2.
    if ((mode & 3) == kConstraintFixedSize && (mode & 4) && r != 0.0)
        for (int k = 1; k <= 8; k++) {
            Cell* arc = ListAppendTagged(&w->GrabList, MakeItemTagWord(kCropRingTag, 0, 0));
            if (!arc) break;
            Cell* last = ChainAppendFields(arc, kArcWidth, uint8_t(mode & 0xFF), 1, WordOf(d.resolution), WordOfInt(0));
            last = AppendValue(last, kArcCenterX, 6, c.x);
            last = AppendValue(last, kArcCenterY, 6, c.y);
            last = AppendValue(last, kArcRadius, 6, r * k / 8);
            last = AppendValue(last, kArcStart, 6, 0.0);
            AppendValue(last, kArcSweep, 6, 1.0);
        }
    SetOrthoMode(w, kOrthoOff);
    w->RubberBandOrigin = c;
    DrawCrossHair(w);
    EndScreenOutput();
    InstallClickStep(w, CropCenterStep, CropCancelStep, "Crop Pixel Array: Select center point.");
    ShowFunctionMessage(w, "Position the cursor and click to crop the pixel array or <escape> to cancel.");
    InvalidateStatusBar(w);
}

}  // namespace

int CropCenterStep(EditingWindow* w) {
    // A click that finds no array only beeps; the step stays installed for another try.
    Cell* array = CropArray(w, ZoomTolerance(w, 0.5));
    if (!array) {
        ErrorBeep();
        return 0;
    }
    Cell* head = w->ActiveDataFile;
    Cell* outline = FirstCarried(w);
    Cell* second = outline ? NextMember(outline) : nullptr;
    // The first carried item must be a Line that is either alone or followed by an Arc, which is
    // how CarryCropOutline leaves the list; anything else is not resampled.
    const bool isOutline = outline && ItemKind(outline) == kItemLine &&
                           (second == &w->GrabList || ItemKind(second) == kItemArc);
    if (isOutline && head && !CheckReadOnly(head, kReadOnlyTellUser)) {
        PixelArrayData d{};
        DecodePixelArray(&d, array);
        const double rho = d.resolution;
        WorldPoint v[4] = {};
        int n = 0;
        Cell* constraint = nullptr;
        for (Cell* c = outline->link; c; c = c->link) {
            if (c->tag == kLineConstraint) constraint = c;
            // A corner is an X cell directly followed by its Y cell; both are consumed together,
            // and corners past the fourth are ignored.
            if (c->tag == kLineVertexX && n < 4 && c->link && c->link->tag == kLineVertexY) {
                v[n++] = {c->a.d, c->link->a.d};
                c = c->link;
            }
        }
        const WorldPoint C = w->CursorPoint;
        double W, H;
        // The stored size is used as it is only when the value holds the fixed size way and no
        // other bit. Otherwise the sides are measured from the carried corners, which works for a
        // turned outline too, and rounded to whole pixels: 4.804 at 0.01 gives trunc(480.4 + 0.5)
        // = 480 pixels, or 4.80.
        if (constraint && constraint->value == kConstraintFixedSize) {
            W = constraint->a.f[0], H = constraint->b.f[0];
        } else {
            W = std::trunc(std::hypot(v[1].x - v[0].x, v[1].y - v[0].y) / rho + 0.5) * rho;
            H = std::trunc(std::hypot(v[3].x - v[0].x, v[3].y - v[0].y) / rho + 0.5) * rho;
        }
        const WorldPoint out[4] = {{C.x - W / 2, C.y - H / 2}, {C.x + W / 2, C.y - H / 2}, {C.x + W / 2, C.y + H / 2},
                                   {C.x - W / 2, C.y + H / 2}};
        // This drops the carried outline, so its corners, its constraint and the cursor point must
        // have been read before.
        if (w->CrossHairState != kCrossHairOff) EndCropSteps(w, true);
        WarpTransform t;
        if (n == 4 && W > 0 && H > 0 && SetReferencePairs(w, v, out, 4) && FitSimilarity(&t, w->ReferencePoints) >= 0) {
            const Extents source{d.x1, d.y1, d.x2, d.y2};
            // Extents run between the centres of the outer pixels, hence half a pixel inward on
            // each side: a width of 4.80 at 0.01 spans 4.79, which is 479 steps between 480
            // columns.
            const Extents target{C.x - W / 2 + rho / 2, C.y - H / 2 + rho / 2, C.x + W / 2 - rho / 2,
                                 C.y + H / 2 - rho / 2};
            // The resampled copy replaces the array, so one undo gives the old image back.
            Cell* copy = CopyItemTree(array, 0);
            PixelBuffer* old = copy ? WarpPixelArraySimple(target, source, t, copy) : nullptr;
            // The warp hands back the buffer it displaced from the copy, and that is freed on
            // either path. The copy itself is released only when it did not enter the journal.
            if (old && JournalReplaced(head, array, copy, kUndoNewStep)) {
                FreePixelBuffer(old);
                SelectPixelArray(w, copy);
            } else {
                FreePixelBuffer(old);
                if (copy) ReleaseCellTree(copy);
                ErrorBeep();
            }
        }
    }
    // Repeated for the paths that did not go through EndCropSteps, such as a read-only document,
    // so that the command ends there as well.
    w->ClickStep = nullptr;
    w->CancelStep = nullptr;
    w->StepPrompt[0] = 0;
    ShowFunctionMessage(w, nullptr);
    InvalidateView(w);
    InvalidateStatusBar(w);
    return 0;
}

bool SetReferencePairs(EditingWindow* w, const WorldPoint* onImage, const WorldPoint* target, int count) {
    // A local cell stands in as the head of the window's chain, so that the chain calls can free
    // and rebuild it. The window's pointer is cleared before anything is added, and so does not
    // point at freed cells if a pair fails.
    Cell owner{};
    owner.link = w->ReferencePoints;
    FreeChain(&owner);
    w->ReferencePoints = nullptr;
    for (int k = count - 1; k >= 0; k--)
        if (!AddReferencePointPair(&owner, onImage[k].x, onImage[k].y, target[k].x, target[k].y)) {
            FreeChain(&owner);
            return false;
        }
    w->ReferencePoints = owner.link;
    return true;
}

void CornerCropMargins(double x0, double y0, double x1, double y1, double resolution, WorldPoint a, WorldPoint b,
                       PixelMargins* m) {
    // Sorting the coordinates lets the two corners be clicked in any order.
    const double xmin = std::min(a.x, b.x), xmax = std::max(a.x, b.x);
    const double ymin = std::min(a.y, b.y), ymax = std::max(a.y, b.y);
    auto cut = [&](double d) {
        // Adding 0.75 keeps a pixel whose centre lies less than a quarter pixel outside the
        // corner. Inside distances of 2.2 and 2.4 pixels give trunc(2.95) = 2 and trunc(3.15) = 3.
        // A corner outside the image gives 0, and the cap keeps the conversion within int32_t.
        const double n = std::trunc(d / resolution + 0.75);
        return n > 0 ? int32_t(std::min(n, 1e9)) : 0;
    };
    m->left = cut(xmin - x0);
    m->bottom = cut(ymin - y0);
    m->right = cut(x1 - xmax);
    m->top = cut(y1 - ymax);
}

int CropCommand(EditingWindow* w, int32_t source) {
    Cell* array = CropArray(w, ZoomTolerance(w, 2));
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, array);
    Cell* head = w->ActiveDataFile;
    Cell* record = head ? GetHeaderRecord(head, kHeaderKeyDefaultFill) : nullptr;
    if (!array || !cells.currentImage || !record) {
        ErrorBeep();
        return 1;
    }
    const double rho = cells.resolution && cells.resolution->a.d > 0 ? cells.resolution->a.d : 0.01;
    const uint8_t rhoType = cells.resolution ? cells.resolution->subType : kCoordinateSubType;
    // The record holds world units, as the dialog stores them; the dialog
    // shows them through the "Pixels" unit as pixel counts.
    const double width = SlotColumns(cells.currentImage) * rho, height = SlotRows(cells.currentImage) * rho;
    const int u = AddPixelsUnit(w, rho);
    // The default fill record serves as the dialog's store, so its earlier cells are replaced. The
    // unit's index goes into the upper four bits of the constraint's value, above the way in the
    // low bits: unit 3 gives 0x30.
    FreeChain(record);
    ChainAppendFields(record, 3, rhoType, 0, WordOf(rho), WordOfInt(0));
    ChainAppendFields(record, kLineConstraint, uint8_t(u << 4), 0, WordOfFloat(float(width)), WordOfFloat(float(height)));
    SuspendCursor(w, 1);
    const intptr_t answer = RunEditMenuDialog(w, CMD_EDIT_CROP);
    SuspendCursor(w, 0);
    // Blanking the first character frees the entry again, as that is what AddPixelsUnit tests. It
    // is done before the answer is examined, so a cancelled dialog frees it too.
    if (u != 0) w->UnitsTable[u].name[0] = 0;
    if (answer <= 0) return 1;
    StartCommandCrossHair(w, source);
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    // Items carried from an earlier command must go first, because CropCenterStep judges the first
    // carried item.
    DropGrab(w);
    DrawCrossHair(w);
    EndScreenOutput();
    // Looked up only after the dialog, since the value now holds the user's choice; a value of 0
    // ends the command without installing a step.
    Cell* constraint = FindSubCell(record, kLineConstraint);
    const int mode = constraint ? constraint->value : 0;
    if (mode == 0) return 1;
    if ((mode & 3) != kConstraintUnconstrained) {
        CarryCropOutline(w, array, record, mode);
        return 1;
    }
    InstallClickStep(w, CropFirstCornerStep, CropCancelStep, "Crop Pixel Array: Select first corner point.");
    ShowFunctionMessage(w, "Select first point of cropping rectangle or <escape> to cancel.");
    InvalidateStatusBar(w);
    return 1;
}

int CropFirstCornerStep(EditingWindow* w) {
    if (!CropArray(w, ZoomTolerance(w, 0.5))) {
        ErrorBeep();
        return 0;
    }
    AnchorAtCursor(w, kOrthoOff);
    // Kept for CropSecondCornerStep, which computes the margins from it and the cursor. The
    // CropArray call above has also made the array current, and the second step relies on that.
    w->FirstPoint = w->CursorPoint;
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    w->RubberBandMode = kRubberBandRectangle;
    DrawCrossHair(w);
    EndScreenOutput();
    InstallClickStep(w, CropSecondCornerStep, w->CancelStep, "Crop Pixel Array: Select second corner point.");
    ShowFunctionMessage(w, "Select second corner of cropping rectangular or <escape> to cancel.");
    InvalidateStatusBar(w);
    return 0;
}

int CropSecondCornerStep(EditingWindow* w) {
    Cell* head = w->ActiveDataFile;
    // The array is not picked again, so the second corner may lie outside it; CornerCropMargins
    // then cuts nothing on that side.
    Cell* array = w->CurrentPixelArray;
    PixelArrayData d{};
    if (array) DecodePixelArray(&d, array);
    if (head && array && d.image && !CheckReadOnly(head, kReadOnlyTellUser)) {
        PixelMargins m;
        CornerCropMargins(d.x1, d.y1, d.x2, d.y2, d.resolution, w->FirstPoint, w->CursorPoint, &m);
        // The cropped copy replaces the array, so one undo gives the old image back.
        Cell* copy = CopyItemTree(array, 0);
        // The order matters: the journal sees the copy only once it has been cropped. When the
        // margins are all 0 the crop answers 0, the copy is released and the document stays
        // unchanged.
        if (copy && CropPixelArray(copy, &m, 0) && JournalReplaced(head, array, copy, kUndoNewStep)) SelectPixelArray(w, copy);
        else if (copy) ReleaseCellTree(copy);
    }
    // Runs after a refusal too, so the second click ends the command whatever its outcome. Nothing
    // is dropped, as this way carries no outline.
    EndCropSteps(w, false);
    InvalidateView(w);
    InvalidateStatusBar(w);
    return 0;
}

int CropCancelStep(EditingWindow* w) {
    // Serves both ways, so any carried outline and rings are dropped along with the rubber band;
    // the array has not been touched at this point.
    EndCropSteps(w, true);
    InvalidateStatusBar(w);
    return 0;
}
