// The "IsolationOutput" template of the block dialogs: moves the isolation
// output fields to and from its controls. Filling, checking and storing
// them is outputfields.cpp.
#include "core/win32/handles.h"
#include "isolation/win32/outputdialog.h"

#include <string>

#include "core/sound.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/fillers.h"
#include "isolation/outputfields.h"
#include "platform/messagebox.h"
#include "resources/isolation.rh"

namespace {

using DialogState = IsolationOutputDialog;

// Row 0 takes consecutive ids from ISOLATION_Z_TABLE, the other rows take the ids ISOLATION_Z
// gives. EnableForFormat, ShowFields and ReadFields reach the Z table through this, so the three
// agree on which control holds f.z[row][column].
int ZId(int row, int column) { return row == 0 ? ISOLATION_Z_TABLE + column : ISOLATION_Z(row, column); }

// Multi-line fields show a line break as CR LF.
std::string ForEdit(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        // A break that already has its CR is left alone, so text stored with CR LF is not doubled:
        // a LF b becomes a CR LF b, while a CR LF b stays as it is.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// What HPGL has no use for is disabled while it is chosen.
void EnableForFormat(HWND dialog, bool hpgl) {
    // The two format radios are not in the list, so the user can still switch back. A disabled
    // control keeps its value, and ReadFields still reads it.
    static const int kCncOnly[] = {ISOLATION_RELATIVE_ARCS, ISOLATION_ABSOLUTE_ARCS, ISOLATION_RESOLVED_ARCS,
                                   ISOLATION_DIGITS,        ISOLATION_ZERO_SUPPRESS, ISOLATION_G00_UPFEED,
                                   ISOLATION_G01_UPFEED,    ISOLATION_G81_DRILL,     ISOLATION_G01_DRILL,
                                   ISOLATION_SLASH,         ISOLATION_PARENTHESES,   ISOLATION_HEADER,
                                   ISOLATION_TRAILER};
    for (int id : kCncOnly) EnableWindow(GetDlgItem(dialog, id), !hpgl);
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 4; column++) EnableWindow(GetDlgItem(dialog, ZId(row, column)), !hpgl);
}

// Copies s->fields into the controls, so InitIsolationOutputFields must have run first. The
// controls of neighbouring file rows lie ten ids apart: check box at +0, name at +1, mirror combo
// at +2, layer combo at +3. ReadFields and IsolationOutputCommand count on the same offsets.
void ShowFields(HWND dialog, DialogState* s) {
    const IsolationOutputFields& f = s->fields;
    Cell* head = s->window->ActiveDataFile;
    for (int r = 0; r < kIsolationFileRows; r++) {
        const int id = ISOLATION_ROW_FIRST + 10 * r;
        Check(dialog, id, f.rows[r].checked);
        SetFieldText(dialog, id + 1, f.rows[r].name.c_str());
        // EM_LIMITTEXT holds back typing only; a longer name put in by SetFieldText is not cut by
        // it.
        SendDlgItemMessageA(dialog, id + 1, EM_LIMITTEXT, kIsolationNameLimit, 0);
        FillMirrorAxisCombo(dialog, id + 2, f.rows[r].mirror);
        FillLayerCombo(dialog, id + 3, head, f.rows[r].layer);
    }
    // The layer of row 0 is not open to choice; ReadFields stores 0 for it whatever the combo
    // shows.
    EnableWindow(GetDlgItem(dialog, ISOLATION_ROW(0, ISOLATION_ROLE_LAYER)), FALSE);
    SetFieldText(dialog, ISOLATION_PATH, f.folder.c_str());
    SendDlgItemMessageA(dialog, ISOLATION_PATH, EM_LIMITTEXT, kIsolationFolderLimit, 0);
    Check(dialog, ISOLATION_ZERO_ORIGIN, f.zero);
    Check(dialog, f.hpgl ? ISOLATION_HPGL : ISOLATION_CNC, true);
    // An arcs value that is neither absolute nor resolved shows as relative, the same fallback
    // ReadFields uses.
    Check(dialog,
          f.arcs == kArcsAbsolute   ? ISOLATION_ABSOLUTE_ARCS
          : f.arcs == kArcsResolved ? ISOLATION_RESOLVED_ARCS
                                    : ISOLATION_RELATIVE_ARCS,
          true);
    SetIntField(dialog, ISOLATION_DIGITS, f.digits);
    Check(dialog, ISOLATION_ZERO_SUPPRESS, f.zeroSuppress);
    Check(dialog, f.g01Upfeed ? ISOLATION_G01_UPFEED : ISOLATION_G00_UPFEED, true);
    Check(dialog, f.plainDrilling ? ISOLATION_G01_DRILL : ISOLATION_G81_DRILL, true);
    Check(dialog, f.sizeInParentheses ? ISOLATION_PARENTHESES : ISOLATION_SLASH, true);
    // firstPass serves as an offset of 0, 1 or 2, so the ids must run unordered, CW, CCW without a
    // gap: ReadFields maps the CW button to 1 and the CCW button to 2. laterPass works the same
    // way.
    Check(dialog, ISOLATION_FIRST_UNORDERED + f.firstPass, true);
    Check(dialog, ISOLATION_LATER_UNORDERED + f.laterPass, true);
    Check(dialog, ISOLATION_TEXT_MILL, f.textMill);
    SetRealField(dialog, ISOLATION_TEXT_TOOL, f.textTool, 4);
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 4; column++) SetRealField(dialog, ZId(row, column), f.z[row][column], 4);
    SetFieldText(dialog, ISOLATION_HEADER, ForEdit(f.header).c_str());
    SetFieldText(dialog, ISOLATION_TRAILER, ForEdit(f.trailer).c_str());
    EnableForFormat(dialog, f.hpgl);
}

// Overwrites s->fields with what the controls hold, disabled ones included, and refuses nothing;
// Confirm leaves the judging to CheckIsolationOutputFields.
void ReadFields(HWND dialog, DialogState* s) {
    IsolationOutputFields& f = s->fields;
    for (int r = 0; r < kIsolationFileRows; r++) {
        const int id = ISOLATION_ROW_FIRST + 10 * r;
        f.rows[r].checked = Checked(dialog, id);
        f.rows[r].name = GetWholeFieldText(dialog, id + 1);
        LRESULT mirror = SendDlgItemMessageA(dialog, id + 2, CB_GETCURSEL, 0, 0);
        // CB_ERR means that no entry is selected; it is stored as 0, the first entry.
        f.rows[r].mirror = mirror == CB_ERR ? 0 : int32_t(mirror);
        int layer = GetLayerComboSelection(dialog, id + 3);
        f.rows[r].layer = r == 0 || layer < 0 ? 0 : layer;
    }
    f.folder = GetWholeFieldText(dialog, ISOLATION_PATH);
    f.zero = Checked(dialog, ISOLATION_ZERO_ORIGIN);
    f.hpgl = Checked(dialog, ISOLATION_HPGL);
    f.arcs = Checked(dialog, ISOLATION_ABSOLUTE_ARCS) ? kArcsAbsolute : Checked(dialog, ISOLATION_RESOLVED_ARCS) ? kArcsResolved : kArcsRelative;
    f.digits = ReadIntField(dialog, ISOLATION_DIGITS);
    f.zeroSuppress = Checked(dialog, ISOLATION_ZERO_SUPPRESS);
    f.g01Upfeed = Checked(dialog, ISOLATION_G01_UPFEED);
    f.plainDrilling = Checked(dialog, ISOLATION_G01_DRILL);
    f.sizeInParentheses = Checked(dialog, ISOLATION_PARENTHESES);
    f.firstPass = Checked(dialog, ISOLATION_FIRST_CW) ? 1 : Checked(dialog, ISOLATION_FIRST_CCW) ? 2 : 0;
    f.laterPass = Checked(dialog, ISOLATION_LATER_CW) ? 1 : Checked(dialog, ISOLATION_LATER_CCW) ? 2 : 0;
    f.textMill = Checked(dialog, ISOLATION_TEXT_MILL);
    f.textTool = ReadRealField(dialog, ISOLATION_TEXT_TOOL);
    // The sign is dropped rather than reported: -0.02 is taken as 0.02.
    if (f.textTool < 0) f.textTool = -f.textTool;
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 4; column++) f.z[row][column] = ReadRealField(dialog, ZId(row, column));
    f.header = GetWholeFieldText(dialog, ISOLATION_HEADER);
    f.trailer = GetWholeFieldText(dialog, ISOLATION_TRAILER);
}

// A format radio: every file name takes the format's extension.
void ChooseFormat(HWND dialog, DialogState* s) {
    // The typed names are read back first so that edits survive, and hpgl is set before
    // SetIsolationFileExtensions, which is given nothing but the fields. The remaining fields keep
    // their old values until Confirm reads them.
    const bool hpgl = Checked(dialog, ISOLATION_HPGL);
    for (int r = 0; r < kIsolationFileRows; r++)
        s->fields.rows[r].name = GetWholeFieldText(dialog, ISOLATION_ROW(r, ISOLATION_ROLE_NAME));
    s->fields.hpgl = hpgl;
    SetIsolationFileExtensions(&s->fields);
    for (int r = 0; r < kIsolationFileRows; r++)
        SetFieldText(dialog, ISOLATION_ROW(r, ISOLATION_ROLE_NAME), s->fields.rows[r].name.c_str());
    EnableForFormat(dialog, hpgl);
}

// 1 when the fields were checked and stored.
int Confirm(HWND dialog, DialogState* s) {
    ReadFields(dialog, s);
    IsolationFieldsError error;
    if (!CheckIsolationOutputFields(s->fields, &error)) {
        ShowMessageBox(dialog, error.text.c_str(), error.caption.c_str(), kMessageBoxOk);
        // A negative error.row stands for the folder; otherwise the focus goes to the layer or
        // name control of the row at fault. The 0 makes the command count as handled but not
        // confirmed.
        FocusControl(dialog, error.row < 0 ? ISOLATION_PATH
                                           : ISOLATION_ROW(error.row, error.layer ? ISOLATION_ROLE_LAYER : ISOLATION_ROLE_NAME));
        return 0;
    }
    // A failed store is signalled by a beep alone; the entries stay in the controls for another
    // try.
    if (!StoreIsolationOutputFields(s->window->ActiveDataFile, s->fields)) {
        ErrorBeep();
        return 0;
    }
    return 1;
}

}  // namespace

// Expects s->window to be set already. The same s must be passed to IsolationOutputCommand later,
// as it carries the fields between the two.
void OpenIsolationOutputDialog(HWND dialog, IsolationOutputDialog* s) {
    InitIsolationOutputFields(s->window->ActiveDataFile, &s->fields);
    ShowFields(dialog, s);
}

// Hands back kIsolationOutputNotMine for a command it has no use for, so that the caller can go on
// with it. The confirm button acts on any notification code, the radios and combos on one code
// each.
int IsolationOutputCommand(HWND dialog, IsolationOutputDialog* s, int id, int code) {
    if (id == ISOLATION_CONFIRM) return Confirm(dialog, s) ? kIsolationOutputConfirmed : kIsolationOutputHandled;
    if ((id == ISOLATION_HPGL || id == ISOLATION_CNC) && code == BN_CLICKED) {
        ChooseFormat(dialog, s);
        return kIsolationOutputHandled;
    }
    // A choice in a row's mirror or layer combo selects the row.
    if (code == CBN_SELCHANGE && id >= ISOLATION_ROW_FIRST && id < ISOLATION_ROW_FIRST + 40 && (id % 10 == 2 || id % 10 == 3)) {
        // The last digit of the id is the role and taking it off gives the row's check box:
        // ISOLATION_ROW_FIRST + 23 is the layer combo of row 2, so + 20 gets checked. This needs
        // ISOLATION_ROW_FIRST to be a multiple of 10.
        Check(dialog, id - id % 10, true);
        return kIsolationOutputHandled;
    }
    return kIsolationOutputNotMine;
}
