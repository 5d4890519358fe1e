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
#include "resources/dialogbuttons.rh"
#include "resources/textsearch.rh"
#include "text/textsearch.h"

namespace {

constexpr const char* kSearchListKey = "Text Search List";
constexpr const char* kReplaceListKey = "Text Replace List";

// What the confirmation box shows as the found text.
std::string ConfirmFoundText;
// Where the confirmation box was last answered; (0, 0) for none.
POINT ReplaceConfirmPos = {0, 0};

// Reads the stored entries by index until GetSettingN returns a negative value, then selects entry
// 0, so the dialog opens with that text filled in.
void FillCombo(HWND dialog, int id, const char* key) {
    char value[kTextSearchSize];
    for (int i = 0; GetSettingN(key, value, sizeof value, i) >= 0; i++)
        SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, LPARAM(value));
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, 0, 0);
}

// Half the difference in size is added to the owner's corner: an owner from 100 to 900 and a
// dialog 300 wide give x = 100 + (800 - 300) / 2 = 350. Without an owner the dialog stays where
// the system put it.
void CentreOverOwner(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    RECT d, o;
    if (!owner || !GetWindowRect(dialog, &d) || !GetWindowRect(owner, &o)) return;
    int x = o.left + ((o.right - o.left) - (d.right - d.left)) / 2;
    int y = o.top + ((o.bottom - o.top) - (d.bottom - d.top)) / 2;
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Exactly 1 or 0, so that TakeSearchFields can multiply the result by a flag value.
int Check(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0; }

// Copies the controls into the shared search text, flags and replacement. It has to run before the
// dialog ends, because the commands read those shared values afterwards and not the dialog.
void TakeSearchFields(HWND dialog, bool replace) {
    GetDlgItemTextA(dialog, TEXTSEARCH_SEARCH_COMBO, TextSearchString, kTextSearchSize);
    PushRecentEntry(kSearchListKey, TextSearchString, kTextSearchListLimits);
    // The whole flag word is rebuilt, so a cleared box drops its flag. The sum works as a bitwise
    // or as long as each flag has a bit of its own.
    TextSearchFlags = Check(dialog, TEXTSEARCH_CASE) * kTextSearchCaseSensitive +
                      Check(dialog, TEXTSEARCH_OTHER_DOCUMENTS) * kTextSearchOtherDocuments +
                      Check(dialog, TEXTSEARCH_VERBATIM) * kTextSearchVerbatim +
                      Check(dialog, TEXTSEARCH_WHOLE_WORD) * kTextSearchWholeWord;
    if (!replace) return;
    GetDlgItemTextA(dialog, TEXTSEARCH_REPLACE_COMBO, TextReplaceString, kTextSearchSize);
    PushRecentEntry(kReplaceListKey, TextReplaceString, kTextReplaceListLimits);
}

void RememberPosition(HWND dialog) {
    RECT r;
    if (GetWindowRect(dialog, &r)) ReplaceConfirmPos = {r.left, r.top};
}

// The command travels as the init parameter, by which TextSearchProc tells the dialogs apart; the
// result is the value given to EndDialog.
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
        // Tested before each hit on the document the window shows at that moment. It is also the
        // read-only test for replace again, which comes here without one of its own.
        if (CheckReadOnly(window->ActiveDataFile, kReadOnlyTellUser)) return;
        if (!FindText(window, TextSearchString, TextSearchFlags, 0)) return;
        ConfirmFoundText = GetBlockWord(window);
        // This code is none of the three that TextSearchProc names in its switches, so both of
        // them take their default branch, the confirmation box.
        answer = RunDialog(window, "ReplaceConfirm", CMD_TEXT_CALCULATOR);   // the confirmation box's init parameter
        if (answer == 0) return;
        // No: the caret moves one column on, or the next search would offer the same hit again. A
        // hit at column 10 is passed by going on from column 11.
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
        // Later messages do not carry the init parameter, so the command is kept with the dialog
        // for the Enter key to look up.
        SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(command));
        CentreOverOwner(dialog);
        switch (command) {
        case CMD_TEXT_FIND:
        case CMD_TEXT_REPLACE:
            // A new replace run forgets the old place, so its first confirmation box is centred.
            // Replace again does not pass here and keeps the last place.
            if (command == CMD_TEXT_REPLACE) ReplaceConfirmPos = {0, 0};
            FillCombo(dialog, TEXTSEARCH_SEARCH_COMBO, kSearchListKey);
            if (command == CMD_TEXT_REPLACE) FillCombo(dialog, TEXTSEARCH_REPLACE_COMBO, kReplaceListKey);
            CheckDlgButton(dialog, TEXTSEARCH_CASE, TextSearchFlags & kTextSearchCaseSensitive ? BST_CHECKED : 0);
            CheckDlgButton(dialog, TEXTSEARCH_OTHER_DOCUMENTS, TextSearchFlags & kTextSearchOtherDocuments ? BST_CHECKED : 0);
            CheckDlgButton(dialog, TEXTSEARCH_VERBATIM, TextSearchFlags & kTextSearchVerbatim ? BST_CHECKED : 0);
            CheckDlgButton(dialog, TEXTSEARCH_WHOLE_WORD, TextSearchFlags & kTextSearchWholeWord ? BST_CHECKED : 0);
            // For a replace the focus goes to the replacement, as the search text is already
            // filled in from the list. Returning FALSE keeps this focus; TRUE would let the system
            // set its own.
            SetFocus(GetDlgItem(dialog, command == CMD_TEXT_FIND ? TEXTSEARCH_SEARCH_COMBO : TEXTSEARCH_REPLACE_COMBO));
            return FALSE;
        case CMD_TEXT_GOTO_LINE:
            SetDlgItemTextA(dialog, TEXTSEARCH_LINE_FIELD, "");
            SetFocus(GetDlgItem(dialog, TEXTSEARCH_LINE_FIELD));
            return FALSE;
        default:   // the confirmation box
            // A remembered place overrides the centring done above, so the box stays where the
            // user moved it from one hit to the next.
            if (ReplaceConfirmPos.x || ReplaceConfirmPos.y)
                SetWindowPos(dialog, nullptr, ReplaceConfirmPos.x, ReplaceConfirmPos.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            SetDlgItemTextA(dialog, TEXTSEARCH_FOUND_TEXT, ConfirmFoundText.c_str());
            SetDlgItemTextA(dialog, TEXTSEARCH_REPLACEMENT_TEXT, TextReplaceString);
            SetFocus(GetDlgItem(dialog, TEXTSEARCH_ANSWER_YES));
            return FALSE;
        }
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        // Enter and the confirm button share one meaning, turned here into the button of the
        // dialog that is open. In the confirmation box it counts as Yes.
        if (id == DLG_CONFIRM || id == IDOK) {
            switch (int(GetWindowLongPtrA(dialog, DWLP_USER))) {
            case CMD_TEXT_FIND: id = TEXTSEARCH_LOCATE_CONFIRM; break;
            case CMD_TEXT_REPLACE: id = TEXTSEARCH_REPLACE_CONFIRM; break;
            case CMD_TEXT_GOTO_LINE: id = TEXTSEARCH_GOTO_CONFIRM; break;
            default: id = TEXTSEARCH_ANSWER_YES; break;
            }
        }
        switch (id) {
        case TEXTSEARCH_LOCATE_CONFIRM:
            TakeSearchFields(dialog, false);
            EndDialog(dialog, 1);
            return TRUE;
        case TEXTSEARCH_REPLACE_CONFIRM:
            TakeSearchFields(dialog, true);
            EndDialog(dialog, 1);
            return TRUE;
        // Ends without reading the fields, so the search runs with the text and flags of the last
        // confirmed dialog and nothing is added to the lists.
        case TEXTSEARCH_LOCATE_NEXT:
        case TEXTSEARCH_REPLACE_NEXT:
            EndDialog(dialog, 2);
            return TRUE;
        case TEXTSEARCH_GOTO_CONFIRM: {
            char text[32] = {};
            GetDlgItemTextA(dialog, TEXTSEARCH_LINE_FIELD, text, sizeof text);
            const char* cursor = text;
            // The line number itself is the dialog's result, so a typed 0 looks the same to the
            // caller as Escape.
            EndDialog(dialog, ReadInt(cursor));
            return TRUE;
        }
        case TEXTSEARCH_ANSWER_YES:
        case TEXTSEARCH_ANSWER_NO:
        case TEXTSEARCH_ANSWER_ALL:
            // Escape does not come through here, so it leaves the remembered place as it was.
            RememberPosition(dialog);
            // ReplaceLoop depends on these values: 1 skips the hit, 2 replaces it and asks on, 3
            // ends the loop and replaces the rest. Escape gives 0.
            EndDialog(dialog, id == TEXTSEARCH_ANSWER_YES ? 2 : id == TEXTSEARCH_ANSWER_NO ? 1 : 3);
            return TRUE;
        case DLG_ESCAPE:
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

// The result tells whether the command belongs here, not whether anything was done: a cancelled
// dialog or a window without a document still gives 1. On 0 TextWindowProc offers the command to
// its other handlers.
int RunTextSearchCommand(EditingWindow* window, int command) {
    Cell* head = window->ActiveDataFile;
    switch (command) {
    case CMD_TEXT_FIND:
        if (head && RunDialog(window, "LocateText", CMD_TEXT_FIND)) FindText(window, TextSearchString, TextSearchFlags, 0);
        return 1;
    case CMD_TEXT_REPLACE:
        // Tested before the dialog opens, so the user does not fill it in for a document that
        // cannot be changed.
        if (!head || CheckReadOnly(head, kReadOnlyTellUser)) return 1;
        if (RunDialog(window, "ReplaceText", CMD_TEXT_REPLACE)) ReplaceLoop(window);
        return 1;
    case CMD_TEXT_REPLACE_AGAIN:
        // No dialog: the shared search text, replacement and flags are used as they were last
        // left.
        if (head) ReplaceLoop(window);
        return 1;
    case CMD_TEXT_GOTO_LINE:
        if (head) {
            int line = RunDialog(window, "GotoLine", CMD_TEXT_GOTO_LINE);
            // Users count lines from 1 and the view from 0, so a typed 12 goes to index 11. Zero
            // and negative results leave the caret alone.
            if (line > 0) GotoTextLine(window, line - 1);
        }
        return 1;
    default:
        return 0;
    }
}
