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
#include "render/backbuffer.h"
#include "render/viewhooks.h"
#include "resources/commandcodes.rh"

namespace {

// The array under the cursor within t (made current), else the current one.
Cell* CropArray(EditingWindow* w, double t) {
    Cell* array = PickPixelArray(w, 0, w->CursorPoint.x, w->CursorPoint.y, t);
    if (array) return SelectPixelArray(w, array);
    array = SelectPixelArray(w, nullptr);
    return array ? SelectPixelArray(w, array) : nullptr;
}

double ZoomTolerance(const EditingWindow* w, double pixels) { return w->Zoom > 0 ? pixels / w->Zoom : 0.0; }

// Ends the steps and takes the rubber band and carried items off the view.
void EndCropSteps(EditingWindow* w, bool dropCarried) {
    w->ClickStep = nullptr;
    w->CancelStep = nullptr;
    w->StepPrompt[0] = 0;
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    w->RubberBandMode = 0;
    if (dropCarried) DropGrab(w);
    w->RubberBandOrigin = {0, 0};
    DrawCrossHair(w);
    EndScreenOutput();
    w->OrthoMode = 0;
    ShowFunctionMessage(w, nullptr);
}

// The free units-table entry named "Pixels" for the dialog, or 0 when none is free.
int AddPixelsUnit(EditingWindow* w, double resolution) {
    for (int u = 0; u < kUnitCount; u++) {
        if (static_cast<unsigned char>(w->UnitsTable[u].name[0]) > ' ') continue;
        std::strcpy(w->UnitsTable[u].name, "Pixels");
        w->UnitsTable[u].factor = 1 / resolution;
        return u;
    }
    return 0;
}

}  // namespace

void CornerCropMargins(double x0, double y0, double x1, double y1, double resolution, WorldPoint a, WorldPoint b,
                       PixelMargins* m) {
    const double xmin = std::min(a.x, b.x), xmax = std::max(a.x, b.x);
    const double ymin = std::min(a.y, b.y), ymax = std::max(a.y, b.y);
    auto cut = [&](double d) {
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
    double width = SlotColumns(cells.currentImage), height = SlotRows(cells.currentImage);
    const int u = AddPixelsUnit(w, rho);
    if (u == 0) width *= rho, height *= rho;
    FreeChain(record);
    ChainAppendFields(record, 3, rhoType, 0, WordOf(rho), WordOfInt(0));
    ChainAppendFields(record, kLineConstraint, uint8_t(u << 4), 0, WordOfFloat(float(width)), WordOfFloat(float(height)));
    SuspendCursor(w, 1);
    const intptr_t answer = RunEditMenuDialog(w, CMD_EDIT_CROP);
    SuspendCursor(w, 0);
    if (u != 0) w->UnitsTable[u].name[0] = 0;
    if (answer <= 0) return 1;
    StartCommandCrossHair(w, source);
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    DropGrab(w);
    DrawCrossHair(w);
    EndScreenOutput();
    Cell* constraint = FindSubCell(record, kLineConstraint);
    const int mode = constraint ? constraint->value : 0;
    if (mode == 0) return 1;
    if ((mode & 3) != kConstraintUnconstrained) {
        // The carried outline of the aspect and size ways is not here yet.
        PlayBeop();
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
    AnchorAtCursor(w, 0);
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
    Cell* array = w->CurrentPixelArray;
    PixelArrayData d{};
    if (array) DecodePixelArray(&d, array);
    if (head && array && d.image && !CheckReadOnly(head, kReadOnlyTellUser)) {
        PixelMargins m;
        CornerCropMargins(d.x1, d.y1, d.x2, d.y2, d.resolution, w->FirstPoint, w->CursorPoint, &m);
        // The cropped copy replaces the array, so one undo gives the old image back.
        Cell* copy = CopyItemTree(array, 0);
        if (copy && CropPixelArray(copy, &m, 0) && JournalReplaced(head, array, copy, kUndoNewStep)) SelectPixelArray(w, copy);
        else if (copy) ReleaseCellTree(copy);
    }
    EndCropSteps(w, false);
    InvalidateView(w);
    InvalidateStatusBar(w);
    return 0;
}

int CropCancelStep(EditingWindow* w) {
    EndCropSteps(w, true);
    InvalidateStatusBar(w);
    return 0;
}
