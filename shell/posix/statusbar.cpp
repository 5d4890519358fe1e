// The status bar's window-system calls on the native build: nothing is
// drawn; every request is recorded in the fake for tests to read, and a
// function pop-up is only a handle number.
#include "shell/posix/statusbar_fake.h"

#include <cstdint>
#include <cstring>

#include "shell/statuspanes.h"

namespace {

StatusBarFake fake;
// Keeps counting through a reset, so a pop-up handle is not reused.
uintptr_t nextPopup = 0x7000;

}  // namespace

StatusBarFake& TheStatusBarFake() { return fake; }
void ResetStatusBarFake() { fake = StatusBarFake(); }

int GetStatusPartRect(EditingWindow* window, int part, ScreenRect* rect) {
    // The record holds five part rectangles, 0 to 4; a part outside them would read past the
    // array. On failure the caller's rectangle is left untouched.
    if (!window->StatusBar || part < 0 || part > 4) return 0;
    *rect = fake.parts[part];
    return 1;
}

int StatusCharWidth(EditingWindow* window) { return fake.charWidth; }

int MeasureStatusText(EditingWindow* window, const char* text) {
    // Each byte counts as one character of the scripted width: five characters at the default 8
    // measure 40.
    return fake.charWidth * int(std::strlen(text));
}

void DrawStatusPartText(EditingWindow* window, int part, const char* text, const ScreenRect* box,
                        uint32_t colour) {
    if (!window->StatusBar) return;
    // A null box is stored as an empty rectangle with the box flag false, so a test can tell a
    // missing box from one that is really empty.
    fake.drawings.push_back({part, text, "", box != nullptr, box ? *box : ScreenRect{}, colour});
}

void DrawStatusHalves(EditingWindow* window, int part, const char* left, const char* right) {
    if (!window->StatusBar) return;
    // Halves share the list with single texts, which keeps the drawing order across both kinds;
    // they carry no box and colour 0.
    fake.drawings.push_back({part, left, right, false, ScreenRect{}, 0});
}

void LayoutStatusBar(EditingWindow* window) {
    if (window->StatusBar) fake.layouts++;
}

void ValidateStatusBar(EditingWindow* window) {
    if (window->StatusBar) fake.validations++;
}

void SetStatusToolTip(EditingWindow* window, int tool, const char* tip) {
    // A later tip for the same tool replaces the earlier one, so the map holds the latest state
    // and not a history.
    if (window->StatusBar) fake.tips[tool] = tip;
}

void MoveStatusTool(EditingWindow* window, int tool, const ScreenRect& rect) {
    if (window->StatusBar) fake.tools[tool] = rect;
}

int OpenFunctionPopup(EditingWindow* window, const char* text) {
    // A scripted failure records nothing and leaves the window's pop-up handle as it was.
    if (!fake.popupsWork) return 0;
    fake.popupsOpened.push_back(text);
    window->FunctionPopup = reinterpret_cast<WindowHandle>(nextPopup++);
    return 1;
}

void SetFunctionPopupText(EditingWindow* window, const char* text) {
    // Without a pop-up the text is dropped, so the list holds only texts that had a window to go
    // to.
    if (window->FunctionPopup) fake.popupTexts.push_back(text);
}
