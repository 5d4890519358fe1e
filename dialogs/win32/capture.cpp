// The Capture tool window: the type buttons, the marks of
// dialogs/capturemarks.h renewed on every pause of the cursor, the copy of a
// click in the view and the close of a right click.
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "core/editwindow.h"
#include "core/settings.h"
#include "dialogs/capturemarks.h"
#include "dialogs/win32/dialogs.h"
#include "graphic/windowposts.h"
#include "resources/commandcodes.rh"
#include "dialogs/win32/fields.h"
#include "resources/toolwindows.rh"

namespace {

// Runs a modeless tool window whose seven letter buttons themselves hold the choice of item types:
// a capital is on, a small letter off. Opening it writes the captions from flags kept for the
// whole process, and a click flips the case of one letter. Each query command gathers the flags
// from the captions again and renews the marks with them. An escape command, or a take command
// whose copy succeeds, ends in Close, which clears the marks and stores the flags if they changed.
constexpr int kTypeCount = 7;
// The position is the button number and the flag bit, so L is bit 0 and C bit 6; kTooltipNames
// must keep the same order.
const char* const kLetters = "LAPTXFC";
const char* const kTooltipNames[kTypeCount] = {"Lines",        "Arcs",           "Pads",      "Text strings",
                                               "Pixel arrays", "Filled regions", "Components"};

// The flags of the process, loaded once and written back when they change.
uint32_t CaptureItemFlags = 0;
bool CaptureFlagsLoaded = false;

HWND Tips(HWND dialog) { return reinterpret_cast<HWND>(GetWindowLongPtrA(dialog, DWLP_USER)); }

bool Enabled(HWND dialog, int k) {
    char text[4] = "";
    GetDlgItemTextA(dialog, ITEM_TYPE_BUTTON(k), text, sizeof text);
    // Capitals lie below 96 and small letters above: 'L' is 76, 'l' is 108. An empty caption
    // counts as off.
    return text[0] != 0 && uint8_t(text[0]) < 96;
}

uint32_t FlagsOf(HWND dialog) {
    uint32_t flags = 0;
    // With only L, P and C on, the result is 1 + 4 + 64 = 69.
    for (int k = 0; k < kTypeCount; k++) flags |= Enabled(dialog, k) ? 1u << k : 0;
    return flags;
}

void SetTip(HWND dialog, int k, bool add) {
    std::string text = std::string(kTooltipNames[k]) + (Enabled(dialog, k) ? " are enabled" : " are disabled");
    TOOLINFOA tool = {};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog;
    // The button's handle identifies the tool, so an update finds the entry added earlier. The
    // wording comes from the caption, which must be set before the call.
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, ITEM_TYPE_BUTTON(k)));
    tool.lpszText = const_cast<char*>(text.c_str());
    if (Tips(dialog)) SendMessageA(Tips(dialog), add ? TTM_ADDTOOLA : TTM_UPDATETIPTEXTA, 0, LPARAM(&tool));
}

void Close(HWND dialog) {
    EditingWindow* w = DialogEditingWindow(dialog);
    if (Tips(dialog)) DestroyWindow(Tips(dialog));
    ClearCaptureMarks(w);
    // Must be read before DestroyWindow, as the current choice exists only in the captions.
    uint32_t flags = FlagsOf(dialog);
    if (flags != CaptureItemFlags) {
        CaptureItemFlags = flags;
        SetSetting("Capture Item Flags", std::to_string(flags).c_str());
    }
    // Cleared only while the entry still names this dialog, so another window's entry is not lost.
    if (w && w->ToolWindows[kCaptureWindow] == reinterpret_cast<WindowHandle>(dialog)) w->ToolWindows[kCaptureWindow] = nullptr;
    DestroyWindow(dialog);
}

INT_PTR CALLBACK CaptureProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        EditingWindow* w = DialogEditingWindow(dialog);
        if (w) w->ToolWindows[kCaptureWindow] = reinterpret_cast<WindowHandle>(dialog);
        SetDialogIcon(dialog);
        // The comma puts both assignments under the condition; a later window starts from the
        // flags the last one left.
        if (!CaptureFlagsLoaded) CaptureItemFlags = ReadCaptureItemFlags(), CaptureFlagsLoaded = true;
        HWND tips = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
        // SetTip fetches the tooltip window from here, so this comes before the loop.
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(tips));
        for (int k = 0; k < kTypeCount; k++) {
            // Bit 0x20 is the difference between the cases: 'L' 0x4C becomes 'l' 0x6C.
            char letter[2] = {char(kLetters[k] | (CaptureItemFlags >> k & 1 ? 0 : 0x20)), 0};
            SetDlgItemTextA(dialog, ITEM_TYPE_BUTTON(k), letter);
            SetTip(dialog, k, true);
        }
        // Centred on the view, its bottom on the view's bottom.
        RECT view, self;
        if (w && w->View && GetWindowRect(reinterpret_cast<HWND>(w->View), &view) && GetWindowRect(dialog, &self)) {
            int width = self.right - self.left, height = self.bottom - self.top;
            SetWindowPos(dialog, nullptr, (view.left + view.right - width) / 2, view.bottom - height, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // The view gets the keyboard; returning FALSE stops the dialog manager from setting its
        // own focus.
        if (w) FocusView(w);
        return FALSE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        EditingWindow* w = DialogEditingWindow(dialog);
        if (id >= ITEM_TYPE_BUTTON(0) && id < ITEM_TYPE_BUTTON(kTypeCount)) {
            char text[4] = "";
            GetDlgItemTextA(dialog, id, text, sizeof text);
            // Flips the case. The marks change only with the next query command.
            text[0] ^= 0x20;
            SetDlgItemTextA(dialog, id, text);
            SetTip(dialog, id - ITEM_TYPE_BUTTON(0), false);
            return TRUE;
        }
        if (id == CMD_EDIT_QUERY_ITEMS) {
            UpdateCaptureMarks(w, FlagsOf(dialog));
            return TRUE;
        }
        if (id == kCmdCaptureTake) {
            // When nothing was copied the window stays open.
            if (CopyCaptureMarks(w)) Close(dialog);
            return TRUE;
        }
        if (IsEscapeCommand(id)) {
            Close(dialog);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

}  // namespace

int OpenCaptureWindow(EditingWindow* window) {
    if (!window || !window->Frame) return 0;
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), "Capture", reinterpret_cast<HWND>(window->Frame),
                                     CaptureProc, 0);
    if (!dialog) return 0;
    // Shown without being activated, so the focus given to the view is kept.
    ShowWindow(dialog, SW_SHOWNOACTIVATE);
    UpdateWindow(dialog);
    return 1;
}
