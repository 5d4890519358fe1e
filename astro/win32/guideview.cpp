// The autoguider's guide image views and error charts on Windows: the
// guiding thread draws each rendered guide frame into the view of the tab
// shown, through the back buffer under the ScreenLock, and asks the charts
// to repaint (the dialog draws them on WM_DRAWITEM).
#include <windows.h>

#include <algorithm>

#include "astro/guidestar.h"
#include "astro/guiding.h"
#include "render/drawpixels.h"
#include "render/raster.h"

void DrawGuideView(CameraWindowState* state, const PixelBuffer* image) {
    if (!state || !image || image->columns < 1 || image->rows < 1) return;
    WindowHandle view = state->Guider.FrameView;
    HWND target = reinterpret_cast<HWND>(view);
    if (!target || !IsWindowVisible(target) || !IsWindowEnabled(target)) return;
    if (BeginScreenOutput(view)) {
        const PixelRect& client = OutputClientRect.pixels;
        double width = client.right - client.left + 1, height = client.bottom - client.top + 1;
        double scale = std::min(width / image->columns, height / image->rows);
        // The painters only read the buffer; their signature is shared with
        // the pixel editor's, which may change its state.
        PixelBuffer* pixels = const_cast<PixelBuffer*>(image);
        while (NextVisibleRect(nullptr)) {
            FillClipRect(0);   // black where the frame does not reach
            RenderPixelArray(state->Owner, client.left, client.top, client.right, client.bottom, scale, client.left,
                             client.top, image->columns, image->rows, pixels);
        }
    }
    EndScreenOutput();
}

void RedrawGuideCharts(CameraWindowState* state) {
    if (!state) return;
    for (WindowHandle chart : {state->Guider.RaChart, state->Guider.DecChart})
        if (chart) InvalidateRect(reinterpret_cast<HWND>(chart), nullptr, FALSE);
}
