// Frame rectangles on a monitor.
#include "shell/placement.h"

ScreenRect NewFramePlacement(const ScreenRect& monitor) {
    int width = (monitor.right - monitor.left) / 2;
    int height = (monitor.bottom - monitor.top) / 2;
    int left = monitor.left + width / 2;
    int top = monitor.top + height / 2;
    return ScreenRect{left, top, left + width, top + height};
}

int PlacementRect(int mode, const ScreenRect& monitor, const ScreenRect& stored, ScreenRect* frame, int* maximise) {
    int L = monitor.left, T = monitor.top, W = monitor.right - monitor.left, H = monitor.bottom - monitor.top;
    int x = 0, y = 0, w = 0, h = 0;
    *maximise = 0;
    switch (mode) {
    case 0: x = L + W / 4; y = T + H / 4; w = W / 2; h = H / 2; break;   // central quarter
    case 1:                                                             // left half
    case 3: x = L; y = T; w = W / 2; h = H; break;                      // dual left/right: this the left
    case 2: x = L + W / 2; y = T; w = W / 2; h = H; break;              // right half
    case 4: x = L; y = T; w = W; h = H; break;                          // full screen
    case 5:                                                             // top half
    case 7: x = L; y = T; w = W; h = H / 2; break;                      // dual top/bottom: this the top
    case 6: x = L; y = T + H / 2; w = W; h = H / 2; break;              // bottom half
    case 9:                                                             // the stored rectangle
        if (stored.right >= 240 && stored.bottom >= 160 && stored.left >= L && stored.top >= T &&
            stored.left + stored.right <= monitor.right && stored.top + stored.bottom <= monitor.bottom) {
            x = stored.left; y = stored.top; w = stored.right; h = stored.bottom;
            break;
        }
        [[fallthrough]];
    case 8: x = L + W / 4; y = T + H / 4; w = W / 2; h = H / 2; *maximise = 1; break;   // maximised
    case 10: {                                                          // three columns: this the right
        int d = H - 1200 > 0 ? H - 1200 : 0;
        x = monitor.right - W / 3; y = T + d; w = W / 3; h = H - d;
        break;
    }
    default:
        return 0;
    }
    *frame = ScreenRect{x, y, x + w, y + h};
    return 1;
}

int PlacementCompanionRects(int mode, const ScreenRect& monitor, ScreenRect companions[2]) {
    int L = monitor.left, T = monitor.top, W = monitor.right - monitor.left, H = monitor.bottom - monitor.top;
    switch (mode) {
    case 3:   // dual left/right: the other on the right
        companions[0] = ScreenRect{L + W / 2, T, L + W / 2 + W / 2, T + H};
        return 1;
    case 7:   // dual top/bottom: the other below
        companions[0] = ScreenRect{L, T + H / 2, L + W, T + H / 2 + H / 2};
        return 1;
    case 10: {   // three columns: the middle, then the left
        int d = H - 1200 > 0 ? H - 1200 : 0;
        companions[0] = ScreenRect{L + W / 3, T + d, L + W / 3 + (W - 2 * (W / 3)), T + H};
        companions[1] = ScreenRect{L, T + d, L + W / 3, T + H};
        return 2;
    }
    default:
        return 0;
    }
}
