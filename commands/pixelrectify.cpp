// Rectangularization: corner clicks, the bilinear warp onto the target
// rectangle and the optional crop with a margin.
#include "commands/pixelrectify.h"

#include <cmath>
#include <utility>
#include <vector>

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
#include "platform/messagebox.h"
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

// The tags do double duty: ItemKind tells Pad from Line, and the exact tag tells the role of a
// node. The reticle pads and the corner markers are both pads, so code that looks for markers
// compares the whole tag and thereby passes over the reticle.
constexpr uint8_t kReticleTag = 0x15;       // a Pad whose point follows the cursor
constexpr uint8_t kCornerMarkerTag = 0x45;  // a preview-only Pad
constexpr uint8_t kRubberLineTag = 0x61;    // a preview-only Line whose second point follows
// Clearing these bits pins a node to its place. A rubber line goes from 0x61 to 0x41: it still
// counts as a line in LineNodes but no longer equals kRubberLineTag, which is how the steps tell a
// finished line from one still being drawn.
constexpr uint8_t kFollowBits = 0x30;

// Each value is appended behind the one before it, so the sub-cells keep this order. One size
// serves for both axes. Answers null when no node could be added to the grab list.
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

// Callers pass the same point twice or the cursor as the second point, so the line starts out
// ending at the cursor and follows it from there.
void AppendRubberLine(EditingWindow* w, WorldPoint from, WorldPoint to) {
    Cell* node = ListAppendTagged(&w->GrabList, MakeItemTagWord(kRubberLineTag, 0, 0));
    if (!node) return;
    Cell* last = AppendValue(node, kLineWidth, 6, 0.001);
    last = AppendValue(last, kLineX1, 6, from.x);
    last = AppendValue(last, kLineY1, 6, from.y);
    last = AppendValue(last, kLineX2, 6, to.x);
    AppendValue(last, kLineY2, 6, to.y);
}

// Counts pinned lines and a line still following the cursor alike. The click steps use the result
// as their only record of progress; there is no separate counter to keep in step.
int LineNodes(EditingWindow* w) {
    int n = 0;
    for (Cell* node = NextMember(&w->GrabList); node != &w->GrabList; node = NextMember(node))
        n += ItemKind(node) == kItemLine;
    return n;
}

// Takes the first node until the circular list's head is its own neighbour, so no pointer to a
// deleted node is ever followed.
void DeleteGrabNodes(EditingWindow* w) {
    while (NextMember(&w->GrabList) != &w->GrabList) DeleteRecord(NextMember(&w->GrabList));
}

// Four concentric round pads at the cursor. They go in before any marker or line, so the last node
// of the list always belongs to the latest click once there has been one.
void AppendReticle(EditingWindow* w) {
    static const double kReticles[4][2] = {{0.36, 0.28}, {0.21, 0.15}, {0.10, 0.06}, {0.03, 0.01}};
    for (const auto& r : kReticles) AppendPadNode(w, kReticleTag, w->CursorPoint, r[0], r[1]);
}

// "Image Rectification: Select <ordinal> <kind> point.", "next" from the
// twentieth on.
void SetPairPrompt(EditingWindow* w, int number, const char* kind) {
    char text[96];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendText(out, "Image Rectification: Select ");
    if (number >= 20) AppendText(out, "next");
    else AppendOrdinalWord(out, number, 0);
    AppendText(out, " ");
    AppendText(out, kind);
    AppendText(out, " point.");
    SetPrompt(w->StepPrompt, text);
}

// Replaces the current array by a copy warped through the transform onto
// its warped bounds at the output pixel size (0: the image's own); the
// copy is cropped by the margins when given. One undo step; false after a
// beep when nothing changed.
bool ReplaceByWarpedCopy(EditingWindow* w, Cell* array, const WarpTransform& t, double pixel, Extents* bounds) {
    Cell* head = w->ActiveDataFile;
    PixelArrayData d{};
    DecodePixelArray(&d, array);
    const Extents source{d.x1, d.y1, d.x2, d.y2};
    // No copy is made without an image or when the bounds can't be worked out; the null copy then
    // falls through to the beep below.
    Cell* copy = d.image && WarpedBounds(bounds, source, t) ? CopyItemTree(array, 0) : nullptr;
    // The buffer handed back is the one the copy held before the warp, and null means failure. It
    // is freed here because nothing else refers to it after this call.
    PixelBuffer* old = copy ? WarpPixelArray(*bounds, source, t, copy, pixel, nullptr) : nullptr;
    const bool warped = old != nullptr;
    FreePixelBuffer(old);
    // Once journalled, the copy belongs to the document and the old array to the undo step, so
    // neither is released here. Selecting the copy keeps CurrentPixelArray from pointing at the
    // array that was replaced.
    if (warped && JournalReplaced(head, array, copy, kUndoNewStep)) {
        SelectPixelArray(w, copy);
        return true;
    }
    // The copy never entered the document, so it is still owned here.
    if (copy) ReleaseCellTree(copy);
    ErrorBeep();
    return false;
}

void SetCornerPrompt(EditingWindow* w, int number) {
    char text[96];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendText(out, "Image Rectagnularization: Select ");
    AppendOrdinalWord(out, number, 0);
    AppendText(out, " source point.");
    SetPrompt(w->StepPrompt, text);
}

// Ends the steps: the prompt, the markers carried on the cursor and the
// rubber band leave the view.
void EndRectifySteps(EditingWindow* w) {
    // With both steps cleared, no further click or Esc reaches the command. Anything needed from
    // the markers or lines must be read before this call, since the grab list is emptied below.
    w->ClickStep = nullptr;
    w->CancelStep = nullptr;
    w->StepPrompt[0] = 0;
    BeginScreenOutput(w->View);
    // The grab list is drawn along with the cross-hair, so it is changed between erasing and
    // drawing; otherwise the old markers would be left on the screen.
    EraseCrossHair(w);
    w->RubberBandMode = kRubberBandNone;
    DeleteGrabNodes(w);
    w->RubberBandOrigin = {0, 0};
    w->OrthoMode = kOrthoOff;
    DrawCrossHair(w);
    EndScreenOutput();
}

}  // namespace

// Makes the order of the clicks irrelevant. Clicks at (10,1), (11,9), (1,8), (0,0) have the sums
// 11, 20, 9, 0 and end as (0,0), (10,1), (1,8), (11,9), which pair with the target corners (0,0),
// (width,0), (0,height), (width,height).
void OrderQuadCorners(WorldPoint c[4]) {
    auto sum = [](const WorldPoint& p) { return p.x + p.y; };
    for (int k = 1; k < 4; k++)
        if (sum(c[k]) < sum(c[0])) std::swap(c[0], c[k]);
    // Starts at 2 and leaves c[0] out, as the least sum is already settled there.
    for (int k = 2; k >= 1; k--)
        if (sum(c[k]) > sum(c[3])) std::swap(c[3], c[k]);
    if (c[1].x < c[2].x) std::swap(c[1], c[2]);
}

// Esc is what carries out the fit here, so the step installed for it depends on the variant, which
// must be 1 to 4 to index the table.
int RectificationCommand(EditingWindow* w, int32_t source, int variant) {
    // The reach is a distance in drawing units that shrinks as the view is enlarged: at Zoom 100
    // it is 0.02.
    Cell* array = PickPixelArray(w, 0, w->CursorPoint.x, w->CursorPoint.y, w->Zoom > 0 ? 2 / w->Zoom : 0.0);
    if (!array) array = SelectPixelArray(w, nullptr);
    if (!array) {
        ErrorBeep();
        return 1;
    }
    SelectPixelArray(w, array);
    StartCommandCrossHair(w, source);
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    AppendReticle(w);
    DrawCrossHair(w);
    EndScreenOutput();
    // FreeChain frees what hangs behind a cell and leaves the cell itself, so a temporary one
    // stands in as the owner of the old reference points.
    Cell owner{};
    owner.link = w->ReferencePoints;
    FreeChain(&owner);
    w->ReferencePoints = nullptr;
    static int (*const kEscSteps[4])(EditingWindow*) = {RectifyMoveStep, RectifyRotateScaleStep, RectifyAffineStep,
                                                        RectifyHyperbolicStep};
    InstallClickStep(w, RectificationTargetStep, kEscSteps[variant - 1], "Image Rectification: Select first source point.");
    InvalidateStatusBar(w);
    return 1;
}

// Despite its name, this takes the click on the source point and then asks for the target;
// RectificationSourceStep takes the target click. The two hand over to each other through
// ClickStep until Esc.
int RectificationTargetStep(EditingWindow* w) {
    if (w->CrossHairState == kCrossHairOff || !w->ActiveDataFile) return 0;
    Cell* picked = PickPixelArray(w, 0, w->CursorPoint.x, w->CursorPoint.y, w->Zoom > 0 ? 1 / w->Zoom : 0.0);
    // A source point must lie on the array chosen at the start. Target points are not checked this
    // way and may lie outside the image.
    if (!picked || picked != w->CurrentPixelArray) {
        ErrorBeep();
        return 0;
    }
    const WorldPoint c = w->CursorPoint;
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    AppendPadNode(w, kCornerMarkerTag, c, 0.1, 0.06);
    AppendRubberLine(w, c, c);
    w->ClickStep = RectificationSourceStep;
    // The new line is already counted, so the number is that of the pair being entered.
    SetPairPrompt(w, LineNodes(w), "target");
    DrawCrossHair(w);
    EndScreenOutput();
    w->RubberBandOrigin = c;
    InvalidateStatusBar(w);
    return 1;
}

int RectificationSourceStep(EditingWindow* w) {
    Cell* last = PrevMember(&w->GrabList);
    // The line of the open pair must be the last node; a marker appended behind it would hide it
    // from this test and from the one for Esc.
    if (last == &w->GrabList || last->tag != kRubberLineTag) {
        PlayBeop();
        return 0;
    }
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    last->tag &= uint8_t(~kFollowBits);
    // The second point stays where the target was clicked.
    if (Cell* x2 = SubCell(last, kLineX2)) x2->a = WordOf(w->CursorPoint.x);
    if (Cell* y2 = SubCell(last, kLineY2)) y2->a = WordOf(w->CursorPoint.y);
    AppendPadNode(w, kCornerMarkerTag, w->CursorPoint, 0.03, 0.01);
    w->ClickStep = RectificationTargetStep;
    SetPairPrompt(w, LineNodes(w) + 1, "source");
    DrawCrossHair(w);
    EndScreenOutput();
    w->OrthoMode = kOrthoOff;
    InvalidateStatusBar(w);
    return 1;
}

// A cancel step receives only the window, so each variant needs a function of its own to pass its
// number on.
int RectifyMoveStep(EditingWindow* w) { return RunImageRectification(w, 1); }
int RectifyRotateScaleStep(EditingWindow* w) { return RunImageRectification(w, 2); }
int RectifyAffineStep(EditingWindow* w) { return RunImageRectification(w, 3); }
int RectifyHyperbolicStep(EditingWindow* w) { return RunImageRectification(w, 4); }

// Esc has four outcomes: it takes back an open pair, asks when there are too few pairs, fits when
// there are enough, or with no pairs at all just ends the command. k is both the kind of fit and
// the least number of pairs.
int RunImageRectification(EditingWindow* w, int k) {
    int n = LineNodes(w);
    bool finish = true, warp = false;
    Cell* last = PrevMember(&w->GrabList);
    if (last != &w->GrabList && last->tag == kRubberLineTag) {
        // Esc first takes back a source point that has no target yet.
        BeginScreenOutput(w->View);
        EraseCrossHair(w);
        Cell* before = PrevMember(last);
        DeleteRecord(last);
        if (before != &w->GrabList && before->tag == kCornerMarkerTag) DeleteRecord(before);
        DrawCrossHair(w);
        EndScreenOutput();
        // The count included the line just deleted. With two full pairs and a third begun, n goes
        // from 3 to 2 and the prompt asks for the third source point again.
        n--;
        finish = false;
    } else if (n > 0 && n < k) {
        PlayBeop();
        char text[256];
        OutCursor out = OutCursorOf(text, sizeof text);
        AppendText(out, "A minimum of ");
        AppendDigitWord(out, k, 0);
        AppendText(out, " pairs of points are\nrequired for this function, but you have\nentered only ");
        AppendDigitWord(out, n, 0);
        AppendText(out, " pair of reference\npoints.\n\nDo you wish to continue?");
        SuspendCursor(w, 1);
        const int answer = ShowMessageBox(w->View, text, "Image Ortho-Rectification", kMessageBoxOkCancel);
        SuspendCursor(w, 0);
        finish = answer != kMessageAnswerOk;
    } else if (n >= k) {
        std::vector<WorldPoint> from, to;
        for (Cell* node = NextMember(&w->GrabList); node != &w->GrabList; node = NextMember(node)) {
            if (ItemKind(node) != kItemLine) continue;
            from.push_back({SubValue(node, kLineX1), SubValue(node, kLineY1)});
            to.push_back({SubValue(node, kLineX2), SubValue(node, kLineY2)});
        }
        // The pairs are stored before EndRectifySteps deletes the lines they are read from.
        warp = SetReferencePairs(w, from.data(), to.data(), int(from.size()));
    }
    if (!finish) {
        w->ClickStep = RectificationTargetStep;
        SetPairPrompt(w, n + 1, "source");
        InvalidateStatusBar(w);
        return 0;
    }
    EndRectifySteps(w);
    InvalidateStatusBar(w);
    Cell* array = w->CurrentPixelArray;
    // The steps have ended by now, so a read-only document loses the clicked points but is not
    // changed.
    if (!warp || !array || !w->ActiveDataFile || CheckReadOnly(w->ActiveDataFile, kReadOnlyTellUser)) return 0;
    WarpTransform t;
    switch (k) {
    case 1: FitTranslation(&t, w->ReferencePoints); break;
    case 2: FitSimilarity(&t, w->ReferencePoints); break;
    case 3: FitAffine(&t, w->ReferencePoints); break;
    default: FitWarpTransform(&t, w->ReferencePoints); break;
    }
    ReleaseCursorCapture(w);
    Extents bounds;
    ReplaceByWarpedCopy(w, array, t, 0, &bounds);
    InvalidateView(w);
    return 0;
}

int RectangularizationCommand(EditingWindow* w, int32_t source) {
    w->CurrentPixelArray = nullptr;
    SuspendCursor(w, 1);
    const intptr_t answer = RunEditMenuDialog(w, CMD_EDIT_RECTANGULARIZE);
    SuspendCursor(w, 0);
    // Nothing has been installed yet, so leaving the dialog needs no clean-up.
    if (answer <= 0) return 1;
    StartCommandCrossHair(w, source);
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    DropGrab(w);
    AppendReticle(w);
    DrawCrossHair(w);
    EndScreenOutput();
    InstallClickStep(w, RectangularizationCornerStep, RectangularizationCancelStep,
                     "Image Rectagnularization: Select first source point.");
    ShowFunctionMessage(w, "Select four corner points of source rectangle or <escape> to cancel.");
    InvalidateStatusBar(w);
    return 1;
}

// The line count seen on the four accepted clicks is 0, 1, 2 and 4: the third click adds two
// lines, so 3 never occurs.
int RectangularizationCornerStep(EditingWindow* w) {
    if (w->CrossHairState == kCrossHairOff || !w->ActiveDataFile) return 0;
    Cell* picked = PickPixelArray(w, 0, w->CursorPoint.x, w->CursorPoint.y, w->Zoom > 0 ? 1 / w->Zoom : 0.0);
    if (!picked) {
        ErrorBeep();
        return 0;
    }
    const int n = LineNodes(w);
    // The first corner chooses the array; the later ones must hit the same one.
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
        // The screen output is closed before the call, as RunRectangularization opens its own.
        DrawCrossHair(w);
        EndScreenOutput();
        return RunRectangularization(w);
    }
    AppendRubberLine(w, c, c);
    // After the third corner a second line runs from the first corner to the cursor, so the whole
    // quadrilateral can be seen before the last click.
    if (n == 2) {
        for (Cell* node = NextMember(&w->GrabList); node != &w->GrabList; node = NextMember(node))
            if (node->tag == kCornerMarkerTag) {
                const WorldPoint first{SubValue(node, kPadCenterX), SubValue(node, kPadCenterY)};
                AppendRubberLine(w, first, c);
                break;
            }
    }
    // n was taken before this click's line was added, so after the first click (n = 0) the prompt
    // asks for the second corner.
    SetCornerPrompt(w, n + 2);
    DrawCrossHair(w);
    EndScreenOutput();
    w->RubberBandOrigin = c;
    InvalidateStatusBar(w);
    return 1;
}

int RunRectangularization(EditingWindow* w) {
    // The steps are cleared one by one instead of through EndRectifySteps, because the markers
    // hold the corners and must be read before the grab list is emptied.
    w->ClickStep = nullptr;
    w->CancelStep = nullptr;
    w->StepPrompt[0] = 0;
    w->OrthoMode = kOrthoOff;
    ShowFunctionMessage(w, nullptr);
    WorldPoint corners[4];
    int count = 0;
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    w->RubberBandMode = kRubberBandNone;
    for (Cell* node = NextMember(&w->GrabList); node != &w->GrabList; node = NextMember(node))
        if (node->tag == kCornerMarkerTag && count < 5) {
            // Counting goes on to 5 without storing, so that a surplus marker fails the test for
            // exactly four.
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
    // Without a given size, the longer of each two opposite sides is taken: sides of 10 and 8 make
    // a width of 10. The corners must already be in order, or diagonals would be measured.
    if (w->QuadTargetFlags & kQuadNotFitted) {
        width = std::max(distance(corners[0], corners[1]), distance(corners[2], corners[3]));
        height = std::max(distance(corners[0], corners[2]), distance(corners[1], corners[3]));
        pixel = d.resolution;
    } else {
        width = w->QuadTargetWidth, height = w->QuadTargetHeight, pixel = w->QuadTargetResolution;
    }
    const WorldPoint target[4] = {{0, 0}, {width, 0}, {0, height}, {width, height}};
    WarpTransform t;
    // Rejects a size of zero, as from coinciding corners, before it reaches the fit and the
    // divisions by pixel below.
    if (!(width > 0 && height > 0 && pixel > 0) || !SetReferencePairs(w, corners, target, 4)) {
        ErrorBeep();
        return 0;
    }
    FitWarpTransform(&t, w->ReferencePoints);
    ReleaseCursorCapture(w);
    Extents R;
    Cell* before = array;
    if (ReplaceByWarpedCopy(w, array, t, pixel, &R) && (w->QuadTargetFlags & kQuadCropToSize)) {
        // Undoing the warp gives back the array as it was before both.
        const int m = w->QuadTargetMargin;
        // Each entry is the number of whole pixels between the warped bounds and the target
        // rectangle on one side, less the margin to keep. With minX = -5, a pixel of 0.25 and a
        // margin of 4, the first is 20 - 4 = 16.
        const PixelMargins margins{int32_t(std::trunc((0 - R.minX) / pixel)) - m,
                                   int32_t(std::trunc((R.maxY - height) / pixel)) - m,
                                   int32_t(std::trunc((R.maxX - width) / pixel)) - m,
                                   int32_t(std::trunc((0 - R.minY) / pixel)) - m};
        if (w->CurrentPixelArray != before) CropPixelArray(w->CurrentPixelArray, &margins, 0);
    }
    InvalidateView(w);
    return 0;
}

// Esc gives up the corners whatever their number; unlike the Esc steps of the rectification, it
// never warps.
int RectangularizationCancelStep(EditingWindow* w) {
    EndRectifySteps(w);
    ShowFunctionMessage(w, nullptr);
    InvalidateStatusBar(w);
    return 0;
}
