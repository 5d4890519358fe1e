// What the camera window's two source files share: the control ids, small
// control helpers and the handlers of the tabs. camerawindow.cpp holds the
// window's life, its tabs and the Setup tab; cameratabs.cpp the Focus,
// Image and Sequence tabs, the display stretch and the mouse adjustment.
#pragma once

#include <windows.h>

#include <string>
#include "core/win32/handles.h"

#include "astro/camerastate.h"

// The camera window procedure (template "Durarozazoz").
INT_PTR CALLBACK CameraControlProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The processing thread's jobs come to the window as this message (lParam:
// the CameraWindowJob); mouse motion over the astro window as 4000.
constexpr UINT kCameraJobMessage = 4112;
constexpr UINT kCameraMouseMessage = 4000;

namespace camwin {

// Shared and Setup controls.
constexpr int kTabs = 6000, kCameraList = 6002;
constexpr int kHelpMirror = 39317, kHideHelp = 6195;
// Focus.
constexpr int kFocusExposure = 6212, kFocusReticle = 6219, kFocusBin = 6216;
constexpr int kFocusOntoPrime = 6214, kFocusIntoDialog = 6215, kFocusGraph = 6221, kFocusView = 6222;
constexpr int kProfileView = 6231, kViewReticle = 6232, kFocusShoot = 6299;
// Image.
constexpr int kImageExposure = 6312, kExposureProgress = 6314, kImageBin = 6316, kImageReticle = 6319;
constexpr int kZmax = 6321, kHistogram = 6322, kZmin = 6323, kZminField = 6331, kZmaxField = 6334;
constexpr int kLowerLimit = 6335, kUpperLimit = 6338, kGammaField = 6342, kZlog = 6343;
constexpr int kImageStatus = 6391, kImageProcess = 6392;
constexpr int kImageFlat = 6396, kImageDark = 6397, kStarField = 6398, kImageShoot = 6399;
// Sequence.
constexpr int kSequenceCount = 6422, kSequenceProgress = 6424, kIntervalLabel = 6425, kInterval = 6426;
constexpr int kAutosavePathField = 6432, kAutosaveBrowse = 6433, kAutosaveFileField = 6435, kSaveAs = 6442;
constexpr int kSequenceFlat = 6493, kSequenceDark = 6494, kWhiteBalance = 6495, kStarAlign = 6496;
constexpr int kStarFieldSequence = 6497, kPause = 6498, kSequenceShoot = 6499, kSequenceLog = 6999;

inline WindowHandle Handle(HWND window) { return reinterpret_cast<WindowHandle>(window); }
// SelectedSlot, 0 when negative.
inline int SlotOf(const CameraWindowState* state) { return state->SelectedSlot < 0 ? 0 : state->SelectedSlot; }
inline bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
inline void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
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
