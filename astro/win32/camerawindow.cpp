// The camera window: a modeless dialog of the astro window with the camera
// list and four tabs. This file holds its life (cameras probed, threads
// started, settings read; at closing the threads stopped while the window
// keeps serving their messages), the tab switching with its height fit, the
// spin buttons, the processing thread's jobs and the Setup tab. The
// decisions are portable (astro/camerawindow.h); cameratabs.cpp holds the
// other tabs.
#include "astro/win32/camerawindow.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "astro/cameracalibration.h"
#include "astro/cameracalls.h"
#include "astro/cameracapture.h"
#include "astro/cameradisplay.h"
#include "astro/cameraprobe.h"
#include "astro/cameraprocessing.h"
#include "astro/camerawindow.h"
#include "astro/win32/waitpumping.h"
#include "commands/astrocommands.h"
#include "core/casefold.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "core/textbuild.h"
#include "core/textscan.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "filters/pixelchain.h"
#include "format/chains.h"
#include "pixel/demosaic.h"
#include "pixel/pixeltype.h"
#include "platform/messagebox.h"

namespace camwin {

// The buffer holds one byte more than the limit for the closing zero, and longer text is cut. It
// starts zeroed, so a missing control gives an empty string.
std::string ControlText(HWND dialog, int id, int limit) {
    std::vector<char> text(size_t(limit) + 1, 0);
    GetDlgItemTextA(dialog, id, text.data(), limit + 1);
    return text.data();
}

// Both ends of the id range are included, and ids without a control are passed over, so ranges may
// have gaps.
void ShowControls(HWND dialog, int first, int last, bool show) {
    for (int id = first; id <= last; id++)
        if (HWND control = GetDlgItem(dialog, id)) ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}

// Dark, flat, bin and reticle are read from the Image tab's boxes. A change made in the matching
// box of another tab has to be copied there before this call, or the flags keep the old value.
void RebuildFlagBits(HWND dialog, CameraWindowState* state) {
    uint32_t flags = CameraFlagBitsOf(Checked(dialog, CAMERA_MIRROR_X), Checked(dialog, CAMERA_MIRROR_Y), Checked(dialog, CAMERA_IMAGE_DARK),
                                      Checked(dialog, CAMERA_IMAGE_FLAT), Checked(dialog, CAMERA_IMAGE_BIN),
                                      Checked(dialog, CAMERA_IMAGE_RETICLE));
    StoreCameraFlagBits(state, SlotOf(state), flags);
}

namespace {

constexpr int kSetupTab = 0;
// The position of a name is its tab index, which ShowTab and HideTab turn into a range of control
// ids. OnCreate adds the names in a loop of 4, so a further name needs that count raised too.
const char* const kTabNames[] = {"Setup", "Focus", "Image", "Sequence"};
// The spin buttons and the lists they step (one id less).
const int kSpinButtons[] = {CAMERA_LIST_SPIN, CAMERA_FOCUS_EXPOSURE_SPIN, CAMERA_IMAGE_EXPOSURE_SPIN, CAMERA_SEQUENCE_COUNT_SPIN, CAMERA_INTERVAL_SPIN, CAMERA_SAVE_AS_SPIN};

int SelectedTab(HWND dialog) { return int(SendDlgItemMessageA(dialog, CAMERA_TABS, TCM_GETCURSEL, 0, 0)); }

// The entries must end with a null pointer, which stops the loop; `selected` is a row number in
// that list.
void FillList(HWND dialog, int id, const char* const* entries, int selected) {
    for (int i = 0; entries[i]; i++) SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, LPARAM(entries[i]));
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, WPARAM(selected), 0);
}

void SetTrackbar(HWND dialog, int id, int low, int high, int page, int position) {
    SetTrackbarRange(GetDlgItem(dialog, id), low, high, position);
    SendDlgItemMessageA(dialog, id, TBM_SETPAGESIZE, 0, page);
}

// ---- Tabs

// Hides the controls of tab `tab`; the Sequence tab's include the shared
// stretch controls and the log.
void HideTab(HWND dialog, int tab) {
    ShowControls(dialog, CAMERA_TAB_FIRST(tab), CAMERA_TAB_LAST(tab), false);
    if (tab == kCameraTabSequence) {
        // These controls have id ranges of their own outside the tab's range, so they are hidden
        // separately.
        ShowControls(dialog, CAMERA_STRETCH_FIRST, CAMERA_STRETCH_LAST, false);
        ShowControls(dialog, CAMERA_SEQUENCE_LOG, CAMERA_SEQUENCE_LOG, false);
    }
}

// Shows the controls of tab `tab` and fits the tab and the window to them.
void ShowTab(HWND dialog, int tab) {
    const bool prime = tab == kCameraTabFocus && Checked(dialog, CAMERA_FOCUS_ONTO_PRIME);
    int bottom = -1;
    // Shows the existing controls of an id range and keeps the lowest bottom edge in screen
    // coordinates. It stays -1 when nothing was shown, which selects the fallback height further
    // down.
    auto show = [&](int first, int last) {
        for (int id = first; id <= last; id++) {
            HWND control = GetDlgItem(dialog, id);
            if (!control) continue;
            // Skipped before they are measured, so with the box ticked the window's height does
            // not count these controls.
            if (prime && (id == CAMERA_FOCUS_GRAPH || id == CAMERA_FOCUS_VIEW || id == CAMERA_PROFILE_VIEW || id == CAMERA_VIEW_RETICLE)) continue;
            // While a run's log is shown, the file and interval controls stay away.
            ShowWindow(control, SW_SHOW);
            RECT r;
            GetWindowRect(control, &r);
            if (r.bottom > bottom) bottom = r.bottom;
        }
    };
    show(CAMERA_TAB_FIRST(tab), CAMERA_TAB_LAST(tab));
    if (tab == kCameraTabSequence) {
        show(CAMERA_STRETCH_FIRST, CAMERA_STRETCH_LAST);
        // The call above has just shown the whole range again, so the inputs must be hidden once
        // more while the log is up. They were already measured, and the height still leaves room
        // for them.
        if (IsWindowVisible(GetDlgItem(dialog, CAMERA_SEQUENCE_LOG))) HideSequenceInputs(dialog);
    }
    const LONG units = GetDialogBaseUnits();
    const int vertical = HIWORD(units), horizontal = LOWORD(units);
    HWND tabs = GetDlgItem(dialog, CAMERA_TABS);
    RECT t;
    GetWindowRect(tabs, &t);
    // A screen coordinate: half a character height plus two border widths below the lowest
    // control. When no control was shown, it lies 24 character widths below the top of the tab
    // control.
    int newBottom = bottom >= 0 ? bottom + vertical / 2 + 2 * GetSystemMetrics(SM_CXBORDER) : t.top + 24 * horizontal;
    POINT corner = {t.left, t.top};
    ScreenToClient(dialog, &corner);
    SetWindowPos(tabs, nullptr, 0, 0, t.right - t.left, newBottom - t.top, SWP_NOMOVE | SWP_NOZORDER);
    RECT w;
    GetWindowRect(dialog, &w);
    // The dialog ends half a character height below the tab control. Subtracting the top edge
    // turns the screen coordinate into a height; width and position stay as they are.
    SetWindowPos(dialog, nullptr, 0, 0, w.right - w.left, newBottom + vertical / 2 - w.top, SWP_NOMOVE | SWP_NOZORDER);
    RepaintTabPage(dialog);
}

// TCN_SELCHANGING: TRUE refuses the change.
BOOL LeaveTab(HWND dialog, CameraWindowState* state) {
    // During TCN_SELCHANGING the tab control still reports the tab being left, so `tab` is the old
    // one here and the new one in EnterTab.
    const int tab = SelectedTab(dialog);
    CameraTabChange c = LeaveCameraTab(tab, state->CaptureRequest.load());
    if (c.refused) {
        SendDlgItemMessageA(dialog, CAMERA_TABS, TCM_SETCURSEL, WPARAM(c.selectTab), 0);
        return TRUE;
    }
    // Storing 0 withdraws the request the capture thread works from. The decision comes from
    // LeaveCameraTab, and this function just carries it out.
    if (c.stopCapture) state->CaptureRequest = 0;
    if (c.clearFocusHistory) {
        std::memset(state->FocusHistory, 0, sizeof state->FocusHistory);
        std::memset(state->FocusHistory2, 0, sizeof state->FocusHistory2);
    }
    // EnterTab does not hide anything, so the old tab's controls must go here, while its index is
    // still known. After a refusal this line is not reached and the tab stays as it was.
    HideTab(dialog, tab);
    return FALSE;
}

BOOL EnterTab(HWND dialog, CameraWindowState* state) {
    const int tab = SelectedTab(dialog);
    CameraTabChange c = EnterCameraTab(tab, state->CaptureRequest.load());
    // LeaveTab has already hidden the old controls, and TCM_SETCURSEL sends no change
    // notification. The tab selected instead must therefore be shown by hand, or the page would
    // stay empty.
    if (c.refused) {
        SendDlgItemMessageA(dialog, CAMERA_TABS, TCM_SETCURSEL, WPARAM(c.selectTab), 0);
        ShowTab(dialog, c.selectTab);
        return TRUE;
    }
    ShowTab(dialog, tab);
    return FALSE;
}

// ---- Spin buttons

void OnSpin(HWND dialog, HWND bar, int code) {
    // Codes other than the two steps, such as the SB_ENDSCROLL that follows a click, give 0 and
    // are ignored; otherwise releasing the button could step again.
    const int step = code == SB_LINEUP ? 1 : code == SB_LINEDOWN ? -1 : 0;
    if (!step) return;
    const int list = GetDlgCtrlID(bar) - 1;
    HWND combo = GetDlgItem(dialog, list);
    if (!combo) return;
    std::vector<std::string> entries;
    const int count = int(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; i++) {
        // CB_GETLBTEXT takes no buffer size, so the length is asked first: up to 63 characters fit
        // beside the closing zero. A longer or unreadable entry goes in as an empty string, which
        // keeps the vector's indices equal to the list rows.
        char text[64] = "";
        if (SendMessageA(combo, CB_GETLBTEXTLEN, WPARAM(i), 0) < LRESULT(sizeof text))
            SendMessageA(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        entries.push_back(text);
    }
    const int selection = int(SendMessageA(combo, CB_GETCURSEL, 0, 0));
    // The text may be a typed value that is no row of the list, so SpinListIndex gets it beside
    // the selection. A negative index means there is nothing to step to.
    std::string typed = ControlText(dialog, list, 32);
    int index = SpinListIndex(entries, selection, typed.c_str(), step);
    if (index < 0) return;
    SendMessageA(combo, CB_SETCURSEL, WPARAM(index), 0);
    // CB_SETCURSEL does not notify the dialog. Sending the message by hand makes a step run the
    // same handler as a choice made with the mouse.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), LPARAM(combo));
}

// ---- Setup tab

// Each of the camera and its partner chip.
template <typename Each>
void ForSlotAndPartner(CameraWindowState* state, Each each) {
    // A negative partner means the camera has no second chip, and then the selected slot alone is
    // visited. The telescope settings go through here, so that both chips keep the same values in
    // their slots and in the stored settings.
    each(state->Slots[SlotOf(state)]);
    int partner = PartnerSlot(state, SlotOf(state));
    if (partner >= 0) each(state->Slots[partner]);
}

void ShowPlateScale(HWND dialog, const CameraSlot& s, double focal) {
    PlateScale p = PlateScaleOf(s, focal);
    // When no scale can be shown, the two texts keep what they held before.
    if (!p.shown) return;
    SetDlgItemTextA(dialog, CAMERA_PIXEL_ANGLE, p.pixelSize.c_str());
    SetDlgItemTextA(dialog, CAMERA_IMAGE_SIZE, p.imageSize.c_str());
}

// The edit control raises this flag when the user types. The handlers below clear it before they
// store the value, so one edit is saved once and text put in by the program is not taken for
// typing.
bool Modified(HWND dialog, int id) { return SendDlgItemMessageA(dialog, id, EM_GETMODIFY, 0, 0) != 0; }
void ClearModified(HWND dialog, int id) { SendDlgItemMessageA(dialog, id, EM_SETMODIFY, FALSE, 0); }

void SelectCamera(HWND dialog, CameraWindowState* state) {
    int selection = int(SendDlgItemMessageA(dialog, CAMERA_LIST, CB_GETCURSEL, 0, 0));
    // With nothing selected the list reports -1; that and a row beyond the cameras fall back to
    // slot 0. The slot is set before the fields are filled, because their notifications come back
    // through OnSetupCommand, which works on the current slot.
    state->SelectedSlot = selection < 0 || selection >= state->CameraCount ? 0 : selection;
    CameraSlot& s = state->Slots[state->SelectedSlot];
    SendDlgItemMessageA(dialog, CAMERA_IMAGE_EXPOSURE_COMBO, CB_SETCURSEL,
                        WPARAM(ExposureEntryIndex(kImageExposureEntries, s.ImageExposure)), 0);
    SendDlgItemMessageA(dialog, CAMERA_FOCUS_EXPOSURE_COMBO, CB_SETCURSEL,
                        WPARAM(ExposureEntryIndex(kFocusExposureEntries, s.FocusExposure)), 0);
    char text[96];
    std::snprintf(text, sizeof text, "%d x %d", s.Width, s.Height);
    SetDlgItemTextA(dialog, CAMERA_PIXEL_COUNT, text);
    // Square pixels show as one number with up to 3 decimals, others as width x height with up to
    // 2.
    std::string size = s.PixelWidth != s.PixelHeight
                           ? TrimmedReal(s.PixelWidth, 2) + " x " + TrimmedReal(s.PixelHeight, 2)
                           : TrimmedReal(s.PixelWidth, 3);
    SetDlgItemTextA(dialog, CAMERA_PIXEL_SIZE, size.c_str());
    // The low four bits of CfaCode hold the kind of filter, bits 8 to 10 the horizontal offset and
    // bits 16 to 18 the vertical one. For example 0x010001 is kind 1 with offsets 0 and 1.
    const uint32_t kind = s.CfaCode & 0xF;
    SetDlgItemTextA(dialog, CAMERA_COLOUR_FORMAT, kind == 0 ? "Monochrome" : kind == 1 ? "RGBG (Bayer)" : kind == 2 ? "CYMG" : "N/A");
    SetIntField(dialog, CAMERA_MATRIX_X, int32_t((s.CfaCode >> 8) & 7));
    SetIntField(dialog, CAMERA_MATRIX_Y, int32_t((s.CfaCode >> 16) & 7));
    SetFieldText(dialog, CAMERA_TEMPERATURE, s.TemperatureText);
    // The field can be edited for head 0 of one vendor's cameras, which are the ones the
    // CAMERA_TEMPERATURE command passes to the cooling call.
    EnableWindow(GetDlgItem(dialog, CAMERA_TEMPERATURE), s.VendorId == kVendorSbig && s.HeadIndex == 0);
    SetDlgItemTextA(dialog, CAMERA_COOLER_POWER, s.CoolerPowerText);
    SetFieldText(dialog, CAMERA_GAIN, s.GainText);
    SetFieldText(dialog, CAMERA_BIAS, s.BiasText);
    // A gain text of "N/A", in any letter case, marks a camera without this adjustment, and it
    // decides for the bias field as well.
    const bool adjustable = !EqualNoCase(s.GainText, "N/A");
    EnableWindow(GetDlgItem(dialog, CAMERA_GAIN), adjustable);
    EnableWindow(GetDlgItem(dialog, CAMERA_BIAS), adjustable);
    SetDlgItemTextA(dialog, CAMERA_MODEL, s.Telescope);
    SetFieldTextNotify(dialog, CAMERA_DIAMETER, TrimmedReal(s.ApertureDiameter, 2).c_str());
    SetFieldTextNotify(dialog, CAMERA_FOCAL_LENGTH, TrimmedReal(s.FocalLength, 2).c_str());
    SetFieldTextNotify(dialog, CAMERA_REDUCER, s.FocalReducer != 0 ? TrimmedReal(s.FocalReducer, 3).c_str() : "");
    const uint32_t f = s.FlagBits;
    // One flag has a box on each of two tabs. Both are set from the same bit, so the tabs agree
    // after a change of camera.
    for (int id : {CAMERA_FOCUS_BIN, CAMERA_IMAGE_BIN}) Check(dialog, id, f & kCameraBin2x2);
    for (int id : {CAMERA_FOCUS_RETICLE, CAMERA_IMAGE_RETICLE}) Check(dialog, id, f & kCameraReticle);
    Check(dialog, CAMERA_MIRROR_X, f & kCameraMirrorX);
    Check(dialog, CAMERA_MIRROR_Y, f & kCameraMirrorY);
    for (int id : {CAMERA_IMAGE_DARK, CAMERA_SEQUENCE_DARK}) Check(dialog, id, f & kCameraDarkSubtract);
    for (int id : {CAMERA_IMAGE_FLAT, CAMERA_SEQUENCE_FLAT}) Check(dialog, id, f & kCameraFlatField);
    // If the camera already has an image, its document is brought up and the sliders are set
    // again; otherwise both stay as they are.
    if (FindChannelImage(state, state->SelectedSlot)) {
        ShowCameraImageDocument(state->Owner, s.ImageDataFile);
        SetStretchSliders(state);
    }
}

}  // namespace

// Returns an empty string when the user cancels or the chosen item has no file system path. The
// start folder may be null, and then the browser opens with its own selection.
std::string BrowseForFolder(HWND dialog, const char* title, const char* start) {
    struct Start {
        static int CALLBACK Selected(HWND browser, UINT message, LPARAM, LPARAM data) {
            // The start folder can be selected once the browser window exists, so it waits for
            // BFFM_INITIALIZED. TRUE tells the browser that the data is a path text and not an
            // item list.
            if (message == BFFM_INITIALIZED && data) SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, data);
            return 0;
        }
    };
    char path[MAX_PATH] = "";
    BROWSEINFOA info = {};
    info.hwndOwner = dialog;
    info.pszDisplayName = path;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = Start::Selected;
    info.lParam = LPARAM(start);
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    if (!chosen) return "";
    bool ok = SHGetPathFromIDListA(chosen, path);
    // The item list belongs to the caller and comes from the COM allocator, so it is freed on
    // success and on failure alike, after the path has been taken from it.
    CoTaskMemFree(chosen);
    return ok ? path : "";
}

namespace {

void ShowSkylumenMessage(HWND dialog, const char* text) {
    PlayBeop();
    ShowMessageBox(dialog, text, "Skylumen", kMessageBoxOk);
}

void OnGuide(HWND dialog, CameraWindowState* state) {
    if (state->CameraCount == 0)
        return ShowSkylumenMessage(dialog,
                                   "This function requires an active camera.\n\nPlease attach an appropriate "
                                   "astronomical\nimaging camera and try your request again.");
    if (state->Owner->ToolWindows[kAutoguiderWindow])
        return ShowSkylumenMessage(dialog,
                                   "The guider control box is already open.\n\nThe current guider must be closed "
                                   "before you\nmay invoke it once again.");
    FindChannelImage(state, SlotOf(state));
    Cell* document = state->Slots[SlotOf(state)].ImageDataFile;
    // The image must be this camera's own and also the active document of the owner, so an image
    // hidden behind another active document counts as none.
    if (!document || document != state->Owner->ActiveDataFile)
        return ShowSkylumenMessage(dialog,
                                   "There is no image to guide upon.\n\nYou must shoot a sample image before "
                                   "invoking\nthe tracking or autoguiding function.");
    OpenGuiderWindow(dialog, state);
}

void SaveCurrentImage(HWND dialog, CameraWindowState* state) {
    const int slot = SlotOf(state);
    CameraSlot& s = state->Slots[slot];
    if (!FindChannelImage(state, slot) || !s.ImageItem || !s.ImageBuffer) {
        PlayBeop();
        return;
    }
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, s.ImageItem);
    // Proposed when the image item carries no name; a name in the item replaces the whole path.
    char proposed[1024] = "C:\\image.fit";
    if (!IsZeroCell(cells.name)) CopyCellText(proposed, sizeof proposed, cells.name);
    std::string folder;
    // The name is split at its last backslash: D:\sky\m31.fit gives the folder D:\sky and the file
    // m31.fit. A name without a backslash is taken as the file alone, and the folder comes from
    // the autosave setting.
    const char* slash = std::strrchr(proposed, '\\');
    char file[1024] = "";
    if (slash) {
        folder.assign(proposed, size_t(slash - proposed));
        CopyCameraText(file, sizeof file, slash + 1);
    } else {
        char path[256] = "";
        GetSetting("Skylumen Autosave Path", path, sizeof path);
        folder = path;
        CopyCameraText(file, sizeof file, proposed);
    }
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    // Pairs of label and pattern, each closed by a zero. The list must end with two zeros: the
    // written one and the literal's own.
    ofn.lpstrFilter = "FITS (*.fit)\0*.fit\0PNG (*.png)\0*.png\0BMP (*.bmp)\0*.bmp\0JPEG (*.jpg)\0*.jpg\0All files\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetSaveFileNameA(&ofn)) return;
    DrawReticle(state, slot, 0);
    // The format follows from the file name the user leaves in the box, not from the filter row
    // selected there.
    WritePixelArrayFile(state->Owner, s.ImageItem, nullptr, file, PixelImageTypeOf(file));
}

// True means the id belongs to this tab, even when the notification needed no action;
// CameraControlProc then does not offer the command to the other tabs. False hands it on.
bool OnSetupCommand(HWND dialog, CameraWindowState* state, int id, int code) {
    CameraSlot& s = state->Slots[SlotOf(state)];
    switch (id) {
    case CAMERA_LIST:   // choose a camera
        if (code == CBN_SELCHANGE) SelectCamera(dialog, state);
        return true;
    case CAMERA_MATRIX_X:   // colour matrix offsets, colour cameras only
    case CAMERA_MATRIX_Y: {
        // A low half-byte of 0 is a monochrome camera, which has no matrix to shift, so the edit
        // is ignored.
        if (code != EN_UPDATE || !Modified(dialog, id) || (s.CfaCode & 0xF) == 0) return true;
        ClearModified(dialog, id);
        int x = ParseInt(ControlText(dialog, CAMERA_MATRIX_X, 32).c_str()), y = ParseInt(ControlText(dialog, CAMERA_MATRIX_Y, 32).c_str());
        // The offsets replace bytes 1 and 2, and the low byte keeps the pattern's kind. With x =
        // 1, y = 2 and a low byte of 0x01 the code becomes 0x020101.
        s.CfaCode = uint32_t(y & 0xFF) << 16 | uint32_t(x & 0xFF) << 8 | (s.CfaCode & 0xFF);
        CfaPatternName(s.CfaName, sizeof s.CfaName, int(s.CfaCode));
        char value[48];
        std::snprintf(value, sizeof value, "%u %d,%d", s.CfaCode & 0xFF, x, y);
        WriteCameraSetting(s, " Color Matrix", value);
        return true;
    }
    case CAMERA_TEMPERATURE: {   // chip temperature
        // The notification code is not tested here: the first one after typing finds the flag
        // raised and does the work, and later ones find it cleared.
        if (!Modified(dialog, id)) return true;
        ClearModified(dialog, id);
        ChipTemperature t = ChipTemperatureOf(ControlText(dialog, id, 32).c_str());
        WriteCameraSetting(s, " Chip Temperature", t.text);
        SetSbigCooling(state, SlotOf(state), t.celsius);
        return true;
    }
    case CAMERA_GAIN:   // amplifier gain and bias
    case CAMERA_BIAS: {
        if (!Modified(dialog, id)) return true;
        ClearModified(dialog, id);
        // Passing the text through a number makes the slot and the stored setting hold a plain
        // integer, whatever else was typed around it.
        std::string n = std::to_string(ParseInt(ControlText(dialog, id, 32).c_str()));
        CopyCameraText(id == CAMERA_GAIN ? s.GainText : s.BiasText, 32, n.c_str());
        WriteCameraSetting(s, id == CAMERA_GAIN ? " Amplifier Gain" : " Amplifier Bias", n);
        return true;
    }
    case CAMERA_MODEL:   // telescope model: chosen from the list or typed
        // A choice from the list changes the slot through ChooseTelescopeModel, and the fields and
        // mirror boxes are then filled from the slot. The reducer field is emptied, as the new
        // model's focal length starts without one.
        if (code == CBN_SELCHANGE) {
            int row = int(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
            if (row < 0) return true;
            ChooseTelescopeModel(state, SlotOf(state), row);
            SetFieldTextChanged(dialog, CAMERA_DIAMETER, TrimmedReal(s.ApertureDiameter, 2).c_str());
            SetFieldTextChanged(dialog, CAMERA_FOCAL_LENGTH, TrimmedReal(s.FocalLength, 2).c_str());
            Check(dialog, CAMERA_MIRROR_X, s.FlagBits & kCameraMirrorX);
            Check(dialog, CAMERA_MIRROR_Y, s.FlagBits & kCameraMirrorY);
            SetFieldTextNotify(dialog, CAMERA_REDUCER, "");
        } else if (code == CBN_EDITCHANGE) {
            // A typed name is stored for both chips, while aperture, focal length and mirrors stay
            // as they were.
            std::string typed = ControlText(dialog, id, 32);
            ForSlotAndPartner(state, [&](CameraSlot& p) {
                CopyCameraText(p.Telescope, typed.c_str());
                WriteCameraSetting(p, " Telescope", typed);
            });
        }
        return true;
    case CAMERA_DIAMETER: {   // aperture
        double v = ParseReal(ControlText(dialog, id, 32).c_str());
        if (!Modified(dialog, id)) return true;
        ClearModified(dialog, id);
        ForSlotAndPartner(state, [&](CameraSlot& p) {
            p.ApertureDiameter = float(v);
            WriteCameraSetting(p, " Aperture Diameter", TrimmedReal(v, 2));
        });
        return true;
    }
    case CAMERA_FOCAL_LENGTH: {   // focal length
        // The value is parsed before the flag is tested because the plate scale below is worked
        // out on every notification, also for text the program put in. Saving happens for a user's
        // edit alone.
        double v = ParseReal(ControlText(dialog, id, 32).c_str());
        if (Modified(dialog, id)) {
            ClearModified(dialog, id);
            ForSlotAndPartner(state, [&](CameraSlot& p) {
                p.FocalLength = float(v);
                WriteCameraSetting(p, " Focal Length", TrimmedReal(v, 2));
            });
        }
        ShowPlateScale(dialog, s, EffectiveFocalLength(v, s.FocalReducer));
        return true;
    }
    case CAMERA_REDUCER: {   // Barlow or reducer
        double r = ParseReal(ControlText(dialog, id, 32).c_str());
        if (Modified(dialog, id)) {
            ClearModified(dialog, id);
            ForSlotAndPartner(state, [&](CameraSlot& p) {
                p.FocalReducer = float(r);
                // A reducer of 0 stands for none: it is stored as an empty text, and SelectCamera
                // shows an empty field for it.
                WriteCameraSetting(p, " Focal Reducer", r != 0 ? TrimmedReal(r, 3) : "");
            });
        }
        ShowPlateScale(dialog, s, EffectiveFocalLength(s.FocalLength, r));
        return true;
    }
    case CAMERA_MIRROR_X:   // the mirrors exclude each other
    case CAMERA_MIRROR_Y:
        // Ticking one box clears the other, while unticking leaves both off, so no mirror at all
        // remains possible. The flags are rebuilt afterwards from the settled boxes.
        if (Checked(dialog, id)) Check(dialog, id == CAMERA_MIRROR_X ? CAMERA_MIRROR_Y : CAMERA_MIRROR_X, false);
        RebuildFlagBits(dialog, state);
        return true;
    case CAMERA_LIBRARY_PATH:   // library path
        if (code != EN_UPDATE || !Modified(dialog, id)) return true;
        CopyCameraText(state->LibraryPath, ControlText(dialog, id, 240).c_str());
        SetSetting("Skylumen Library Path", state->LibraryPath);
        // Frames held for this slot belong to the old folder; dropping both keeps them from being
        // applied after the path has changed.
        DropDarkFrame(state, SlotOf(state));
        DropFlatField(state, SlotOf(state));
        return true;
    case CAMERA_LIBRARY_BROWSE: {
        std::string path = BrowseForFolder(dialog, "Select Directory for Skylumen Library", state->LibraryPath);
        if (path.empty()) return true;
        CopyCameraText(state->LibraryPath, path.c_str());
        SetFieldText(dialog, CAMERA_LIBRARY_PATH, state->LibraryPath);
        SetSetting("Skylumen Library Path", state->LibraryPath);
        DropDarkFrame(state, SlotOf(state));
        return true;
    }
    case CAMERA_DARK_PREFIX:   // dark and flat prefixes: name characters only
    case CAMERA_FLAT_PREFIX: {
        if (code != EN_UPDATE || !Modified(dialog, id)) return true;
        char prefix[64];
        // 33 is the field's limit of 32 characters plus the closing zero. The filtered prefix is
        // what gets stored, so it can differ from the text still standing in the field.
        CopyNameChars(prefix, 33, ControlText(dialog, id, 32).c_str());
        if (id == CAMERA_DARK_PREFIX) {
            CopyCameraText(state->DarkPrefix, prefix);
            SetSetting("Skylumen Darkframe Name", prefix);
            DropDarkFrame(state, SlotOf(state));
        } else {
            CopyCameraText(state->FlatPrefix, prefix);
            SetSetting("Skylumen Flatfield Name", prefix);
            DropFlatField(state, SlotOf(state));
        }
        return true;
    }
    case CAMERA_HIDE_HELP:
        Check(dialog, DLG_HIDE_HELP_TIPS, Checked(dialog, CAMERA_HIDE_HELP));
        return true;
    case CAMERA_GUIDE:
        OnGuide(dialog, state);
        return true;
    case CAMERA_SAVE_IMAGE:
        SaveCurrentImage(dialog, state);
        return true;
    default:
        return false;
    }
}

// ---- Life

void OnCreate(HWND dialog, EditingWindow* owner) {
    // OpenCameraWindow looks at this entry to tell whether the window is open. A failed start must
    // therefore clear it again, or the next call would try to close a window that is gone.
    owner->ToolWindows[kCameraWindow] = Handle(dialog);
    CameraWindowState* state = NewCameraWindowState();
    if (!state) {
        owner->ToolWindows[kCameraWindow] = nullptr;
        DestroyWindow(dialog);
        return;
    }
    // From here on DialogState finds the state. Messages that arrive earlier, while the dialog is
    // being built, get null, which CameraControlProc allows for.
    SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(state));
    state->Owner = owner;
    state->ParentWindow = Handle(GetParent(dialog));
    state->ViewWindow = owner->View;
    state->Dialog = Handle(dialog);
    auto control = [dialog](int id) { return Handle(GetDlgItem(dialog, id)); };
    state->FocusStatusText = control(CAMERA_FOCUS_STATUS_TEXT);
    state->ImageStatusText = control(CAMERA_IMAGE_STATUS_TEXT);
    state->FocusExposureCombo = control(CAMERA_FOCUS_EXPOSURE_COMBO);
    state->ImageExposureCombo = control(CAMERA_IMAGE_EXPOSURE_COMBO);
    state->SequenceCountCombo = control(CAMERA_SEQUENCE_COUNT_COMBO);
    state->SequenceProgressText = control(CAMERA_SEQUENCE_PROGRESS_TEXT);
    state->ExposureProgressText = control(CAMERA_EXPOSURE_PROGRESS_TEXT);
    state->FocusView = control(CAMERA_FOCUS_VIEW);
    state->FocusGraph = control(CAMERA_FOCUS_GRAPH);
    state->FocusZMaxText = control(CAMERA_FOCUS_ZMAX_TEXT);
    state->FocusZMinText = control(CAMERA_FOCUS_ZMIN_TEXT);
    state->FocusProcessStatus = control(CAMERA_FOCUS_PROCESS_STATUS);
    state->ImageProcessStatus = control(CAMERA_IMAGE_PROCESS);
    state->SequenceLog = control(CAMERA_SEQUENCE_LOG);

    RECT frame, window;
    GetWindowRect(GetParent(dialog), &frame);
    GetWindowRect(dialog, &window);
    // Puts the dialog inside the top right corner of its parent, 2 pixels from both edges. With
    // SWP_NOSIZE the two zeros for the size are ignored.
    SetWindowPos(dialog, nullptr, frame.right - 2 - (window.right - window.left), frame.top + 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);

    HWND tabs = GetDlgItem(dialog, CAMERA_TABS);
    SendMessageA(tabs, TCM_SETMINTABWIDTH, 0, 32);
    for (int t = 0; t < 4; t++) AddTab(tabs, t, kTabNames[t]);
    // Beneath its pages' controls: on top it would count as covering the
    // focus view, so the frames drawn there from the back buffer found no
    // visible part, and its body painted over the edit fields' borders.
    SetWindowPos(tabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageA(tabs, TCM_SETCURSEL, kSetupTab, 0);
    SetDlgItemTextA(dialog, CAMERA_PIXEL_SIZE_LABEL, "Pixel Size (\xB5m):");

    ProbeCameras(state);
    for (int i = 0; i < state->CameraCount; i++) {
        CameraSlot& s = state->Slots[i];
        // Row i of the list must stay slot i, because SelectCamera uses the selected row directly
        // as the slot index.
        SendDlgItemMessageA(dialog, CAMERA_LIST, CB_ADDSTRING, 0, LPARAM(s.Name));
        ReadCameraSlotSettings(s);
        if (s.CfaCode & 0xFF) CfaPatternName(s.CfaName, sizeof s.CfaName, int(s.CfaCode));
    }
    // The table ends at an entry without a name. The rows keep the table's order, since
    // OnSetupCommand hands the chosen row to ChooseTelescopeModel.
    for (int r = 0; kTelescopeModels[r].name; r++)
        SendDlgItemMessageA(dialog, CAMERA_MODEL, CB_ADDSTRING, 0, LPARAM(kTelescopeModels[r].name));
    ReadCameraLibrarySettings(state);
    SetFieldText(dialog, CAMERA_LIBRARY_PATH, state->LibraryPath);
    SetFieldText(dialog, CAMERA_DARK_PREFIX, state->DarkPrefix);
    SetFieldText(dialog, CAMERA_FLAT_PREFIX, state->FlatPrefix);
    SetFieldText(dialog, CAMERA_AUTOSAVE_PATH, state->AutosavePath);
    SetFieldText(dialog, CAMERA_AUTOSAVE_FILE, state->AutosaveFile);
    FillList(dialog, CAMERA_FOCUS_EXPOSURE_COMBO, kFocusExposureEntries, kFocusExposureDefault);
    FillList(dialog, CAMERA_IMAGE_EXPOSURE_COMBO, kImageExposureEntries, kImageExposureDefault);
    Check(dialog, CAMERA_FOCUS_INTO_DIALOG, true);
    SetTrackbar(dialog, CAMERA_ZMAX, 0, 65535, kStretchStep, 65535);
    SetTrackbar(dialog, CAMERA_ZMIN, 0, 65535, kStretchStep, 0);
    SetTrackbar(dialog, CAMERA_ZLOG, 0, kZlogMax, 1, 0);
    Check(dialog, CAMERA_STAR_FIELD, true);
    FillList(dialog, CAMERA_SEQUENCE_COUNT_COMBO, kSequenceCountEntries, kSequenceCountDefault);
    FillList(dialog, CAMERA_INTERVAL, kSequenceIntervalEntries, 0);
    FillList(dialog, CAMERA_SAVE_AS, kSaveAsEntries, kSaveIndividualFits);
    EnableWindow(GetDlgItem(dialog, CAMERA_PAUSE), FALSE);
    for (int id : {CAMERA_STAR_FIELD_SEQUENCE, CAMERA_STAR_ALIGN, CAMERA_WHITE_BALANCE}) Check(dialog, id, true);
    SetDlgItemTextA(dialog, CAMERA_INTERVAL_LABEL, "Frame Delay:");
    SetDlgItemTextA(dialog, CAMERA_STAR_ALIGN, "Star Align and Accumulate");
    Check(dialog, DLG_HIDE_HELP_TIPS, true);
    Check(dialog, CAMERA_HIDE_HELP, true);
    RegisterHoverHelp(dialog, 1);
    // What the threads read of the controls.
    state->StarFieldProcessing = 1;
    // These values repeat the ticks and selections made in the controls above. A changed default
    // has to be changed in both places, or the threads would work with something other than what
    // the window shows.
    state->StarAlignAccumulate = 1;
    state->AutoWhiteBalance = 1;
    state->SaveAsMode = kSaveIndividualFits;
    state->SequenceTotal = 10;
    CopyCameraText(state->SequenceIntervalText, "Continuous");
    state->FocusViewKind = kFrameViewPlain;

    // At the start no tab has been left, so HideTab has not run for any of them. All tabbed
    // controls are hidden together before the Setup tab shows its own.
    ShowControls(dialog, CAMERA_TABBED_FIRST, CAMERA_TABBED_LAST, false);
    ShowTab(dialog, kSetupTab);
    if (state->CameraCount > 0) {
        if (!state->GuideFrameA) state->GuideFrameA = NewPixelBuffer(64, 64, 1, 16);
        if (!state->GuideFrameB) state->GuideFrameB = NewPixelBuffer(64, 64, 1, 16);
        SendDlgItemMessageA(dialog, CAMERA_LIST, CB_SETCURSEL, 0, 0);
        // CB_SETCURSEL does not notify, so the selection is announced by hand. It is posted, not
        // sent: SelectCamera then runs from the message queue, after WM_INITDIALOG has finished.
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(CAMERA_LIST, CBN_SELCHANGE),
                     LPARAM(GetDlgItem(dialog, CAMERA_LIST)));
    }
    // The threads start once the slots are filled, so they never see a
    // camera half probed.
    StartCameraThreads(state);
    StartFrameProcessing(state);
}

// The order matters: the guider lets go first, then the capture and processing threads end, then
// slot values are saved, and the state is freed last. Without a state there is nothing to stop,
// and the dialog is simply destroyed.
void OnClose(HWND dialog) {
    CameraWindowState* state = DialogState<CameraWindowState>(dialog);
    if (!state) {
        DestroyWindow(dialog);
        return;
    }
    EditingWindow* owner = state->Owner;
    // The autoguider's threads use this state: it lets go of it before the
    // state is freed, also when its own close was already waiting for them.
    if (HWND guider = Hwnd(owner->ToolWindows[kAutoguiderWindow])) SendMessageA(guider, WM_COMMAND, IDCANCEL, 0);
    // The guider may still be closing when the message returns, so this waits until its entry is
    // cleared or its window no longer exists.
    WaitPumping([owner] {
        HWND guider = Hwnd(owner->ToolWindows[kAutoguiderWindow]);
        return !guider || !IsWindow(guider);
    });
    // The threads write into this window's controls and hand it their
    // frames: it keeps serving them until they have ended.
    state->CaptureRequest = 0;
    state->StopThreads = 1;
    const DWORD start = GetTickCount();
    // A worker can be inside RunOnCameraWindow, blocked until this window answers, so a wait that
    // served no messages would hold both up. It gives way after 5 seconds. The unsigned difference
    // stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is 512 ms.
    WaitPumping([state, start] { return state->WorkersRunning.load() == 0 || GetTickCount() - start > 5000; });
    StopCameraThreads(state);
    for (int i = 0; i < state->CameraCount; i++) {
        const CameraSlot& s = state->Slots[i];
        // Divided by 1000 for the setting, so 1250 is written as 1.25; a delay of 0 leaves the
        // stored value alone.
        if (s.InterlaceDelay) WriteCameraSetting(s, " Interlace Delay", TrimmedReal(s.InterlaceDelay / 1000.0, 3));
    }
    RegisterHoverHelp(dialog, 0);
    // Cleared before the state is freed, so a message arriving after this finds null and not a
    // dead pointer. OnJob then drops the frame it was given.
    SetWindowLongPtrA(dialog, DWLP_USER, 0);
    FreeCameraWindowState(state);
    owner->ToolWindows[kCameraWindow] = nullptr;
    DestroyWindow(dialog);
}

void OnJob(HWND dialog, CameraWindowJob* job) {
    CameraWindowState* state = DialogState<CameraWindowState>(dialog);
    if (!job) return;
    if (!state) {   // closed meanwhile: the frame is not shown
        // Set to null after freeing, because RunOnCameraWindow looks at the same job when the
        // message returns and would free the frame a second time.
        FreePixelBuffer(job->frame);
        job->frame = nullptr;
        return;
    }
    ServeCameraWindowJob(state, job);
    if (job->kind == kWindowJobShowFrame && job->action >= kCaptureFocusSingle) SetStretchSliders(state);
    // A single image is done once shown: its Shoot button is ready again.
    if (job->kind == kWindowJobShowFrame && job->action == kCaptureImage) SetDlgItemTextA(dialog, CAMERA_IMAGE_SHOOT, "Shoot");
    // Returns the Sequence tab to its idle look, with the Pause button disabled as OnCreate left
    // it.
    if (job->kind == kWindowJobEndSequence) {
        SetDlgItemTextA(dialog, CAMERA_SEQUENCE_SHOOT, "Shoot");
        EnableWindow(GetDlgItem(dialog, CAMERA_PAUSE), FALSE);
    }
}

}  // namespace

// Leaving and entering the same tab hides its controls, shows them by the current rules and fits
// the height again. It runs the full leave step, so a capture is stopped and the focus history
// cleared whenever LeaveCameraTab decides so.
void RefreshTab(HWND dialog) {
    CameraWindowState* state = DialogState<CameraWindowState>(dialog);
    if (!state) return;
    LeaveTab(dialog, state);
    EnterTab(dialog, state);
}

}  // namespace camwin

using namespace camwin;

// Lets a thread have its job done on the window's own thread. SendMessage returns once the job is
// served, so the job may live on the caller's stack. On the window's thread, or without a dialog,
// the job is served directly. The frame is given away by this call: what the job still holds at
// the end is freed, and the caller must not use it afterwards.
void RunOnCameraWindow(CameraWindowState* state, CameraWindowJob* job) {
    HWND dialog = state ? Hwnd(state->Dialog) : nullptr;
    if (dialog && GetWindowThreadProcessId(dialog, nullptr) != GetCurrentThreadId())
        SendMessageA(dialog, kCameraJobMessage, 0, LPARAM(job));
    else ServeCameraWindowJob(state, job);
    if (job->frame) {   // nobody took it
        FreePixelBuffer(job->frame);
        job->frame = nullptr;
    }
}

INT_PTR CALLBACK CameraControlProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    CameraWindowState* state = DialogState<CameraWindowState>(dialog);
    switch (message) {
    case WM_INITDIALOG:
        OnCreate(dialog, reinterpret_cast<EditingWindow*>(lParam));
        return TRUE;
    // Passed on without testing the state, unlike the mouse message below, because OnJob has a
    // frame to free even when the state is gone.
    case kCameraJobMessage:
        OnJob(dialog, reinterpret_cast<CameraWindowJob*>(lParam));
        return TRUE;
    case kCameraMouseMessage:
        if (state) OnCameraMouse(dialog, state, lParam);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        // Handled before the state is tested, so a dialog whose state could not be made can still
        // be closed.
        if (id == IDCANCEL || id == DLG_ESCAPE) {
            OnClose(dialog);
            return TRUE;
        }
        if (!state) return FALSE;
        // The handlers are asked in turn, and the first that knows the id ends the search, so an
        // id claimed by two of them reaches the earlier one.
        if (OnSetupCommand(dialog, state, id, code) || OnFocusCommand(dialog, state, id, code) ||
            OnImageCommand(dialog, state, id, code) || OnSequenceCommand(dialog, state, id, code))
            return TRUE;
        return FALSE;
    }
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!state || header->idFrom != UINT_PTR(CAMERA_TABS)) return FALSE;
        BOOL refused = FALSE;
        if (header->code == TCN_SELCHANGING) refused = LeaveTab(dialog, state);
        else if (header->code == TCN_SELCHANGE) refused = EnterTab(dialog, state);
        else return FALSE;
        // A dialog procedure's own result just says that the message was handled; the answer to
        // the notification travels in DWLP_MSGRESULT. For TCN_SELCHANGING, TRUE there keeps the
        // old tab.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, refused);
        return TRUE;
    }
    case WM_TIMER:
        // Ticks that arrive while another tab is selected are swallowed without any work.
        if (state && SelectedTab(dialog) == kCameraTabFocus) OnFocusTimer(dialog, state);
        return TRUE;
    case WM_HSCROLL:
        if (state) OnStretchScroll(dialog, state, reinterpret_cast<HWND>(lParam), LOWORD(wParam));
        return TRUE;
    case WM_VSCROLL:
        // The message carries the control's handle, not its id, so it is compared with each known
        // spin button; other scroll bars do nothing.
        for (int id : kSpinButtons)
            if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, id)) OnSpin(dialog, reinterpret_cast<HWND>(lParam), LOWORD(wParam));
        return TRUE;
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // Requests caused just by a change of focus or selection are left to the default handling;
        // a full redraw goes on to the painters.
        if (!state || !(item->itemAction & ODA_DRAWENTIRE)) return FALSE;
        if (item->CtlID == UINT(CAMERA_FOCUS_GRAPH)) DrawFocusGraph(state, item);
        else if (item->CtlID == UINT(CAMERA_HISTOGRAM)) DrawCameraHistogram(dialog, state, item);
        else if (item->CtlID == UINT(CAMERA_FOCUS_VIEW)) {}   // the processing thread draws the frames

        else return FALSE;
        return TRUE;
    }
    // Windows can send this before WM_INITDIALOG, when there is no state yet, so the height comes
    // from the system font alone.
    case WM_MEASUREITEM: {
        MEASUREITEMSTRUCT* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        const int vertical = HIWORD(GetDialogBaseUnits());
        // A character height of 20 gives rows of 18; any other height is used unchanged.
        item->itemHeight = UINT(vertical == 20 ? 18 : vertical);
        return TRUE;
    }
    case WM_MOUSEMOVE: {
        if (!state) return FALSE;
        HWND foreground = GetForegroundWindow();
        // The camera window comes forward under the mouse when its parent or the guider is in
        // front, but not when another program is. The null test matters: with no foreground window
        // and no guider open, both handles are null and would compare equal.
        if (foreground == Hwnd(state->ParentWindow) ||
            (foreground && foreground == Hwnd(state->Owner->ToolWindows[kAutoguiderWindow])))
            SetForegroundWindow(dialog);
        return FALSE;
    }
    default:
        return FALSE;
    }
}

// Works as a switch: a call while the window is open closes it through the same IDCANCEL path as
// the user's own closing. Both ways return 1; 0 means no owner window was given or the dialog
// could not be created.
int OpenCameraWindow(EditingWindow* window) {
    if (!window) return 0;
    if (HWND open = Hwnd(window->ToolWindows[kCameraWindow])) {
        SendMessageA(open, WM_COMMAND, IDCANCEL, 0);
        return 1;
    }
    // The last argument reaches WM_INITDIALOG as lParam, where OnCreate takes it as the owner. The
    // call returns with the dialog already set up and its threads started.
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), "Durarozazoz", Hwnd(window->Frame),
                                     CameraControlProc, LPARAM(window));
    if (!dialog) return 0;
    ShowWindow(dialog, SW_SHOW);
    return 1;
}
