// The values of a dialog's controls by control id: texts of edit fields and
// statics, the entries and selection of list and combo boxes, the state of
// check boxes and radio buttons, and which controls are disabled. A
// dialog's portable logic fills and reads this record; its Win32 procedure
// only copies it into the controls and back.
#pragma once

#include <map>
#include <set>
#include <string>

#include "dialogs/fillers.h"

struct DialogValues {
    std::map<int, std::string> texts;
    std::map<int, ListFill> lists;
    std::map<int, int> checks;   // 1 checked, 0 not
    std::set<int> disabled;
};

// The text of a field, "" when the dialog has no such field.
inline const char* FieldText(const DialogValues& v, int id) {
    auto it = v.texts.find(id);
    return it == v.texts.end() ? "" : it->second.c_str();
}
// 1 when the field's text begins with a character above the blank.
inline int FieldIsFilled(const DialogValues& v, int id) { return (unsigned char)FieldText(v, id)[0] > ' '; }
// The selected entry of a list or combo box, or null.
inline const ListEntry* SelectedEntry(const DialogValues& v, int id) {
    auto it = v.lists.find(id);
    return it == v.lists.end() ? nullptr : SelectedEntry(it->second);
}
inline int SelectedIndex(const DialogValues& v, int id) {
    auto it = v.lists.find(id);
    return it == v.lists.end() ? -1 : it->second.selection;
}
inline int IsChecked(const DialogValues& v, int id) {
    auto it = v.checks.find(id);
    return it != v.checks.end() && it->second;
}
