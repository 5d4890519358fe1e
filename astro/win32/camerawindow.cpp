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

std::string ControlText(HWND dialog, int id, int limit) {
    std::vector<char> text(size_t(limit) + 1, 0);
    GetDlgItemTextA(dialog, id, text.data(), limit + 1);
    return text.data();
}

void ShowControls(HWND dialog, int first, int last, bool show) {
    for (int id = first; id <= last; id++)
        if (HWND control = GetDlgItem(dialog, id)) ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}

void RebuildFlagBits(HWND dialog, CameraWindowState* state) {
    uint32_t flags = CameraFlagBitsOf(Checked(dialog, 6138), Checked(dialog, 6139), Checked(dialog, kImageDark),
                                      Checked(dialog, kImageFlat), Checked(dialog, kImageBin),
                                      Checked(dialog, kImageReticle));
    StoreCameraFlagBits(state, SlotOf(state), flags);
}

namespace {

constexpr int kSetupTab = 0;
const char* const kTabNames[] = {"Setup", "Focus", "Image", "Sequence"};
// The spin buttons and the lists they step (one id less).
const int kSpinButtons[] = {6003, 6213, 6313, 6423, 6427, 6443};

int SelectedTab(HWND dialog) { return int(SendDlgItemMessageA(dialog, kTabs, TCM_GETCURSEL, 0, 0)); }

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
    ShowControls(dialog, 6100 + 100 * tab, 6199 + 100 * tab, false);
    if (tab == kCameraTabSequence) {
        ShowControls(dialog, 6300, 6394, false);
        ShowControls(dialog, kSequenceLog, kSequenceLog, false);
    }
}

// Shows the controls of tab `tab` and fits the tab and the window to them.
void ShowTab(HWND dialog, int tab) {
    const bool prime = tab == kCameraTabFocus && Checked(dialog, kFocusOntoPrime);
    int bottom = -1;
    auto show = [&](int first, int last) {
        for (int id = first; id <= last; id++) {
            HWND control = GetDlgItem(dialog, id);
            if (!control) continue;
            if (prime && (id == kFocusGraph || id == kFocusView || id == kProfileView || id == kViewReticle)) continue;
            // While a run's log is shown, the file and interval controls stay away.
            ShowWindow(control, SW_SHOW);
            RECT r;
            GetWindowRect(control, &r);
            if (r.bottom > bottom) bottom = r.bottom;
        }
    };
    show(6100 + 100 * tab, 6199 + 100 * tab);
    if (tab == kCameraTabSequence) {
        show(6300, 6394);
        if (IsWindowVisible(GetDlgItem(dialog, kSequenceLog))) HideSequenceInputs(dialog);
    }
    const LONG units = GetDialogBaseUnits();
    const int vertical = HIWORD(units), horizontal = LOWORD(units);
    HWND tabs = GetDlgItem(dialog, kTabs);
    RECT t;
    GetWindowRect(tabs, &t);
    int newBottom = bottom >= 0 ? bottom + vertical / 2 + 2 * GetSystemMetrics(SM_CXBORDER) : t.top + 24 * horizontal;
    POINT corner = {t.left, t.top};
    ScreenToClient(dialog, &corner);
    SetWindowPos(tabs, nullptr, 0, 0, t.right - t.left, newBottom - t.top, SWP_NOMOVE | SWP_NOZORDER);
    RECT w;
    GetWindowRect(dialog, &w);
    SetWindowPos(dialog, nullptr, 0, 0, w.right - w.left, newBottom + vertical / 2 - w.top, SWP_NOMOVE | SWP_NOZORDER);
    RepaintTabPage(dialog);
}

// TCN_SELCHANGING: TRUE refuses the change.
BOOL LeaveTab(HWND dialog, CameraWindowState* state) {
    const int tab = SelectedTab(dialog);
    CameraTabChange c = LeaveCameraTab(tab, state->CaptureRequest.load());
    if (c.refused) {
        SendDlgItemMessageA(dialog, kTabs, TCM_SETCURSEL, WPARAM(c.selectTab), 0);
        return TRUE;
    }
    if (c.stopCapture) state->CaptureRequest = 0;
    if (c.clearFocusHistory) {
        std::memset(state->FocusHistory, 0, sizeof state->FocusHistory);
        std::memset(state->FocusHistory2, 0, sizeof state->FocusHistory2);
    }
    HideTab(dialog, tab);
    return FALSE;
}

BOOL EnterTab(HWND dialog, CameraWindowState* state) {
    const int tab = SelectedTab(dialog);
    CameraTabChange c = EnterCameraTab(tab, state->CaptureRequest.load());
    if (c.refused) {
        SendDlgItemMessageA(dialog, kTabs, TCM_SETCURSEL, WPARAM(c.selectTab), 0);
        ShowTab(dialog, c.selectTab);
        return TRUE;
    }
    ShowTab(dialog, tab);
    return FALSE;
}

// ---- Spin buttons

void OnSpin(HWND dialog, HWND bar, int code) {
    const int step = code == SB_LINEUP ? 1 : code == SB_LINEDOWN ? -1 : 0;
    if (!step) return;
    const int list = GetDlgCtrlID(bar) - 1;
    HWND combo = GetDlgItem(dialog, list);
    if (!combo) return;
    std::vector<std::string> entries;
    const int count = int(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; i++) {
        char text[64] = "";
        if (SendMessageA(combo, CB_GETLBTEXTLEN, WPARAM(i), 0) < LRESULT(sizeof text))
            SendMessageA(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        entries.push_back(text);
    }
    const int selection = int(SendMessageA(combo, CB_GETCURSEL, 0, 0));
    std::string typed = ControlText(dialog, list, 32);
    int index = SpinListIndex(entries, selection, typed.c_str(), step);
    if (index < 0) return;
    SendMessageA(combo, CB_SETCURSEL, WPARAM(index), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), LPARAM(combo));
}

// ---- Setup tab

// Each of the camera and its partner chip.
template <typename Each>
void ForSlotAndPartner(CameraWindowState* state, Each each) {
    each(state->Slots[SlotOf(state)]);
    int partner = PartnerSlot(state, SlotOf(state));
    if (partner >= 0) each(state->Slots[partner]);
}

void ShowPlateScale(HWND dialog, const CameraSlot& s, double focal) {
    PlateScale p = PlateScaleOf(s, focal);
    if (!p.shown) return;
    SetDlgItemTextA(dialog, 6115, p.pixelSize.c_str());
    SetDlgItemTextA(dialog, 6117, p.imageSize.c_str());
}

bool Modified(HWND dialog, int id) { return SendDlgItemMessageA(dialog, id, EM_GETMODIFY, 0, 0) != 0; }
void ClearModified(HWND dialog, int id) { SendDlgItemMessageA(dialog, id, EM_SETMODIFY, FALSE, 0); }

void SelectCamera(HWND dialog, CameraWindowState* state) {
    int selection = int(SendDlgItemMessageA(dialog, kCameraList, CB_GETCURSEL, 0, 0));
    state->SelectedSlot = selection < 0 || selection >= state->CameraCount ? 0 : selection;
    CameraSlot& s = state->Slots[state->SelectedSlot];
    SendDlgItemMessageA(dialog, kImageExposure, CB_SETCURSEL,
                        WPARAM(ExposureEntryIndex(kImageExposureEntries, s.ImageExposure)), 0);
    SendDlgItemMessageA(dialog, kFocusExposure, CB_SETCURSEL,
                        WPARAM(ExposureEntryIndex(kFocusExposureEntries, s.FocusExposure)), 0);
    char text[96];
    std::snprintf(text, sizeof text, "%d x %d", s.Width, s.Height);
    SetDlgItemTextA(dialog, 6111, text);
    std::string size = s.PixelWidth != s.PixelHeight
                           ? TrimmedReal(s.PixelWidth, 2) + " x " + TrimmedReal(s.PixelHeight, 2)
                           : TrimmedReal(s.PixelWidth, 3);
    SetDlgItemTextA(dialog, 6113, size.c_str());
    const uint32_t kind = s.CfaCode & 0xF;
    SetDlgItemTextA(dialog, 6119, kind == 0 ? "Monochrome" : kind == 1 ? "RGBG (Bayer)" : kind == 2 ? "CYMG" : "N/A");
    SetIntField(dialog, 6151, int32_t((s.CfaCode >> 8) & 7));
    SetIntField(dialog, 6153, int32_t((s.CfaCode >> 16) & 7));
    SetFieldText(dialog, 6121, s.TemperatureText);
    EnableWindow(GetDlgItem(dialog, 6121), s.VendorId == kVendorSbig && s.HeadIndex == 0);
    SetDlgItemTextA(dialog, 6123, s.CoolerPowerText);
    SetFieldText(dialog, 6161, s.GainText);
    SetFieldText(dialog, 6163, s.BiasText);
    const bool adjustable = !EqualNoCase(s.GainText, "N/A");
    EnableWindow(GetDlgItem(dialog, 6161), adjustable);
    EnableWindow(GetDlgItem(dialog, 6163), adjustable);
    SetDlgItemTextA(dialog, 6131, s.Telescope);
    SetFieldTextNotify(dialog, 6133, TrimmedReal(s.ApertureDiameter, 2).c_str());
    SetFieldTextNotify(dialog, 6135, TrimmedReal(s.FocalLength, 2).c_str());
    SetFieldTextNotify(dialog, 6137, s.FocalReducer != 0 ? TrimmedReal(s.FocalReducer, 3).c_str() : "");
    const uint32_t f = s.FlagBits;
    for (int id : {kFocusBin, kImageBin}) Check(dialog, id, f & kCameraBin2x2);
    for (int id : {kFocusReticle, kImageReticle}) Check(dialog, id, f & kCameraReticle);
    Check(dialog, 6138, f & kCameraMirrorX);
    Check(dialog, 6139, f & kCameraMirrorY);
    for (int id : {kImageDark, kSequenceDark}) Check(dialog, id, f & kCameraDarkSubtract);
    for (int id : {kImageFlat, kSequenceFlat}) Check(dialog, id, f & kCameraFlatField);
    if (FindChannelImage(state, state->SelectedSlot)) {
        ShowCameraImageDocument(state->Owner, s.ImageDataFile);
        SetStretchSliders(state);
    }
}

}  // namespace

std::string BrowseForFolder(HWND dialog, const char* title, const char* start) {
    struct Start {
        static int CALLBACK Selected(HWND browser, UINT message, LPARAM, LPARAM data) {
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
    char proposed[1024] = "C:\\image.fit";
    if (!IsZeroCell(cells.name)) CopyCellText(proposed, sizeof proposed, cells.name);
    std::string folder;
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
    ofn.lpstrFilter = "FITS (*.fit)\0*.fit\0PNG (*.png)\0*.png\0BMP (*.bmp)\0*.bmp\0JPEG (*.jpg)\0*.jpg\0All files\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetSaveFileNameA(&ofn)) return;
    DrawReticle(state, slot, 0);
    WritePixelArrayFile(state->Owner, s.ImageItem, nullptr, file, PixelImageTypeOf(file));
}

bool OnSetupCommand(HWND dialog, CameraWindowState* state, int id, int code) {
    CameraSlot& s = state->Slots[SlotOf(state)];
    switch (id) {
    case kCameraList:   // choose a camera
        if (code == CBN_SELCHANGE) SelectCamera(dialog, state);
        return true;
    case 6151:   // colour matrix offsets, colour cameras only
    case 6153: {
        if (code != EN_UPDATE || !Modified(dialog, id) || (s.CfaCode & 0xF) == 0) return true;
        ClearModified(dialog, id);
        int x = ParseInt(ControlText(dialog, 6151, 32).c_str()), y = ParseInt(ControlText(dialog, 6153, 32).c_str());
        s.CfaCode = uint32_t(y & 0xFF) << 16 | uint32_t(x & 0xFF) << 8 | (s.CfaCode & 0xFF);
        CfaPatternName(s.CfaName, sizeof s.CfaName, int(s.CfaCode));
        char value[48];
        std::snprintf(value, sizeof value, "%u %d,%d", s.CfaCode & 0xFF, x, y);
        WriteCameraSetting(s, " Color Matrix", value);
        return true;
    }
    case 6121: {   // chip temperature
        if (!Modified(dialog, id)) return true;
        ClearModified(dialog, id);
        ChipTemperature t = ChipTemperatureOf(ControlText(dialog, id, 32).c_str());
        WriteCameraSetting(s, " Chip Temperature", t.text);
        SetSbigCooling(state, SlotOf(state), t.celsius);
        return true;
    }
    case 6161:   // amplifier gain and bias
    case 6163: {
        if (!Modified(dialog, id)) return true;
        ClearModified(dialog, id);
        std::string n = std::to_string(ParseInt(ControlText(dialog, id, 32).c_str()));
        CopyCameraText(id == 6161 ? s.GainText : s.BiasText, 32, n.c_str());
        WriteCameraSetting(s, id == 6161 ? " Amplifier Gain" : " Amplifier Bias", n);
        return true;
    }
    case 6131:   // telescope model: chosen from the list or typed
        if (code == CBN_SELCHANGE) {
            int row = int(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
            if (row < 0) return true;
            ChooseTelescopeModel(state, SlotOf(state), row);
            SetFieldTextChanged(dialog, 6133, TrimmedReal(s.ApertureDiameter, 2).c_str());
            SetFieldTextChanged(dialog, 6135, TrimmedReal(s.FocalLength, 2).c_str());
            Check(dialog, 6138, s.FlagBits & kCameraMirrorX);
            Check(dialog, 6139, s.FlagBits & kCameraMirrorY);
            SetFieldTextNotify(dialog, 6137, "");
        } else if (code == CBN_EDITCHANGE) {
            std::string typed = ControlText(dialog, id, 32);
            ForSlotAndPartner(state, [&](CameraSlot& p) {
                CopyCameraText(p.Telescope, typed.c_str());
                WriteCameraSetting(p, " Telescope", typed);
            });
        }
        return true;
    case 6133: {   // aperture
        double v = ParseReal(ControlText(dialog, id, 32).c_str());
        if (!Modified(dialog, id)) return true;
        ClearModified(dialog, id);
        ForSlotAndPartner(state, [&](CameraSlot& p) {
            p.ApertureDiameter = float(v);
            WriteCameraSetting(p, " Aperture Diameter", TrimmedReal(v, 2));
        });
        return true;
    }
    case 6135: {   // focal length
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
    case 6137: {   // Barlow or reducer
        double r = ParseReal(ControlText(dialog, id, 32).c_str());
        if (Modified(dialog, id)) {
            ClearModified(dialog, id);
            ForSlotAndPartner(state, [&](CameraSlot& p) {
                p.FocalReducer = float(r);
                WriteCameraSetting(p, " Focal Reducer", r != 0 ? TrimmedReal(r, 3) : "");
            });
        }
        ShowPlateScale(dialog, s, EffectiveFocalLength(s.FocalLength, r));
        return true;
    }
    case 6138:   // the mirrors exclude each other
    case 6139:
        if (Checked(dialog, id)) Check(dialog, id == 6138 ? 6139 : 6138, false);
        RebuildFlagBits(dialog, state);
        return true;
    case 6142:   // library path
        if (code != EN_UPDATE || !Modified(dialog, id)) return true;
        CopyCameraText(state->LibraryPath, ControlText(dialog, id, 240).c_str());
        SetSetting("Skylumen Library Path", state->LibraryPath);
        DropDarkFrame(state, SlotOf(state));
        DropFlatField(state, SlotOf(state));
        return true;
    case 6143: {
        std::string path = BrowseForFolder(dialog, "Select Directory for Skylumen Library", state->LibraryPath);
        if (path.empty()) return true;
        CopyCameraText(state->LibraryPath, path.c_str());
        SetFieldText(dialog, 6142, state->LibraryPath);
        SetSetting("Skylumen Library Path", state->LibraryPath);
        DropDarkFrame(state, SlotOf(state));
        return true;
    }
    case 6145:   // dark and flat prefixes: name characters only
    case 6147: {
        if (code != EN_UPDATE || !Modified(dialog, id)) return true;
        char prefix[64];
        CopyNameChars(prefix, 33, ControlText(dialog, id, 32).c_str());
        if (id == 6145) {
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
    case kHideHelp:
        Check(dialog, kHelpMirror, Checked(dialog, kHideHelp));
        return true;
    case 6198:
        OnGuide(dialog, state);
        return true;
    case 6199:
        SaveCurrentImage(dialog, state);
        return true;
    default:
        return false;
    }
}

// ---- Life

void OnCreate(HWND dialog, EditingWindow* owner) {
    owner->ToolWindows[kCameraWindow] = Handle(dialog);
    CameraWindowState* state = NewCameraWindowState();
    if (!state) {
        owner->ToolWindows[kCameraWindow] = nullptr;
        DestroyWindow(dialog);
        return;
    }
    SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(state));
    state->Owner = owner;
    state->ParentWindow = Handle(GetParent(dialog));
    state->ViewWindow = owner->View;
    state->Dialog = Handle(dialog);
    auto control = [dialog](int id) { return Handle(GetDlgItem(dialog, id)); };
    state->FocusStatusText = control(6291);
    state->ImageStatusText = control(kImageStatus);
    state->FocusExposureCombo = control(kFocusExposure);
    state->ImageExposureCombo = control(kImageExposure);
    state->SequenceCountCombo = control(kSequenceCount);
    state->SequenceProgressText = control(kSequenceProgress);
    state->ExposureProgressText = control(kExposureProgress);
    state->FocusView = control(kFocusView);
    state->FocusGraph = control(kFocusGraph);
    state->FocusZMaxText = control(6294);
    state->FocusZMinText = control(6296);
    state->FocusProcessStatus = control(6292);
    state->ImageProcessStatus = control(kImageProcess);
    state->SequenceLog = control(kSequenceLog);

    RECT frame, window;
    GetWindowRect(GetParent(dialog), &frame);
    GetWindowRect(dialog, &window);
    SetWindowPos(dialog, nullptr, frame.right - 2 - (window.right - window.left), frame.top + 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);

    HWND tabs = GetDlgItem(dialog, kTabs);
    SendMessageA(tabs, TCM_SETMINTABWIDTH, 0, 32);
    for (int t = 0; t < 4; t++) AddTab(tabs, t, kTabNames[t]);
    // Beneath its pages' controls: on top it would count as covering the
    // focus view, so the frames drawn there from the back buffer found no
    // visible part, and its body painted over the edit fields' borders.
    SetWindowPos(tabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageA(tabs, TCM_SETCURSEL, kSetupTab, 0);
    SetDlgItemTextA(dialog, 6112, "Pixel Size (\xB5m):");

    ProbeCameras(state);
    for (int i = 0; i < state->CameraCount; i++) {
        CameraSlot& s = state->Slots[i];
        SendDlgItemMessageA(dialog, kCameraList, CB_ADDSTRING, 0, LPARAM(s.Name));
        ReadCameraSlotSettings(s);
        if (s.CfaCode & 0xFF) CfaPatternName(s.CfaName, sizeof s.CfaName, int(s.CfaCode));
    }
    for (int r = 0; kTelescopeModels[r].name; r++)
        SendDlgItemMessageA(dialog, 6131, CB_ADDSTRING, 0, LPARAM(kTelescopeModels[r].name));
    ReadCameraLibrarySettings(state);
    SetFieldText(dialog, 6142, state->LibraryPath);
    SetFieldText(dialog, 6145, state->DarkPrefix);
    SetFieldText(dialog, 6147, state->FlatPrefix);
    SetFieldText(dialog, kAutosavePathField, state->AutosavePath);
    SetFieldText(dialog, kAutosaveFileField, state->AutosaveFile);
    FillList(dialog, kFocusExposure, kFocusExposureEntries, kFocusExposureDefault);
    FillList(dialog, kImageExposure, kImageExposureEntries, kImageExposureDefault);
    Check(dialog, kFocusIntoDialog, true);
    SetTrackbar(dialog, kZmax, 0, 65535, kStretchStep, 65535);
    SetTrackbar(dialog, kZmin, 0, 65535, kStretchStep, 0);
    SetTrackbar(dialog, kZlog, 0, kZlogMax, 1, 0);
    Check(dialog, kStarField, true);
    FillList(dialog, kSequenceCount, kSequenceCountEntries, kSequenceCountDefault);
    FillList(dialog, kInterval, kSequenceIntervalEntries, 0);
    FillList(dialog, kSaveAs, kSaveAsEntries, kSaveIndividualFits);
    EnableWindow(GetDlgItem(dialog, kPause), FALSE);
    for (int id : {kStarFieldSequence, kStarAlign, kWhiteBalance}) Check(dialog, id, true);
    SetDlgItemTextA(dialog, kIntervalLabel, "Frame Delay:");
    SetDlgItemTextA(dialog, kStarAlign, "Star Align and Accumulate");
    Check(dialog, kHelpMirror, true);
    Check(dialog, kHideHelp, true);
    RegisterHoverHelp(dialog, 1);
    // What the threads read of the controls.
    state->StarFieldProcessing = 1;
    state->StarAlignAccumulate = 1;
    state->AutoWhiteBalance = 1;
    state->SaveAsMode = kSaveIndividualFits;
    state->SequenceTotal = 10;
    CopyCameraText(state->SequenceIntervalText, "Continuous");
    state->FocusViewKind = kFrameViewPlain;

    ShowControls(dialog, 6200, 6999, false);
    ShowTab(dialog, kSetupTab);
    if (state->CameraCount > 0) {
        if (!state->GuideFrameA) state->GuideFrameA = NewPixelBuffer(64, 64, 1, 16);
        if (!state->GuideFrameB) state->GuideFrameB = NewPixelBuffer(64, 64, 1, 16);
        SendDlgItemMessageA(dialog, kCameraList, CB_SETCURSEL, 0, 0);
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kCameraList, CBN_SELCHANGE),
                     LPARAM(GetDlgItem(dialog, kCameraList)));
    }
    // The threads start once the slots are filled, so they never see a
    // camera half probed.
    StartCameraThreads(state);
    StartFrameProcessing(state);
}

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
    WaitPumping([owner] {
        HWND guider = Hwnd(owner->ToolWindows[kAutoguiderWindow]);
        return !guider || !IsWindow(guider);
    });
    // The threads write into this window's controls and hand it their
    // frames: it keeps serving them until they have ended.
    state->CaptureRequest = 0;
    state->StopThreads = 1;
    const DWORD start = GetTickCount();
    WaitPumping([state, start] { return state->WorkersRunning.load() == 0 || GetTickCount() - start > 5000; });
    StopCameraThreads(state);
    for (int i = 0; i < state->CameraCount; i++) {
        const CameraSlot& s = state->Slots[i];
        if (s.InterlaceDelay) WriteCameraSetting(s, " Interlace Delay", TrimmedReal(s.InterlaceDelay / 1000.0, 3));
    }
    RegisterHoverHelp(dialog, 0);
    SetWindowLongPtrA(dialog, DWLP_USER, 0);
    FreeCameraWindowState(state);
    owner->ToolWindows[kCameraWindow] = nullptr;
    DestroyWindow(dialog);
}

void OnJob(HWND dialog, CameraWindowJob* job) {
    CameraWindowState* state = DialogState<CameraWindowState>(dialog);
    if (!job) return;
    if (!state) {   // closed meanwhile: the frame is not shown
        FreePixelBuffer(job->frame);
        job->frame = nullptr;
        return;
    }
    ServeCameraWindowJob(state, job);
    if (job->kind == kWindowJobShowFrame && job->action >= kCaptureFocusSingle) SetStretchSliders(state);
    // A single image is done once shown: its Shoot button is ready again.
    if (job->kind == kWindowJobShowFrame && job->action == kCaptureImage) SetDlgItemTextA(dialog, kImageShoot, "Shoot");
    if (job->kind == kWindowJobEndSequence) {
        SetDlgItemTextA(dialog, kSequenceShoot, "Shoot");
        EnableWindow(GetDlgItem(dialog, kPause), FALSE);
    }
}

}  // namespace

void RefreshTab(HWND dialog) {
    CameraWindowState* state = DialogState<CameraWindowState>(dialog);
    if (!state) return;
    LeaveTab(dialog, state);
    EnterTab(dialog, state);
}

}  // namespace camwin

using namespace camwin;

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
    case kCameraJobMessage:
        OnJob(dialog, reinterpret_cast<CameraWindowJob*>(lParam));
        return TRUE;
    case kCameraMouseMessage:
        if (state) OnCameraMouse(dialog, state, lParam);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == IDCANCEL || id == 39320) {
            OnClose(dialog);
            return TRUE;
        }
        if (!state) return FALSE;
        if (OnSetupCommand(dialog, state, id, code) || OnFocusCommand(dialog, state, id, code) ||
            OnImageCommand(dialog, state, id, code) || OnSequenceCommand(dialog, state, id, code))
            return TRUE;
        return FALSE;
    }
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!state || header->idFrom != UINT_PTR(kTabs)) return FALSE;
        BOOL refused = FALSE;
        if (header->code == TCN_SELCHANGING) refused = LeaveTab(dialog, state);
        else if (header->code == TCN_SELCHANGE) refused = EnterTab(dialog, state);
        else return FALSE;
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, refused);
        return TRUE;
    }
    case WM_TIMER:
        if (state && SelectedTab(dialog) == kCameraTabFocus) OnFocusTimer(dialog, state);
        return TRUE;
    case WM_HSCROLL:
        if (state) OnStretchScroll(dialog, state, reinterpret_cast<HWND>(lParam), LOWORD(wParam));
        return TRUE;
    case WM_VSCROLL:
        for (int id : kSpinButtons)
            if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, id)) OnSpin(dialog, reinterpret_cast<HWND>(lParam), LOWORD(wParam));
        return TRUE;
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!state || !(item->itemAction & ODA_DRAWENTIRE)) return FALSE;
        if (item->CtlID == UINT(kFocusGraph)) DrawFocusGraph(state, item);
        else if (item->CtlID == UINT(kHistogram)) DrawCameraHistogram(dialog, state, item);
        else if (item->CtlID == UINT(kFocusView)) {}   // the processing thread draws the frames

        else return FALSE;
        return TRUE;
    }
    case WM_MEASUREITEM: {
        MEASUREITEMSTRUCT* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        const int vertical = HIWORD(GetDialogBaseUnits());
        item->itemHeight = UINT(vertical == 20 ? 18 : vertical);
        return TRUE;
    }
    case WM_MOUSEMOVE: {
        if (!state) return FALSE;
        HWND foreground = GetForegroundWindow();
        if (foreground == Hwnd(state->ParentWindow) ||
            (foreground && foreground == Hwnd(state->Owner->ToolWindows[kAutoguiderWindow])))
            SetForegroundWindow(dialog);
        return FALSE;
    }
    default:
        return FALSE;
    }
}

int OpenCameraWindow(EditingWindow* window) {
    if (!window) return 0;
    if (HWND open = Hwnd(window->ToolWindows[kCameraWindow])) {
        SendMessageA(open, WM_COMMAND, IDCANCEL, 0);
        return 1;
    }
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), "Durarozazoz", Hwnd(window->Frame),
                                     CameraControlProc, LPARAM(window));
    if (!dialog) return 0;
    ShowWindow(dialog, SW_SHOW);
    return 1;
}
