// The calculator dialog: one modeless window for the whole program, shown
// at the tick after it was made. It only moves characters between its
// buttons, its display and text/calculator.cpp, which does the arithmetic
// and writes the result into the text.
#include <windows.h>

#include <string>

#include "core/editwindow.h"
#include "core/programstate.h"
#include "resources/calculator.rh"
#include "text/calculator.h"
#include "text/calculatorcalls.h"

namespace {

constexpr int kEnterId = CALC_KEY_BASE + '\n';

// The opener of the open calculator; the dialog goes with its frame.
EditingWindow* CalculatorOwner = nullptr;
int CalculatorFrom = kCalculatorFromMenu;
// Set while the dialog writes its display, whose change notices are then
// not typed keys.
bool WritingDisplay = false;

HWND CalculatorHwnd() { return reinterpret_cast<HWND>(CalculatorWindow); }

std::string DisplayText(HWND dialog) {
    char text[512];
    GetDlgItemTextA(dialog, CALC_DISPLAY, text, sizeof text);
    return text;
}

void ShowDisplay(HWND dialog, const std::string& text) {
    WritingDisplay = true;
    SetDlgItemTextA(dialog, CALC_DISPLAY, text.c_str());
    WritingDisplay = false;
    int end = int(text.size());
    SendDlgItemMessageA(dialog, CALC_DISPLAY, EM_SETSEL, WPARAM(end), LPARAM(end));
}

void EnableMemoryClear(HWND dialog) { EnableWindow(GetDlgItem(dialog, CALC_KEY_MEMORY_CLEAR), Calculator.memory != 0); }

// A character typed into the display: taken out again and run as its key.
void RedirectTypedCharacter(HWND dialog) {
    if (WritingDisplay) return;
    std::string text = DisplayText(dialog);
    DWORD start = 0, end = 0;
    SendDlgItemMessageA(dialog, CALC_DISPLAY, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    if (end == 0 || end > text.size()) return;
    unsigned char typed = static_cast<unsigned char>(text[end - 1]);
    text.erase(end - 1, 1);
    ShowDisplay(dialog, text);
    PostMessageA(dialog, WM_COMMAND, WPARAM(CALC_KEY_BASE + typed), 0);
}

void CloseCalculator(HWND dialog) {
    CalculatorWindow = nullptr;
    CalculatorOwner = nullptr;
    DestroyWindow(dialog);
}

}  // namespace

INT_PTR CALLBACK CalculatorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        CalculatorWindow = reinterpret_cast<WindowHandle>(dialog);
        Calculator.pendingOperator = 0;
        Calculator.entryCount = 0;
        SetDlgItemTextA(dialog, CALC_KEY_BASE + kCalcSquare, "x\xB2");
        SetDlgItemTextA(dialog, CALC_KEY_BASE + kCalcCube, "x\xB3");
        SetDlgItemTextA(dialog, CALC_KEY_BASE + kCalcNegate, "\xB1");
        EnableMemoryClear(dialog);
        double first = CalculatorOpeningValue(CalculatorOwner, CalculatorFrom);
        ShowDisplay(dialog, CalculatorValueText(first, 14));
        PostMessageA(dialog, WM_COMMAND, WPARAM(CALC_KEY_BASE + '='), 0);   // the first value becomes the accumulator
        return TRUE;
    }
    case WM_TIMER:
        if (!IsWindowVisible(dialog)) {
            ShowWindow(dialog, SW_SHOW);
            SetFocus(GetDlgItem(dialog, CALC_DISPLAY));
        }
        return TRUE;
    case WM_DESTROY:
        if (CalculatorHwnd() == dialog) {
            CalculatorWindow = nullptr;
            CalculatorOwner = nullptr;
        }
        return FALSE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == CALC_DISPLAY) {
            if (HIWORD(wParam) == EN_UPDATE) RedirectTypedCharacter(dialog);
            return TRUE;
        }
        if (id == IDCANCEL) {
            CloseCalculator(dialog);
            return TRUE;
        }
        if (id == IDOK) id = kEnterId;   // Enter in the display
        if (id <= CALC_KEY_BASE || id > CALC_KEY_BASE + 255) return FALSE;
        std::string display = DisplayText(dialog);
        int answer = CalculatorKey(Calculator, display, id - CALC_KEY_BASE);
        if (answer < 0) return TRUE;
        ShowDisplay(dialog, display);
        EnableMemoryClear(dialog);
        if (answer == 1) {
            WriteCalculatorResult(CalculatorOwner, CalculatorFrom, display);
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void ToggleCalculator(EditingWindow* window, int from) {
    if (CalculatorWindow) {
        SendMessageA(CalculatorHwnd(), WM_COMMAND, IDCANCEL, 0);
        return;
    }
    CalculatorOwner = window;
    CalculatorFrom = from;
    HWND frame = window ? reinterpret_cast<HWND>(window->Frame) : nullptr;
    if (!CreateDialogParamA(GetModuleHandleA(nullptr), "Calculator", frame, CalculatorProc, 0)) CalculatorOwner = nullptr;
}
