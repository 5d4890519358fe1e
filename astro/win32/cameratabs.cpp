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

// Turns control notifications into changes of the selected camera slot, the image's levels and the
// CaptureRequest word. The Shoot buttons and the focus timer prepare what a capture needs first
// and store the request last; storing 0 cancels it. Stretch changes come from fields, sliders or
// mouse motion, go into the image buffer and are mirrored in the other controls before the
// histogram is redrawn. The command handlers return true for the ids they own, even when they
// ignore the notification code.
int Action(const CameraWindowState* state) { return int(state->CaptureRequest.load() & 0xFFFF); }
// The slot goes in the high 16 bits and the action in the low 16: slot 2 with action 3 gives
// 0x00020003. A nonzero action keeps the word nonzero even for slot 0, which the "is a capture
// requested" tests rely on.
uint32_t RequestOf(const CameraWindowState* state, int action) { return uint32_t(SlotOf(state)) << 16 | uint32_t(action); }
// The edit control raises this flag when the user edits its text. The field handlers test it so
// that an update notice without a user's edit behind it does not write a value back.
bool Modified(HWND dialog, int id) { return SendDlgItemMessageA(dialog, id, EM_GETMODIFY, 0, 0) != 0; }
bool GuiderBusy(const CameraWindowState* state) {
    return state->GuideRequest.load() || state->GuideExposureActive.load() || state->GuideFrameReady.load();
}
// True only when the slot has an image file and that file is the active one in the owner window.
// The null test matters because two null pointers would otherwise compare equal.
bool ImageShown(const CameraWindowState* state) {
    const CameraSlot& s = state->Slots[SlotOf(state)];
    return s.ImageDataFile && s.ImageDataFile == state->Owner->ActiveDataFile;
}
int TrackbarPosition(HWND dialog, int id) { return int(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0)); }
// A trackbar limits the position to its current range, so a new range has to be set before the
// positions that belong to it.
void SetTrackbarPosition(HWND dialog, int id, int position) {
    SendDlgItemMessageA(dialog, id, TBM_SETPOS, TRUE, position);
}
// The minimum is read from one slider and the maximum from the other. This works because SetRange
// gives both sliders the same limits.
StretchRange RangeOf(HWND dialog) {
    return {int32_t(SendDlgItemMessageA(dialog, CAMERA_ZMIN, TBM_GETRANGEMIN, 0, 0)),
            int32_t(SendDlgItemMessageA(dialog, CAMERA_ZMAX, TBM_GETRANGEMAX, 0, 0))};
}
void SetRange(HWND dialog, StretchRange range) {
    for (int id : {CAMERA_ZMAX, CAMERA_ZMIN}) SetTrackbarRange(GetDlgItem(dialog, id), range.min, range.max, TrackbarPosition(dialog, id));
}
// The entry's value, in seconds.
double ExposureOf(HWND dialog, int id, int code) {
    // At CBN_SELCHANGE the combo's edit part still holds the old text, so the chosen entry is read
    // from the list. For other codes the typed text is already in place and is read directly.
    if (code == CBN_SELCHANGE) {
        int i = int(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
        char text[64] = "";
        // Only entries of up to 63 characters are copied, which leaves room for the terminating
        // zero in the 64-byte buffer. With no selection or a longer entry the text stays empty.
        if (i >= 0 && SendDlgItemMessageA(dialog, id, CB_GETLBTEXTLEN, WPARAM(i), 0) < LRESULT(sizeof text))
            SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        return ParseReal(text);
    }
    return ParseReal(ControlText(dialog, id, 32).c_str());
}
// Copies the check box to its twin on the other tab.
void CopyCheck(HWND dialog, int from, int to) { Check(dialog, to, Checked(dialog, from)); }

// The inputs and the sequence log alternate: starting a run hides these and shows the log, and
// aborting it does the reverse.
void ShowSequenceInputs(HWND dialog, bool show) {
    for (int id : {CAMERA_INTERVAL_LABEL, CAMERA_INTERVAL, CAMERA_INTERVAL_SPIN, CAMERA_AUTOSAVE_PATH_LABEL, CAMERA_AUTOSAVE_PATH, CAMERA_AUTOSAVE_BROWSE, CAMERA_AUTOSAVE_FILE_LABEL,
                   CAMERA_AUTOSAVE_FILE, CAMERA_SAVE_AS_LABEL, CAMERA_SAVE_AS, CAMERA_SAVE_AS_SPIN})
        ShowWindow(GetDlgItem(dialog, id), show ? SW_SHOW : SW_HIDE);
}

// After a change of the camera image's levels: the image, then the histogram.
void RepaintStretch(HWND dialog, CameraWindowState* state) {
    const CameraSlot& s = state->Slots[SlotOf(state)];
    if (ImageShown(state) && s.ImageItem) {
        InvalidatePixelArray(state->Owner, s.ImageItem);
        // UpdateWindow paints at once instead of waiting for an idle message queue, so the image
        // follows a slider while it is being dragged.
        UpdateWindow(Hwnd(state->ParentWindow));
    }
    InvalidateRect(GetDlgItem(dialog, CAMERA_HISTOGRAM), nullptr, FALSE);
    UpdateWindow(dialog);
}

// Writes a level into the camera image (found again first) and repaints.
template <typename Apply>
void ApplyToImage(HWND dialog, CameraWindowState* state, Apply apply) {
    // The lookup comes before the slot's image pointers are read, so the level goes to the image
    // found now. The repaint runs even without an image, since the histogram also draws from the
    // sliders and the gamma field.
    FindChannelImage(state, SlotOf(state));
    CameraSlot& s = state->Slots[SlotOf(state)];
    if (s.ImageItem && s.ImageBuffer) apply(s.ImageBuffer);
    RepaintStretch(dialog, state);
}

// Sets the mode as well as the labels. Both star field check boxes end here, after the one that
// was clicked has been copied to its twin.
void SetStarFieldLabels(HWND dialog, CameraWindowState* state, bool on) {
    state->StarFieldProcessing = on;
    SetDlgItemTextA(dialog, CAMERA_INTERVAL_LABEL, on ? "Frame Delay:" : "Sequence Interval:");
    SetDlgItemTextA(dialog, CAMERA_STAR_ALIGN, on ? "Star Align and Accumulate" : "Stack and Accumulate");
}

// ---- Shoot

void ImageShoot(HWND dialog, CameraWindowState* state) {
    if (state->CameraCount == 0) {
        ErrorBeep();
        return;
    }
    // Imaging is refused only while the guider is actually working with this camera. SequenceShoot
    // is stricter and refuses as soon as the camera is assigned to an open autoguider window.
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
    // The button doubles as Abort. Any pending request counts, not just an image capture, so
    // pressing it while focus frames are requested cancels those and starts nothing.
    if (state->CaptureRequest.load() != 0) {   // abort
        state->CaptureRequest = 0;
        SetDlgItemTextA(dialog, CAMERA_IMAGE_SHOOT, "Shoot");
        SetDlgItemTextA(dialog, CAMERA_IMAGE_STATUS_TEXT, "Idle");
        SetDlgItemTextA(dialog, CAMERA_EXPOSURE_PROGRESS_TEXT, "");
        return;
    }
    CameraSlot& s = state->Slots[SlotOf(state)];
    state->SequenceCount = 0;
    // Only the dark and flat bits are replaced from the check boxes; the slot's other bits, such
    // as binning, keep their values.
    s.FlagBits = (s.FlagBits & ~(kCameraDarkSubtract | kCameraFlatField)) |
                 (Checked(dialog, CAMERA_IMAGE_DARK) ? kCameraDarkSubtract : 0) |
                 (Checked(dialog, CAMERA_IMAGE_FLAT) ? kCameraFlatField : 0);
    LoadDarkFrame(state, SlotOf(state), kDarkForImage);
    LoadFlatField(state, SlotOf(state));
    SetDlgItemTextA(dialog, CAMERA_IMAGE_SHOOT, "Abort");
    // Stored last, because the threads read this word: by now the flags, the sequence count and
    // the calibration frames are in place.
    state->CaptureRequest = RequestOf(state, kCaptureImage);
}

// The first prompt of a run: false when the run does not start.
bool SequenceMayStart(HWND dialog, CameraWindowState* state, int mode) {
    // SequenceStartPrompt picks one of three outcomes: no prompt starts the run, an error always
    // stops it, and any other kind leaves the choice to the user through OK or Cancel.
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
    // Clearing the request ends the run; the rest puts the tab back to its state before the start,
    // with the inputs in place of the log and Pause disabled.
    if (state->CaptureRequest.load() != 0) {   // abort the run
        state->CaptureRequest = 0;
        ShowWindow(GetDlgItem(dialog, CAMERA_SEQUENCE_LOG), SW_HIDE);
        ShowSequenceInputs(dialog, true);
        SetDlgItemTextA(dialog, CAMERA_SEQUENCE_SHOOT, "Shoot");
        SetDlgItemTextA(dialog, CAMERA_IMAGE_STATUS_TEXT, "Idle");
        SetDlgItemTextA(dialog, CAMERA_SEQUENCE_PROGRESS_TEXT, "");
        SetDlgItemTextA(dialog, CAMERA_PAUSE, "Pause");
        EnableWindow(GetDlgItem(dialog, CAMERA_PAUSE), FALSE);
        return;
    }
    const int mode = int(SendDlgItemMessageA(dialog, CAMERA_SAVE_AS, CB_GETCURSEL, 0, 0));
    // Asked before anything is changed, so a refused run leaves the flags, the inputs and the log
    // as they were.
    if (!SequenceMayStart(dialog, state, mode)) return;
    s.FlagBits = SaveAsFlagBits(s.FlagBits, mode, Checked(dialog, CAMERA_SEQUENCE_DARK), Checked(dialog, CAMERA_SEQUENCE_FLAT));
    // Takes the mode from the list again at the start, so the run uses the current selection even
    // if no selection change was handled before.
    state->SaveAsMode = mode;
    LoadDarkFrame(state, SlotOf(state), kDarkForImage);
    LoadFlatField(state, SlotOf(state));
    ShowSequenceInputs(dialog, false);
    // The log is emptied before it is shown, so lines of an earlier run do not appear.
    ResetCameraList(state->SequenceLog);
    ShowWindow(GetDlgItem(dialog, CAMERA_SEQUENCE_LOG), SW_SHOW);
    state->SequenceCount = 0;
    SetDlgItemTextA(dialog, CAMERA_PAUSE, "Pause");
    EnableWindow(GetDlgItem(dialog, CAMERA_PAUSE), TRUE);
    SetDlgItemTextA(dialog, CAMERA_SEQUENCE_SHOOT, "Abort");
    // As in ImageShoot, the request is published only after the mode, flags, frames and count are
    // set.
    state->CaptureRequest = RequestOf(state, kCaptureSequence);
}

// The Save As list: which inputs the mode needs and which bits it sets.
void SwitchSaveAs(HWND dialog, CameraWindowState* state) {
    const int mode = int(SendDlgItemMessageA(dialog, CAMERA_SAVE_AS, CB_GETCURSEL, 0, 0));
    // Individual files need both the path fields and the check boxes, kSaveNone needs only the
    // check boxes, and the remaining modes need neither.
    const bool files = mode == kSaveIndividualFits, checks = files || mode == kSaveNone;
    // This loop and the next walk over control ids, so the ids between each pair of ends must stay
    // consecutive and in this order; an id inserted between them would be switched too.
    for (int id = CAMERA_AUTOSAVE_PATH_LABEL; id <= CAMERA_AUTOSAVE_FILE; id++) EnableWindow(GetDlgItem(dialog, id), files);
    for (int id = CAMERA_SEQUENCE_FLAT; id <= CAMERA_STAR_FIELD_SEQUENCE; id++) EnableWindow(GetDlgItem(dialog, id), checks);
    // The fields show the user's autosave target, nothing, or the library path with the dark or
    // flat prefix. Only the first of these is editable and saved to the settings.
    const char* path = files ? state->AutosavePath : mode == kSaveNone ? "" : state->LibraryPath;
    const char* name = files ? state->AutosaveFile
                       : mode == kSaveNone ? ""
                       : mode == kSaveRawDark ? state->DarkPrefix
                                              : state->FlatPrefix;
    SetFieldText(dialog, CAMERA_AUTOSAVE_PATH, path);
    SetFieldText(dialog, CAMERA_AUTOSAVE_FILE, name);
    CameraSlot& s = state->Slots[SlotOf(state)];
    s.FlagBits = SaveAsFlagBits(s.FlagBits, mode, Checked(dialog, CAMERA_SEQUENCE_DARK), Checked(dialog, CAMERA_SEQUENCE_FLAT));
    state->SaveAsMode = mode;
    state->SaveAsDarkFrames = mode == kSaveRawDark;
}

// ---- Display stretch

void StretchMoved(HWND dialog, CameraWindowState* state, int id) {
    // Both positions are read after the move, and the portable rule settles the pair. The other
    // slider is then set to its result and both number fields are rewritten, so the four controls
    // agree.
    int32_t lo = TrackbarPosition(dialog, CAMERA_ZMIN), hi = TrackbarPosition(dialog, CAMERA_ZMAX);
    const StretchRange range = RangeOf(dialog);
    if (id == CAMERA_ZMAX) {
        ZmaxMoved(&lo, &hi, range);
        SetIntField(dialog, CAMERA_ZMIN_FIELD, lo);
        SetTrackbarPosition(dialog, CAMERA_ZMIN, lo);
        SetIntField(dialog, CAMERA_ZMAX_FIELD, hi);
    } else {
        ZminMoved(&lo, &hi, range);
        SetIntField(dialog, CAMERA_ZMAX_FIELD, hi);
        SetTrackbarPosition(dialog, CAMERA_ZMAX, hi);
        SetIntField(dialog, CAMERA_ZMIN_FIELD, lo);
    }
    CameraSlot& s = state->Slots[SlotOf(state)];
    // Without an image the sliders and fields still move, but there is no buffer to take the
    // levels.
    if (s.ImageBuffer) {
        SetCameraBlackPoint(s.ImageBuffer, lo);
        SetCameraWhitePoint(s.ImageBuffer, hi);
    }
    RepaintStretch(dialog, state);
}

}  // namespace

void HideSequenceInputs(HWND dialog) { ShowSequenceInputs(dialog, false); }

// Goes the opposite way to the slider handlers: the image's own levels, gamma and range are loaded
// into the controls. Nothing happens without a dialog or an image.
void SetStretchSliders(CameraWindowState* state) {
    HWND dialog = Hwnd(state->Dialog);
    const PixelBuffer* image = state->Slots[SlotOf(state)].ImageBuffer;
    if (!dialog || !image) return;
    StretchSliders v = StretchSlidersOf(image);
    SetIntField(dialog, CAMERA_ZMIN_FIELD, v.lo);
    SetIntField(dialog, CAMERA_ZMAX_FIELD, v.hi);
    SetFieldText(dialog, CAMERA_GAMMA_FIELD, v.gamma.c_str());
    // The range must precede the positions below; under the old range a trackbar would cut off
    // levels that lie outside it.
    SetRange(dialog, v.range);
    SetTrackbarPosition(dialog, CAMERA_ZMAX, v.hi);
    SetTrackbarPosition(dialog, CAMERA_ZMIN, v.lo);
    // Counted once here and kept in the state; later repaints of the histogram draw these stored
    // counts instead of reading the pixels again.
    ComputeHistogram(image, state->Histogram);
    SetTrackbarPosition(dialog, CAMERA_ZLOG, v.zlog);
    InvalidateRect(GetDlgItem(dialog, CAMERA_HISTOGRAM), nullptr, FALSE);
}

bool OnFocusCommand(HWND dialog, CameraWindowState* state, int id, int code) {
    CameraSlot& s = state->Slots[SlotOf(state)];
    switch (id) {
    case CAMERA_FOCUS_EXPOSURE_COMBO:
        if (code == CBN_SELCHANGE) s.FocusExposure = float(ExposureOf(dialog, id, code));
        return true;
    case CAMERA_FOCUS_ONTO_PRIME:
    case CAMERA_FOCUS_INTO_DIALOG:
        // The frame kind depends on this choice, so the current request is dropped. OnFocusTimer
        // issues one of the new kind once the running capture has ended.
        state->CaptureRequest = 0;
        EnableWindow(GetDlgItem(dialog, CAMERA_FOCUS_SHOOT), Checked(dialog, CAMERA_FOCUS_INTO_DIALOG));
        LayOutFocusTab(dialog);
        RefreshTab(dialog);
        return true;
    case CAMERA_FOCUS_BIN:
        CopyCheck(dialog, CAMERA_FOCUS_BIN, CAMERA_IMAGE_BIN);
        RebuildFlagBits(dialog, state);
        return true;
    case CAMERA_FOCUS_RETICLE:
        CopyCheck(dialog, CAMERA_FOCUS_RETICLE, CAMERA_IMAGE_RETICLE);
        DrawReticle(state, SlotOf(state), Checked(dialog, CAMERA_FOCUS_RETICLE));
        RebuildFlagBits(dialog, state);
        return true;
    case CAMERA_PROFILE_VIEW:   // profile view and reticle exclude each other
    case CAMERA_VIEW_RETICLE:
        // Ticking one box clears the other, while unticking touches only itself. Both can
        // therefore be off, which gives a FocusViewKind of 0.
        if (Checked(dialog, id)) Check(dialog, id == CAMERA_PROFILE_VIEW ? CAMERA_VIEW_RETICLE : CAMERA_PROFILE_VIEW, false);
        state->FocusViewKind = (Checked(dialog, CAMERA_PROFILE_VIEW) ? kFrameViewProfile : 0) |
                               (Checked(dialog, CAMERA_VIEW_RETICLE) ? kFrameViewReticle : 0);
        return true;
    case CAMERA_FOCUS_SHOOT:
        if (state->CameraCount == 0) {
            ErrorBeep();
        } else if (Action(state) == kCaptureFocusSubframes) {
            state->CaptureRequest = RequestOf(state, kCaptureFocusSingle);
            SetDlgItemTextA(dialog, CAMERA_FOCUS_SHOOT, "Abort");
        } else {
            state->CaptureRequest = 0;
        }
        return true;
    default:
        return false;
    }
}

void OnFocusTimer(HWND dialog, CameraWindowState* state) {
    // Both words must be 0: a cleared request alone does not mean that the capture already under
    // way has finished.
    if (state->CameraCount == 0 || state->CaptureRequest.load() != 0 || state->ActiveCapture.load() != 0) return;
    if (!ImageShown(state)) return;
    // The cursor position is stored before the request, so a capture started by it finds the new
    // position.
    state->CursorX = state->Owner->CursorPoint.x;
    state->CursorY = state->Owner->CursorPoint.y;
    state->CaptureRequest =
        RequestOf(state, Checked(dialog, CAMERA_FOCUS_INTO_DIALOG) ? kCaptureFocusSubframes : kCaptureFocusFrames);
    SetDlgItemTextA(dialog, CAMERA_FOCUS_SHOOT, "Shoot");
}

// Heights are computed from the graph or the view, which are not moved here, so repeated calls
// give the same layout instead of drifting.
void LayOutFocusTab(HWND dialog) {
    // The high word is the system font's height in pixels and serves as the row unit. With a
    // height of 16, s is 20.
    const int a = HIWORD(GetDialogBaseUnits()), s = a * 10 / 8;
    auto rectOf = [dialog](int id) {
        RECT r;
        GetWindowRect(GetDlgItem(dialog, id), &r);
        // Converts the rectangle's two corners from screen to dialog coordinates, which
        // SetWindowPos expects for a child control.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    const int y0 = Checked(dialog, CAMERA_FOCUS_ONTO_PRIME) ? int(rectOf(CAMERA_FOCUS_GRAPH).top)
                                                     : int(rectOf(CAMERA_FOCUS_VIEW).bottom) + a / 2 + 2 * s;
    struct Place {
        int id, y;
    } places[] = {{CAMERA_PROFILE_VIEW, y0 - 2 * s}, {CAMERA_VIEW_RETICLE, y0 - s}, {CAMERA_FOCUS_STATUS_TEXT, y0},     {CAMERA_FOCUS_ZMAX_LABEL, y0},
                  {CAMERA_FOCUS_ZMAX_TEXT, y0},                 {CAMERA_FOCUS_PROCESS_STATUS, y0 + a},         {CAMERA_FOCUS_ZMIN_LABEL, y0 + a}, {CAMERA_FOCUS_ZMIN_TEXT, y0 + a},
                  {CAMERA_FOCUS_SHOOT, y0 + a / 4}};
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
    // The extra quarter leaves headroom: with a largest value of 40, m is 50, so a bar of 40 in a
    // control 100 pixels high is 80 pixels tall.
    const double m = 1.25 * largest;
    if (m <= 0) return;   // nothing measured yet: no bars
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(0xAA, 0xAA, 0xAA));
    HGDIOBJ old = SelectObject(item->hDC, pen);
    const int width = r.right - r.left, height = r.bottom - r.top;
    // Each bar is three pixels wide, so the control's width limits their number. The second
    // condition keeps the highest index read, k + 1, inside the history.
    for (int k = 0; k < width / 3 && k + 1 < kFocusHistoryLength; k++) {
        // A bar averages its entry with both neighbours. Entry 0 has no neighbour before it, so
        // bar 0 uses entries 0 to 2, the same as bar 1.
        const int first = k == 0 ? 0 : k - 1;
        const double v = (state->FocusHistory[first] + state->FocusHistory[first + 1] + state->FocusHistory[first + 2]) / 3;
        const int h = int(height * v / m);
        for (int i = 0; i < 3; i++) {
            // Index 0 stands at the right edge and higher indices run to the left: bar 0 fills the
            // last three columns, bar 1 the three before them.
            const int x = r.left + width - 1 - 3 * k - i;
            MoveToEx(item->hDC, x, r.bottom - 1, nullptr);
            // LineTo does not draw its end point, so the column is exactly h pixels high and a
            // height of 0 draws nothing.
            LineTo(item->hDC, x, r.bottom - 1 - h);
        }
    }
    // The pen has to be deselected before it is deleted, and the caller's device context gets its
    // own pen back.
    SelectObject(item->hDC, old);
    DeleteObject(pen);
}

bool OnImageCommand(HWND dialog, CameraWindowState* state, int id, int code) {
    CameraSlot& s = state->Slots[SlotOf(state)];
    switch (id) {
    case CAMERA_IMAGE_EXPOSURE_COMBO:
        // Unlike the focus exposure, this one also follows typing, so the slot's value changes
        // with each edit and not just with a list choice.
        if (code != CBN_SELCHANGE && code != CBN_EDITUPDATE) return true;
        s.ImageExposure = float(ExposureOf(dialog, id, code));
        // The next capture loads the dark frame of the new exposure.
        if (s.DarkFrame && !GuiderBusy(state)) DropDarkFrame(state, SlotOf(state));
        return true;
    case CAMERA_IMAGE_BIN:
        CopyCheck(dialog, CAMERA_IMAGE_BIN, CAMERA_FOCUS_BIN);
        RebuildFlagBits(dialog, state);
        return true;
    case CAMERA_IMAGE_RETICLE:
        CopyCheck(dialog, CAMERA_IMAGE_RETICLE, CAMERA_FOCUS_RETICLE);
        DrawReticle(state, SlotOf(state), Checked(dialog, CAMERA_IMAGE_RETICLE));
        RebuildFlagBits(dialog, state);
        return true;
    case CAMERA_ZMIN_FIELD:
    case CAMERA_ZMAX_FIELD: {
        if (!Modified(dialog, id)) return true;
        const int v = ReadIntField(dialog, id);
        // The slider stops at the end of its range, but the typed number itself is passed on for
        // the image. With a range ending at 4000, typing 5000 leaves the slider at 4000.
        SetTrackbarPosition(dialog, id == CAMERA_ZMIN_FIELD ? CAMERA_ZMIN : CAMERA_ZMAX, v);
        ApplyToImage(dialog, state, [id, v](PixelBuffer* image) {
            if (id == CAMERA_ZMIN_FIELD) SetCameraBlackPoint(image, v);
            else SetCameraWhitePoint(image, v);
        });
        return true;
    }
    case CAMERA_GAMMA_FIELD: {
        if (!Modified(dialog, id)) return true;
        const double g = ParseReal(ControlText(dialog, id, 32).c_str());
        ApplyToImage(dialog, state, [&](PixelBuffer* image) {
            SetCameraGamma(image, g);
            // The slider follows only when there is an image to take the gamma, because this runs
            // inside the callback of ApplyToImage.
            SetTrackbarPosition(dialog, CAMERA_ZLOG, ZlogOfGamma(g));
        });
        return true;
    }
    case CAMERA_IMAGE_FLAT:
        CopyCheck(dialog, CAMERA_IMAGE_FLAT, CAMERA_SEQUENCE_FLAT);
        // Unticking releases the loaded frame at once. Ticking loads nothing here; the Shoot
        // handlers call the loaders when a capture starts. The dark frame box below works the same
        // way.
        if (!Checked(dialog, id)) DropFlatField(state, SlotOf(state));
        RebuildFlagBits(dialog, state);
        return true;
    case CAMERA_IMAGE_DARK:
        CopyCheck(dialog, CAMERA_IMAGE_DARK, CAMERA_SEQUENCE_DARK);
        if (!Checked(dialog, id)) DropDarkFrame(state, SlotOf(state));
        RebuildFlagBits(dialog, state);
        return true;
    case CAMERA_STAR_FIELD:
        CopyCheck(dialog, CAMERA_STAR_FIELD, CAMERA_STAR_FIELD_SEQUENCE);
        SetStarFieldLabels(dialog, state, Checked(dialog, CAMERA_STAR_FIELD));
        return true;
    case CAMERA_IMAGE_SHOOT:
        ImageShoot(dialog, state);
        return true;
    default:
        return false;
    }
}

bool OnSequenceCommand(HWND dialog, CameraWindowState* state, int id, int code) {
    switch (id) {
    case CAMERA_SEQUENCE_COUNT_COMBO: {
        if (code != CBN_SELCHANGE && code != CBN_EDITCHANGE) return true;
        int n = int(ExposureOf(dialog, id, code));
        // Keeps the count between 1 and 1000: an entry of 0 becomes 1 and 2500 becomes 1000.
        state->SequenceTotal = n < 1 ? 1 : n > 1000 ? 1000 : n;
        return true;
    }
    case CAMERA_INTERVAL:
        if (code == CBN_SELCHANGE) {
            int i = int(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
            // Nothing is copied while the table's first entry is null. A list index of 34 or more
            // falls back to entry 0, so the table is not read beyond index 33.
            if (i >= 0 && kSequenceIntervalEntries[0])
                CopyCameraText(state->SequenceIntervalText, kSequenceIntervalEntries[i < 34 ? i : 0]);
        }
        return true;
    case CAMERA_AUTOSAVE_PATH:
        // In the other modes this field shows the library path or nothing, and storing that would
        // overwrite the user's autosave path. The file name below has the same guard against the
        // prefixes.
        if (code != EN_UPDATE || !Modified(dialog, id) || state->SaveAsMode != kSaveIndividualFits) return true;
        CopyCameraText(state->AutosavePath, ControlText(dialog, id, 240).c_str());
        SetSetting("Skylumen Autosave Path", state->AutosavePath);
        return true;
    case CAMERA_AUTOSAVE_FILE:
        if (code != EN_UPDATE || !Modified(dialog, id) || state->SaveAsMode != kSaveIndividualFits) return true;
        CopyCameraText(state->AutosaveFile, ControlText(dialog, id, 62).c_str());
        SetSetting("Skylumen Autosave File", state->AutosaveFile);
        return true;
    case CAMERA_AUTOSAVE_BROWSE: {
        std::string path = BrowseForFolder(dialog, "Select Directory for Images", state->AutosavePath);
        // An empty result means no folder was chosen, and the stored path stays.
        if (path.empty()) return true;
        CopyCameraText(state->AutosavePath, path.c_str());
        SetFieldText(dialog, CAMERA_AUTOSAVE_PATH, state->AutosavePath);
        SetSetting("Skylumen Autosave Path", state->AutosavePath);
        return true;
    }
    case CAMERA_SAVE_AS:
        if (code == CBN_SELCHANGE) SwitchSaveAs(dialog, state);
        return true;
    case CAMERA_SEQUENCE_FLAT:
        CopyCheck(dialog, CAMERA_SEQUENCE_FLAT, CAMERA_IMAGE_FLAT);
        if (!Checked(dialog, id)) DropFlatField(state, SlotOf(state));
        RebuildFlagBits(dialog, state);
        return true;
    case CAMERA_SEQUENCE_DARK:
        CopyCheck(dialog, CAMERA_SEQUENCE_DARK, CAMERA_IMAGE_DARK);
        if (!Checked(dialog, id)) DropDarkFrame(state, SlotOf(state));
        RebuildFlagBits(dialog, state);
        return true;
    case CAMERA_WHITE_BALANCE:
        state->AutoWhiteBalance = Checked(dialog, id);
        return true;
    case CAMERA_STAR_ALIGN:
        state->StarAlignAccumulate = Checked(dialog, id);
        return true;
    case CAMERA_STAR_FIELD_SEQUENCE:
        CopyCheck(dialog, CAMERA_STAR_FIELD_SEQUENCE, CAMERA_STAR_FIELD);
        SetStarFieldLabels(dialog, state, Checked(dialog, id));
        return true;
    case CAMERA_PAUSE: {
        // An unchanged word means there was nothing to pause or resume, so neither the request nor
        // the label is touched. Otherwise the label is chosen from the new action: Resume when
        // paused, Pause when running.
        uint32_t before = state->CaptureRequest.load(), after = TogglePausedSequence(before);
        if (after == before) return true;
        state->CaptureRequest = after;
        SetDlgItemTextA(dialog, CAMERA_PAUSE, (after & 0xFFFF) == uint32_t(kCapturePaused) ? "Resume" : "Pause");
        return true;
    }
    case CAMERA_SEQUENCE_SHOOT:
        SequenceShoot(dialog, state);
        return true;
    default:
        return false;
    }
}

void OnStretchScroll(HWND dialog, CameraWindowState* state, HWND control, int code) {
    if (!ImageShown(state)) return;
    const int id = GetDlgCtrlID(control);
    if (id == CAMERA_LOWER_LIMIT || id == CAMERA_UPPER_LIMIT) {
        // Only the two arrow steps count for the limit controls; other scroll codes, such as the
        // one that ends a scroll, give 0 and are ignored.
        const int direction = code == SB_LINELEFT ? -1 : code == SB_LINERIGHT ? 1 : 0;
        if (!direction) return;
        StretchRange range = RangeOf(dialog);
        // The lower control shifts the whole range and the upper one scales it. When the rule
        // refuses the step, the user hears a beep and the sliders keep their old range.
        if (!(id == CAMERA_LOWER_LIMIT ? ShiftStretchRange(&range, direction) : ScaleStretchRange(&range, direction))) {
            ErrorBeep();
            return;
        }
        SetRange(dialog, range);
        const PixelBuffer* image = state->Slots[SlotOf(state)].ImageBuffer;
        if (image) {
            // An earlier, narrower range may have held the sliders at its ends, so they are set
            // again from the image's real levels now that the range has changed.
            SetTrackbarPosition(dialog, CAMERA_ZMAX, int(CameraWhitePoint(image)));
            SetTrackbarPosition(dialog, CAMERA_ZMIN, int(CameraBlackPoint(image)));
        }
        InvalidateRect(GetDlgItem(dialog, CAMERA_HISTOGRAM), nullptr, FALSE);
        return;
    }
    if (id == CAMERA_ZMAX || id == CAMERA_ZMIN) {
        StretchMoved(dialog, state, id);
        return;
    }
    if (id == CAMERA_ZLOG) {
        const double g = GammaOfZlog(TrackbarPosition(dialog, CAMERA_ZLOG));
        // The field must be written before the repaint, because DrawCameraHistogram takes the
        // curve's gamma from its text.
        SetFieldText(dialog, CAMERA_GAMMA_FIELD, TrimmedReal(g, 1).c_str());
        CameraSlot& s = state->Slots[SlotOf(state)];
        if (s.ImageBuffer) SetCameraGamma(s.ImageBuffer, g);
        RepaintStretch(dialog, state);
    }
}

void DrawCameraHistogram(HWND dialog, CameraWindowState* state, const DRAWITEMSTRUCT* item) {
    const CameraSlot& s = state->Slots[SlotOf(state)];
    int lo = TrackbarPosition(dialog, CAMERA_ZMIN), hi = TrackbarPosition(dialog, CAMERA_ZMAX);
    // The image's own levels are preferred because they can lie outside the range where a slider
    // stops. The sliders stand in when the camera image is not the active one.
    if (ImageShown(state) && s.ImageItem && s.ImageBuffer) {
        lo = int(CameraBlackPoint(s.ImageBuffer));
        hi = int(CameraWhitePoint(s.ImageBuffer));
    }
    const StretchRange range = RangeOf(dialog);
    const double g = ParseReal(ControlText(dialog, CAMERA_GAMMA_FIELD, 32).c_str());
    DrawHistogram(item->hwndItem, item->hDC, &item->rcItem, 0x7F7F7F, range.min, range.max, state->Histogram);
    DrawHistogramCurve(item->hwndItem, item->hDC, &item->rcItem, 0xFFFFFF, range.min, range.max, lo, hi, g);
}

void OnCameraMouse(HWND dialog, CameraWindowState* state, LPARAM motion) {
    // Each half holds a signed 16-bit distance, and the int16_t cast restores its sign: 0xFFFE0003
    // means dx = 3 and dy = -2.
    const int dx = int16_t(motion & 0xFFFF), dy = int16_t((motion >> 16) & 0xFFFF);
    CameraSlot& s = state->Slots[SlotOf(state)];
    if (!s.ImageDataFile || s.ImageDataFile != state->Owner->ActiveDataFile) return;
    // With the cross hair off, motion does not adjust the image. On the Focus tab a motion that
    // MotionClearsFocusGraph accepts empties both histories, so the graph starts afresh.
    if (state->Owner->CrossHairState == kCrossHairOff) {
        if (SendDlgItemMessageA(dialog, CAMERA_TABS, TCM_GETCURSEL, 0, 0) == kCameraTabFocus &&
            MotionClearsFocusGraph(dx, dy)) {
            std::memset(state->FocusHistory, 0, sizeof state->FocusHistory);
            std::memset(state->FocusHistory2, 0, sizeof state->FocusHistory2);
        }
        return;
    }
    // The high bit tells whether the key is down at this moment. The low bit, which can report an
    // earlier press, is masked out.
    auto down = [](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; };
    const int keys = (down(VK_LBUTTON) ? kMouseLeft : 0) | (down(VK_RBUTTON) ? kMouseRight : 0) |
                     (down(VK_SHIFT) ? kMouseShift : 0) | (down(VK_CONTROL) ? kMouseCtrl : 0) |
                     (down(VK_MBUTTON) ? kMouseMiddle : 0) | (down(VK_MENU) ? kMouseAlt : 0);
    if (!keys || !s.ImageBuffer) return;
    const int done = AdjustCameraImage(s.ImageBuffer, keys, dx, dy, state->Owner->Zoom);
    // The result says what was changed; the fields and sliders are rewritten only when the levels
    // were among it.
    if (done & kAdjustedLevels) {
        const int lo = int(CameraBlackPoint(s.ImageBuffer)), hi = int(CameraWhitePoint(s.ImageBuffer));
        SetIntField(dialog, CAMERA_ZMIN_FIELD, lo);
        SetIntField(dialog, CAMERA_ZMAX_FIELD, hi);
        SetTrackbarPosition(dialog, CAMERA_ZMIN, lo);
        SetTrackbarPosition(dialog, CAMERA_ZMAX, hi);
    }
    InvalidateRect(GetDlgItem(dialog, CAMERA_HISTOGRAM), nullptr, FALSE);
    if (s.ImageItem) InvalidatePixelArray(state->Owner, s.ImageItem);
}

}  // namespace camwin
