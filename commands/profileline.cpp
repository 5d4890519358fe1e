// The click steps of Profile Line.
#include "commands/profileline.h"

#include <limits>

#include "commands/protocol.h"
#include "core/cell.h"
#include "core/framehooks.h"
#include "core/items.h"
#include "core/sound.h"
#include "graphic/capture.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "graphic/dialogcalls.h"
#include "graphic/grablist.h"
#include "graphic/grabpreview.h"
#include "graphic/pick.h"
#include "pixel/imageslots.h"
#include "render/backbuffer.h"

namespace {

// Takes two clicks and hands the line between them to the PointPlot dialog. ProfileLineCommand
// installs StartProfileLine as the click step, which on success installs
// ProfileLineSecondPointStep in its place. The points travel in the window's FirstPoint and
// SecondPoint, and the rubber line lives in its GrabList. Both the second click and a cancel leave
// through EndProfileSteps.
constexpr const char* kFirstPrompt = "Select first point of profile line or <escape> to cancel.";
constexpr const char* kSecondPrompt = "Select second point of profile line or <escape> to cancel.";
constexpr uint8_t kProfilePreviewTag = kGrabSecondPoint | kItemLine;

// The rubber line: a hairline from the first point, its second end on the cursor.
void AppendProfilePreview(EditingWindow* window, WorldPoint p) {
    // Both ends start at p; the tag's kGrabSecondPoint part marks the second as the one that
    // moves. Each value is chained behind the one before, and a failed append leaves null, which
    // skips the rest.
    Cell* node = ListAppendTagged(&window->GrabList, MakeItemTagWord(kProfilePreviewTag, 0, 0));
    Cell* last = node ? ChainAppendValue(node, kLineWidth, ValueSubType(3, 0),
                                         WordOf(std::numeric_limits<double>::min()), WordOfInt(0))
                      : nullptr;
    for (uint8_t code : {kLineX1, kLineY1, kLineX2, kLineY2}) {
        double v = code == kLineX1 || code == kLineX2 ? p.x : p.y;
        if (last) last = ChainAppendValue(last, code, ValueSubType(6, 0), WordOf(v), WordOfInt(0));
    }
}

// The rubber line taken away and the steps ended.
void EndProfileSteps(EditingWindow* window) {
    window->ClickStep = nullptr;
    window->CancelStep = nullptr;
    window->StepPrompt[0] = 0;
    // The grab list and rubber band mode change only between erasing and redrawing the cross-hair,
    // so it is erased in the state it was drawn in.
    BeginScreenOutput(window->View);
    EraseCrossHair(window);
    DropGrab(window);
    window->RubberBandMode = kRubberBandNone;
    window->RubberBandOrigin = {0, 0};
    DrawCrossHair(window);
    EndScreenOutput();
    SetOrthoMode(window, kOrthoOff);
    ShowFunctionMessage(window, nullptr);
    InvalidateStatusBar(window);
}

}  // namespace

int ProfileLineCommand(EditingWindow* window, uint32_t code, int32_t source) {
    if (!window->ActiveDataFile) {
        ErrorBeep();
        return 0;
    }
    // Answers 1 even when StartProfileLine beeps for want of a pixel array.
    if (source == kSourceRepeat && window->CrossHairState != kCrossHairOff) {
        StartProfileLine(window);
        return 1;
    }
    SetFunctionMessage(window, code, "Astro: Profile Line");
    InstallClickStep(window, StartProfileLine, CancelClickSteps, "Profile Line: Select first point.");
    StartCommandCrossHair(window, source);
    ShowFunctionMessage(window, kFirstPrompt);
    InvalidateStatusBar(window);
    return 1;
}

int StartProfileLine(EditingWindow* window) {
    const WorldPoint at = window->CursorPoint;
    // Half a pixel in world units: at Zoom 4 the tolerance is 0.125.
    const double t = window->Zoom > 0 ? 0.5 / window->Zoom : 0;
    Cell* array = PickPixelArray(window, 0, at.x, at.y, t);
    if (!array) array = SelectPixelArray(window, nullptr);
    // Nothing has been changed yet, so the installed step stays and the user can click again.
    if (!array) {
        ErrorBeep();
        return 0;
    }
    window->FirstPoint = at;
    window->SecondPoint = at;
    SelectPixelArray(window, array);
    BeginScreenOutput(window->View);
    EraseCrossHair(window);
    DropGrab(window);
    window->RubberBandMode = kRubberBandDashedCrossHair;
    window->RubberBandOrigin = at;
    AppendProfilePreview(window, at);
    DrawCrossHair(window);
    EndScreenOutput();
    InstallClickStep(window, ProfileLineSecondPointStep, CancelClickSteps, "Profile Line: Select second point.");
    ShowFunctionMessage(window, kSecondPrompt);
    InvalidateStatusBar(window);
    return 0;
}

int ProfileLineSecondPointStep(EditingWindow* window) {
    // Stored before the steps end; EndProfileSteps leaves both points alone, so they still hold
    // the line when the dialog opens.
    window->SecondPoint = window->CursorPoint;
    EndProfileSteps(window);
    RunPointPlotDialog(window);
    return 0;
}

int CancelClickSteps(EditingWindow* window) {
    EndProfileSteps(window);
    return 0;
}
