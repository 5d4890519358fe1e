// The GIS data window: the attribute record of the map feature under the
// cross-hair, read from its layer's table beside the map, with the picture
// the record names in a picture window over the area GIS_PICTURE_AREA. A caption double
// click exchanges the map and the picture between the main window and the
// picture window. What a query finds is decided by dialogs/gisdata.h.
#include <windows.h>

#include "core/datafile.h"
#include "core/win32/handles.h"
#include "dialogs/gisdata.h"
#include "dialogs/shellcalls.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "resources/commandcodes.rh"
#include "resources/dialogbuttons.rh"
#include "resources/toolwindows.rh"

namespace {

// The picture window is the dialog's window data (the view finds it there);
// what the window keeps between queries is its own user word.
EditingWindow* PictureOf(HWND dialog) {
    return reinterpret_cast<EditingWindow*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
}

RECT AreaOnScreen(HWND dialog) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, GIS_PICTURE_AREA), &r);
    return r;
}

// The dialog base units in pixels: x horizontal, y vertical.
POINT BaseUnits(HWND dialog) {
    RECT r = {0, 0, 4, 8};
    MapDialogRect(dialog, &r);
    return {r.right, r.bottom};
}

void MoveControlTo(HWND dialog, int id, int x, int y) {
    SetWindowPos(GetDlgItem(dialog, id), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The picture window on the picture area, its size with it.
void CoverArea(HWND dialog) {
    EditingWindow* picture = PictureOf(dialog);
    if (!picture || !picture->Frame) return;
    RECT r = AreaOnScreen(dialog);
    SetWindowPos(Hwnd(picture->Frame), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// The rows, the buttons and the picture area stacked; the window's height
// follows them.
void ShowGisRecord(HWND dialog, const GisRecord& record, bool withPicture) {
    int n = 0;
    for (int column : record.rows) {
        SetDlgItemTextA(dialog, GIS_FIRST_LABEL + n, record.labels[column].c_str());
        SetDlgItemTextA(dialog, GIS_FIRST_VALUE + n, record.values[column].c_str());
        ShowWindow(GetDlgItem(dialog, GIS_FIRST_LABEL + n), SW_SHOWNA);
        ShowWindow(GetDlgItem(dialog, GIS_FIRST_VALUE + n), SW_SHOWNA);
        n++;
    }
    for (int rest = n; rest < kGisShownRows; rest++) {
        SetDlgItemTextA(dialog, GIS_FIRST_LABEL + rest, "");
        SetDlgItemTextA(dialog, GIS_FIRST_VALUE + rest, "");
        ShowWindow(GetDlgItem(dialog, GIS_FIRST_LABEL + rest), SW_HIDE);
        ShowWindow(GetDlgItem(dialog, GIS_FIRST_VALUE + rest), SW_HIDE);
    }
    SetDlgItemTextA(dialog, GIS_WEB_VALUE, record.web.c_str());
    SetDlgItemTextA(dialog, GIS_GIS_VALUE, record.gis.c_str());
    EnableWindow(GetDlgItem(dialog, GIS_WEB_BUTTON), record.webColumn >= 0 && !record.web.empty());
    EnableWindow(GetDlgItem(dialog, GIS_GIS_BUTTON), record.gisColumn >= 0 && !record.gis.empty());

    const POINT units = BaseUnits(dialog);
    const RECT row0 = ControlRect(dialog, GIS_FIRST_LABEL), row1 = ControlRect(dialog, GIS_FIRST_LABEL + 1);
    int y = row0.top + n * (row1.top - row0.top) + units.y / 4;
    for (int id : {GIS_DATA_BUTTON, GIS_GIS_BUTTON, GIS_WEB_BUTTON}) MoveControlTo(dialog, id, ControlRect(dialog, id).left, y);
    y += units.y * 3 / 2;
    const RECT area = ControlRect(dialog, GIS_PICTURE_AREA);
    MoveControlTo(dialog, GIS_PICTURE_AREA, area.left, y);
    if (withPicture) y += units.y / 4 + (area.bottom - area.top);
    RECT window, client;
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    const int frame = (window.bottom - window.top) - client.bottom;   // caption and sizing frame
    SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, y + frame,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CoverArea(dialog);
}

// The picture just loaded, fitted to the area's width: a tall one whole, a
// wide one in an area of the golden ratio that it pans across.
void PlacePicture(HWND dialog, EditingWindow* picture) {
    RECT area = ControlRect(dialog, GIS_PICTURE_AREA);
    const int width = area.right - area.left, height = area.bottom - area.top;
    GisPicturePlace place = {height, 0, false};
    if (picture->ActiveDataFile)
        place = PlaceGisPicture(width, height, picture->Extents[2] - picture->Extents[0],
                                picture->Extents[3] - picture->Extents[1]);
    picture->PanSpeed = place.pans && EditorKindOf(picture) != kEditorText ? 1 : 0;
    SetWindowPos(GetDlgItem(dialog, GIS_PICTURE_AREA), nullptr, 0, 0, width, place.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT window;
    GetWindowRect(dialog, &window);
    SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, window.bottom - window.top + place.height - height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CoverArea(dialog);
    // Set twice: the first repaint of a newly shown document fits it.
    for (int pass = 0; pass < 2; pass++) {
        picture->Zoom = place.zoom;
        picture->ViewOrigin = {0, 0};
        if (!picture->View) break;
        InvalidateRect(Hwnd(picture->View), nullptr, TRUE);
        if (pass == 0) UpdateWindow(Hwnd(picture->View));
    }
}

void Query(HWND dialog) {
    EditingWindow* main = DialogEditingWindow(dialog);
    EditingWindow* picture = PictureOf(dialog);
    GisWindowState* state = DialogState<GisWindowState>(dialog);
    if (!main || !picture || !state) return;
    if (main->View) SetFocus(Hwnd(main->View));
    GisRecord record;
    std::string layer, path;
    if (QueryGisRecord(main, state, &record, &layer, &path) != kGisQueryRead) return;
    SetDlgItemTextA(dialog, GIS_LAYER_NAME, layer.c_str());
    SetDlgItemTextA(dialog, GIS_PICTURE_PATH, path.c_str());
    ShowGisRecord(dialog, record, !path.empty());
    if (path.empty()) {
        if (picture->ActiveDataFile) ShowFilePreview(picture, nullptr);
        if (picture->Frame) ShowWindow(Hwnd(picture->Frame), SW_HIDE);
    } else {
        if (!picture->ActiveDataFile && picture->Frame) ShowWindow(Hwnd(picture->Frame), SW_SHOWNOACTIVATE);
        ShowFilePreview(picture, path.c_str());
        PlacePicture(dialog, picture);
    }
    if (main->View) SetFocus(Hwnd(main->View));
}

// Every size change: the buttons, values and the picture area follow the
// window's right and bottom edges.
void Resize(HWND dialog) {
    RECT client;
    GetClientRect(dialog, &client);
    const POINT units = BaseUnits(dialog);
    const int f = GetSystemMetrics(SM_CXSIZEFRAME);
    const int right = client.right - units.x / 2;
    RECT web = ControlRect(dialog, GIS_WEB_BUTTON), gis = ControlRect(dialog, GIS_GIS_BUTTON);
    MoveControlTo(dialog, GIS_WEB_BUTTON, right - (web.right - web.left), web.top);
    MoveControlTo(dialog, GIS_GIS_BUTTON, (client.right - (gis.right - gis.left)) / 2, gis.top);
    for (int id = GIS_FIRST_VALUE - 1; id < GIS_FIRST_VALUE + kGisShownRows; id++) {
        const int control = id < GIS_FIRST_VALUE ? GIS_LAYER_NAME : id;
        RECT r = ControlRect(dialog, control);
        SetWindowPos(GetDlgItem(dialog, control), nullptr, 0, 0, right - r.left, r.bottom - r.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(GetDlgItem(dialog, control), nullptr, TRUE);
    }
    RECT area = ControlRect(dialog, GIS_PICTURE_AREA);
    const int width = client.right - units.x / 4 - f - area.left;
    const int height = client.bottom - units.y / 4 - f - area.top;
    if (width > 0 && height > 0)
        SetWindowPos(GetDlgItem(dialog, GIS_PICTURE_AREA), nullptr, 0, 0, width, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CoverArea(dialog);
    if (EditingWindow* picture = PictureOf(dialog); picture && picture->View)
        InvalidateRect(Hwnd(picture->View), nullptr, TRUE);
}

// The caption double click: the map and the picture change windows.
bool Exchange(HWND dialog) {
    EditingWindow* main = DialogEditingWindow(dialog);
    EditingWindow* picture = PictureOf(dialog);
    GisWindowState* state = DialogState<GisWindowState>(dialog);
    if (!main || !picture || !state) return false;
    if (!SwapDocumentViews(main, picture, &state->mainSwap, &state->pictureSwap)) return false;
    state->exchanged = !state->exchanged;
    for (EditingWindow* w : {main, picture})
        if (w->View) InvalidateRect(Hwnd(w->View), nullptr, TRUE);
    return true;
}

void Close(HWND dialog) {
    EditingWindow* main = DialogEditingWindow(dialog);
    GisWindowState* state = DialogState<GisWindowState>(dialog);
    // The map goes back to its window before the picture window goes with
    // whatever it shows.
    if (state && state->exchanged) Exchange(dialog);
    if (main && main->ToolWindows[kGisDataWindow] == reinterpret_cast<WindowHandle>(dialog))
        main->ToolWindows[kGisDataWindow] = nullptr;
    EditingWindow* picture = PictureOf(dialog);
    SetWindowLongPtrA(dialog, GWLP_USERDATA, 0);
    SetWindowLongPtrA(dialog, DWLP_USER, 0);
    CloseFilePreview(picture);
    delete state;
    DestroyWindow(dialog);
}

BOOL Init(HWND dialog) {
    EditingWindow* main = DialogEditingWindow(dialog);
    if (!main) return FALSE;
    SetDialogIcon(dialog);
    for (int id : {GIS_PICTURE_PATH, GIS_WEB_VALUE, GIS_GIS_VALUE}) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    RECT frame, self;
    GetWindowRect(Hwnd(main->Frame), &frame);
    GetWindowRect(dialog, &self);
    SetWindowPos(dialog, nullptr, frame.right - (self.right - self.left + 2), frame.top + 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EnableWindow(GetDlgItem(dialog, GIS_PICTURE_AREA), FALSE);
    RECT r = AreaOnScreen(dialog);
    EditingWindow* picture =
        OpenFilePreview(reinterpret_cast<WindowHandle>(dialog), r.left, r.top, r.right - r.left, r.bottom - r.top, 0);
    SetWindowLongPtrA(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(picture));
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(new GisWindowState));
    main->ToolWindows[kGisDataWindow] = reinterpret_cast<WindowHandle>(dialog);
    return FALSE;
}

INT_PTR CALLBACK GisDataProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return Init(dialog);
    case WM_SIZE: Resize(dialog); return TRUE;
    case WM_MOVE: CoverArea(dialog); return TRUE;
    case WM_TIMER:   // the program's tick, on to the panning picture
        if (EditingWindow* picture = PictureOf(dialog); picture && picture->Frame)
            PostMessageA(Hwnd(picture->Frame), WM_TIMER, 0, 0);
        return TRUE;
    case WM_NCLBUTTONDBLCLK:
        if (wParam != HTCAPTION) return FALSE;
        Exchange(dialog);
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
        return TRUE;   // no maximizing
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case CMD_EDIT_QUERY_DATA: Query(dialog); return TRUE;
        case IDCANCEL:
        case DLG_ESCAPE: Close(dialog); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

int OpenGisDataWindow(EditingWindow* window) {
    if (!window || !window->Frame || EditorKindOf(window) != kEditorGisMap) return 0;
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), "GisData", Hwnd(window->Frame), GisDataProc, 0);
    if (!dialog) return 0;
    if (!PictureOf(dialog)) {   // no picture window, no window
        Close(dialog);
        return 0;
    }
    ShowWindow(dialog, SW_SHOWNOACTIVATE);
    return 1;
}
