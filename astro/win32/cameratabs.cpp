// The camera window's Focus, Image and Sequence tabs: their commands, the
// focus-frame timer and the focus graph, the display stretch controls with
// the histogram, the Sequence tab's runs, and the mouse adjustment of the
// camera image. The rules are portable (astro/camerawindow.h); this file
// moves values between them, the controls and the CameraWindowState words
// the threads read.
#include <windows.h>

#include <commctrl.h>

#include <cstring>

#include "astro/cameracalibration.h"
#include "astro/cameradisplay.h"
#include "astro/cameraprocessing.h"
#include "astro/camerawindow.h"
#include "astro/win32/camerawindow.h"
#include "core/editwindow.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/textscan.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/swatches.h"
#include "platform/messagebox.h"
#include "render/pixelinvalidate.h"
#include "render/viewhooks.h"

namespace camwin {

namespace {

int Action(const CameraWindowState* state) { return int(state->CaptureRequest.load() & 0xFFFF); }
uint32_t RequestOf(const CameraWindowState* state, int action) { return uint32_t(SlotOf(state)) << 16 | uint32_t(action); }
bool Modified(HWND dialog, int id) { return SendDlgItemMessageA(dialog, id, EM_GETMODIFY, 0, 0) != 0; }
bool GuiderBusy(const CameraWindowState* state) {
    return state->GuideRequest.load() || state->GuideExposureActive.load() || state->GuideFrameReady.load();
}
bool ImageShown(const CameraWindowState* state) {
    const CameraSlot& s = state->Slots[SlotOf(state)];
    return s.ImageDataFile && s.ImageDataFile == state->Owner->ActiveDataFile;
}
int TrackbarPosition(HWND dialog, int id) { return int(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0)); }
void SetTrackbarPosition(HWND dialog, int id, int position) {
    SendDlgItemMessageA(dialog, id, TBM_SETPOS, TRUE, position);
}
StretchRange RangeOf(HWND dialog) {
    return {int32_t(SendDlgItemMessageA(dialog, kZmin, TBM_GETRANGEMIN, 0, 0)),
            int32_t(SendDlgItemMessageA(dialog, kZmax, TBM_GETRANGEMAX, 0, 0))};
}
void SetRange(HWND dialog, StretchRange range) {
    for (int id : {kZmax, kZmin}) SetTrackbarRange(GetDlgItem(dialog, id), range.min, range.max, TrackbarPosition(dialog, id));
}
// The entry's value, in seconds.
double ExposureOf(HWND dialog, int id, int code) {
    if (code == CBN_SELCHANGE) {
        int i = int(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
        char text[64] = "";
        if (i >= 0 && SendDlgItemMessageA(dialog, id, CB_GETLBTEXTLEN, WPARAM(i), 0) < LRESULT(sizeof text))
            SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        return ParseReal(text);
    }
    return ParseReal(ControlText(dialog, id, 32).c_str());
}
// Copies the check box to its twin on the other tab.
void CopyCheck(HWND dialog, int from, int to) { Check(dialog, to, Checked(dialog, from)); }

void ShowSequenceInputs(HWND dialog, bool show) {
    for (int id : {kIntervalLabel, kInterval, 6427, 6431, kAutosavePathField, kAutosaveBrowse, 6434,
                   kAutosaveFileField, 6441, kSaveAs, 6443})
        ShowWindow(GetDlgItem(dialog, id), show ? SW_SHOW : SW_HIDE);
}

// After a change of the camera image's levels: the image, then the histogram.
void RepaintStretch(HWND dialog, CameraWindowState* state) {
    const CameraSlot& s = state->Slots[SlotOf(state)];
    if (ImageShown(state) && s.ImageItem) {
        InvalidatePixelArray(state->Owner, s.ImageItem);
        UpdateWindow(Hwnd(state->ParentWindow));
    }
    InvalidateRect(GetDlgItem(dialog, kHistogram), nullptr, FALSE);
    UpdateWindow(dialog);
}

// Writes a level into the camera image (found again first) and repaints.
template <typename Apply>
void ApplyToImage(HWND dialog, CameraWindowState* state, Apply apply) {
    FindChannelImage(state, SlotOf(state));
    CameraSlot& s = state->Slots[SlotOf(state)];
    if (s.ImageItem && s.ImageBuffer) apply(s.ImageBuffer);
    RepaintStretch(dialog, state);
}

void SetStarFieldLabels(HWND dialog, CameraWindowState* state, bool on) {
    state->StarFieldProcessing = on;
    SetDlgItemTextA(dialog, kIntervalLabel, on ? "Frame Delay:" : "Sequence Interval:");
    SetDlgItemTextA(dialog, kStarAlign, on ? "Star Align and Accumulate" : "Stack and Accumulate");
}

// ---- Shoot

void ImageShoot(HWND dialog, CameraWindowState* state) {
    if (state->CameraCount == 0) {
        ErrorBeep();
        return;
    }
    if (state->Owner->ToolWindows[kAutoguiderWindow] && state->GuiderSlot == SlotOf(state) && GuiderBusy(state)) {
        PlayBeop();
        ShowMessageBox(dialog,
                       "The selected camera is currently performing an\nautoguiding function and cannot be used for "
                       "\nimaging.\n\nTo continue, you must do one of the following:\n1. Turn off the current "
                       "autoguiding function.\n2. Close the autoguider control dialog box.\n3. Select an "
                       "appropriate imaging camera.",
                       "Skylumen", kMessageBoxOk);
        return;
    }
    if (state->CaptureRequest.load() != 0) {   // abort
        state->CaptureRequest = 0;
        SetDlgItemTextA(dialog, kImageShoot, "Shoot");
        SetDlgItemTextA(dialog, kImageStatus, "Idle");
        SetDlgItemTextA(dialog, kExposureProgress, "");
        return;
    }
    CameraSlot& s = state->Slots[SlotOf(state)];
    state->SequenceCount = 0;
    s.FlagBits = (s.FlagBits & ~(kCameraDarkSubtract | kCameraFlatField)) |
                 (Checked(dialog, kImageDark) ? kCameraDarkSubtract : 0) |
                 (Checked(dialog, kImageFlat) ? kCameraFlatField : 0);
    LoadDarkFrame(state, SlotOf(state), kDarkForImage);
    LoadFlatField(state, SlotOf(state));
    SetDlgItemTextA(dialog, kImageShoot, "Abort");
    state->CaptureRequest = RequestOf(state, kCaptureImage);
}

// The first prompt of a run: false when the run does not start.
bool SequenceMayStart(HWND dialog, CameraWindowState* state, int mode) {
    CameraPrompt p = SequenceStartPrompt(state, SlotOf(state), mode);
    if (p.kind == CameraPromptKind::None) return true;
    PlayBeop();
    if (p.kind == CameraPromptKind::Error) {
        ShowMessageBox(dialog, p.text, p.caption, kMessageBoxOk);
        return false;
    }
    return ShowMessageBox(dialog, p.text, p.caption, kMessageBoxOkCancel) == kMessageAnswerOk;
}

void SequenceShoot(HWND dialog, CameraWindowState* state) {
    if (state->CameraCount == 0) {
        ErrorBeep();
        return;
    }
    CameraSlot& s = state->Slots[SlotOf(state)];
    if (state->Owner->ToolWindows[kAutoguiderWindow] && state->GuiderSlot == SlotOf(state)) {
        PlayBeop();
        ShowMessageBox(dialog,
                       "The selected camera is currently assigned to an\nautoguiding function and cannot be used "
                       "for \nimaging.\n\nPlease select an imaging camera and try your\nrequest again.",
                       "Skylumen", kMessageBoxOk);
        return;
    }
    if (s.FlagBits & kCameraBinning) {
        PlayBeop();
        if (ShowMessageBox(dialog,
                           "Camera pixel binning is currently activated.  This will\ncause a significant reduction "
                           "in image resolution, and\na total loss of color information.\n\nDo you wish to "
                           "continue in this mode?",
                           "Pixel Binning Warning", kMessageBoxOkCancel) != kMessageAnswerOk)
            return;
    }
    if (state->CaptureRequest.load() != 0) {   // abort the run
        state->CaptureRequest = 0;
        ShowWindow(GetDlgItem(dialog, kSequenceLog), SW_HIDE);
        ShowSequenceInputs(dialog, true);
        SetDlgItemTextA(dialog, kSequenceShoot, "Shoot");
        SetDlgItemTextA(dialog, kImageStatus, "Idle");
        SetDlgItemTextA(dialog, kSequenceProgress, "");
        SetDlgItemTextA(dialog, kPause, "Pause");
        EnableWindow(GetDlgItem(dialog, kPause), FALSE);
        return;
    }
    const int mode = int(SendDlgItemMessageA(dialog, kSaveAs, CB_GETCURSEL, 0, 0));
    if (!SequenceMayStart(dialog, state, mode)) return;
    s.FlagBits = SaveAsFlagBits(s.FlagBits, mode, Checked(dialog, kSequenceDark), Checked(dialog, kSequenceFlat));
    state->SaveAsMode = mode;
    LoadDarkFrame(state, SlotOf(state), kDarkForImage);
    LoadFlatField(state, SlotOf(state));
    ShowSequenceInputs(dialog, false);
    ResetCameraList(state->SequenceLog);
    ShowWindow(GetDlgItem(dialog, kSequenceLog), SW_SHOW);
    state->SequenceCount = 0;
    SetDlgItemTextA(dialog, kPause, "Pause");
    EnableWindow(GetDlgItem(dialog, kPause), TRUE);
    SetDlgItemTextA(dialog, kSequenceShoot, "Abort");
    state->CaptureRequest = RequestOf(state, kCaptureSequence);
}

// The Save As list: which inputs the mode needs and which bits it sets.
void SwitchSaveAs(HWND dialog, CameraWindowState* state) {
    const int mode = int(SendDlgItemMessageA(dialog, kSaveAs, CB_GETCURSEL, 0, 0));
    const bool files = mode == kSaveIndividualFits, checks = files || mode == kSaveNone;
    for (int id = 6431; id <= 6435; id++) EnableWindow(GetDlgItem(dialog, id), files);
    for (int id = kSequenceFlat; id <= kStarFieldSequence; id++) EnableWindow(GetDlgItem(dialog, id), checks);
    const char* path = files ? state->AutosavePath : mode == kSaveNone ? "" : state->LibraryPath;
    const char* name = files ? state->AutosaveFile
                       : mode == kSaveNone ? ""
                       : mode == kSaveRawDark ? state->DarkPrefix
                                              : state->FlatPrefix;
    SetFieldText(dialog, kAutosavePathField, path);
    SetFieldText(dialog, kAutosaveFileField, name);
    CameraSlot& s = state->Slots[SlotOf(state)];
    s.FlagBits = SaveAsFlagBits(s.FlagBits, mode, Checked(dialog, kSequenceDark), Checked(dialog, kSequenceFlat));
    state->SaveAsMode = mode;
    state->SaveAsDarkFrames = mode == kSaveRawDark;
}

// ---- Display stretch

void StretchMoved(HWND dialog, CameraWindowState* state, int id) {
    int32_t lo = TrackbarPosition(dialog, kZmin), hi = TrackbarPosition(dialog, kZmax);
    const StretchRange range = RangeOf(dialog);
    if (id == kZmax) {
        ZmaxMoved(&lo, &hi, range);
        SetIntField(dialog, kZminField, lo);
        SetTrackbarPosition(dialog, kZmin, lo);
        SetIntField(dialog, kZmaxField, hi);
    } else {
        ZminMoved(&lo, &hi, range);
        SetIntField(dialog, kZmaxField, hi);
        SetTrackbarPosition(dialog, kZmax, hi);
        SetIntField(dialog, kZminField, lo);
    }
    CameraSlot& s = state->Slots[SlotOf(state)];
    if (s.ImageBuffer) {
        SetCameraBlackPoint(s.ImageBuffer, lo);
        SetCameraWhitePoint(s.ImageBuffer, hi);
    }
    RepaintStretch(dialog, state);
}

}  // namespace

void HideSequenceInputs(HWND dialog) { ShowSequenceInputs(dialog, false); }

void SetStretchSliders(CameraWindowState* state) {
    HWND dialog = Hwnd(state->Dialog);
    const PixelBuffer* image = state->Slots[SlotOf(state)].ImageBuffer;
    if (!dialog || !image) return;
    StretchSliders v = StretchSlidersOf(image);
    SetIntField(dialog, kZminField, v.lo);
    SetIntField(dialog, kZmaxField, v.hi);
    SetFieldText(dialog, kGammaField, v.gamma.c_str());
    SetRange(dialog, v.range);
    SetTrackbarPosition(dialog, kZmax, v.hi);
    SetTrackbarPosition(dialog, kZmin, v.lo);
    ComputeHistogram(image, state->Histogram);
    SetTrackbarPosition(dialog, kZlog, v.zlog);
    InvalidateRect(GetDlgItem(dialog, kHistogram), nullptr, FALSE);
}

bool OnFocusCommand(HWND dialog, CameraWindowState* state, int id, int code) {
    CameraSlot& s = state->Slots[SlotOf(state)];
    switch (id) {
    case kFocusExposure:
        if (code == CBN_SELCHANGE) s.FocusExposure = float(ExposureOf(dialog, id, code));
        return true;
    case kFocusOntoPrime:
    case kFocusIntoDialog:
        state->CaptureRequest = 0;
        EnableWindow(GetDlgItem(dialog, kFocusShoot), Checked(dialog, kFocusIntoDialog));
        LayOutFocusTab(dialog);
        RefreshTab(dialog);
        return true;
    case kFocusBin:
        CopyCheck(dialog, kFocusBin, kImageBin);
        RebuildFlagBits(dialog, state);
        return true;
    case kFocusReticle:
        CopyCheck(dialog, kFocusReticle, kImageReticle);
        DrawReticle(state, SlotOf(state), Checked(dialog, kFocusReticle));
        RebuildFlagBits(dialog, state);
        return true;
    case kProfileView:   // profile view and reticle exclude each other
    case kViewReticle:
        if (Checked(dialog, id)) Check(dialog, id == kProfileView ? kViewReticle : kProfileView, false);
        state->FocusViewKind = (Checked(dialog, kProfileView) ? kFrameViewProfile : 0) |
                               (Checked(dialog, kViewReticle) ? kFrameViewReticle : 0);
        return true;
    case kFocusShoot:
        if (state->CameraCount == 0) {
            ErrorBeep();
        } else if (Action(state) == kCaptureFocusSubframes) {
            state->CaptureRequest = RequestOf(state, kCaptureFocusSingle);
            SetDlgItemTextA(dialog, kFocusShoot, "Abort");
        } else {
            state->CaptureRequest = 0;
        }
        return true;
    default:
        return false;
    }
}

void OnFocusTimer(HWND dialog, CameraWindowState* state) {
    if (state->CameraCount == 0 || state->CaptureRequest.load() != 0 || state->ActiveCapture.load() != 0) return;
    if (!ImageShown(state)) return;
    state->CursorX = state->Owner->CursorPoint.x;
    state->CursorY = state->Owner->CursorPoint.y;
    state->CaptureRequest =
        RequestOf(state, Checked(dialog, kFocusIntoDialog) ? kCaptureFocusSubframes : kCaptureFocusFrames);
    SetDlgItemTextA(dialog, kFocusShoot, "Shoot");
}

void LayOutFocusTab(HWND dialog) {
    const int a = HIWORD(GetDialogBaseUnits()), s = a * 10 / 8;
    auto rectOf = [dialog](int id) {
        RECT r;
        GetWindowRect(GetDlgItem(dialog, id), &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    const int y0 = Checked(dialog, kFocusOntoPrime) ? int(rectOf(kFocusGraph).top)
                                                     : int(rectOf(kFocusView).bottom) + a / 2 + 2 * s;
    struct Place {
        int id, y;
    } places[] = {{kProfileView, y0 - 2 * s}, {kViewReticle, y0 - s}, {6291, y0},     {6293, y0},
                  {6294, y0},                 {6292, y0 + a},         {6295, y0 + a}, {6296, y0 + a},
                  {kFocusShoot, y0 + a / 4}};
    for (const Place& p : places) {
        RECT r = rectOf(p.id);
        SetWindowPos(GetDlgItem(dialog, p.id), nullptr, r.left, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
}

void DrawFocusGraph(const CameraWindowState* state, const DRAWITEMSTRUCT* item) {
    const RECT& r = item->rcItem;
    HBRUSH fill = CreateSolidBrush(RGB(0x3F, 0x3F, 0x3F));
    FillRect(item->hDC, &r, fill);
    DeleteObject(fill);
    float largest = 0;
    for (int i = 0; i < 48; i++) largest = state->FocusHistory[i] > largest ? state->FocusHistory[i] : largest;
    const double m = 1.25 * largest;
    if (m <= 0) return;   // nothing measured yet: no bars
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(0xAA, 0xAA, 0xAA));
    HGDIOBJ old = SelectObject(item->hDC, pen);
    const int width = r.right - r.left, height = r.bottom - r.top;
    for (int k = 0; k < width / 3 && k + 1 < kFocusHistoryLength; k++) {
        const int first = k == 0 ? 0 : k - 1;
        const double v = (state->FocusHistory[first] + state->FocusHistory[first + 1] + state->FocusHistory[first + 2]) / 3;
        const int h = int(height * v / m);
        for (int i = 0; i < 3; i++) {
            const int x = r.left + width - 1 - 3 * k - i;
            MoveToEx(item->hDC, x, r.bottom - 1, nullptr);
            LineTo(item->hDC, x, r.bottom - 1 - h);
        }
    }
    SelectObject(item->hDC, old);
    DeleteObject(pen);
}

bool OnImageCommand(HWND dialog, CameraWindowState* state, int id, int code) {
    CameraSlot& s = state->Slots[SlotOf(state)];
    switch (id) {
    case kImageExposure:
        if (code != CBN_SELCHANGE && code != CBN_EDITUPDATE) return true;
        s.ImageExposure = float(ExposureOf(dialog, id, code));
        // The next capture loads the dark frame of the new exposure.
        if (s.DarkFrame && !GuiderBusy(state)) DropDarkFrame(state, SlotOf(state));
        return true;
    case kImageBin:
        CopyCheck(dialog, kImageBin, kFocusBin);
        RebuildFlagBits(dialog, state);
        return true;
    case kImageReticle:
        CopyCheck(dialog, kImageReticle, kFocusReticle);
        DrawReticle(state, SlotOf(state), Checked(dialog, kImageReticle));
        RebuildFlagBits(dialog, state);
        return true;
    case kZminField:
    case kZmaxField: {
        if (!Modified(dialog, id)) return true;
        const int v = ReadIntField(dialog, id);
        SetTrackbarPosition(dialog, id == kZminField ? kZmin : kZmax, v);
        ApplyToImage(dialog, state, [id, v](PixelBuffer* image) {
            if (id == kZminField) SetCameraBlackPoint(image, v);
            else SetCameraWhitePoint(image, v);
        });
        return true;
    }
    case kGammaField: {
        if (!Modified(dialog, id)) return true;
        const double g = ParseReal(ControlText(dialog, id, 32).c_str());
        ApplyToImage(dialog, state, [&](PixelBuffer* image) {
            SetCameraGamma(image, g);
            SetTrackbarPosition(dialog, kZlog, ZlogOfGamma(g));
        });
        return true;
    }
    case kImageFlat:
        CopyCheck(dialog, kImageFlat, kSequenceFlat);
        if (!Checked(dialog, id)) DropFlatField(state, SlotOf(state));
        RebuildFlagBits(dialog, state);
        return true;
    case kImageDark:
        CopyCheck(dialog, kImageDark, kSequenceDark);
        if (!Checked(dialog, id)) DropDarkFrame(state, SlotOf(state));
        RebuildFlagBits(dialog, state);
        return true;
    case kStarField:
        CopyCheck(dialog, kStarField, kStarFieldSequence);
        SetStarFieldLabels(dialog, state, Checked(dialog, kStarField));
        return true;
    case kImageShoot:
        ImageShoot(dialog, state);
        return true;
    default:
        return false;
    }
}

bool OnSequenceCommand(HWND dialog, CameraWindowState* state, int id, int code) {
    switch (id) {
    case kSequenceCount: {
        if (code != CBN_SELCHANGE && code != CBN_EDITCHANGE) return true;
        int n = int(ExposureOf(dialog, id, code));
        state->SequenceTotal = n < 1 ? 1 : n > 1000 ? 1000 : n;
        return true;
    }
    case kInterval:
        if (code == CBN_SELCHANGE) {
            int i = int(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
            if (i >= 0 && kSequenceIntervalEntries[0])
                CopyCameraText(state->SequenceIntervalText, kSequenceIntervalEntries[i < 34 ? i : 0]);
        }
        return true;
    case kAutosavePathField:
        if (code != EN_UPDATE || !Modified(dialog, id) || state->SaveAsMode != kSaveIndividualFits) return true;
        CopyCameraText(state->AutosavePath, ControlText(dialog, id, 240).c_str());
        SetSetting("Skylumen Autosave Path", state->AutosavePath);
        return true;
    case kAutosaveFileField:
        if (code != EN_UPDATE || !Modified(dialog, id) || state->SaveAsMode != kSaveIndividualFits) return true;
        CopyCameraText(state->AutosaveFile, ControlText(dialog, id, 62).c_str());
        SetSetting("Skylumen Autosave File", state->AutosaveFile);
        return true;
    case kAutosaveBrowse: {
        std::string path = BrowseForFolder(dialog, "Select Directory for Images", state->AutosavePath);
        if (path.empty()) return true;
        CopyCameraText(state->AutosavePath, path.c_str());
        SetFieldText(dialog, kAutosavePathField, state->AutosavePath);
        SetSetting("Skylumen Autosave Path", state->AutosavePath);
        return true;
    }
    case kSaveAs:
        if (code == CBN_SELCHANGE) SwitchSaveAs(dialog, state);
        return true;
    case kSequenceFlat:
        CopyCheck(dialog, kSequenceFlat, kImageFlat);
        if (!Checked(dialog, id)) DropFlatField(state, SlotOf(state));
        RebuildFlagBits(dialog, state);
        return true;
    case kSequenceDark:
        CopyCheck(dialog, kSequenceDark, kImageDark);
        if (!Checked(dialog, id)) DropDarkFrame(state, SlotOf(state));
        RebuildFlagBits(dialog, state);
        return true;
    case kWhiteBalance:
        state->AutoWhiteBalance = Checked(dialog, id);
        return true;
    case kStarAlign:
        state->StarAlignAccumulate = Checked(dialog, id);
        return true;
    case kStarFieldSequence:
        CopyCheck(dialog, kStarFieldSequence, kStarField);
        SetStarFieldLabels(dialog, state, Checked(dialog, id));
        return true;
    case kPause: {
        uint32_t before = state->CaptureRequest.load(), after = TogglePausedSequence(before);
        if (after == before) return true;
        state->CaptureRequest = after;
        SetDlgItemTextA(dialog, kPause, (after & 0xFFFF) == uint32_t(kCapturePaused) ? "Resume" : "Pause");
        return true;
    }
    case kSequenceShoot:
        SequenceShoot(dialog, state);
        return true;
    default:
        return false;
    }
}

void OnStretchScroll(HWND dialog, CameraWindowState* state, HWND control, int code) {
    if (!ImageShown(state)) return;
    const int id = GetDlgCtrlID(control);
    if (id == kLowerLimit || id == kUpperLimit) {
        const int direction = code == SB_LINELEFT ? -1 : code == SB_LINERIGHT ? 1 : 0;
        if (!direction) return;
        StretchRange range = RangeOf(dialog);
        if (!(id == kLowerLimit ? ShiftStretchRange(&range, direction) : ScaleStretchRange(&range, direction))) {
            ErrorBeep();
            return;
        }
        SetRange(dialog, range);
        const PixelBuffer* image = state->Slots[SlotOf(state)].ImageBuffer;
        if (image) {
            SetTrackbarPosition(dialog, kZmax, int(CameraWhitePoint(image)));
            SetTrackbarPosition(dialog, kZmin, int(CameraBlackPoint(image)));
        }
        InvalidateRect(GetDlgItem(dialog, kHistogram), nullptr, FALSE);
        return;
    }
    if (id == kZmax || id == kZmin) {
        StretchMoved(dialog, state, id);
        return;
    }
    if (id == kZlog) {
        const double g = GammaOfZlog(TrackbarPosition(dialog, kZlog));
        SetFieldText(dialog, kGammaField, TrimmedReal(g, 1).c_str());
        CameraSlot& s = state->Slots[SlotOf(state)];
        if (s.ImageBuffer) SetCameraGamma(s.ImageBuffer, g);
        RepaintStretch(dialog, state);
    }
}

void DrawCameraHistogram(HWND dialog, CameraWindowState* state, const DRAWITEMSTRUCT* item) {
    const CameraSlot& s = state->Slots[SlotOf(state)];
    int lo = TrackbarPosition(dialog, kZmin), hi = TrackbarPosition(dialog, kZmax);
    if (ImageShown(state) && s.ImageItem && s.ImageBuffer) {
        lo = int(CameraBlackPoint(s.ImageBuffer));
        hi = int(CameraWhitePoint(s.ImageBuffer));
    }
    const StretchRange range = RangeOf(dialog);
    const double g = ParseReal(ControlText(dialog, kGammaField, 32).c_str());
    DrawHistogram(item->hwndItem, item->hDC, &item->rcItem, 0x7F7F7F, range.min, range.max, state->Histogram);
    DrawHistogramCurve(item->hwndItem, item->hDC, &item->rcItem, 0xFFFFFF, range.min, range.max, lo, hi, g);
}

void OnCameraMouse(HWND dialog, CameraWindowState* state, LPARAM motion) {
    const int dx = int16_t(motion & 0xFFFF), dy = int16_t((motion >> 16) & 0xFFFF);
    CameraSlot& s = state->Slots[SlotOf(state)];
    if (!s.ImageDataFile || s.ImageDataFile != state->Owner->ActiveDataFile) return;
    if (state->Owner->CrossHairState == kCrossHairOff) {
        if (SendDlgItemMessageA(dialog, kTabs, TCM_GETCURSEL, 0, 0) == kCameraTabFocus &&
            MotionClearsFocusGraph(dx, dy)) {
            std::memset(state->FocusHistory, 0, sizeof state->FocusHistory);
            std::memset(state->FocusHistory2, 0, sizeof state->FocusHistory2);
        }
        return;
    }
    auto down = [](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; };
    const int keys = (down(VK_LBUTTON) ? kMouseLeft : 0) | (down(VK_RBUTTON) ? kMouseRight : 0) |
                     (down(VK_SHIFT) ? kMouseShift : 0) | (down(VK_CONTROL) ? kMouseCtrl : 0) |
                     (down(VK_MBUTTON) ? kMouseMiddle : 0) | (down(VK_MENU) ? kMouseAlt : 0);
    if (!keys || !s.ImageBuffer) return;
    const int done = AdjustCameraImage(s.ImageBuffer, keys, dx, dy, state->Owner->Zoom);
    if (done & kAdjustedLevels) {
        const int lo = int(CameraBlackPoint(s.ImageBuffer)), hi = int(CameraWhitePoint(s.ImageBuffer));
        SetIntField(dialog, kZminField, lo);
        SetIntField(dialog, kZmaxField, hi);
        SetTrackbarPosition(dialog, kZmin, lo);
        SetTrackbarPosition(dialog, kZmax, hi);
    }
    InvalidateRect(GetDlgItem(dialog, kHistogram), nullptr, FALSE);
    if (s.ImageItem) InvalidatePixelArray(state->Owner, s.ImageItem);
}

}  // namespace camwin
