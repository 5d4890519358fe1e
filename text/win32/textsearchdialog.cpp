// The search dialogs: one procedure for "LocateText", "ReplaceText",
// "GotoLine" and "ReplaceConfirm", chosen by the command it was opened with.
#include "text/win32/textsearchdialog.h"

#include <string>

#include "core/datafile.h"
#include "core/searchtext.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/textscan.h"
#include "core/textview.h"
#include "resources/commandcodes.rh"
#include "text/textsearch.h"

namespace {

constexpr int kSearchCombo = 2100, kReplaceCombo = 2101;
constexpr int kCheckOtherDocuments = 2102, kCheckCase = 2103, kCheckVerbatim = 2104, kCheckWholeWord = 2107;
constexpr int kFoundText = 2105, kReplacementText = 2106;
constexpr int kLineField = 2200;
constexpr int kLocateConfirm = 2199, kLocateNext = 2198, kReplaceConfirm = 2197, kReplaceNext = 2196;
constexpr int kGotoConfirm = 2299, kAnswerYes = 2193, kAnswerNo = 2194, kAnswerAll = 2195;
constexpr int kEscape = 39320, kDefaultAction = 39321;
constexpr int kConfirmCommand = CMD_TEXT_CALCULATOR;   // the confirmation box's init parameter (17763)
constexpr const char* kSearchListKey = "Text Search List";
constexpr const char* kReplaceListKey = "Text Replace List";

// What the confirmation box shows as the found text.
std::string ConfirmFoundText;
// Where the confirmation box was last answered; (0, 0) for none.
POINT ReplaceConfirmPos = {0, 0};

void FillCombo(HWND dialog, int id, const char* key) {
    char value[kTextSearchSize];
    for (int i = 0; GetSettingN(key, value, sizeof value, i) >= 0; i++)
        SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, LPARAM(value));
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, 0, 0);
}

void CentreOverOwner(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    RECT d, o;
    if (!owner || !GetWindowRect(dialog, &d) || !GetWindowRect(owner, &o)) return;
    int x = o.left + ((o.right - o.left) - (d.right - d.left)) / 2;
    int y = o.top + ((o.bottom - o.top) - (d.bottom - d.top)) / 2;
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

int Check(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0; }

void TakeSearchFields(HWND dialog, bool replace) {
    GetDlgItemTextA(dialog, kSearchCombo, TextSearchString, kTextSearchSize);
    PushRecentEntry(kSearchListKey, TextSearchString, kTextSearchListLimits);
    TextSearchFlags = Check(dialog, kCheckCase) * kTextSearchCaseSensitive +
                      Check(dialog, kCheckOtherDocuments) * kTextSearchOtherDocuments +
                      Check(dialog, kCheckVerbatim) * kTextSearchVerbatim +
                      Check(dialog, kCheckWholeWord) * kTextSearchWholeWord;
    if (!replace) return;
    GetDlgItemTextA(dialog, kReplaceCombo, TextReplaceString, kTextSearchSize);
    PushRecentEntry(kReplaceListKey, TextReplaceString, kTextReplaceListLimits);
}

void RememberPosition(HWND dialog) {
    RECT r;
    if (GetWindowRect(dialog, &r)) ReplaceConfirmPos = {r.left, r.top};
}

int RunDialog(EditingWindow* window, const char* name, int command) {
    return int(DialogBoxParamA(GetModuleHandleA(nullptr), name, reinterpret_cast<HWND>(window->Frame), TextSearchProc,
                               LPARAM(command)));
}

// Finds and asks for each hit until the answer is Escape, or All, after which
// that hit and the rest are replaced without asking.
void ReplaceLoop(EditingWindow* window) {
    if (!TextSearchString[0]) {   // an empty search matches everywhere, without end
        ErrorBeep();
        return;
    }
    int answer = 0;
    do {
        if (CheckReadOnly(window->ActiveDataFile, kReadOnlyTellUser)) return;
        if (!FindText(window, TextSearchString, TextSearchFlags, 0)) return;
        ConfirmFoundText = GetBlockWord(window);
        answer = RunDialog(window, "ReplaceConfirm", kConfirmCommand);
        if (answer == 0) return;
        if (answer == 1) window->Text.CaretColumn++;
        else if (answer == 2) ReplaceFoundText(window, TextReplaceString);
    } while (answer < 3);
    // All: this hit, still marked at the caret, and every later one, as one
    // undo step.
    ReplaceAllText(window, TextSearchString, TextReplaceString, TextSearchFlags);
}

}  // namespace

INT_PTR CALLBACK TextSearchProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        int command = int(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(command));
        CentreOverOwner(dialog);
        switch (command) {
        case CMD_TEXT_FIND:
        case CMD_TEXT_REPLACE:
            if (command == CMD_TEXT_REPLACE) ReplaceConfirmPos = {0, 0};
            FillCombo(dialog, kSearchCombo, kSearchListKey);
            if (command == CMD_TEXT_REPLACE) FillCombo(dialog, kReplaceCombo, kReplaceListKey);
            CheckDlgButton(dialog, kCheckCase, TextSearchFlags & kTextSearchCaseSensitive ? BST_CHECKED : 0);
            CheckDlgButton(dialog, kCheckOtherDocuments, TextSearchFlags & kTextSearchOtherDocuments ? BST_CHECKED : 0);
            CheckDlgButton(dialog, kCheckVerbatim, TextSearchFlags & kTextSearchVerbatim ? BST_CHECKED : 0);
            CheckDlgButton(dialog, kCheckWholeWord, TextSearchFlags & kTextSearchWholeWord ? BST_CHECKED : 0);
            SetFocus(GetDlgItem(dialog, command == CMD_TEXT_FIND ? kSearchCombo : kReplaceCombo));
            return FALSE;
        case CMD_TEXT_GOTO_LINE:
            SetDlgItemTextA(dialog, kLineField, "");
            SetFocus(GetDlgItem(dialog, kLineField));
            return FALSE;
        default:   // the confirmation box
            if (ReplaceConfirmPos.x || ReplaceConfirmPos.y)
                SetWindowPos(dialog, nullptr, ReplaceConfirmPos.x, ReplaceConfirmPos.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            SetDlgItemTextA(dialog, kFoundText, ConfirmFoundText.c_str());
            SetDlgItemTextA(dialog, kReplacementText, TextReplaceString);
            SetFocus(GetDlgItem(dialog, kAnswerYes));
            return FALSE;
        }
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == kDefaultAction || id == IDOK) {
            switch (int(GetWindowLongPtrA(dialog, DWLP_USER))) {
            case CMD_TEXT_FIND: id = kLocateConfirm; break;
            case CMD_TEXT_REPLACE: id = kReplaceConfirm; break;
            case CMD_TEXT_GOTO_LINE: id = kGotoConfirm; break;
            default: id = kAnswerYes; break;
            }
        }
        switch (id) {
        case kLocateConfirm:
            TakeSearchFields(dialog, false);
            EndDialog(dialog, 1);
            return TRUE;
        case kReplaceConfirm:
            TakeSearchFields(dialog, true);
            EndDialog(dialog, 1);
            return TRUE;
        case kLocateNext:
        case kReplaceNext:
            EndDialog(dialog, 2);
            return TRUE;
        case kGotoConfirm: {
            char text[32] = {};
            GetDlgItemTextA(dialog, kLineField, text, sizeof text);
            const char* cursor = text;
            EndDialog(dialog, ReadInt(cursor));
            return TRUE;
        }
        case kAnswerYes:
        case kAnswerNo:
        case kAnswerAll:
            RememberPosition(dialog);
            EndDialog(dialog, id == kAnswerYes ? 2 : id == kAnswerNo ? 1 : 3);
            return TRUE;
        case kEscape:
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

int RunTextSearchCommand(EditingWindow* window, int command) {
    Cell* head = window->ActiveDataFile;
    switch (command) {
    case CMD_TEXT_FIND:
        if (head && RunDialog(window, "LocateText", CMD_TEXT_FIND)) FindText(window, TextSearchString, TextSearchFlags, 0);
        return 1;
    case CMD_TEXT_REPLACE:
        if (!head || CheckReadOnly(head, kReadOnlyTellUser)) return 1;
        if (RunDialog(window, "ReplaceText", CMD_TEXT_REPLACE)) ReplaceLoop(window);
        return 1;
    case CMD_TEXT_REPLACE_AGAIN:
        if (head) ReplaceLoop(window);
        return 1;
    case CMD_TEXT_GOTO_LINE:
        if (head) {
            int line = RunDialog(window, "GotoLine", CMD_TEXT_GOTO_LINE);
            if (line > 0) GotoTextLine(window, line - 1);
        }
        return 1;
    default:
        return 0;
    }
}
