// The graphic view's window procedure: messages in, portable interaction out.
#include "graphic/win32/graphicwindow.h"

#include <cstdlib>

#include "core/options.h"
#include "graphic/capture.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "graphic/cursormove.h"
#include "graphic/grablist.h"
#include "graphic/grabtransform.h"
#include "graphic/keycommand.h"
#include "graphic/pointer.h"
#include "graphic/previews.h"
#include "graphic/textentry.h"
#include "graphic/view.h"
#include "graphic/windowposts.h"
#include "render/backbuffer.h"
#include "render/repaint.h"
#include "core/framehooks.h"
#include "core/programstate.h"
#include "core/keys.h"
#include "core/sound.h"
#include "resources/commandcodes.rh"

namespace {

constexpr int kMenuBarRows = 6;                     // the pointer this near the top brings the menu bar
constexpr int32_t kHoverTicks = 4;                  // ticks of rest before the tools query the item
constexpr WPARAM kAltWheelBit = 0x20;               // added to a preview's wheel while Alt is down
// A press is a click until either limit is reached, the ticks or the pixels. MouseMove, LeftUp and
// RightUp all decide by DragTickCounter against this number.
constexpr uint32_t kDragTicks = 8;                  // counted ticks that make a press a drag
constexpr int32_t kDragPixels = 10;                 // a move this far on an axis makes it a drag
// The factors are 1 + 1/32 and 1 + 1/1024.
constexpr double kWheelScale = 1.03125;             // a wheel notch's scale or stretch
constexpr double kWheelScaleFine = 1.0009765625;    // with Shift
// The mouse buttons hand these codes to a KeyHook: a left click acts as Enter, a right click as
// Esc.
constexpr uint16_t kEnterKey = 0x1C0D;
constexpr uint16_t kEscKey = 0x011B;
constexpr int kZoomButtons = 3;                     // ZoomStepTable: the mouse-button triple
constexpr int kZoomWheel = 6;                       //   and the wheel's

// The record hangs on the view's parent frame, not on the view. Before the frame has set it the
// answer is null, which GraphicWindowProc has to allow for.
EditingWindow* WindowOfView(HWND view) {
    HWND frame = GetParent(view);
    return frame ? reinterpret_cast<EditingWindow*>(GetWindowLongPtrA(frame, GWLP_USERDATA)) : nullptr;
}

// The list is a ring, empty when its head is its own neighbour.
bool GrabListEmpty(EditingWindow* w) { return NextMember(&w->GrabList) == &w->GrabList; }

HWND Hwnd(WindowHandle handle) { return reinterpret_cast<HWND>(handle); }
HWND Tool(EditingWindow* w, int tool) { return Hwnd(w->ToolWindows[tool]); }

// The record when the pointer is one of the open editing windows', else null.
EditingWindow* ListedRecord(LONG_PTR p) {
    // The value comes from the user data of some window and may be anything. It is only compared
    // with the listed records and not followed, so a foreign value yields null instead of a wild
    // access.
    for (Cell* node = NextMember(&EditingWindowList); node != &EditingWindowList; node = NextMember(node))
        if (reinterpret_cast<LONG_PTR>(WindowOfNode(node)) == p) return WindowOfNode(node);
    return nullptr;
}

// The tool dialog that shows this view as its preview: the owner of a
// sub-window's frame, when the owner holds an editing window's record as
// its user data and this is not that window's log. The mouse of the
// preview goes there.
HWND PreviewOwner(HWND view, EditingWindow* w) {
    if (!w->SubWindowMark) return nullptr;
    HWND frame = GetParent(view);
    HWND owner = frame ? GetWindow(frame, GW_OWNER) : nullptr;
    EditingWindow* record = owner ? ListedRecord(GetWindowLongPtrA(owner, GWLP_USERDATA)) : nullptr;
    // A log window is owned by an editing window too, but it handles its own mouse.
    if (!record || Hwnd(record->LogWindow) == frame) return nullptr;
    return owner;
}

bool ForwardToOwner(HWND view, EditingWindow* w, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND owner = PreviewOwner(view, w);
    if (!owner) return false;
    // The wheel goes to the owner as a message of its own and leaves the focus alone, while moves
    // and buttons give the owner the focus first. True tells the caller that the message is used
    // up.
    if (message == WM_MOUSEWHEEL) {
        PostMessageA(owner, kMsgPreviewWheel, wParam, lParam);
        return true;
    }
    SetFocus(owner);
    PostMessageA(owner, message, wParam, lParam);
    return true;
}

// The tool windows the cross-hair lets go of when it reaches them.
const int kToolsUnderCrossHair[] = {kToolCamera, kToolAutoguider, kToolQueryItems, kToolGisDataWindow, kToolEmbroideryBox,
                                    kToolZodAriv};

// With the cross-hair on a tool window (or the Pick Components window's
// area), tracking stops until the mouse comes back over the view.
bool ReleasedOverTool(HWND view, EditingWindow* w) {
    // Any mouse capture, such as a pan drag in progress, keeps the cross-hair from being let go.
    if (w->CrossHairState == kCrossHairOff || GetCapture()) return false;
    HWND pick = Tool(w, kToolPickComponents);
    bool anyOpen = pick != nullptr;
    for (int t : kToolsUnderCrossHair) anyOpen |= Tool(w, t) != nullptr;
    // With none of these tools open, each mouse move ends here without searching for the window
    // under the cross-hair.
    if (!anyOpen) return false;
    ScreenPoint s = WorldToScreenPoint(w, w->CursorPoint.x, w->CursorPoint.y);
    POINT p = {s.x, s.y};
    // The test takes the cross-hair's place on the screen and not the pointer's, because
    // RecentrePointer shifts the pointer while the cross-hair stays.
    HWND under = WindowFromPoint(p);
    if (!under || under == view) return false;
    bool over = false;
    for (int t : kToolsUnderCrossHair)
        if (HWND tool = Tool(w, t); tool && (under == tool || IsChild(tool, under))) over = true;
    // Pick Components counts by its rectangle, so any window that lies over it within that area
    // counts as well.
    RECT r;
    if (pick && GetWindowRect(pick, &r) && PtInRect(&r, p)) over = true;
    if (!over) return false;
    // The state is saved before the release. A nonzero value here is what makes a later MouseMove
    // call ReturnFromTool.
    w->ReleasedUnderTool = w->CrossHairState | 8;
    ReleaseCursorCapture(w);
    return true;
}

// The mouse came back from a tool window: the cross-hair is taken up where
// the pointer is.
void ReturnFromTool(HWND view, EditingWindow* w, ScreenPoint m) {
    w->ReleasedUnderTool = 0;
    SetFocus(view);
    // ClientToWorld wants client pixels, so the view's corner is taken off the screen position
    // first.
    w->CursorPoint = ClientToWorld(w, m.x - w->WindowRect.left, m.y - w->WindowRect.top);
    CaptureCursor(w);
    BeginScreenOutput(w->View);
    DrawCrossHair(w);
    EndScreenOutput();
    // With both positions at the pointer, the rest of the calling MouseMove finds no motion and
    // returns. The next move is then measured from here.
    TrackedMousePos = PreviousTrackedPos = m;
    Sleep(0);
}

// Without the cross-hair, the view takes the focus back from its own tool
// windows, its owner, log and function pop-up.
void RefocusFromTools(HWND view, EditingWindow* w) {
    HWND f = GetForegroundWindow();
    HWND frame = GetParent(view);
    // When the view or its frame is in front already there is nothing to take back. A foreground
    // window that is not in the list below, such as another program's, keeps the focus.
    if (!f || f == frame || f == view) return;
    bool ours = f == GetWindow(frame, GW_OWNER) || f == Hwnd(w->LinkedWindow) || f == Hwnd(w->LogWindow) ||
                f == Hwnd(w->FunctionPopup);
    for (int t = 0; t < kToolWindowCount; t++) ours |= f == Tool(w, t);
    if (HWND gis = Tool(w, kToolGisDataWindow)) {
        // The GIS data window can belong to another editing window's data, so that record's frame
        // counts as one of ours too. ListedRecord guards against a record that is no longer open.
        EditingWindow* shown = ListedRecord(GetWindowLongPtrA(gis, GWLP_USERDATA));
        ours |= shown && f == Hwnd(shown->Frame);
    }
    if (ours) SetFocus(view);
}

// The frame's Place, Grab, Edit and Delete menus as one pop-up at the
// pointer; its commands go to the view.
void TrackFunctionPopup(HWND view, EditingWindow* w, ScreenPoint at) {
    HMENU bar = reinterpret_cast<HMENU>(w->Menu);
    if (!bar) return;
    HMENU popup = CreatePopupMenu();
    if (!popup) return;
    // The texts are compared with those of the menu bar, ampersand included, so a menu whose title
    // is changed there no longer appears in the pop-up. Their order here is the pop-up's order,
    // whatever the bar's is.
    static const char* const kTitles[] = {"&Place", "&Grab", "&Edit", "&Delete"};
    for (const char* title : kTitles) {
        for (int i = 0, n = GetMenuItemCount(bar); i < n; i++) {
            char text[64] = {};
            HMENU sub = GetSubMenu(bar, i);
            if (sub && GetMenuStringA(bar, UINT(i), text, sizeof text, MF_BYPOSITION) && lstrcmpA(text, title) == 0)
                AppendMenuA(popup, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), title);
        }
    }
    if (GetMenuItemCount(popup) > 0) TrackPopupMenu(popup, TPM_CENTERALIGN, at.x, at.y, 0, view, nullptr);
    // The menus belong to the menu bar: taken out before the pop-up goes.
    while (GetMenuItemCount(popup) > 0) RemoveMenu(popup, 0, MF_BYPOSITION);
    // DestroyMenu also destroys the sub-menus still attached to a menu, so it must come after the
    // loop that detaches them; otherwise the menu bar would lose its own.
    DestroyMenu(popup);
}

ScreenPoint MouseScreenPoint() { return SystemPointerPosition(); }

// Erases the cross-hair, runs the change, draws it again: all in one output.
template <typename Change>
void WithCrossHairOff(EditingWindow* w, Change change) {
    // The change may move CursorPoint or alter the grab list, and the XOR drawing depends on both.
    // The erase therefore has to run on the old values and the drawing on the new ones.
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    change();
    DrawCrossHair(w);
    EndScreenOutput();
}

void StartPanDrag(HWND view, EditingWindow* w) {
    if (!w->ActiveDataFile || w->Zoom == 0.0) return;
    // The press point is the position later moves are measured from, until the press becomes a
    // drag.
    TrackedMousePos = MouseScreenPoint();
    DragTickCounter = 1;
    // The capture keeps moves and the button's release coming when the pointer leaves the view. It
    // is also the mark by which MouseMove, LeftUp and RightUp know that a press is under way.
    SetCapture(view);
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND)));
}

// Scrolls the picture with a pan drag (dx, dy screen pixels).
void PanBy(EditingWindow* w, int32_t dx, int32_t dy) {
    // The cross-hair is taken off at its old pixels before the origin moves, and is not drawn
    // again here.
    if (w->CrossHairState == kCrossHairDrawn) {
        BeginScreenOutput(w->View);
        EraseCrossHair(w);
        EndScreenOutput();
    }
    w->ViewOrigin.x -= dx / w->Zoom;
    w->ViewOrigin.y += dy / w->Zoom;
    ScrollViewPixels(w, dx, dy);
    // This step up is the counterpart of the step down in PaintGraphicWindow, which draws a
    // pending cross-hair once the view has been painted. A drag thus leaves the redrawing to the
    // repaint.
    if ((w->CrossHairState & 3) == kCrossHairTracking) w->CrossHairState++;
}

// Keeps the hidden pointer near the middle of its clip, so that relative
// motion never stops at the clip's edge.
void RecentrePointer() {
    // The pointer may roam the middle half of its clip on each axis. With a clip from 0 to 800 the
    // centre is 400 and the quarter 200: an x of 610 is set back to 400, while one between 200 and
    // 600 stays.
    ScreenRect r = SystemPointerClip();
    ScreenPoint c = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenPoint q = {(r.right - r.left) / 4, (r.bottom - r.top) / 4};
    ScreenPoint target = TrackedMousePos;
    bool outside = false;
    if (TrackedMousePos.x < c.x - q.x || TrackedMousePos.x > c.x + q.x) target.x = c.x, outside = true;
    if (TrackedMousePos.y < c.y - q.y || TrackedMousePos.y > c.y + q.y) target.y = c.y, outside = true;
    if (!outside) return;
    // The position before the jump is kept, because moves already queued were made from there.
    // MouseMove compares both positions to tell such a move from a new one.
    PreviousTrackedPos = TrackedMousePos;
    for (int i = 0; i < 2; i++) {
        SetSystemPointerPosition(target);
        Sleep(0);
    }
    // The position is read back and not taken from the target, so the next difference starts where
    // the pointer really is.
    TrackedMousePos = SystemPointerPosition();
}

void MouseMove(HWND view, EditingWindow* w, WPARAM flags, LPARAM lParam) {
    // While a hook takes the keys, as in a text entry, mouse moves do nothing, and a press loses
    // its tick count.
    if (w->KeyHook) {
        DragTickCounter = 0;
        return;
    }
    if (ReleasedOverTool(view, w)) return;
    ScreenPoint m = MouseScreenPoint();
    // The client y is read as signed: above the view it is negative, which still counts as near
    // the top.
    if (w->CrossHairState == kCrossHairOff) FollowMenuBarPointer(w, int16_t(HIWORD(lParam)) < kMenuBarRows);
    if (w->ReleasedUnderTool) ReturnFromTool(view, w, m);
    if (w->CrossHairState == kCrossHairOff) RefocusFromTools(view, w);
    if (w->CrossHairState != kCrossHairOff) {
        if (GetForegroundWindow() != view && GetFocus() != view) SetFocus(view);
        // A move queued before the last re-centring is taken against the
        // position it was made from.
        if (std::abs(m.x - TrackedMousePos.x) > std::abs(m.x - PreviousTrackedPos.x)) TrackedMousePos.x = PreviousTrackedPos.x;
        // After a re-centring from y = 610 to 400, a queued move at 615 is 215 pixels from the new
        // position but 5 from the old one. It is measured from 610 and moves the cross-hair by 5,
        // not 215.
        if (std::abs(m.y - TrackedMousePos.y) > std::abs(m.y - PreviousTrackedPos.y)) TrackedMousePos.y = PreviousTrackedPos.y;
    } else {
        w->CommandSource = kSourceMouse;
    }
    int32_t dx = m.x - TrackedMousePos.x, dy = m.y - TrackedMousePos.y;
    if (dx == 0 && dy == 0) return;
    // With a hold of 3 a movement of up to 31 pixels in all is ignored, since 31 / 8 gives 3. The
    // tracked position is not updated here, so small moves add up until they pass the hold, which
    // then ends.
    if (CursorHoldTicks && uint32_t((std::abs(dx) + std::abs(dy)) / 8) <= CursorHoldTicks) return;
    CursorHoldTicks = 0;
    TrackedMousePos = PreviousTrackedPos = m;
    // ZodAriv, else the camera window, follows every move that passed the hold.
    int tool = Tool(w, kToolZodAriv) ? kToolZodAriv : kToolCamera;
    // The two differences travel as signed 16-bit halves, dy in the high one: dx = -1 with dy = 2
    // is sent as 0x0002FFFF.
    intptr_t toolRedrew = SendToolMessage(w, tool, kMsgCursorMoved, flags, LPARAM(uint32_t(dy) << 16 | (uint32_t(dx) & 0xFFFF)));
    if (GetCapture() == view) {
        // Both conditions must hold for the press to remain a click: fewer than 8 ticks and less
        // than 10 pixels on each axis.
        if (DragTickCounter < kDragTicks && std::abs(dx) < kDragPixels && std::abs(dy) < kDragPixels) {
            TrackedMousePos.x -= dx;   // it stays at the press point until it becomes a drag
            TrackedMousePos.y -= dy;
            return;
        }
        // A press that became a drag by distance is lifted to the tick limit. Its later small
        // moves then go on panning, and the release is not mistaken for a click.
        if (DragTickCounter < kDragTicks) DragTickCounter = kDragTicks;
        PanBy(w, dx, dy);
        TellQuickZoom(w);
    } else {
        // Each move that counts starts the rest period anew; Timer counts it down.
        w->HoverCountdown = kHoverTicks;
        if (w->Zoom == 0.0) return;
        // Without the cross-hair the cursor point follows the pointer's own position. With it,
        // only the difference is used, as the pointer's place means nothing after a re-centring.
        if (w->CrossHairState == kCrossHairOff) {
            w->CursorPoint = ClientToWorld(w, m.x - w->WindowRect.left, m.y - w->WindowRect.top);
            UpdateStatusPanes(w);
            return;
        }
        MoveCrossHairByPixels(w, dx, dy, nullptr);
        // A tool that drew over the view: the view is brought up to date
        // under the cross-hair.
        if (toolRedrew) {
            UpdateWindow(view);
            if (HWND zodAriv = Tool(w, kToolZodAriv)) UpdateWindow(zodAriv);
        }
    }
    // The pointer is set back only after the differences have been used, since doing so changes
    // TrackedMousePos.
    if (w->CrossHairState != kCrossHairOff) RecentrePointer();
}

void LeftDown(HWND view, EditingWindow* w, WPARAM flags, LPARAM lParam) {
    if (w->KeyHook) {
        w->KeyHook(w, kEnterKey, 0);
        return;
    }
    // Taking the capture does not use up the click, which goes on through the cases below.
    if (Tool(w, kToolCapture)) {
        SendToolMessage(w, kToolCapture, kMsgCommand, kCmdCaptureTake, 0);
        InvalidateViewUnderTool(w, kToolCapture);
    }
    if (w->CrossHairState != kCrossHairOff) {
        // The first case that applies takes the click: a waiting step comes before a pending
        // command, that before the tools, and the tools before putting down the carried items.
        // Only with nothing to do does the click open the pop-up or let the cross-hair go.
        if (w->PriorityClickStep) w->PriorityClickStep(w);
        else if (w->ClickStep) w->ClickStep(w);
        else if (w->PendingCommand) DispatchGraphicCommand(w, uint32_t(w->PendingCommand), kSourceRepeat);
        else if (Tool(w, kToolEmbroideryBox)) SendToolMessage(w, kToolEmbroideryBox, kMsgLeftDown, flags, lParam);
        else if (Tool(w, kToolZodAriv)) SendToolMessage(w, kToolZodAriv, kMsgLeftDown, flags, lParam);
        else if (Tool(w, kToolCamera)) return;
        else if (!GrabListEmpty(w)) WithCrossHairOff(w, [w] { CommitGrab(w); });
        else if (w->OptionFlags & kOptionPopupMenus) {
            // The cross-hair is released before the pointer's position is read, so the pop-up
            // opens where the freed pointer is.
            ReleaseCursorCapture(w);
            TrackFunctionPopup(view, w, MouseScreenPoint());
        } else ReleaseCursorCapture(w);
        return;
    }
    if (flags & MK_RBUTTON) {
        // A left press with the right button held goes to the previous document; RightDown has the
        // opposite pair for the next one. Whichever button comes up first still reports the other
        // in its flags, so neither release counts as a click.
        DragTickCounter = 0;
        PreviousDataFile(w, 0);
    } else if (!GrabListEmpty(w) || w->ClickStep || w->PriorityClickStep) {
        // Carried items or a waiting step need the cross-hair, so this click only takes it up. The
        // step itself runs on the next click.
        BeginScreenOutput(w->View);
        CaptureCursor(w);
        DrawCrossHair(w);
        EndScreenOutput();
    } else if (w->PendingCommand) {
        DispatchGraphicCommand(w, uint32_t(w->PendingCommand), kSourceRepeat);
    } else {
        if (GetFocus() != view) DragTickCounter = 0;
        SetFocus(view);
        StartPanDrag(view, w);
    }
}

void LeftUp(HWND view, EditingWindow* w, WPARAM flags, LPARAM lParam) {
    if (GetCapture() == view) {
        ReleaseCapture();
        SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
        // Nonzero flags mean that Shift, Ctrl or another button is down, and then a short press
        // does not zoom.
        if (DragTickCounter < kDragTicks && flags == 0 && (w->OptionFlags & kOptionZoomWithButtons))
            ZoomInAtCursor(w, ZoomStepTable[kZoomButtons]);
    } else if (w->CrossHairState != kCrossHairOff) {
        SendToolMessage(w, kToolZodAriv, kMsgLeftUp, flags, lParam);
    }
    DragTickCounter = 0;
}

void RightDown(HWND view, EditingWindow* w, WPARAM flags, LPARAM lParam) {
    if (w->KeyHook) {
        w->KeyHook(w, kEscKey, 0);
        return;
    }
    if (Tool(w, kToolCapture)) {
        SendToolMessage(w, kToolCapture, kMsgCommand, kCmdCancel, 0);
        InvalidateViewUnderTool(w, kToolCapture);
    }
    // Without a document or a fitted zoom there is nothing to pan, and PanBy would divide by 0.
    if (!w->ActiveDataFile || w->Zoom == 0.0) return;
    if (w->CrossHairState != kCrossHairOff && (Tool(w, kToolZodAriv) || Tool(w, kToolCamera))) {
        SendToolMessage(w, Tool(w, kToolZodAriv) ? kToolZodAriv : kToolCamera, kMsgRightDown, flags, lParam);
        return;
    }
    if (w->CrossHairState == kCrossHairOff && (flags & MK_LBUTTON)) {
        DragTickCounter = 0;
        NextDataFile(w, 0);
        return;
    }
    // The pan starts with the cross-hair shown as well. Whether the press was a drag or a click
    // that cancels is decided in RightUp.
    StartPanDrag(view, w);
}

// A right click: the cancel protocol.
void RightClick(EditingWindow* w, LPARAM lParam) {
    // Each click runs one branch, so cancelling goes by stages. With a command pending, items
    // carried and the cross-hair shown, the first click drops the items and leaves the command's
    // message; a later one, with nothing carried, clears it.
    bool pending = w->PendingCommand != 0 || w->CommandPrompt[0] != 0;
    if (w->PriorityCancelStep) {
        w->PriorityCancelStep(w);
    } else if (w->CancelStep) {
        w->CancelStep(w);
    } else if (pending) {
        if (!GrabListEmpty(w) && w->CrossHairState != kCrossHairOff) WithCrossHairOff(w, [w] { DropGrab(w); });
        else {
            // Without the cross-hair the carried items and the message go in the same click.
            if (!GrabListEmpty(w)) DropGrab(w);
            SetFunctionMessage(w, 0, nullptr);
        }
    } else if (w->CrossHairState != kCrossHairOff) {
        if (Tool(w, kToolZodAriv) || Tool(w, kToolCamera))
            SendToolMessage(w, Tool(w, kToolZodAriv) ? kToolZodAriv : kToolCamera, kMsgRightDown, 0, lParam);
        else if (!GrabListEmpty(w)) WithCrossHairOff(w, [w] { DropGrab(w); });
        else ReleaseCursorCapture(w);
    } else if (w->OptionFlags & kOptionZoomWithButtons) {
        ZoomOutAtCursor(w, ZoomStepTable[kZoomButtons]);
    }
}

void RightUp(HWND view, EditingWindow* w, WPARAM flags, LPARAM lParam) {
    // Without the capture the press was not a pan or click of this view, or it has been ended
    // already, so nothing is cancelled.
    if (GetCapture() != view) {
        DragTickCounter = 0;
        if (w->CrossHairState != kCrossHairOff && (Tool(w, kToolZodAriv) || Tool(w, kToolCamera)))
            SendToolMessage(w, Tool(w, kToolZodAriv) ? kToolZodAriv : kToolCamera, kMsgRightUp, flags, lParam);
        return;
    }
    // The capture is given up before RightClick, so that the cancel steps run with the mouse free.
    ReleaseCapture();
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
    if (DragTickCounter < kDragTicks && flags == 0) RightClick(w, lParam);
    if (w->CrossHairState != kCrossHairOff && w->Zoom > 0.0) {
        // The cross-hair is pulled back 12 pixels inside the view.
        double m = kEdgeMargin / w->Zoom;
        double width = w->WindowRect.right - w->WindowRect.left, height = w->WindowRect.bottom - w->WindowRect.top;
        // A pan moves the view but leaves CursorPoint at its world position, which can now lie
        // outside. The limits are the view's edges in world units less the margin: at zoom 100, 12
        // pixels are 0.12 units.
        WorldPoint lo = {w->ViewOrigin.x + m, w->ViewOrigin.y + m};
        WorldPoint hi = {w->ViewOrigin.x + width / w->Zoom - m, w->ViewOrigin.y + height / w->Zoom - m};
        WorldPoint& p = w->CursorPoint;
        // A cross-hair still inside is left alone, without an erase and redraw.
        if (p.x < lo.x || p.y < lo.y || p.x >= hi.x || p.y >= hi.y)
            WithCrossHairOff(w, [&] {
                // The change runs inside WithCrossHairOff because p refers to CursorPoint itself,
                // from which the cross-hair is drawn.
                p.x = p.x < lo.x ? lo.x : p.x >= hi.x ? hi.x : p.x;
                p.y = p.y < lo.y ? lo.y : p.y >= hi.y ? hi.y : p.y;
            });
    }
    DragTickCounter = 0;
}

// The middle button switches the cross-hair on and off. Switching on needs a document and a fitted
// zoom.
void MiddleDown(EditingWindow* w) {
    if (w->CrossHairState != kCrossHairOff) {
        ReleaseCursorCapture(w);
    } else if (w->ActiveDataFile && w->Zoom != 0.0) {
        CaptureCursor(w);
        BeginScreenOutput(w->View);
        // The point is snapped before the first drawing, so the cross-hair appears on the grid at
        // once.
        SnapCursorToGrid(w);
        DrawCrossHair(w);
        EndScreenOutput();
    }
}

void Wheel(EditingWindow* w, WPARAM wParam) {
    // The high word is signed: positive when the wheel is turned away from the user, negative
    // towards. Only the sign is used below, so each message makes one step.
    int delta = int16_t(HIWORD(wParam));
    bool shift = wParam & MK_SHIFT, ctrl = wParam & MK_CONTROL, alt = wParam & kAltWheelBit;
    if (ctrl || alt) {
        if (GrabListEmpty(w)) {
            ErrorBeep();
            return;
        }
        double f = shift ? kWheelScaleFine : kWheelScale;
        // Turning away takes the inverse factor, so a notch forth and a notch back cancel: 1.03125
        // one way, 1 / 1.03125 the other. The angle changes its sign for the same reason.
        if (delta >= 0) f = 1 / f;
        double a = shift ? 1.0 / 1024 : 1.0 / 256;
        if (delta >= 0) a = -a;
        // Ctrl with Alt has to be tested before Ctrl alone. It changes the first factor only and
        // holds the second at 1.0.
        if (ctrl && alt) WithCrossHairOff(w, [w, f] { StretchGrab(w, f, 1.0); });
        else if (ctrl) WithCrossHairOff(w, [w, a] { RotateGrab(w, a); });
        else WithCrossHairOff(w, [w, f] { ScaleGrab(w, f, kScaleAll); });
        return;
    }
    // Shift takes the next table entry. A negative entry reverses the wheel: -2 with a delta of
    // 120 becomes a step of 2 with a delta of -120, which zooms in instead of out.
    int n = ZoomStepTable[kZoomWheel + (shift ? 1 : 0)];
    if (n < 0) {
        n = -n;
        delta = -delta;
    }
    if (delta < 0) ZoomInAtCursor(w, n);
    else ZoomOutAtCursor(w, n);
}

void Timer(HWND view, EditingWindow* w) {
    Cell* block = w->DefinedBlock;
    // The outline steps only while the block is not filled yet. When a screen output is already
    // running, the step is left out for this tick and not waited for.
    if (block && block->value < kBlockFilled && !ScreenLock.owner.load() && !IsIconic(GetParent(view))) {
        BeginScreenOutput(w->View);
        StepBlockOutline(w);
        EndScreenOutput();
    }
    // After a rest of the cursor, the tool windows query what lies under it.
    if (w->HoverCountdown > 0 && --w->HoverCountdown == 0 && GetForegroundWindow() == GetParent(view)) {
        // The countdown stops at 0 until MouseMove sets it again, so the tools are asked once for
        // each rest. When the frame is not in front as it runs out, the query for that rest is
        // dropped.
        SendToolMessage(w, kToolQueryItems, kMsgCommand, CMD_EDIT_QUERY_ITEMS, 0);
        SendToolMessage(w, kToolPickComponents, kMsgCommand, CMD_EDIT_QUERY_ITEMS, 0);
        SendToolMessage(w, kToolGisDataWindow, kMsgCommand, CMD_EDIT_QUERY_DATA, 0);
        SendToolMessage(w, kToolZodAriv, kMsgCommand, CMD_EDIT_QUERY_ITEMS, 0);
        SendToolMessage(w, kToolCapture, kMsgCommand, CMD_EDIT_QUERY_ITEMS, 0);
    }
    PostToolMessage(w, kToolZodAriv, WM_TIMER, 0, 0);
}

// QuickZoom drags its locator frame: the view scrolls by the pixels.
void ScrollFromQuickZoom(EditingWindow* w, int32_t dx, int32_t dy) {
    // A zoom of 0 must leave here, as the pixels are divided by it.
    if ((dx == 0 && dy == 0) || w->Zoom == 0.0) return;
    w->ViewOrigin.x -= dx / w->Zoom;
    w->ViewOrigin.y += dy / w->Zoom;
    ScrollViewPixels(w, dx, dy);
    TellQuickZoom(w);
}

}  // namespace

KeyMessage CurrentKeyMessage;

int GraphicKeyCommand(EditingWindow* window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The message is kept for the duration of the key handling only and cleared afterwards, so
    // outside of it CurrentKeyMessage is empty.
    CurrentKeyMessage = {message, wParam, lParam};
    GraphicKeyCode(window, GraphicKeyCodeFromScan(uint32_t(lParam)));
    CurrentKeyMessage = {};
    return 0;
}

int PaintGraphicWindow(EditingWindow* w) {
    HWND view = reinterpret_cast<HWND>(w->View);
    RECT client = {};
    GetClientRect(view, &client);
    POINT corner = {0, 0};
    ClientToScreen(view, &corner);
    ScreenRect now = {corner.x, corner.y, corner.x + client.right, corner.y + client.bottom};
    if (!w->ActiveDataFile) w->RedrawRequest = kRepaintAll;
    ScreenRect& stored = w->WindowRect;
    // Only the size is compared. A window that merely moved keeps its picture and its origin; just
    // the stored rectangle is renewed.
    bool resized = now.right - now.left != stored.right - stored.left || now.bottom - now.top != stored.bottom - stored.top;
    if (resized && w->Zoom != 0.0) {
        // The drawing stays where it is on the screen: a new left or bottom
        // edge moves the origin with it.
        w->ViewOrigin.x -= (stored.left - now.left) / w->Zoom;
        // With the bottom edge going from 600 to 700 at zoom 100, the origin sinks by 1 unit, and
        // the world points above it keep their screen rows.
        w->ViewOrigin.y += (stored.bottom - now.bottom) / w->Zoom;
    }
    if ((w->RedrawRequest & kRepaintAll) || resized) InvalidateRect(view, nullptr, FALSE);
    int noBackground = (w->RedrawRequest & kRepaintNoBackground) != 0;
    int currentOnly = (w->RedrawRequest & (kRepaintLayerOnce | kRepaintLayerOnly)) != 0;
    // The bits for one repaint are cleared after the two flags above have been read from them; the
    // lasting ones remain for later repaints.
    w->RedrawRequest &= ~kRepaintOnceBits;
    // The new rectangle is stored after the comparison that needs the old one and before the
    // rendering, because the view transform reads it.
    stored = now;
    BeginScreenOutputClipped(w->View, nullptr);
    // Windows goes on producing WM_PAINT for as long as the update region is not empty.
    ValidateRect(view, nullptr);
    RenderWindowContents(w, noBackground, currentOnly);
    // A text typed in place over an existing item shows over the new picture.
    if (TextEntryState* entry = TextEntryOf(w); entry && entry->item) DrawEntryText(w);
    EndScreenOutput();
    // The second half of what PanBy begins: the cross-hair left off during the scroll is drawn
    // over the finished picture, in an output of its own.
    if ((w->CrossHairState & 3) == kCrossHairPending) {
        w->CrossHairState--;
        BeginScreenOutput(w->View);
        DrawCrossHair(w);
        EndScreenOutput();
    }
    return 0;
}

LRESULT CALLBACK GraphicWindowProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
    EditingWindow* w = WindowOfView(view);
    // Messages that arrive before the frame's record names this view, such as those of its
    // creation, get the default handling.
    if (!w || reinterpret_cast<HWND>(w->View) != view) return DefWindowProcA(view, message, wParam, lParam);
    switch (message) {
    // Shift, Ctrl or Alt may have changed while another window had the keyboard.
    case WM_SETFOCUS: ReadModifierState(); return 0;
    // Without the focus the view must not hold on to the pointer.
    case WM_KILLFOCUS: ReleaseCursorCapture(w); return 0;
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(view, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_INFOBK));
        // A nonzero answer tells Windows that the background is done.
        return 1;
    }
    case WM_SHOWWINDOW:
        if (wParam) w->RedrawRequest |= kRepaintAll;
        return 0;
    case WM_PAINT:
    case kRepaintMessage:
        PaintGraphicWindow(w);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
        // A sub-window takes no keys; they are swallowed here.
        if (w->SubWindowMark) return 0;
        // Windows packs held keys into one message with a count in the low word. A count of 3
        // makes three calls, each with the count cleared; a count of 0 is handled as 1.
        int repeats = LOWORD(lParam) ? LOWORD(lParam) : 1;
        for (int i = 0; i < repeats; i++) GraphicKeyCommand(w, message, wParam, lParam & ~LPARAM(0xFFFF));
        return 0;
    }
    case WM_MOUSEACTIVATE: {
        // A click that activates the program from elsewhere only activates it.
        HWND f = GetForegroundWindow();
        bool owned = w->SubWindowMark || w->LinkedWindow;
        // The click is dropped only in the client area. Sub-windows and windows with a linked
        // window are exempt, so there the first click works at once.
        if (f != GetParent(view) && f != view && !owned && LOWORD(lParam) == HTCLIENT) return MA_ACTIVATEANDEAT;
        return MA_ACTIVATE;
    }
    case WM_COMMAND: DispatchGraphicCommand(w, LOWORD(wParam), w->CommandSource); return 0;
    case WM_TIMER: Timer(view, w); return 0;
    case kMsgScrollView: ScrollFromQuickZoom(w, int32_t(wParam), int32_t(lParam)); return 0;
    case WM_MOUSEMOVE:
        if (ForwardToOwner(view, w, message, wParam, lParam)) return 0;
        MouseMove(view, w, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
        // Any button ends the hold, so the next move counts even when it is small.
        CursorHoldTicks = 0;
        if (ForwardToOwner(view, w, message, wParam, lParam)) return 0;
        switch (message) {
        case WM_LBUTTONDOWN: LeftDown(view, w, wParam, lParam); break;
        case WM_LBUTTONUP: LeftUp(view, w, wParam, lParam); break;
        case WM_RBUTTONDOWN: RightDown(view, w, wParam, lParam); break;
        case WM_RBUTTONUP: RightUp(view, w, wParam, lParam); break;
        default: MiddleDown(w); break;
        }
        return 0;
    case WM_MBUTTONUP: CursorHoldTicks = 0; return 0;
    case WM_MOUSEWHEEL:
        // The wheel message carries flags for Shift and Ctrl but none for Alt, so it is added
        // here. This comes before the forwarding, so that a preview's owner receives it too.
        if (GetKeyState(VK_MENU) < 0) wParam |= kAltWheelBit;
        if (ForwardToOwner(view, w, message, wParam, lParam)) return 0;
        Wheel(w, wParam);
        return 0;
    default: return DefWindowProcA(view, message, wParam, lParam);
    }
}
