// The Pick Components window: the components of one library at a time drawn
// in a scrolled column, a pop-up with the parameters of the part the mouse
// rests on, and a click that numbers the part, asks for its parameters and
// hangs it on the owner's cursor. The column, the hover countdown, the
// pop-up's place and the numbering are the portable pick browser's
// (components/pickbrowser.h); the PickCompParams dialog's values are the
// place lists' (components/placelists.h).
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commands/placecells.h"
#include "commands/placeitem.h"
#include "commands/protocol.h"
#include "components/generate.h"
#include "components/parameternames.h"
#include "components/pickbrowser.h"
#include "components/placelists.h"
#include "components/previewpanes.h"
#include "components/wizard.h"
#include "core/componentfields.h"
#include "core/componentpick.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/framehooks.h"
#include "core/items.h"
#include "core/sound.h"
#include "core/win32/handles.h"
#include "dialogs/fieldtext.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "graphic/crosshair.h"
#include "graphic/grablist.h"
#include "graphic/view.h"
#include "graphic/windowposts.h"
#include "render/backbuffer.h"
#include "resources/commandcodes.rh"
#include "resources/dialogbuttons.rh"
#include "resources/components.rh"

namespace {

constexpr UINT kMsgShowPopup = 4009;   // wParam a Component (0 hides), lParam the pointer's screen point
constexpr uint16_t kFileTypePickComponent = ('P' << 8) | 'C';

// OpenPickComponentsWindow allocates this record and Init hangs it on the dialog's DWLP_USER,
// after which the dialog owns it. It is deleted either in Close or in the WM_DESTROY case of
// PickComponentsProc.
struct PickBrowser {
    EditingWindow* owner = nullptr;
    EditingWindow* preview = nullptr;   // the column; holds the opened libraries
    HWND popup = nullptr;
    PickHover hover;
    // Points at a cell of the preview's document and is not owned here, so it must be cleared
    // before another library is loaded into the column.
    Cell* shown = nullptr;              // the Component in the pop-up
    HWND params = nullptr;              // an open PickCompParams dialog: the mouse is ignored
    // ScrollColumn keeps position between 0 and range - page, or at 0 when the whole column fits
    // on one page.
    int range = 0, page = 0, position = 0;   // tenths of an inch
};



// The preview's view rectangle on the screen, as the transforms need it.
void MeasurePreview(EditingWindow* preview) {
    if (!preview || !preview->View) return;
    HWND view = Hwnd(preview->View);
    RECT client = {};
    GetClientRect(view, &client);
    POINT corner = {0, 0};
    ClientToScreen(view, &corner);
    // The client rectangle starts at 0, 0, so its right and bottom are the width and height to add
    // to the screen corner.
    preview->WindowRect = {corner.x, corner.y, corner.x + client.right, corner.y + client.bottom};
}

void InvalidatePreview(PickBrowser* s) {
    if (!s->preview || !s->preview->View) return;
    s->preview->RedrawRequest = kRepaintAll;
    InvalidateRect(Hwnd(s->preview->View), nullptr, TRUE);
}

void HidePopup(PickBrowser* s) {
    // The message is sent, not posted, so the window is already hidden when the pointer is
    // cleared.
    if (s->popup) SendMessageA(s->popup, kMsgShowPopup, 0, 0);
    s->shown = nullptr;
}

void SetScroll(HWND dialog, PickBrowser* s) {
    SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, s->range, UINT(s->page), s->position, 0};
    SetScrollInfo(GetDlgItem(dialog, PICK_SCROLL_BAR), SB_CTL, &info, TRUE);
}

// The view rectangle fitted to the column's top across the preview's width.
void FitPreview(HWND dialog, PickBrowser* s) {
    // The window can have moved or changed size since the last call, so it is measured before the
    // fit reads its rectangle.
    MeasurePreview(s->preview);
    const ScreenRect& r = s->preview->WindowRect;
    FitPickColumn(s->preview, r.right - r.left, r.bottom - r.top);
    // Extents[1] is negative here, hence the factor -10. A height of 4.25 inches gives 42.5 and a
    // page of 42, and the 1e-6 lets a product that rounding left just under 43 still count as 43.
    s->page = int(std::floor(-10 * s->preview->Extents[1] + 1e-6));
    s->position = 0;
    SetScroll(dialog, s);
    InvalidatePreview(s);
}

// Loads the library of the selected tab into the column. The tab index,
// 0 when nothing was loaded (the preview then stays empty).
int LoadLibraryPreview(HWND dialog, PickBrowser* s) {
    // The pop-up goes first because s->shown refers to a component of the column that is about to
    // be reloaded.
    HidePopup(s);
    int tab = int(SendDlgItemMessageA(dialog, PICK_TABS, TCM_GETCURSEL, 0, 0));
    double end = 0;
    int count = LoadLibraryColumn(s->owner, s->preview, tab, &end);
    // A negative count means that no library was loaded. The preview is repainted, but there is no
    // end of column to derive a scroll range from.
    if (count < 0) {
        InvalidatePreview(s);
        return 0;
    }
    // The range has to be set before FitPreview, which hands it to the scroll bar together with
    // the new page and position.
    s->range = PickScrollRange(end);
    FitPreview(dialog, s);
    return tab;
}

// Rebuilds the tabs from the owner's current document and returns their number. It runs when the
// window opens and again on DLG_CONFIRM, and each time it goes back to the first tab.
int FillLibraryTabs(HWND dialog, PickBrowser* s) {
    HWND tabs = GetDlgItem(dialog, PICK_TABS);
    SendMessageA(tabs, TCM_DELETEALLITEMS, 0, 0);
    std::vector<std::string> names = LibraryTabNames(s->owner->ActiveDataFile);
    for (size_t t = 0; t < names.size(); t++) AddTab(tabs, int(t), names[t].c_str());
    SendMessageA(tabs, TCM_SETCURSEL, 0, 0);
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so the library of the first tab has to be loaded by
    // hand.
    LoadLibraryPreview(dialog, s);
    return int(names.size());
}

// Scrolls the column by `step` tenths of an inch, kept inside the range.
void ScrollColumn(HWND dialog, PickBrowser* s, int step) {
    int to = s->position + step;
    // The upper limit is applied before the lower one, so a column shorter than the page ends at
    // 0: range 30 and page 42 give -12, then 0.
    if (to > s->range - s->page) to = s->range - s->page;
    if (to < 0) to = 0;
    // The step is cut down to what is really travelled. From position 50 with range 120 and page
    // 42, a page down aims at 92, stops at 78 and leaves a step of 28.
    step = to - s->position;
    if (!step || !s->preview) return;
    s->position = to;
    // The origin is moved by the difference and not computed from the position, so both must
    // change together. A step of 28 lowers the origin by 2.8 inches.
    s->preview->ViewOrigin.y -= 0.1 * step;
    InvalidatePreview(s);
    SetScroll(dialog, s);
}

// Turns a scroll bar code into a relative step. Codes not listed, such as SB_ENDSCROLL, leave the
// step at 0, which ScrollColumn ignores.
void OnVScroll(HWND dialog, PickBrowser* s, int code) {
    int step = 0;
    switch (code) {
    case SB_LINEUP: step = -1; break;
    case SB_LINEDOWN: step = 1; break;
    case SB_PAGEUP: step = -s->page; break;
    case SB_PAGEDOWN: step = s->page; break;
    case SB_THUMBTRACK: {
        // SIF_TRACKPOS reads the thumb's position in 32 bits while it is dragged; the message
        // itself carries only 16. It is absolute, so the current position is subtracted to get a
        // step.
        SCROLLINFO info = {sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(GetDlgItem(dialog, PICK_SCROLL_BAR), SB_CTL, &info);
        step = info.nTrackPos - s->position;
        break;
    }
    default: break;
    }
    ScrollColumn(dialog, s, step);
}

// Puts the dialog in the upper right corner of the owner's frame. With the frame's right edge at
// 1200 and a dialog 300 wide, the left edge lands at 896.
void Place(HWND dialog, PickBrowser* s) {
    HWND frame = Hwnd(s->owner->Frame);
    RECT f, d;
    if (!frame || !GetWindowRect(frame, &f) || !GetWindowRect(dialog, &d)) return;
    SetWindowPos(dialog, nullptr, f.right - (d.right - d.left) - 4, f.top + 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The tab control fills the client area, the scroll bar keeps its width at
// the right, the preview fills the rest of the tab's page.
void Resize(HWND dialog, PickBrowser* s) {
    RECT client, units = {0, 0, 4, 8};
    GetClientRect(dialog, &client);
    // Mapping 4 by 8 dialog units yields the dialog font's base units in pixels, so u / 4 and v /
    // 8 are one dialog unit across and down. The margins below thus grow with the font.
    MapDialogRect(dialog, &units);
    const int u = units.right, v = units.bottom, W = client.right, H = client.bottom;
    MoveWindow(GetDlgItem(dialog, PICK_TABS), 0, 0, W, H, TRUE);
    HWND bar = GetDlgItem(dialog, PICK_SCROLL_BAR), frame = GetDlgItem(dialog, PICK_PREVIEW_FRAME);
    RECT b, p;
    GetWindowRect(bar, &b);
    GetWindowRect(frame, &p);
    // Two points make up one rectangle: this turns both its corners from screen to dialog
    // coordinates, which MoveWindow expects for child controls.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&b), 2);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&p), 2);
    const int w = b.right - b.left, height = H - b.top - 3 * v / 8;
    MoveWindow(bar, W - w - 6 * u / 8, b.top, w, height, TRUE);
    // With u = 8 the bar stops 6 pixels short of the right edge and the frame ends 9 + w short of
    // it, which leaves 3 pixels between the two.
    MoveWindow(frame, p.left, p.top, W - p.left - w - 9 * u / 8, height, TRUE);
    if (!s->preview || !s->preview->Frame) return;
    // The frame control is read again after its move, now kept in screen coordinates, because the
    // preview window is placed on the screen and not inside the dialog.
    GetWindowRect(frame, &p);
    SetWindowPos(Hwnd(s->preview->Frame), HWND_TOP, p.left, p.top, p.right - p.left, p.bottom - p.top, SWP_NOACTIVATE);
    // A new size changes the page, so the column is fitted afresh and returns to its top.
    FitPreview(dialog, s);
}

// ---- Hover

void OnMouseMove(PickBrowser* s, LPARAM lParam) {
    if (s->params) return;
    // The casts to short keep the sign of coordinates left of or above the view. The point is kept
    // in s->hover, where OnTimer picks it up once the countdown has run out.
    if (PickHoverMove(&s->hover, short(LOWORD(lParam)), short(HIWORD(lParam)))) HidePopup(s);
}

void OnTimer(PickBrowser* s) {
    // PickHoverTick stands first so that the countdown advances on each timer message, even when
    // one of the other conditions then ends the call.
    if (!PickHoverTick(&s->hover) || !s->preview || !s->preview->ActiveDataFile || s->params) return;
    Cell* doc = s->preview->ActiveDataFile;
    MeasurePreview(s->preview);
    POINT pointer;
    GetCursorPos(&pointer);
    // Another window may cover the preview, so the pointer counts as over the column only when the
    // view itself is the window found under it.
    const bool over = s->preview->View && WindowFromPoint(pointer) == Hwnd(s->preview->View);
    // A zoom of 0 must not be divided by; a zoom of 100 gives 0.01.
    const double t = s->preview->Zoom > 0 ? 1 / s->preview->Zoom : 0;
    WorldPoint at = ClientToWorld(s->preview, s->hover.x, s->hover.y);
    Cell* found = MarkHoveredComponent(doc, over, at.x, at.y, t);
    InvalidatePreview(s);
    // The old pop-up is taken down before a different component is shown, and also when the
    // pointer rests on none.
    if (found != s->shown) HidePopup(s);
    if (found && s->popup) {
        s->shown = found;
        SendMessageA(s->popup, kMsgShowPopup, WPARAM(found), MAKELPARAM(pointer.x, pointer.y));
    }
}

// ---- PickCompParams

struct ParamsRequest {
    PickBrowser* browser;
    HWND dialog;
};

INT_PTR CALLBACK PickCompParamsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored the request, which is why WM_COMMAND tests it.
    auto* request = reinterpret_cast<ParamsRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        request = reinterpret_cast<ParamsRequest*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        // Timer and mouse messages of the browser can still arrive while this modal dialog runs. A
        // set handle makes OnTimer, OnMouseMove and OnLeftDown turn them away.
        request->browser->params = dialog;
        SetDialogIcon(dialog);
        EditingWindow* owner = request->browser->owner;
        const int kind = DataFileKind(owner->ActiveDataFile);
        if (kind == kEditorSchematic) {
            SetDlgItemTextA(dialog, COMPONENT_LABEL(0), "Symbol:");
            SetDlgItemTextA(dialog, COMPONENT_LABEL(9), "PCB Pattern:");
        }
        ParameterNameFields names = ComponentParametersValues(kind);
        for (int n = 2; n <= 8; n++) SetDlgItemTextA(dialog, COMPONENT_LABEL(n), names.text[n].c_str());
        PlaceFields fields;
        int32_t code = -1;
        // When no pending component can be read, the fields keep the contents of the dialog
        // template.
        if (ReadPendingComponentFields(owner->ActiveDataFile, &fields, &code))
            for (int n = 0; n < 10; n++) SetDlgItemTextA(dialog, COMPONENT_FIELD(n), fields.text[n].c_str());
        return TRUE;
    }
    case WM_COMMAND:
        if (!request) break;
        switch (LOWORD(wParam)) {
        case COMPONENT_FIELDS_CONFIRM: {
            PlaceFields fields;
            for (int n = 0; n < 10; n++) {
                char text[256];
                GetDlgItemTextA(dialog, COMPONENT_FIELD(n), text, sizeof text);
                if (n == 2) UnescapeFieldText(text);   // shown with its line breaks and tabs escaped
                fields.text[n] = text;
            }
            // The values go back to the owner's pending component, which OnLeftDown puts on the
            // cursor after the dialog has returned 1.
            WritePendingComponentFields(request->browser->owner->ActiveDataFile, fields);
            request->browser->params = nullptr;
            EndDialog(dialog, 1);
            return TRUE;
        }
        // This command does not close the dialog. It steps on through PressTabKey, and only
        // COMPONENT_FIELDS_CONFIRM stores the fields.
        case DLG_CONFIRM: PressTabKey(1); return TRUE;
        case DLG_ESCAPE:
        case IDCANCEL:
            request->browser->params = nullptr;
            EndDialog(dialog, 0);
            return TRUE;
        default: break;
        }
        break;
    default: break;
    }
    return FALSE;
}

// ---- Picking

void OnLeftDown(HWND dialog, PickBrowser* s) {
    Cell* doc = s->preview ? s->preview->ActiveDataFile : nullptr;
    if (!doc || s->params) {
        PlayBeop();
        return;
    }
    EditingWindow* owner = s->owner;
    // Whatever the cursor already carries is dropped before a new pick, even if no component turns
    // out to be picked. The cross-hair is taken off the screen during the change and drawn again
    // afterwards.
    if (FirstCarried(owner) && owner->View) {
        BeginScreenOutput(owner->View);
        EraseCrossHair(owner);
        DropGrab(owner);
        DrawCrossHair(owner);
        EndScreenOutput();
    }
    // The pick is the component that the hover has marked, not the result of a new search at the
    // click's position.
    Cell* picked = HighlightedComponent(doc);
    if (!picked) {
        ErrorBeep();
        return;
    }
    HidePopup(s);
    PlayPeep();
    // The hover's marks off first: the component is copied as it stands.
    MarkHoveredComponent(doc, false, 0, 0, 0);
    InvalidatePreview(s);
    // The order matters: the component's text is generated for the owner, then numbered, and only
    // then does the dialog read the pending fields with the new number in them.
    GenerateComponentText(owner, picked, 0, 0);
    NumberPickedComponent(owner->ActiveDataFile, -2, -1, 0);
    // The request may live on the stack because DialogBoxParamA does not return before the dialog
    // has ended.
    ParamsRequest request{s, dialog};
    INT_PTR confirmed = DialogBoxParamA(GetModuleHandleA(nullptr), "PickCompParams", dialog, PickCompParamsProc,
                                        LPARAM(&request));
    s->params = nullptr;
    // Covers both a cancelled dialog, which returns 0, and one that could not be created, which
    // returns -1. Nothing is put on the cursor in either case.
    if (confirmed <= 0) return;
    if (!owner->View) return;
    SetFunctionMessage(owner, 0, nullptr);
    InvalidateView(owner);
    PlaceComponentPreview(owner);   // the component on the owner's cursor, carried as new items
}

// ---- Snapping

// A Component carried on the owner's cursor over one of its document: the
// cross-hair moves so that their nearest through-hole pads meet.
void SnapCarriedComponent(PickBrowser* s) {
    EditingWindow* owner = s->owner;
    Cell* doc = owner->ActiveDataFile;
    if (!doc || !owner->View || !(owner->Zoom > 0)) return;
    Cell* carried = nullptr;
    // The list is a ring with GrabList as its head, so coming back to the head ends the search.
    // The first component found is the one that snaps.
    for (Cell* m = NextMember(&owner->GrabList); m != &owner->GrabList && !carried; m = NextMember(m))
        if (ItemKind(m) == kItemComponent) carried = m;
    if (!carried) return;
    Cell* target = ComponentAt(doc, owner->CursorPoint.x, owner->CursorPoint.y, 1 / owner->Zoom);
    double dx = 0, dy = 0;
    // The carried copies are drawn the cursor's way from their anchor.
    const double shiftX = owner->CursorPoint.x - owner->RubberBandOrigin.x;
    // With the anchor at 3.0 and the cursor at 3.2 the shift is 0.2. If the snap then returns
    // 0.05, the cursor moves to 3.25 and the carried pads follow it.
    const double shiftY = owner->CursorPoint.y - owner->RubberBandOrigin.y;
    if (!target || !ThroughPadSnap(carried, shiftX, shiftY, target, &dx, &dy)) return;
    BeginScreenOutput(owner->View);
    // The cross-hair is erased at the old point before the point changes, and drawn again only if
    // it was visible.
    const int shown = EraseCrossHair(owner);
    owner->CursorPoint.x += dx;
    owner->CursorPoint.y += dy;
    if (shown) DrawCrossHair(owner);
    EndScreenOutput();
    PlayPeep();
}

// ---- PickPopup

void DrawPopupItem(const DRAWITEMSTRUCT* item) {
    // The text looks the same with or without focus or selection, so requests to draw just those
    // changes are ignored.
    if (item->itemAction != ODA_DRAWENTIRE) return;
    char text[256];
    GetWindowTextA(item->hwndItem, text, sizeof text);
    SetBkMode(item->hDC, TRANSPARENT);
    // DT_NOPREFIX prints an ampersand in a value as it is, and text too long for its control ends
    // in an ellipsis.
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    RECT r = item->rcItem;
    if (item->CtlID == PICK_POPUP_TITLE) {
        SetTextColor(item->hDC, RGB(0, 0, 0xFF));
        format |= DT_CENTER;
    } else {
        SetTextColor(item->hDC, GetSysColor(COLOR_INFOTEXT));
        // The alignment follows from a bit of the control's ID, so renumbering the pop-up's
        // controls in the resources can change it.
        format |= (item->CtlID & 0x20) ? DT_RIGHT : DT_LEFT;
    }
    DrawTextA(item->hDC, text, -1, &r, format);
}

// Fills, lays out and places the pop-up in one pass. The browser's record is reached through the
// window that owns the pop-up, and nothing is shown once that record is gone.
void ShowPopup(HWND popup, Cell* component, LPARAM pointer) {
    HWND browser = GetWindow(popup, GW_OWNER);
    PickBrowser* s = browser ? DialogState<PickBrowser>(browser) : nullptr;
    if (!s || !s->preview) return;
    const bool schematic = DataFileKind(s->owner->ActiveDataFile) == kEditorSchematic;
    SetDlgItemTextA(popup, PICK_POPUP_LABEL(0), schematic ? "Symbol:" : "Pattern:");
    SetDlgItemTextA(popup, PICK_POPUP_LABEL(9), schematic ? "PCB Pattern:" : "SCH Symbol:");
    std::string field[10];
    for (int n = 0; n < 10; n++) {
        char text[256];
        GetComponentField(component, text, sizeof text, n, -1);
        field[n] = text;
        // Each value is drawn on a single line, so line breaks and tabs are turned into visible
        // escapes.
        EscapeFieldText(field[n]);
    }
    // Field 8 is the title, with field 0 standing in when it is empty. The loop below therefore
    // skips 8.
    SetDlgItemTextA(popup, PICK_POPUP_TITLE, (field[8].empty() ? field[0] : field[8]).c_str());
    RECT units = {0, 0, 4, 8};
    MapDialogRect(popup, &units);
    const int v = units.bottom;
    RECT client;
    GetClientRect(popup, &client);
    // Rows start two text lines down, and only filled fields advance y, so empty ones leave no
    // gap. With v = 16 and three filled fields, y runs from 32 to 80 and the height becomes 88.
    int y = 2 * v;
    for (int n = 0; n < 10; n++) {
        if (n == 8) continue;
        HWND label = GetDlgItem(popup, PICK_POPUP_LABEL(n)), value = GetDlgItem(popup, PICK_POPUP_VALUE(n));
        SetWindowTextA(value, field[n].c_str());
        RECT l, r;
        GetWindowRect(label, &l);
        GetWindowRect(value, &r);
        MapWindowPoints(nullptr, popup, reinterpret_cast<POINT*>(&l), 2);
        MapWindowPoints(nullptr, popup, reinterpret_cast<POINT*>(&r), 2);
        MoveWindow(label, l.left, y, l.right - l.left, v, FALSE);
        MoveWindow(value, r.left, y, r.right - r.left, v, FALSE);
        const int show = field[n].empty() ? SW_HIDE : SW_SHOWNA;
        ShowWindow(label, show);
        ShowWindow(value, show);
        if (!field[n].empty()) y += v;
    }
    const int height = y + v / 2;
    RECT frame;
    GetWindowRect(popup, &frame);
    const int width = frame.right - frame.left;
    // The component as the preview shows it, on the screen.
    MeasurePreview(s->preview);
    ComponentCells c;
    if (!IndexComponentCells(&c, component)) return;
    ScreenPoint a = WorldToScreenPoint(s->preview, c.x1->a.d, c.y1->a.d);
    ScreenPoint b = WorldToScreenPoint(s->preview, c.x2->a.d, c.y2->a.d);
    // Minimum and maximum make the result independent of which corner lies higher on the screen.
    const int top = std::min(a.y, b.y), bottom = std::max(a.y, b.y), centre = (a.x + b.x) / 2;
    // Each half is widened as a signed number, since monitors left of or above the primary one
    // have negative coordinates.
    POINT at = {short(LOWORD(pointer)), short(HIWORD(pointer))};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &monitor);
    const int y0 = PickPopupTop(top, bottom, height, monitor.rcMonitor.bottom);
    // The pop-up is centred on the component: edges at 400 and 500 with a width of 200 put its
    // left side at 350. SWP_NOACTIVATE leaves the keyboard focus where it was.
    SetWindowPos(popup, HWND_TOPMOST, centre - width / 2, y0, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(popup, nullptr, TRUE);
}

INT_PTR CALLBACK PickPopupProc(HWND popup, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        ParameterNameFields names = ComponentParametersValues(kEditorPcb);
        // Labels 0 and 9 are left to ShowPopup, because they depend on the kind of the owner's
        // document. Parameter 8 appears as the title and gets no label.
        for (int n = 1; n <= 8; n++)
            if (n != 8 && !names.text[n].empty()) SetDlgItemTextA(popup, PICK_POPUP_LABEL(n), (names.text[n] + ":").c_str());
        // A disabled window takes no mouse or keyboard input, so the pop-up cannot catch clicks
        // meant for the column.
        EnableWindow(popup, FALSE);
        return FALSE;
    }
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(popup, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_INFOBK));
        // A dialog procedure hands back most results through DWLP_MSGRESULT; the 1 tells Windows
        // that the background is already erased.
        SetWindowLongPtrA(popup, DWLP_MSGRESULT, 1);
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        // This message is an exception to that rule: the brush is returned directly. It belongs to
        // the system and must not be deleted.
        return INT_PTR(GetSysColorBrush(COLOR_INFOBK));
    case WM_DRAWITEM: DrawPopupItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case kMsgShowPopup:
        if (!wParam) ShowWindow(popup, SW_HIDE);
        else ShowPopup(popup, reinterpret_cast<Cell*>(wParam), lParam);
        return TRUE;
    default: return FALSE;
    }
}

// ---- The browser

void Close(HWND dialog, PickBrowser* s) {
    if (s) {
        if (s->popup) DestroyWindow(s->popup);
        ClosePreviewPane(s->preview);
        // The slot is cleared only while it still names this dialog, so another window entered
        // there is left alone.
        if (s->owner->ToolWindows[kPickComponentsWindow] == reinterpret_cast<WindowHandle>(dialog))
            s->owner->ToolWindows[kPickComponentsWindow] = nullptr;
        delete s;
    }
    // The pointer is cleared before DestroyWindow, whose WM_DESTROY would otherwise find the
    // deleted record and free it a second time.
    SetWindowLongPtrA(dialog, DWLP_USER, 0);
    SetWindowLongPtrA(dialog, GWLP_USERDATA, 0);
    DestroyWindow(dialog);
}

BOOL Init(HWND dialog, PickBrowser* s) {
    // Until this is stored, DialogState yields null and the message cases skip their work. It
    // comes first because Place below already causes a WM_MOVE.
    SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(s));
    // The owner's record as the window data: the preview's mouse comes here.
    SetWindowLongPtrA(dialog, GWLP_USERDATA, LONG_PTR(s->owner));
    s->owner->ToolWindows[kPickComponentsWindow] = reinterpret_cast<WindowHandle>(dialog);
    SetDialogIcon(dialog);
    Place(dialog, s);
    // The frame control only reserves the place: its rectangle positions the preview window, and
    // the control itself is hidden.
    HWND frame = GetDlgItem(dialog, PICK_PREVIEW_FRAME);
    RECT r;
    GetWindowRect(frame, &r);
    ShowWindow(frame, SW_HIDE);
    s->preview = OpenPreviewPane(reinterpret_cast<WindowHandle>(dialog), r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, KindAndCode(kEditorDrawing, kFileTypePickComponent), "Pick Component");
    if (s->preview) MakeSymbolPreviewLayers(s->preview->ActiveDataFile);
    s->popup = CreateDialogParamA(GetModuleHandleA(nullptr), "PickPopup", dialog, PickPopupProc, 0);
    // Comes last, since loading the first library needs the preview and hides the pop-up.
    FillLibraryTabs(dialog, s);
    return FALSE;
}

INT_PTR CALLBACK PickComponentsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    PickBrowser* s = DialogState<PickBrowser>(dialog);
    switch (message) {
    case WM_INITDIALOG: return Init(dialog, reinterpret_cast<PickBrowser*>(lParam));
    case WM_SIZE:
        if (s) Resize(dialog, s);
        return TRUE;
    case WM_MOVE:
        if (s && s->preview && s->preview->Frame) {
            RECT r;
            GetWindowRect(GetDlgItem(dialog, PICK_PREVIEW_FRAME), &r);
            // The preview is a window of its own on the screen and does not travel with the
            // dialog, so each move carries it along.
            SetWindowPos(Hwnd(s->preview->Frame), nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return TRUE;
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (s && header->idFrom == PICK_TABS && header->code == TCN_SELCHANGE) LoadLibraryPreview(dialog, s);
        return TRUE;
    }
    case WM_VSCROLL:
        if (s) OnVScroll(dialog, s, LOWORD(wParam));
        return TRUE;
    case kMsgPreviewWheel:
        if (s) {
            HidePopup(s);
            // One wheel notch forward is 120, which becomes a step of -12: the column scrolls 1.2
            // inches towards its top. The pop-up is hidden first because its component moves away.
            ScrollColumn(dialog, s, int(short(HIWORD(wParam))) / -10);
        }
        return TRUE;
    case WM_MOUSEMOVE:
        if (s) OnMouseMove(s, lParam);
        return TRUE;
    case WM_TIMER:
        if (s) OnTimer(s);
        return TRUE;
    case WM_LBUTTONDOWN:
        if (s) OnLeftDown(dialog, s);
        return TRUE;
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case DLG_CONFIRM:
            if (s) FillLibraryTabs(dialog, s);
            return TRUE;
        case CMD_EDIT_QUERY_ITEMS:   // the owner's cursor came to rest
            if (s) SnapCarriedComponent(s);
            return TRUE;
        case DLG_ESCAPE:
        case IDCANCEL: Close(dialog, s); return TRUE;
        default: return FALSE;
        }
    // Reached with a record only when the dialog goes down without Close. The pop-up needs no call
    // of its own here, as Windows destroys owned windows along with their owner.
    case WM_DESTROY:   // with the owner's frame
        if (s) {
            SetWindowLongPtrA(dialog, DWLP_USER, 0);
            ClosePreviewPane(s->preview);
            if (s->owner->ToolWindows[kPickComponentsWindow] == reinterpret_cast<WindowHandle>(dialog))
                s->owner->ToolWindows[kPickComponentsWindow] = nullptr;
            delete s;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

// Returns 1 when the window was opened and 0 when the owner lacks a frame or document or the
// dialog could not be created.
int OpenPickComponentsWindow(EditingWindow* window) {
    if (!window || !window->Frame || !window->ActiveDataFile) return 0;
    // The tab control's window class must be registered before the dialog template that uses it is
    // instantiated.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);
    auto* s = new PickBrowser{};
    s->owner = window;
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), "PickComponents", Hwnd(window->Frame),
                                     PickComponentsProc, LPARAM(s));
    if (!dialog) {
        delete s;
        return 0;
    }
    // Shown without activation, so the owner keeps the keyboard focus.
    ShowWindow(dialog, SW_SHOWNOACTIVATE);
    return 1;
}
