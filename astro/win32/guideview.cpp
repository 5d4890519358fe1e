// The autoguider's guide image views and error charts on Windows: the
// guiding thread draws each rendered guide frame into the view of the tab
// shown, as the camera window draws its views, and asks the charts to
// repaint (the dialog draws them on WM_DRAWITEM).
#include <windows.h>

#include "astro/cameradisplay.h"
#include "astro/guidestar.h"
#include "astro/guiding.h"

void DrawGuideView(CameraWindowState* state, const PixelBuffer* image) {
    if (!state || !image || image->columns < 1 || image->rows < 1) return;
    WindowHandle view = state->Guider.FrameView;
    HWND target = reinterpret_cast<HWND>(view);
    if (!target || !IsWindowVisible(target) || !IsWindowEnabled(target)) return;
    // The frame with the compass of the guider camera's angle, drawn as the
    // camera window's views are; the painters only mark the buffer redrawn.
    int slot = state->GuiderSlot >= 0 && state->GuiderSlot < state->CameraCount ? state->GuiderSlot : 0;
    DrawFrameView(state->Owner, view, const_cast<PixelBuffer*>(image), state->Slots[slot].CameraAngle,
                  kFrameViewCompass);
}

void RedrawGuideCharts(CameraWindowState* state) {
    if (!state) return;
    for (WindowHandle chart : {state->Guider.RaChart, state->Guider.DecChart})
        if (chart) InvalidateRect(reinterpret_cast<HWND>(chart), nullptr, FALSE);
}
