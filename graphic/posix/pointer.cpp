// The native build's mouse pointer: a record the tests read and move.
#include "graphic/pointer.h"

// One static record, zeroed on the first call, is handed out by reference, so the functions below
// and the tests share it. `hidden` is a flag, not a count: one show undoes several hides.
FakePointer& FakeSystemPointer() {
    static FakePointer pointer = {};
    return pointer;
}

void HideSystemPointer() { FakeSystemPointer().hidden = true; }
void ShowSystemPointer() { FakeSystemPointer().hidden = false; }
void ClipSystemPointer(const ScreenRect& rect) { FakeSystemPointer().clip = rect; }
void FreeSystemPointer() { FakeSystemPointer().clip = {0, 0, 0, 0}; }
ScreenRect SystemPointerClip() { return FakeSystemPointer().clip; }
ScreenPoint SystemPointerPosition() { return FakeSystemPointer().position; }
void SetSystemPointerPosition(ScreenPoint p) { FakeSystemPointer().position = p; }
