// The lunar sequencer's dialog ("AstMoonSequence"): the run's inputs, then
// its progress while the window's worker runs it. The run itself and the
// rules are portable (astro/moonthread.h, astro/moonsequence.h); this file
// moves values between them and the controls, serves the worker's document
// calls when it posts kMoonSequenceMessage, and stops the worker by its run
// flag, counting "Wait n" on the button until the worker has ended. The
// worker is never killed.
#include <windows.h>
#include <shlobj.h>

#include <string>

#include "astro/mooncalls.h"
#include "astro/moonthread.h"
#include "astro/win32/waitpumping.h"
#include "commands/astrocommands.h"
#include "core/charclass.h"
#include "core/sound.h"
#include "resources/dialogbuttons.rh"
#include "resources/astro.rh"

namespace {

// The order counts: ReadParams stores the text of control i as cornerImage[i], so index 0 is the
// top left and 3 the bottom right.
constexpr int kCorners[4] = {MOON_CORNER_TOP_LEFT, MOON_CORNER_TOP_RIGHT, MOON_CORNER_BOTTOM_LEFT, MOON_CORNER_BOTTOM_RIGHT};
constexpr UINT_PTR kWaitTimer = 1;

// The run's log; when it cannot be created the run makes images instead.
constexpr char kMoonLogPath[] = "C:\\Starveil\\MoonSeq.log";

struct TextDefault {
    int id;
    const char* text;
};
const TextDefault kDefaults[] = {
    {MOON_FOLDER, "C:\\Starveil\\Work\\101221"}, {MOON_SOURCE_MASK, "tle-???pc.fit"}, {MOON_OUTPUT_MASK, "LES"},
    {kCorners[0], ""}, {kCorners[1], ""}, {kCorners[2], "rose.png"}, {kCorners[3], "wstle.png"},
    {MOON_TARGET_RADIUS, "424"}, {MOON_MID_CENTRE, "0,0"}, {MOON_SKEW, "-849,209/77"}, {MOON_SIZE, "1280x960"}, {MOON_SCALE, "1.000"},
};

// The position in this list is the value that reaches the run, since ReadParams takes the combo's
// selected index as fileType. Reordering the entries changes both that meaning and the preselected
// one.
const char* const kFileTypes[] = {"Flexible Image Transport (FIT)", "Bit Map Picture (BMP)",
                                  "Compuserve Image (GIF)", "JFIF Compliant (JPG)",
                                  "Portable Network Graphics (PNG)"};

// The input groups (first to last id) and the progress controls.
const int kInputRanges[][2] = {
    {MOON_SOURCE_GROUP, MOON_SOURCE_MASK},
    {MOON_ALIGNMENT_GROUP, MOON_SKEW},
    {MOON_OUTPUT_GROUP, MOON_FILE_TYPE},
    {MOON_CORNER_GROUP, MOON_CORNER_BOTTOM_RIGHT},
};
const int kProgressIds[] = {MOON_PROGRESS_GROUP,    MOON_PROGRESS_STATE, MOON_SOURCE_NAME_LABEL, MOON_SOURCE_NAME,
                            MOON_CENTRE_LABEL,      MOON_CENTRE,         MOON_SKEW_AMOUNT_LABEL, MOON_SKEW_AMOUNT,
                            MOON_TARGET_NAME_LABEL, MOON_TARGET_NAME,
                            MOON_SINGLE_STEP, MOON_CONTINUOUS};

// One per open dialog, allocated in WM_INITDIALOG and deleted in WM_DESTROY. The run lives inside
// it and is attached to the editing window by address, so it must be detached before the record
// goes. `started` is true from a successful StartMoonWorker until Escape has stopped the worker.
struct MoonDialog {
    EditingWindow* window = nullptr;
    MoonSequenceRun run;
    bool started = false;
};

// Null until WM_INITDIALOG has stored the record and again once WM_DESTROY has cleared it, so
// handlers test the result before using it.
MoonDialog* DialogOf(HWND dialog) { return reinterpret_cast<MoonDialog*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// Returns at most 255 characters; a longer text is cut. The zeroed buffer makes an empty or absent
// control read as "".
std::string TextOf(HWND dialog, int id) {
    char text[256] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Swaps the dialog between its two faces: the input groups with the confirm button, or the
// progress controls. The ranges are walked by id, and ids without a control are skipped.
void ShowInputs(HWND dialog, bool inputs) {
    for (const auto& range : kInputRanges)
        for (int id = range[0]; id <= range[1]; id++)
            if (HWND control = GetDlgItem(dialog, id)) ShowWindow(control, inputs ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(dialog, DLG_CONFIRM), inputs ? SW_SHOW : SW_HIDE);
    for (int id : kProgressIds) ShowWindow(GetDlgItem(dialog, id), inputs ? SW_HIDE : SW_SHOW);
}

void Initialise(HWND dialog) {
    HWND combo = GetDlgItem(dialog, MOON_FILE_TYPE);
    for (const char* entry : kFileTypes) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    // Counted from 0, so 3 preselects the JPG entry.
    SendMessageA(combo, CB_SETCURSEL, 3, 0);
    for (const TextDefault& d : kDefaults) SetDlgItemTextA(dialog, d.id, d.text);
    // The limits hold for typing only, not for text set by the program. Both 240 and 32 fit the
    // 255 characters TextOf can return.
    for (const auto& range : kInputRanges)
        for (int id = range[0]; id <= range[1]; id++)
            if (HWND control = GetDlgItem(dialog, id)) SendMessageA(control, EM_LIMITTEXT, id == MOON_FOLDER ? 240 : 32, 0);
    ShowInputs(dialog, true);
}

void BrowseFolder(HWND dialog) {
    BROWSEINFOA info = {};
    info.hwndOwner = dialog;
    info.lpszTitle = "Select Directory containing Images";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    if (!chosen) return;
    char path[MAX_PATH];
    if (SHGetPathFromIDListA(chosen, path)) {
        // The current directory belongs to the whole process, so this choice also affects relative
        // paths used elsewhere in it.
        SetCurrentDirectoryA(path);
        SetDlgItemTextA(dialog, MOON_FOLDER, path);
    }
    // The shell hands over ownership of the item list, so it is freed whether or not it gave a
    // path.
    CoTaskMemFree(chosen);
}

void ReadParams(HWND dialog, MoonSequenceParams& p) {
    p = MoonSequenceParams();
    // Trailing backslashes are dropped, but never below three characters, so that a drive root
    // survives: "C:\Work\" becomes "C:\Work", while "C:\" stays as it is.
    p.sourceFolder = TextOf(dialog, MOON_FOLDER);
    while (p.sourceFolder.size() > 3 && p.sourceFolder.back() == '\\') p.sourceFolder.pop_back();
    p.sourceMask = TextOf(dialog, MOON_SOURCE_MASK);
    p.outputMask = TextOf(dialog, MOON_OUTPUT_MASK);
    for (int i = 0; i < 4; i++) p.cornerImage[i] = TextOf(dialog, kCorners[i]);
    ReadMoonSequenceNumbers(p, TextOf(dialog, MOON_TARGET_RADIUS).c_str(), TextOf(dialog, MOON_MID_CENTRE).c_str(),
                            TextOf(dialog, MOON_SKEW).c_str(), TextOf(dialog, MOON_SIZE).c_str(),
                            TextOf(dialog, MOON_SCALE).c_str());
    p.fileType = int(SendDlgItemMessageA(dialog, MOON_FILE_TYPE, CB_GETCURSEL, 0, 0));
}

void Initiate(HWND dialog, MoonDialog* d) {
    if (d->started) return;
    MoonSequenceParams p;
    ReadParams(dialog, p);
    // A nonzero result is the id of the control at fault, which gets the focus; nothing has been
    // attached or started by then.
    if (int bad = MoonSequenceParamsError(p)) {
        ErrorBeep();
        SetFocus(GetDlgItem(dialog, bad));
        return;
    }
    {
        std::lock_guard<std::mutex> hold(d->run.lock);
        d->run.params = p;
        d->run.dialog = dialog;
        d->run.logPath = kMoonLogPath;
        d->run.singleStep = IsDlgButtonChecked(dialog, MOON_SINGLE_STEP) == BST_CHECKED;
        d->run.continuous = IsDlgButtonChecked(dialog, MOON_CONTINUOUS) == BST_CHECKED;
    }
    // The run is filled in and attached before the worker starts, so the worker finds it complete.
    // If the start is refused, the attachment is undone and the inputs stay up for another try.
    AttachMoonSequence(d->window, &d->run);
    if (!StartMoonWorker(d->window)) {   // the window is busy with another worker
        DetachMoonSequence(d->window);
        return;
    }
    d->started = true;
    ShowInputs(dialog, false);
    SetDlgItemTextA(dialog, DLG_ESCAPE, "&Abort");
    EditingWindow* window = d->window;
    // Waits until the run flag leaves idle or the worker is already gone. Idle also means "ended"
    // to OnRunMessage and Escape, so a run that has not yet raised its flag would look finished to
    // them.
    WaitPumping([window] { return MoonRunFlag(window) != kMoonRunIdle || !HasMoonWorker(window); });
}

// The worker told the dialog something: serve its document call, show its
// texts, and close once its run has ended.
void OnRunMessage(HWND dialog, MoonDialog* d) {
    ServeMoonSequence(&d->run);
    std::string texts[kMoonFieldCount];
    bool uncheck = false;
    // Bit f of the result stands for texts[f] and kMoonFieldControls[f]: a value of 5 (binary 101)
    // rewrites fields 0 and 2 and leaves the others alone.
    const unsigned changed = TakeMoonTexts(&d->run, texts, &uncheck);
    for (int f = 0; f < kMoonFieldCount; f++)
        if (changed & (1u << f)) SetDlgItemTextA(dialog, kMoonFieldControls[f], texts[f].c_str());
    if (uncheck) CheckDlgButton(dialog, MOON_SINGLE_STEP, BST_UNCHECKED);
    // Posted, not called, so this handler finishes first. With the flag idle, Escape then skips
    // the waiting and closes the dialog.
    if (d->started && MoonRunFlag(d->window) == kMoonRunIdle) PostMessageA(dialog, WM_COMMAND, DLG_ESCAPE, 0);
}

// "&Escape"/"&Abort": closes when no run goes on; else asks the run to stop
// and counts "Wait n" a quarter second apart until it has.
void Escape(HWND dialog, MoonDialog* d) {
    if (d->started && HasMoonWorker(d->window) && MoonRunFlag(d->window) != kMoonRunIdle) {
        const std::string text = TextOf(dialog, DLG_ESCAPE);
        int waits = 0;
        // The button's caption is the counter. "&Abort" has no digits and gives 0, so the stop is
        // requested once and the caption becomes "Wait 1"; the next pass reads 1 and shows "Wait
        // 2".
        for (char c : text)
            if (IsDigit(c)) waits = waits * 10 + (c - '0');
        if (waits == 0) SetMoonRunFlag(d->window, kMoonRunStop);
        SetDlgItemTextA(dialog, DLG_ESCAPE, ("Wait " + std::to_string(waits + 1)).c_str());
        SetTimer(dialog, kWaitTimer, 250, nullptr);
        return;
    }
    KillTimer(dialog, kWaitTimer);
    if (d->started) {
        // The worker is stopped and the run detached before EndDialog, because closing the dialog
        // deletes the record that holds the run.
        StopMoonWorker(d->window);
        DetachMoonSequence(d->window);
        d->started = false;
    }
    EndDialog(dialog, 0);
}

INT_PTR CALLBACK MoonSequenceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    MoonDialog* d = DialogOf(dialog);
    switch (message) {
    case WM_INITDIALOG: {
        d = new MoonDialog;
        d->window = reinterpret_cast<EditingWindow*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(d));
        if (HICON icon = LoadIconA(GetModuleHandleA(nullptr), "a00"))
            SetClassLongPtrA(dialog, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
        Initialise(dialog);
        return TRUE;
    }
    case kMoonSequenceMessage:
        if (d) OnRunMessage(dialog, d);
        return TRUE;
    case WM_TIMER:
        if (wParam == kWaitTimer) {
            // Windows timers repeat, so this one is ended at each tick; Escape sets it again if
            // the run still goes on.
            KillTimer(dialog, kWaitTimer);
            PostMessageA(dialog, WM_COMMAND, DLG_ESCAPE, 0);
        }
        return TRUE;
    case WM_COMMAND:
        if (!d) return FALSE;
        switch (LOWORD(wParam)) {
        case MOON_PATH_BUTTON: BrowseFolder(dialog); return TRUE;
        case DLG_CONFIRM: Initiate(dialog, d); return TRUE;
        case DLG_ESCAPE:
        case IDCANCEL: Escape(dialog, d); return TRUE;
        case MOON_SINGLE_STEP:
        case MOON_CONTINUOUS: {
            // These boxes can change during a run, so both flags are written under the run's lock,
            // as in Initiate.
            std::lock_guard<std::mutex> hold(d->run.lock);
            d->run.singleStep = IsDlgButtonChecked(dialog, MOON_SINGLE_STEP) == BST_CHECKED;
            d->run.continuous = IsDlgButtonChecked(dialog, MOON_CONTINUOUS) == BST_CHECKED;
            return TRUE;
        }
        default: return FALSE;
        }
    case WM_DESTROY:   // the record goes with the window
        SetWindowLongPtrA(dialog, DWLP_USER, 0);
        delete d;
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

// Modal: returns when the dialog has closed. The result is 1 even if no run was started, and 0
// without a window or when the dialog could not be created.
int OpenMoonSequenceDialog(EditingWindow* window) {
    if (!window) return 0;
    const INT_PTR answer = DialogBoxParamA(GetModuleHandleA(nullptr), "AstMoonSequence",
                                           reinterpret_cast<HWND>(window->Frame), MoonSequenceProc, LPARAM(window));
    return answer == -1 ? 0 : 1;
}
