// A view without a painter of its own: the kind's built-in picture or the
// background.
#include "shell/win32/emptyview.h"

#include <vector>

#include "core/datafile.h"
#include "render/pictures.h"
#include "render/raster.h"
#include "shell/win32/frame.h"

// Paints one view in answer to WM_PAINT. The view's parent frame leads to its record and so to the
// editor kind; a graphic kind is drawn into a memory canvas and copied to the screen in one call,
// and the rest gets the window background.
void PaintEmptyView(HWND view) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(view, &paint);
    RECT client;
    GetClientRect(view, &client);
    HWND frame = GetParent(view);
    EditingWindow* window = frame ? RecordOf(frame) : nullptr;
    int kind = window ? EditorKindOf(window) : 0;
    // The size test also keeps a view without area from giving an empty pixel buffer and a last
    // row of -1.
    if (kind >= kEditorPcb && client.right > 0 && client.bottom > 0) {   // a graphic kind
        std::vector<uint32_t> pixels(size_t(client.right) * size_t(client.bottom));
        Canvas canvas = {};
        canvas.transparent = -1;
        canvas.pixels = pixels.data();
        canvas.lastRow = client.bottom - 1;
        canvas.lastColumn = client.right - 1;
        // Bytes per row: a client width of 100 gives 400, which already meets the four-byte row
        // alignment of a DIB.
        canvas.stride = client.right * 4;
        CanvasClear(&canvas);
        PaintBuiltInPicture(&canvas, kind, ScreenRect{0, 0, client.right, client.bottom});
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = client.right;
        info.bmiHeader.biHeight = client.bottom;   // bottom-up, as the canvas counts its rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, DWORD(client.right), DWORD(client.bottom), 0, 0, 0, UINT(client.bottom),
                          pixels.data(), &info, DIB_RGB_COLORS);
    } else {
        FillRect(dc, &client, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    }
    EndPaint(view, &paint);
}
