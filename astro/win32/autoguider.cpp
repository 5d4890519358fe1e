// The autoguider dialog ("DazurOvede"). It moves values between its
// controls and the CameraWindowState; what they mean is decided by the
// portable code (astro/guiderdialog.h for the settings, lists and modes,
// astro/guidestar.h for the guide star, astro/guiding.h for the threads).
// The guider threads write the status fields themselves through the
// handles kept in the state's GuiderControls, which this dialog points at
// the controls of the tab shown.
//
// The threads send messages to this dialog's controls, so closing stops
// and joins them while the messages keep flowing; a thread is never
// killed, and no relay is left closed.
#include "astro/win32/autoguider.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "astro/cameracalibration.h"
#include "astro/cameradisplay.h"
#include "astro/guiderdialog.h"
#include "astro/guidepulse.h"
#include "astro/guidestar.h"
#include "astro/guiding.h"
#include "astro/win32/waitpumping.h"
#include "core/editwindow.h"
#include "core/sound.h"
#include "core/textscan.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "platform/threadend.h"
#include "resources/dialogbuttons.rh"
#include "resources/astro.rh"
#include "resources/camerawindow.rh"

namespace {

constexpr int kGainLists[4] = {GUIDER_RA_INTEGRAL, GUIDER_RA_DERIVATIVE, GUIDER_DEC_INTEGRAL, GUIDER_DEC_DERIVATIVE};   // RA integral, RA derivative, Dec integral, Dec derivative
constexpr int kAutoexpose[2] = {GUIDER_STAR_AUTOEXPOSE, GUIDER_GUIDE_AUTOEXPOSE}, kAutoguide[2] = {GUIDER_STAR_AUTOGUIDE, GUIDER_GUIDE_AUTOGUIDE};
constexpr UINT kCursorQuestion = 4000;       // the graphic window asks whether the cross-hair is on
constexpr int kTabSetup = 0, kTabStar = 1, kTabGuide = 2;
constexpr COLORREF kChartBackground = RGB(0x3F, 0x3F, 0x3F), kChartPen = RGB(0xAA, 0xAA, 0xAA);
constexpr double kChartSpan = 8;             // arc-seconds across a chart
constexpr DWORD kStopPatience = 5000;        // ms of closing before the user hears that it waits

const char* const kTabNames[] = {"Setup", "Star", "Guide"};

// What the dialog keeps besides the state.
struct GuiderDialog {
    CameraWindowState* state;
    int tab = kTabSetup;
    bool closing = false;
};

GuiderDialog* DialogOf(HWND dialog) { return reinterpret_cast<GuiderDialog*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

WindowHandle Handle(HWND window) { return reinterpret_cast<WindowHandle>(window); }
WindowHandle Control(HWND dialog, int id) { return Handle(GetDlgItem(dialog, id)); }

// The guider slot of the dialog's state, or null: the handlers do nothing
// without one.
CameraSlot* GuiderSlotOf(GuiderDialog* d) {
    if (!d || !d->state) return nullptr;
    int i = d->state->GuiderSlot;
    return i >= 0 && i < kCameraSlotLimit ? &d->state->Slots[i] : nullptr;
}

// ---- Tabs

template <typename Visit> void ForTabControls(HWND dialog, int tab, Visit visit) {
    for (int id = GUIDER_TAB_FIRST(tab); id <= GUIDER_TAB_LAST(tab); id++)
        if (HWND c = GetDlgItem(dialog, id)) visit(c);
}

// Points the threads' status handles at the controls of the tab shown.
void AimGuiderControls(HWND dialog, GuiderDialog* d) {
    GuiderControls& g = d->state->Guider;
    const bool star = d->tab == kTabStar, guide = d->tab == kTabGuide;
    g.FrameStatus = star ? Control(dialog, GUIDER_STAR_STATUS) : guide ? Control(dialog, GUIDER_GUIDE_STATUS) : nullptr;
    g.FrameView = star ? Control(dialog, GUIDER_STAR_FRAME) : guide ? Control(dialog, GUIDER_GUIDE_FRAME) : nullptr;
    g.RaChart = guide ? Control(dialog, GUIDER_RA_CHART) : nullptr;
    g.DecChart = guide ? Control(dialog, GUIDER_DEC_CHART) : nullptr;
}

// Shows the controls of the tab now selected and fits the tab control and
// the dialog to the lowest of them.
void ShowTab(HWND dialog, GuiderDialog* d) {
    HWND tabs = GetDlgItem(dialog, GUIDER_TABS);
    int tab = int(SendMessageA(tabs, TCM_GETCURSEL, 0, 0));
    if (tab < 0 || tab > kTabGuide) return;
    d->tab = tab;
    LONG bottom = LONG_MIN;
    ForTabControls(dialog, tab, [&](HWND c) {
        ShowWindow(c, SW_SHOW);
        RECT r;
        GetWindowRect(c, &r);
        if (r.right > r.left && r.bottom > bottom) bottom = r.bottom;
    });
    RECT unit = {0, 0, 4, 8};   // one horizontal and one vertical base unit
    MapDialogRect(dialog, &unit);
    RECT tabRect, self;
    GetWindowRect(tabs, &tabRect);
    GetWindowRect(dialog, &self);
    LONG target = bottom == LONG_MIN ? tabRect.top + 24 * unit.right
                                     : bottom + unit.bottom / 2 + 2 * GetSystemMetrics(SM_CYBORDER);
    SetWindowPos(tabs, nullptr, 0, 0, tabRect.right - tabRect.left, target - tabRect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(dialog, nullptr, 0, 0, self.right - self.left, target + unit.bottom / 2 - self.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    AimGuiderControls(dialog, d);
    RepaintTabPage(dialog);
}

void HideTab(HWND dialog, GuiderDialog* d) {
    d->state->Guider.FrameView = nullptr;   // no thread draws into a hidden view
    d->state->Guider.RaChart = d->state->Guider.DecChart = nullptr;
    ForTabControls(dialog, d->tab, [](HWND c) { ShowWindow(c, SW_HIDE); });
}

// ---- Values into controls

// The mode boxes as the state's words say (the guiding thread changes them
// when a calibration ends).
void ShowModes(HWND dialog, const CameraWindowState* s) {
    for (int i = 0; i < 2; i++) {
        UINT expose = s->Guider.Autoexpose ? BST_CHECKED : BST_UNCHECKED;
        UINT guide = s->Guider.Autoguide ? BST_CHECKED : BST_UNCHECKED;
        if (IsDlgButtonChecked(dialog, kAutoexpose[i]) != expose) CheckDlgButton(dialog, kAutoexpose[i], expose);
        if (IsDlgButtonChecked(dialog, kAutoguide[i]) != guide) CheckDlgButton(dialog, kAutoguide[i], guide);
    }
}

void FillList(HWND dialog, int id, int count, std::string (*text)(int), int selected) {
    HWND list = GetDlgItem(dialog, id);
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; i++) SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text(i).c_str()));
    SendMessageA(list, CB_SETCURSEL, WPARAM(selected), 0);
}

std::string ExposureText(int i) { return kGuideExposureTexts[i]; }
std::string CountText(int i) { return std::to_string(i + 1); }
std::string GainText(int i) { return GuideGainText(i); }

void ShowAngle(HWND dialog, double turns) {
    char text[32];
    double degrees = std::isfinite(turns) ? turns * 360 : 0;
    std::snprintf(text, sizeof text, "%.0f\xB0", degrees);
    SetDlgItemTextA(dialog, GUIDER_ANGLE, text);
}

// The camera and telescope data of the Setup tab; the resolution is also
// what the calibration works with.
void ShowCameraData(HWND dialog, CameraWindowState* s, const CameraSlot& slot) {
    GuiderCameraTexts t = GuiderCameraTextsOf(slot);
    SetDlgItemTextA(dialog, GUIDER_PIXEL_SIZE_LABEL, "Pixel Size (\xB5m):");
    SetDlgItemTextA(dialog, GUIDER_CAMERA_TYPE, slot.Name);
    SetDlgItemTextA(dialog, GUIDER_PIXEL_COUNT, t.pixelCount.c_str());
    SetDlgItemTextA(dialog, GUIDER_PIXEL_SIZE, t.pixelSize.c_str());
    char colour[64] = "N/A";
    if (HWND camera = reinterpret_cast<HWND>(s->Dialog))
        if (GetDlgItemTextA(camera, CAMERA_COLOUR_FORMAT, colour, sizeof colour) == 0) std::snprintf(colour, sizeof colour, "N/A");
    SetDlgItemTextA(dialog, GUIDER_COLOUR_FORMAT, colour);
    SetDlgItemTextA(dialog, GUIDER_DIAMETER, t.diameter.c_str());
    SetDlgItemTextA(dialog, GUIDER_FOCAL_LENGTH, t.focalLength.c_str());
    SetDlgItemTextA(dialog, GUIDER_FOCAL_RATIO, t.focalRatio.c_str());
    SetDlgItemTextA(dialog, GUIDER_RESOLUTION, t.resolution.c_str());
    CopyCameraText(s->Guider.Resolution, t.resolution.c_str());
}

// ---- Manual moves

// Ends a manual move: the relays open, the icon rests, the cursor is free.
// Also when the capture went elsewhere without a button-up.
void EndManualMove(HWND dialog, GuiderDialog* d) {
    CameraWindowState* s = d->state;
    HWND pressed = reinterpret_cast<HWND>(s->PressedGuideButton);
    if (!pressed) return;
    s->PressedGuideButton = nullptr;   // first: releasing the capture below comes back here
    GuideRelay(s, s->GuiderSlot, kGuideAllOff);
    ShowGuideIcon(Handle(dialog), GetDlgCtrlID(pressed) - (GUIDER_NORTH - 1), kGuideIconRest);
    ClipCursor(nullptr);
    if (GetCapture() == dialog) ReleaseCapture();
}

void StartManualMove(HWND dialog, GuiderDialog* d, int id) {
    CameraWindowState* s = d->state;
    EndManualMove(dialog, d);
    int button = id - (GUIDER_NORTH - 1);
    GuideRelay(s, s->GuiderSlot, button);
    HWND icon = GetDlgItem(dialog, id);
    s->PressedGuideButton = Handle(icon);
    ShowGuideIcon(Handle(dialog), button, kGuideIconActive);
    SetCapture(dialog);
    RECT r;
    GetWindowRect(icon, &r);
    ClipCursor(&r);
}

// ---- Open and close

BOOL Init(HWND dialog, CameraWindowState* s) {
    auto* d = new GuiderDialog{s};
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(d));
    if (s->Owner) s->Owner->ToolWindows[kAutoguiderWindow] = Handle(dialog);
    SetDialogIcon(dialog);
    if (HWND parent = GetWindow(dialog, GW_OWNER)) {
        RECT p;
        GetWindowRect(parent, &p);
        SetWindowPos(dialog, nullptr, p.left + 2, p.top + 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    HWND tabs = GetDlgItem(dialog, GUIDER_TABS);
    for (int t = 0; t < 3; t++) AddTab(tabs, t, kTabNames[t]);
    SendMessageA(tabs, TCM_SETMINTABWIDTH, 0, 32);
    // Beneath its pages' controls, so that the guide views drawn from the
    // back buffer are not taken as covered by it.
    SetWindowPos(tabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageA(tabs, TCM_SETCURSEL, 0, 0);
    ShowControlRange(dialog, GUIDER_TAB_FIRST(kTabStar), GUIDER_IDS_END, false);
    std::fill(std::begin(s->RaErrorHistory), std::end(s->RaErrorHistory), 0.0f);
    std::fill(std::begin(s->DecErrorHistory), std::end(s->DecErrorHistory), 0.0f);

    GuiderControls& g = s->Guider;
    g.Autoexpose = g.Autoguide = g.Calibrating = 0;
    g.Dialog = Handle(dialog);
    g.CalibrationStatus = Control(dialog, GUIDER_CALIBRATION_STATUS);
    g.CalibrateButton = Control(dialog, GUIDER_CALIBRATE);
    g.RaPosition[0] = Control(dialog, GUIDER_STAR_X), g.RaPosition[1] = Control(dialog, GUIDER_RA_CURRENT);
    g.DecPosition[0] = Control(dialog, GUIDER_STAR_Y), g.DecPosition[1] = Control(dialog, GUIDER_DEC_CURRENT);
    g.RaAverage = Control(dialog, GUIDER_RA_AVERAGE), g.DecAverage = Control(dialog, GUIDER_DEC_AVERAGE);
    g.LowLevel[0] = Control(dialog, GUIDER_STAR_LOW), g.LowLevel[1] = Control(dialog, GUIDER_GUIDE_LOW);
    g.HighLevel[0] = Control(dialog, GUIDER_STAR_HIGH), g.HighLevel[1] = Control(dialog, GUIDER_GUIDE_HIGH);
    g.RateField = Control(dialog, GUIDER_RATE), g.AngleField = Control(dialog, GUIDER_ANGLE);
    g.BacklashField = Control(dialog, GUIDER_BACKLASH);

    CameraSlot* slot = GuiderSlotOf(d);
    if (slot) {
        int exposure = GuideExposureIndex(slot->GuideExposure);
        FillList(dialog, GUIDER_EXPOSURE_LIST, kGuideExposureCount, ExposureText, exposure);
        slot->GuideExposure = float(ParseReal(kGuideExposureTexts[exposure]));
        ShowCameraData(dialog, s, *slot);
        ShowAngle(dialog, slot->CameraAngle);
    }
    LoadGuiderSettings(s);
    FillList(dialog, GUIDER_COUNT_LIST, 16, CountText, s->IntegrationCount - 1);
    const float gains[4] = {s->RaIntegralGain, s->RaDerivativeGain, s->DecIntegralGain, s->DecDerivativeGain};
    for (int i = 0; i < 4; i++) FillList(dialog, kGainLists[i], kGuideGainCount, GainText, GuideGainIndex(gains[i]));
    SetRealField(dialog, GUIDER_RATE, s->GuideRate, 3);
    SetRealField(dialog, GUIDER_BACKLASH, s->DecBacklash, 1);
    SetRealField(dialog, GUIDER_NULL_ZONE, s->NullZone, 3);
    CheckDlgButton(dialog, GUIDER_DITHER, (s->GuiderFlags & kGuiderDither) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, GUIDER_INVERT_RA, (s->GuiderFlags & kGuiderInvertRa) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, GUIDER_INVERT_DEC, (s->GuiderFlags & kGuiderInvertDec) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, DLG_HIDE_HELP_TIPS, BST_CHECKED);
    CheckDlgButton(dialog, GUIDER_HIDE_TIPS, BST_CHECKED);
    RegisterHoverHelp(dialog, 1);
    ShowTab(dialog, d);
    if (!StartGuiderThreads(s)) ErrorBeep();   // the dialog still shows and stores the parameters
    return TRUE;
}

// Stops the threads (serving their messages meanwhile), opens the relays
// and lets go of the state. Safe to call twice.
void Shut(HWND dialog) {
    GuiderDialog* d = DialogOf(dialog);
    if (!d || d->closing) return;
    d->closing = true;
    CameraWindowState* s = d->state;
    s->Guider.Autoexpose = s->Guider.Autoguide = 0;
    s->GuideRequest = 0;
    ShowModes(dialog, s);
    EndManualMove(dialog, d);
    std::atomic<bool> stopped{false};
    std::thread stopper([s, &stopped] {
        ThreadEndGuard ending;
        StopGuiderThreads(s);   // joins both threads and sends all-relays-off
        stopped = true;
    });
    const DWORD from = GetTickCount();
    bool told = false;
    while (!stopped) {
        WaitPumping([&] {
            if (!told && GetTickCount() - from > kStopPatience) {
                ErrorBeep();
                told = true;
            }
            return stopped.load();
        });
    }
    stopper.join();
    GuiderControls& g = s->Guider;
    for (WindowHandle* h : {&g.FrameStatus, &g.CalibrationStatus, &g.CalibrateButton, &g.RaPosition[0],
                            &g.RaPosition[1], &g.DecPosition[0], &g.DecPosition[1], &g.RaAverage, &g.DecAverage,
                            &g.RateField, &g.AngleField, &g.BacklashField, &g.Dialog, &g.FrameView, &g.LowLevel[0],
                            &g.LowLevel[1], &g.HighLevel[0], &g.HighLevel[1], &g.RaChart, &g.DecChart})
        *h = nullptr;
    g.Calibrating = 0;
    RegisterHoverHelp(dialog, 0);
    if (s->Owner && s->Owner->ToolWindows[kAutoguiderWindow] == Handle(dialog))
        s->Owner->ToolWindows[kAutoguiderWindow] = nullptr;
    s->GuiderSlot = 0;
    SetWindowLongPtrA(dialog, DWLP_USER, 0);
    delete d;
}

// ---- Handlers

void OnSpin(HWND dialog, HWND bar, int code) {
    int step = code == SB_LINEUP ? 1 : code == SB_LINEDOWN ? -1 : 0;
    if (!step || !bar) return;
    int id = GetDlgCtrlID(bar) - 1;
    HWND target = GetDlgItem(dialog, id);
    if (!target) return;
    char className[32] = {};
    GetClassNameA(target, className, sizeof className);
    if (lstrcmpiA(className, "ComboBox") == 0) {
        int count = int(SendMessageA(target, CB_GETCOUNT, 0, 0));
        int selection = int(SendMessageA(target, CB_GETCURSEL, 0, 0));
        if (count < 1) return;
        SendMessageA(target, CB_SETCURSEL, WPARAM(std::clamp(selection + step, 0, count - 1)), 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(target));
    } else if (lstrcmpiA(className, "Edit") == 0) {
        StepIntField(dialog, id, step, 16);
        SendMessageA(target, EM_SETMODIFY, TRUE, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(target));
    }
}

int Selection(HWND dialog, int id) { return int(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0)); }

bool TypedInto(HWND dialog, int id) { return SendDlgItemMessageA(dialog, id, EM_GETMODIFY, 0, 0) != 0; }

void SetFlag(CameraWindowState* s, uint32_t bit, bool on) {
    s->GuiderFlags = on ? (s->GuiderFlags | bit) : (s->GuiderFlags & ~bit);
}

BOOL OnCommand(HWND dialog, GuiderDialog* d, int id, int code) {
    if (id == IDCANCEL || id == DLG_ESCAPE) {
        if (d->closing) return TRUE;   // a second close while the first waits for the threads
        Shut(dialog);
        DestroyWindow(dialog);
        return TRUE;
    }
    CameraSlot* slot = GuiderSlotOf(d);
    if (!slot || d->closing) return FALSE;
    CameraWindowState* s = d->state;
    const int slotIndex = s->GuiderSlot;
    const bool checked = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
    switch (id) {
    case GUIDER_EXPOSURE_LIST:
        if (code != CBN_SELCHANGE || Selection(dialog, id) < 0) return TRUE;
        slot->GuideExposure = float(ParseReal(kGuideExposureTexts[Selection(dialog, id)]));
        DropDarkFrame(s, slotIndex);   // the next guide frame loads the dark of the new exposure
        return TRUE;
    case GUIDER_COUNT_LIST:
        if (code != CBN_SELCHANGE || Selection(dialog, id) < 0) return TRUE;
        s->IntegrationCount = Selection(dialog, id) + 1;
        SaveGuiderSettings(s);
        return TRUE;
    case kGainLists[0]:
    case kGainLists[1]:
    case kGainLists[2]:
    case kGainLists[3]: {
        if (code != CBN_SELCHANGE || Selection(dialog, id) < 0) return TRUE;
        float gain = float(Selection(dialog, id) / 10.0);
        if (id == kGainLists[0]) s->RaIntegralGain = gain;
        else if (id == kGainLists[1]) s->RaDerivativeGain = gain;
        else if (id == kGainLists[2]) s->DecIntegralGain = gain;
        else s->DecDerivativeGain = gain;
        SaveGuiderSettings(s);
        return TRUE;
    }
    case GUIDER_BACKLASH:
    case GUIDER_NULL_ZONE:
    case GUIDER_RATE: {
        // Only what the user typed: the threads' own figures arrive unmodified.
        if (code != EN_CHANGE || !TypedInto(dialog, id)) return TRUE;
        double v = ReadRealField(dialog, id);
        if (!std::isfinite(v)) v = 0;
        (id == GUIDER_BACKLASH ? s->DecBacklash : id == GUIDER_NULL_ZONE ? s->NullZone : s->GuideRate) = float(v);
        SaveGuiderSettings(s);
        return TRUE;
    }
    case GUIDER_ANGLE:
        // A typed angle; the calibration's own angle, shown in whole degrees,
        // is not read back rounded.
        if (code != EN_CHANGE || !TypedInto(dialog, id)) return TRUE;
        if (double v = ReadRealField(dialog, id); std::isfinite(v)) slot->CameraAngle = float(v / 360);
        SendDlgItemMessageA(dialog, id, EM_SETMODIFY, FALSE, 0);
        return TRUE;
    case GUIDER_INVERT_RA:
    case GUIDER_INVERT_DEC:
    case GUIDER_DITHER:
        SetFlag(s, id == GUIDER_INVERT_RA ? kGuiderInvertRa : id == GUIDER_INVERT_DEC ? kGuiderInvertDec : kGuiderDither, checked);
        SaveGuiderSettings(s);
        return TRUE;
    case GUIDER_HIDE_TIPS:
        CheckDlgButton(dialog, DLG_HIDE_HELP_TIPS, checked ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    case GUIDER_CALIBRATE:
        if (!s->Guider.Calibrating) FindChannelImage(s, slotIndex);
        PressCalibrate(s);
        ShowModes(dialog, s);
        return TRUE;
    case GUIDER_SELECT_STAR:
        FindChannelImage(s, slotIndex);
        SelectGuideStar(s);
        return TRUE;
    case kAutoexpose[0]:
    case kAutoexpose[1]:
        SetGuiderAutoexpose(s, checked);
        ShowModes(dialog, s);
        return TRUE;
    case kAutoguide[0]:
    case kAutoguide[1]:
        SetGuiderAutoguide(s, checked);
        ShowModes(dialog, s);
        return TRUE;
    default:
        if (id >= GUIDER_NORTH && id <= GUIDER_WEST && code == STN_CLICKED) {
            StartManualMove(dialog, d, id);
            return TRUE;
        }
        return FALSE;
    }
}

void OnTimer(HWND dialog, GuiderDialog* d) {
    if (!GuiderSlotOf(d) || d->closing) return;
    CameraWindowState* s = d->state;
    ShowModes(dialog, s);
    if (!s->Guider.Autoexpose) return;
    FindChannelImage(s, s->GuiderSlot);
    GuiderTimerTick(s);
}

// The RA chart runs down (newest on top), the Dec chart leftwards (newest
// on the right); each bar is the error from the middle, 8 arc-seconds
// across the chart.
void DrawChart(const DRAWITEMSTRUCT* draw, const CameraWindowState* s) {
    HDC dc = draw->hDC;
    const RECT& r = draw->rcItem;
    HBRUSH fill = CreateSolidBrush(kChartBackground);
    FillRect(dc, &r, fill);
    DeleteObject(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, kChartPen);
    HGDIOBJ old = SelectObject(dc, pen);
    const int width = r.right - r.left, height = r.bottom - r.top;
    auto bar = [](float error, double scale, int limit) {
        double v = std::isfinite(error) ? std::trunc(error * scale) : 0;
        return int(std::clamp(v, double(-limit), double(limit)));
    };
    if (draw->CtlID == GUIDER_RA_CHART) {
        const double scale = width / kChartSpan;
        const int middle = r.left + width / 2;
        for (int i = 0; i < height && i < kGuideChartLength; i++) {
            MoveToEx(dc, middle, r.top + i, nullptr);
            LineTo(dc, middle + bar(s->RaErrorHistory[i], scale, width), r.top + i);
        }
        MoveToEx(dc, middle, r.top, nullptr);
        LineTo(dc, middle, r.bottom);
    } else {
        const double scale = height / kChartSpan;
        const int middle = r.top + height / 2;
        for (int i = 0; i < width && i < kGuideChartLength; i++) {
            MoveToEx(dc, r.right - 1 - i, middle, nullptr);
            LineTo(dc, r.right - 1 - i, middle - bar(s->DecErrorHistory[i], scale, height));
        }
        MoveToEx(dc, r.left, middle, nullptr);
        LineTo(dc, r.right, middle);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

INT_PTR CALLBACK AutoGuiderProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return Init(dialog, reinterpret_cast<CameraWindowState*>(lParam));
    GuiderDialog* d = DialogOf(dialog);
    if (!d || !d->state) return FALSE;
    CameraWindowState* s = d->state;
    switch (message) {
    case WM_NOTIFY: {
        const NMHDR* h = reinterpret_cast<const NMHDR*>(lParam);
        if (h->idFrom != GUIDER_TABS) return FALSE;
        if (h->code == TCN_SELCHANGING) HideTab(dialog, d);
        else if (h->code == TCN_SELCHANGE) ShowTab(dialog, d);
        return FALSE;   // the change is allowed
    }
    case WM_TIMER:
        OnTimer(dialog, d);
        return TRUE;
    case WM_VSCROLL:
        if (GuiderSlotOf(d)) OnSpin(dialog, reinterpret_cast<HWND>(lParam), LOWORD(wParam));
        return TRUE;
    case WM_COMMAND:
        return OnCommand(dialog, d, LOWORD(wParam), HIWORD(wParam));
    case WM_LBUTTONUP:
        EndManualMove(dialog, d);
        return TRUE;
    case WM_CAPTURECHANGED:   // lost without a button-up: the move ends all the same
        EndManualMove(dialog, d);
        return TRUE;
    case WM_MOUSEMOVE: {
        HWND front = GetForegroundWindow();
        if (front && (front == GetWindow(dialog, GW_OWNER) || front == reinterpret_cast<HWND>(s->Dialog)))
            SetForegroundWindow(dialog);
        return TRUE;
    }
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if ((draw->CtlID != GUIDER_RA_CHART && draw->CtlID != GUIDER_DEC_CHART) || !(draw->itemAction & ODA_DRAWENTIRE))
            return FALSE;
        DrawChart(draw, s);
        return TRUE;
    }
    case kCursorQuestion:
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, s->Owner && s->Owner->CrossHairState != 0);
        return TRUE;
    case WM_DESTROY:   // destroyed with its owner: the threads stop all the same
        Shut(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

HWND OpenAutoGuiderDialog(HWND parent, CameraWindowState* state) {
    if (!state) return nullptr;
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), "DazurOvede", parent, AutoGuiderProc,
                                     reinterpret_cast<LPARAM>(state));
    if (dialog) ShowWindow(dialog, SW_SHOW);
    return dialog;
}
