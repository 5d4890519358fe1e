// TrueType text through GDI: a memory device context with a top-down 32-bit
// DIB section, the face created at the wanted cell height with grey
// anti-aliasing (ClearType's colour fringes would read as halo marks), and a
// world transform that turns and mirrors the text about its insertion point.
#include "render/truetype.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

int RenderTrueTypeText(TrueTypeText* job) {
    const bool draw = job->pixels != nullptr;   // else measured only
    const size_t count = draw ? size_t(job->width) * size_t(job->height) : 0;
    if (draw) std::fill_n(job->pixels, count, 0xFFFFFFu);
    job->widest = 0;
    if (!job->face || !job->face[0] || job->cellHeight < 1) return 0;
    if (draw && (job->width < 1 || job->height < 1)) return 0;

    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    HDC dc = CreateCompatibleDC(screen);
    if (screen) ReleaseDC(nullptr, screen);
    if (!dc) return 0;
    void* bits = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    if (draw) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = job->width;
        info.bmiHeader.biHeight = -job->height;   // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap || !bits) {
            if (bitmap) DeleteObject(bitmap);
            DeleteDC(dc);
            return 0;
        }
        oldBitmap = SelectObject(dc, bitmap);
        std::memset(bits, 0xFF, count * 4);
    }

    HFONT font = CreateFontA(-MulDiv(dpi, job->cellHeight, 72), 0, 0, 0, job->bold ? FW_BOLD : FW_NORMAL,
                             job->italic ? TRUE : FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, job->face);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);

    // Advances of the 256 codes: A + B + C where the font has ABC widths.
    int widths[256];
    ABC abc[256];
    if (GetCharABCWidthsA(dc, 0, 255, abc)) {
        for (int i = 0; i < 256; i++) widths[i] = abc[i].abcA + int(abc[i].abcB) + abc[i].abcC;
    } else if (!GetCharWidth32A(dc, 0, 255, widths)) {
        for (int i = 0; i < 256; i++) widths[i] = job->cellHeight / 2;
    }
    int letters = 0;
    for (int c = 'A'; c <= 'Z'; c++) letters += widths[c] + widths[c + 32];
    const double mono = letters / 52.0;

    // Turned counter-clockwise on screen (y down) about the insertion point,
    // flipped in x first when mirrored.
    SetGraphicsMode(dc, GM_ADVANCED);
    const double turn = job->rotation * 6.283185307179586;
    const double c = std::cos(turn), s = std::sin(turn), m = job->mirror ? -1.0 : 1.0;
    const double ox = job->originX, oy = job->originY;
    XFORM transform;
    transform.eM11 = FLOAT(m * c);
    transform.eM12 = FLOAT(-m * s);
    transform.eM21 = FLOAT(s);
    transform.eM22 = FLOAT(c);
    transform.eDx = FLOAT(ox - (ox * m * c + oy * s));
    transform.eDy = FLOAT(oy - (ox * -m * s + oy * c));
    SetWorldTransform(dc, &transform);

    double x = job->startX, y = job->startY;
    for (int i = 0; i < kTrueTypeTextLimit && job->text[i]; i++) {
        const unsigned char ch = (unsigned char)job->text[i];
        if (ch == 0xFF) {
            x = job->startX;
            y += job->lineStep;
            continue;
        }
        const double shift = job->mono ? (widths[ch] - mono) / 2 : 0.0;
        const char one = char(ch);
        if (draw) TextOutA(dc, int(std::lround(ox + x - shift)), int(std::lround(oy + y)), &one, 1);
        x += job->mono ? mono : widths[ch];
        job->widest = std::max(job->widest, x - job->startX);
    }
    if (draw) {
        GdiFlush();
        std::memcpy(job->pixels, bits, count * 4);
    }

    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    if (oldFont) SelectObject(dc, oldFont);
    if (font) DeleteObject(font);
    if (bitmap) {
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    return font ? 1 : 0;
}
