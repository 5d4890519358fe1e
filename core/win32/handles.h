// The Win32 side of the handles portable code passes around: the HWND behind
// a WindowHandle, and the state record a dialog procedure keeps in the
// dialog's DWLP_USER word.
#pragma once

#include <windows.h>

#include "core/windowtypes.h"

inline HWND Hwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }

// A check box's or radio button's state, read and set.
inline bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
inline void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
// A box's state into `on`; a control the template lacks leaves it.
inline void ReadBox(HWND dialog, int id, bool& on) {
    if (GetDlgItem(dialog, id)) on = Checked(dialog, id);
}
inline void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on); }

// The record stored with SetWindowLongPtrA(dialog, DWLP_USER, ...) when the
// dialog began; null before that.
template <class State>
State* DialogState(HWND dialog) {
    return reinterpret_cast<State*>(GetWindowLongPtrA(dialog, DWLP_USER));
}
