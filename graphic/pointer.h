// The system mouse pointer as the cross-hair needs it: hidden and clipped
// to the view while the cross-hair tracks, put back where the cross-hair
// stands when it stops. Win32 in win32/pointer.cpp; the native build keeps
// a pointer of its own (posix/pointer.cpp) that the tests read and move.
#pragma once

#include "core/editwindow.h"

// Hides the pointer (the display count below 0) and selects the invisible
// cursor; ShowSystemPointer brings it back (count 0 or more) with the arrow.
void HideSystemPointer();
void ShowSystemPointer();
// Clips the pointer to the screen rectangle (right and bottom exclusive), or
// frees it.
void ClipSystemPointer(const ScreenRect& rect);
void FreeSystemPointer();
ScreenRect SystemPointerClip();
ScreenPoint SystemPointerPosition();
void SetSystemPointerPosition(ScreenPoint p);

// The native build's pointer, for the tests.
struct FakePointer {
    ScreenPoint position;
    ScreenRect clip;       // all 0 when free
    bool hidden;
};
FakePointer& FakeSystemPointer();
