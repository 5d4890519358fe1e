// What the camera window's source files share: small control helpers and
// the handlers of the tabs (the control ids are resources/camerawindow.rh's).
// camerawindow.cpp holds the
// window's life, its tabs and the Setup tab; cameratabs.cpp the Focus,
// Image and Sequence tabs, the display stretch and the mouse adjustment.
#pragma once

#include <windows.h>

#include <string>

#include "astro/camerastate.h"
#include "core/win32/handles.h"
#include "resources/camerawindow.rh"
#include "resources/dialogbuttons.rh"

// The camera window procedure (template "Durarozazoz").
INT_PTR CALLBACK CameraControlProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The processing thread's jobs come to the window as this message (lParam:
// the CameraWindowJob); mouse motion over the astro window as 4000.
constexpr UINT kCameraJobMessage = 4112;
constexpr UINT kCameraMouseMessage = 4000;

namespace camwin {

inline WindowHandle Handle(HWND window) { return reinterpret_cast<WindowHandle>(window); }
// SelectedSlot, 0 when negative.
inline int SlotOf(const CameraWindowState* state) { return state->SelectedSlot < 0 ? 0 : state->SelectedSlot; }
// The text of a control, cut to `limit` characters.
std::string ControlText(HWND dialog, int id, int limit);
// Shows or hides the controls first..last that exist.
void ShowControls(HWND dialog, int first, int last, bool show);
// The flag bits the check boxes make, stored in the selected slot and its
// partner with their keys.
void RebuildFlagBits(HWND dialog, CameraWindowState* state);
// While a run's log is shown the file and interval controls make way.
void HideSequenceInputs(HWND dialog);
// The folder browser, starting at `start`; "" when cancelled.
std::string BrowseForFolder(HWND dialog, const char* title, const char* start);
// The tab leaves and enters again, as a user switching would do.
void RefreshTab(HWND dialog);
// Sets the stretch controls from the selected camera's image.
void SetStretchSliders(CameraWindowState* state);

// Handlers of cameratabs.cpp: each answers true when it took the command.
bool OnFocusCommand(HWND dialog, CameraWindowState* state, int id, int code);
bool OnImageCommand(HWND dialog, CameraWindowState* state, int id, int code);
bool OnSequenceCommand(HWND dialog, CameraWindowState* state, int id, int code);
void OnFocusTimer(HWND dialog, CameraWindowState* state);
void OnStretchScroll(HWND dialog, CameraWindowState* state, HWND control, int code);
void DrawFocusGraph(const CameraWindowState* state, const DRAWITEMSTRUCT* item);
void DrawCameraHistogram(HWND dialog, CameraWindowState* state, const DRAWITEMSTRUCT* item);
void LayOutFocusTab(HWND dialog);
void OnCameraMouse(HWND dialog, CameraWindowState* state, LPARAM motion);

// Opens the autoguider for the selected camera once the Guide checks have
// passed (cameraguide.cpp).
void OpenGuiderWindow(HWND dialog, CameraWindowState* state);

}  // namespace camwin
