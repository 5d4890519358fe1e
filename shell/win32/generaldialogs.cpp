// The small dialogs of the frame's commands: choosing one of a window's
// documents ("SelectFile") and the kind of a new graphic document
// ("FileNewGraphics"). The procedure only moves values; the frame acts on
// the answer.
#include "shell/win32/generaldialogs.h"

#include "core/cell.h"
#include "core/datafile.h"
#include "core/sound.h"
#include "format/savefile.h"
#include "shell/commandcodes.h"
#include "shell/filetabs.h"
#include "shell/win32/frame.h"
#include "shell/win32/initialise.h"

namespace {

constexpr int kFileList = 1680;
constexpr int kFirstKind = 1211;   // the sixteen radio buttons, in answer order
constexpr int kKindCount = 16;
constexpr int kConfirmNewGraphics = 1921;
constexpr int kEscape = 39320;

void CentreOnParent(HWND dialog) {
    HWND parent = GetParent(dialog);
    if (!parent) return;
    RECT p, d;
    GetWindowRect(parent, &p);
    GetWindowRect(dialog, &d);
    int w = d.right - d.left, h = d.bottom - d.top;
    MoveWindow(dialog, (p.left + p.right - w) / 2, (p.top + p.bottom - h) / 2, w, h, FALSE);
}

void FillDocumentList(HWND dialog) {
    EditingWindow* window = RecordOf(GetParent(dialog));
    if (!window) return;
    HWND list = GetDlgItem(dialog, kFileList);
    Cell* self = WindowRing(window);
    for (Cell* member = NextMember(self); member != self; member = NextMember(member)) {
        if (member->tag != kTagDataFileNode || !member->link) continue;
        std::string path = DocumentPath(member->link);
        LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FileTabText(path.c_str())));
        SendMessageA(list, LB_SETITEMDATA, at, reinterpret_cast<LPARAM>(member->link));
        if (member->link == window->ActiveDataFile) SendMessageA(list, LB_SETCURSEL, at, 0);
    }
    RECT client;
    GetClientRect(list, &client);
    SendMessageA(list, LB_SETHORIZONTALEXTENT, 4 * client.right, 0);
}

}  // namespace

INT_PTR CALLBACK GeneralDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        if (FrameIcons[0]) SetClassLongPtrA(dialog, GCLP_HICON, reinterpret_cast<LONG_PTR>(FrameIcons[0]));
        CentreOnParent(dialog);
        if (lParam == CMD_FILE_SELECT) FillDocumentList(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDCANCEL:
        case kEscape:
            EndDialog(dialog, 0);
            return TRUE;
        case kFileList:
            if (HIWORD(wParam) == LBN_SELCHANGE) {
                HWND list = GetDlgItem(dialog, kFileList);
                LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
                EditingWindow* window = RecordOf(GetParent(dialog));
                auto* chosen = reinterpret_cast<Cell*>(SendMessageA(list, LB_GETITEMDATA, at, 0));
                if (at >= 0 && window && chosen != window->ActiveDataFile) EndDialog(dialog, reinterpret_cast<INT_PTR>(chosen));
            }
            return TRUE;
        case kConfirmNewGraphics:
            for (int i = 0; i < kKindCount; i++)
                if (IsDlgButtonChecked(dialog, kFirstKind + i) == BST_CHECKED) {
                    EndDialog(dialog, i + 1);
                    return TRUE;
                }
            ErrorBeep();
            return TRUE;
        default:
            return TRUE;
        }
    default:
        return FALSE;
    }
}
