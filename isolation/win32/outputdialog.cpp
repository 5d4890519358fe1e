// The "IsolationOutput" template of the block dialogs: moves the isolation
// output fields to and from its controls. Filling, checking and storing
// them is outputfields.cpp.
#include "isolation/win32/outputdialog.h"

#include <string>

#include "core/sound.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/fillers.h"
#include "isolation/outputfields.h"
#include "platform/messagebox.h"

namespace {

enum : int {
    kConfirm = 4701,
    kRowBox = 4710,          // + 10 x row: check box, + 1 name, + 2 mirror, + 3 layer
    kFirstUnordered = 4750, kFirstCw = 4751, kFirstCcw = 4752,
    kLaterUnordered = 4754, kLaterCw = 4755, kLaterCcw = 4756,
    kPath = 4757, kHpgl = 4758, kCnc = 4759,
    kRelativeArcs = 4760, kAbsoluteArcs = 4761, kResolvedArcs = 4762,
    kDigits = 4763, kZeroSuppress = 4764, kZeroOrigin = 4765,
    kG00Upfeed = 4766, kG01Upfeed = 4767, kG81Drill = 4768, kG01Drill = 4769,
    kZTable = 4770,          // + 10 x row (drill, mill, route) + column
    kSlash = 4775, kParentheses = 4776, kHeader = 4777, kTrailer = 4778,
    kTextMill = 4798, kTextTool = 4799,
};

using DialogState = IsolationOutputDialog;

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
int ZId(int row, int column) { return row == 0 ? kZTable + column : kZTable + 10 * row + column; }

// Multi-line fields show a line break as CR LF.
std::string ForEdit(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// What HPGL has no use for is disabled while it is chosen.
void EnableForFormat(HWND dialog, bool hpgl) {
    static const int kCncOnly[] = {kRelativeArcs, kAbsoluteArcs, kResolvedArcs, kDigits, kZeroSuppress,
                                   kG00Upfeed,    kG01Upfeed,    kG81Drill,     kG01Drill, kSlash,
                                   kParentheses,  kHeader,       kTrailer};
    for (int id : kCncOnly) EnableWindow(GetDlgItem(dialog, id), !hpgl);
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 4; column++) EnableWindow(GetDlgItem(dialog, ZId(row, column)), !hpgl);
}

void ShowFields(HWND dialog, DialogState* s) {
    const IsolationOutputFields& f = s->fields;
    Cell* head = s->window->ActiveDataFile;
    for (int r = 0; r < kIsolationFileRows; r++) {
        const int id = kRowBox + 10 * r;
        Check(dialog, id, f.rows[r].checked);
        SetFieldText(dialog, id + 1, f.rows[r].name.c_str());
        SendDlgItemMessageA(dialog, id + 1, EM_LIMITTEXT, kIsolationNameLimit, 0);
        FillMirrorAxisCombo(dialog, id + 2, f.rows[r].mirror);
        FillLayerCombo(dialog, id + 3, head, f.rows[r].layer);
    }
    EnableWindow(GetDlgItem(dialog, kRowBox + 3), FALSE);
    SetFieldText(dialog, kPath, f.folder.c_str());
    SendDlgItemMessageA(dialog, kPath, EM_LIMITTEXT, kIsolationFolderLimit, 0);
    Check(dialog, kZeroOrigin, f.zero);
    Check(dialog, f.hpgl ? kHpgl : kCnc, true);
    Check(dialog, f.arcs == kArcsAbsolute ? kAbsoluteArcs : f.arcs == kArcsResolved ? kResolvedArcs : kRelativeArcs,
          true);
    SetIntField(dialog, kDigits, f.digits);
    Check(dialog, kZeroSuppress, f.zeroSuppress);
    Check(dialog, f.g01Upfeed ? kG01Upfeed : kG00Upfeed, true);
    Check(dialog, f.plainDrilling ? kG01Drill : kG81Drill, true);
    Check(dialog, f.sizeInParentheses ? kParentheses : kSlash, true);
    Check(dialog, kFirstUnordered + f.firstPass, true);
    Check(dialog, kLaterUnordered + f.laterPass, true);
    Check(dialog, kTextMill, f.textMill);
    SetRealField(dialog, kTextTool, f.textTool, 4);
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 4; column++) SetRealField(dialog, ZId(row, column), f.z[row][column], 4);
    SetFieldText(dialog, kHeader, ForEdit(f.header).c_str());
    SetFieldText(dialog, kTrailer, ForEdit(f.trailer).c_str());
    EnableForFormat(dialog, f.hpgl);
}

void ReadFields(HWND dialog, DialogState* s) {
    IsolationOutputFields& f = s->fields;
    for (int r = 0; r < kIsolationFileRows; r++) {
        const int id = kRowBox + 10 * r;
        f.rows[r].checked = Checked(dialog, id);
        f.rows[r].name = GetWholeFieldText(dialog, id + 1);
        LRESULT mirror = SendDlgItemMessageA(dialog, id + 2, CB_GETCURSEL, 0, 0);
        f.rows[r].mirror = mirror == CB_ERR ? 0 : int32_t(mirror);
        int layer = GetLayerComboSelection(dialog, id + 3);
        f.rows[r].layer = r == 0 || layer < 0 ? 0 : layer;
    }
    f.folder = GetWholeFieldText(dialog, kPath);
    f.zero = Checked(dialog, kZeroOrigin);
    f.hpgl = Checked(dialog, kHpgl);
    f.arcs = Checked(dialog, kAbsoluteArcs) ? kArcsAbsolute : Checked(dialog, kResolvedArcs) ? kArcsResolved : kArcsRelative;
    f.digits = ReadIntField(dialog, kDigits);
    f.zeroSuppress = Checked(dialog, kZeroSuppress);
    f.g01Upfeed = Checked(dialog, kG01Upfeed);
    f.plainDrilling = Checked(dialog, kG01Drill);
    f.sizeInParentheses = Checked(dialog, kParentheses);
    f.firstPass = Checked(dialog, kFirstCw) ? 1 : Checked(dialog, kFirstCcw) ? 2 : 0;
    f.laterPass = Checked(dialog, kLaterCw) ? 1 : Checked(dialog, kLaterCcw) ? 2 : 0;
    f.textMill = Checked(dialog, kTextMill);
    f.textTool = ReadRealField(dialog, kTextTool);
    if (f.textTool < 0) f.textTool = -f.textTool;
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 4; column++) f.z[row][column] = ReadRealField(dialog, ZId(row, column));
    f.header = GetWholeFieldText(dialog, kHeader);
    f.trailer = GetWholeFieldText(dialog, kTrailer);
}

// A format radio: every file name takes the format's extension.
void ChooseFormat(HWND dialog, DialogState* s) {
    const bool hpgl = Checked(dialog, kHpgl);
    for (int r = 0; r < kIsolationFileRows; r++) s->fields.rows[r].name = GetWholeFieldText(dialog, kRowBox + 10 * r + 1);
    s->fields.hpgl = hpgl;
    SetIsolationFileExtensions(&s->fields);
    for (int r = 0; r < kIsolationFileRows; r++)
        SetFieldText(dialog, kRowBox + 10 * r + 1, s->fields.rows[r].name.c_str());
    EnableForFormat(dialog, hpgl);
}

// 1 when the fields were checked and stored.
int Confirm(HWND dialog, DialogState* s) {
    ReadFields(dialog, s);
    IsolationFieldsError error;
    if (!CheckIsolationOutputFields(s->fields, &error)) {
        ShowMessageBox(dialog, error.text.c_str(), error.caption.c_str(), kMessageBoxOk);
        FocusControl(dialog, error.row < 0 ? kPath : kRowBox + 10 * error.row + (error.layer ? 3 : 1));
        return 0;
    }
    if (!StoreIsolationOutputFields(s->window->ActiveDataFile, s->fields)) {
        ErrorBeep();
        return 0;
    }
    return 1;
}

}  // namespace

void OpenIsolationOutputDialog(HWND dialog, IsolationOutputDialog* s) {
    InitIsolationOutputFields(s->window->ActiveDataFile, &s->fields);
    ShowFields(dialog, s);
}

int IsolationOutputCommand(HWND dialog, IsolationOutputDialog* s, int id, int code) {
    if (id == kConfirm) return Confirm(dialog, s) ? kIsolationOutputConfirmed : kIsolationOutputHandled;
    if ((id == kHpgl || id == kCnc) && code == BN_CLICKED) {
        ChooseFormat(dialog, s);
        return kIsolationOutputHandled;
    }
    // A choice in a row's mirror or layer combo selects the row.
    if (code == CBN_SELCHANGE && id >= kRowBox && id < kRowBox + 40 && (id % 10 == 2 || id % 10 == 3)) {
        Check(dialog, id - id % 10, true);
        return kIsolationOutputHandled;
    }
    return kIsolationOutputNotMine;
}
