// Rectangularization: corner clicks, the bilinear warp onto the target
// rectangle and the optional crop with a margin.
#include "commands/pixelrectify.h"

#include <cmath>
#include <utility>

#include "commands/component.h"
#include "commands/edit.h"
#include "commands/pixelcrop.h"
#include "commands/pixeledits.h"
#include "commands/placecells.h"
#include "commands/protocol.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/framehooks.h"
#include "core/items.h"
#include "core/sound.h"
#include "core/textbuild.h"
#include "core/undo.h"
#include "graphic/capture.h"
#include "graphic/crosshair.h"
#include "graphic/grablist.h"
#include "graphic/pick.h"
#include "pixel/imageslots.h"
#include "pixel/registration.h"
#include "render/backbuffer.h"
#include "render/viewhooks.h"
#include "resources/commandcodes.rh"

namespace {

constexpr uint8_t kReticleTag = 0x15;       // a Pad whose point follows the cursor
constexpr uint8_t kCornerMarkerTag = 0x45;  // a preview-only Pad
constexpr uint8_t kRubberLineTag = 0x61;    // a preview-only Line whose second point follows
constexpr uint8_t kFollowBits = 0x30;

Cell* AppendPadNode(EditingWindow* w, uint8_t tag, WorldPoint c, double size, double hole) {
    Cell* node = ListAppendTagged(&w->GrabList, MakeItemTagWord(tag, 0, 0));
    if (!node) return nullptr;
    Cell* last = AppendValue(node, kPadCenterX, 6, c.x);
    last = AppendValue(last, kPadCenterY, 6, c.y);
    last = AppendValue(last, kPadSizeX, 6, size);
    last = AppendValue(last, kPadSizeY, 6, size);
    AppendValue(last, kPadHole, 6, hole);
    return node;
}

void AppendRubberLine(EditingWindow* w, WorldPoint from, WorldPoint to) {
    Cell* node = ListAppendTagged(&w->GrabList, MakeItemTagWord(kRubberLineTag, 0, 0));
    if (!node) return;
    Cell* last = AppendValue(node, kLineWidth, 6, 0.001);
    last = AppendValue(last, kLineX1, 6, from.x);
    last = AppendValue(last, kLineY1, 6, from.y);
    last = AppendValue(last, kLineX2, 6, to.x);
    AppendValue(last, kLineY2, 6, to.y);
}

int LineNodes(EditingWindow* w) {
    int n = 0;
    for (Cell* node = NextMember(&w->GrabList); node != &w->GrabList; node = NextMember(node))
        n += ItemKind(node) == kItemLine;
    return n;
}

void DeleteGrabNodes(EditingWindow* w) {
    while (NextMember(&w->GrabList) != &w->GrabList) DeleteRecord(NextMember(&w->GrabList));
}

void SetCornerPrompt(EditingWindow* w, int number) {
    char text[96];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendText(out, "Image Rectagnularization: Select ");
    AppendOrdinalWord(out, number, 0);
    AppendText(out, " source point.");
    SetPrompt(w->StepPrompt, text);
}

}  // namespace

void OrderQuadCorners(WorldPoint c[4]) {
    auto sum = [](const WorldPoint& p) { return p.x + p.y; };
    for (int k = 1; k < 4; k++)
        if (sum(c[k]) < sum(c[0])) std::swap(c[0], c[k]);
    for (int k = 2; k >= 1; k--)
        if (sum(c[k]) > sum(c[3])) std::swap(c[3], c[k]);
    if (c[1].x < c[2].x) std::swap(c[1], c[2]);
}

int RectangularizationCommand(EditingWindow* w, int32_t source) {
    w->CurrentPixelArray = nullptr;
    SuspendCursor(w, 1);
    const intptr_t answer = RunEditMenuDialog(w, CMD_EDIT_RECTANGULARIZE);
    SuspendCursor(w, 0);
    if (answer <= 0) return 1;
    StartCommandCrossHair(w, source);
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    DropGrab(w);
    static const double kReticles[4][2] = {{0.36, 0.28}, {0.21, 0.15}, {0.10, 0.06}, {0.03, 0.01}};
    for (const auto& r : kReticles) AppendPadNode(w, kReticleTag, w->CursorPoint, r[0], r[1]);
    DrawCrossHair(w);
    EndScreenOutput();
    InstallClickStep(w, RectangularizationCornerStep, RectangularizationCancelStep,
                     "Image Rectagnularization: Select first source point.");
    ShowFunctionMessage(w, "Select four corner points of source rectangle or <escape> to cancel.");
    InvalidateStatusBar(w);
    return 1;
}

int RectangularizationCornerStep(EditingWindow* w) {
    if (w->CrossHairState == kCrossHairOff || !w->ActiveDataFile) return 0;
    Cell* picked = PickPixelArray(w, 0, w->CursorPoint.x, w->CursorPoint.y, w->Zoom > 0 ? 1 / w->Zoom : 0.0);
    if (!picked) {
        ErrorBeep();
        return 0;
    }
    const int n = LineNodes(w);
    if (n == 0) SelectPixelArray(w, picked);
    if (picked != w->CurrentPixelArray) {
        ErrorBeep();
        return 0;
    }
    const WorldPoint c = w->CursorPoint;
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    Cell* last = PrevMember(&w->GrabList);
    if (last != &w->GrabList && last->tag == kRubberLineTag) last->tag &= uint8_t(~kFollowBits);
    AppendPadNode(w, kCornerMarkerTag, c, 0.03, 0.01);
    if (n >= 4) {
        DrawCrossHair(w);
        EndScreenOutput();
        return RunRectangularization(w);
    }
    AppendRubberLine(w, c, c);
    if (n == 2) {
        for (Cell* node = NextMember(&w->GrabList); node != &w->GrabList; node = NextMember(node))
            if (node->tag == kCornerMarkerTag) {
                const WorldPoint first{SubValue(node, kPadCenterX), SubValue(node, kPadCenterY)};
                AppendRubberLine(w, first, c);
                break;
            }
    }
    SetCornerPrompt(w, n + 2);
    DrawCrossHair(w);
    EndScreenOutput();
    w->RubberBandOrigin = c;
    InvalidateStatusBar(w);
    return 1;
}

int RunRectangularization(EditingWindow* w) {
    w->ClickStep = nullptr;
    w->CancelStep = nullptr;
    w->StepPrompt[0] = 0;
    w->OrthoMode = 0;
    ShowFunctionMessage(w, nullptr);
    WorldPoint corners[4];
    int count = 0;
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    w->RubberBandMode = 0;
    for (Cell* node = NextMember(&w->GrabList); node != &w->GrabList; node = NextMember(node))
        if (node->tag == kCornerMarkerTag && count < 5) {
            if (count < 4) corners[count] = {SubValue(node, kPadCenterX), SubValue(node, kPadCenterY)};
            count++;
        }
    DeleteGrabNodes(w);
    w->RubberBandOrigin = {0, 0};
    DrawCrossHair(w);
    EndScreenOutput();
    InvalidateStatusBar(w);
    Cell* head = w->ActiveDataFile;
    Cell* array = w->CurrentPixelArray;
    if (count != 4 || !head || !array || CheckReadOnly(head, kReadOnlyTellUser)) return 0;
    PixelArrayData d{};
    DecodePixelArray(&d, array);
    if (!d.image) return 0;
    OrderQuadCorners(corners);
    auto distance = [](WorldPoint a, WorldPoint b) { return std::hypot(b.x - a.x, b.y - a.y); };
    double width, height, pixel;
    if (w->QuadTargetFlags & 2) {
        width = std::max(distance(corners[0], corners[1]), distance(corners[2], corners[3]));
        height = std::max(distance(corners[0], corners[2]), distance(corners[1], corners[3]));
        pixel = d.resolution;
    } else {
        width = w->QuadTargetWidth, height = w->QuadTargetHeight, pixel = w->QuadTargetResolution;
    }
    const WorldPoint target[4] = {{0, 0}, {width, 0}, {0, height}, {width, height}};
    WarpTransform t;
    if (!(width > 0 && height > 0 && pixel > 0) || !SetReferencePairs(w, corners, target, 4)) {
        ErrorBeep();
        return 0;
    }
    FitWarpTransform(&t, w->ReferencePoints);
    ReleaseCursorCapture(w);
    const Extents source{d.x1, d.y1, d.x2, d.y2};
    Extents R;
    // The warped copy replaces the array, so one undo gives the old image back.
    Cell* copy = WarpedBounds(&R, source, t) ? CopyItemTree(array, 0) : nullptr;
    PixelBuffer* old = copy ? WarpPixelArray(R, source, t, copy, pixel, nullptr) : nullptr;
    bool done = old != nullptr;
    FreePixelBuffer(old);
    if (done && (w->QuadTargetFlags & 1)) {
        const int m = w->QuadTargetMargin;
        const PixelMargins margins{int32_t(std::trunc((0 - R.minX) / pixel)) - m,
                                   int32_t(std::trunc((R.maxY - height) / pixel)) - m,
                                   int32_t(std::trunc((R.maxX - width) / pixel)) - m,
                                   int32_t(std::trunc((0 - R.minY) / pixel)) - m};
        CropPixelArray(copy, &margins, 0);
    }
    if (done && JournalReplaced(head, array, copy, kUndoNewStep)) {
        SelectPixelArray(w, copy);
    } else {
        if (copy) ReleaseCellTree(copy);
        ErrorBeep();
    }
    InvalidateView(w);
    return 0;
}

int RectangularizationCancelStep(EditingWindow* w) {
    w->ClickStep = nullptr;
    w->CancelStep = nullptr;
    w->StepPrompt[0] = 0;
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    w->RubberBandMode = 0;
    DeleteGrabNodes(w);
    w->RubberBandOrigin = {0, 0};
    w->OrthoMode = 0;
    DrawCrossHair(w);
    EndScreenOutput();
    ShowFunctionMessage(w, nullptr);
    InvalidateStatusBar(w);
    return 0;
}
