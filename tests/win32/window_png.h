// Screenshots in the Windows tests: a window copied off the screen into a
// PNG file, for the test output and the pictures in docs/.
#pragma once

#include <windows.h>

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

// Captures a window as it stands on the screen into a 24-bit PNG; 1 when
// written. The window must be in front: it is copied off the screen (Wine's
// PrintWindow leaves child windows out).
inline int WriteWindowPng(HWND frame, const std::string& path) {
    RECT r;
    GetWindowRect(frame, &r);
    int width = r.right - r.left, height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;   // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The frame is in front: copy it off the screen (Wine's PrintWindow
    // leaves child windows out).
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    int ok = 0;
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop pngInfo = png ? png_create_info_struct(png) : nullptr;
        if (png && pngInfo && !setjmp(png_jmpbuf(png))) {
            png_init_io(png, out);
            png_set_IHDR(png, pngInfo, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, pngInfo);
            std::vector<png_byte> row(size_t(width) * 3);
            for (int y = 0; y < height; y++) {
                const uint8_t* source = static_cast<const uint8_t*>(bits) + size_t(y) * size_t(width) * 4;
                for (int x = 0; x < width; x++) {   // BGRA to RGB
                    row[size_t(x) * 3] = source[x * 4 + 2];
                    row[size_t(x) * 3 + 1] = source[x * 4 + 1];
                    row[size_t(x) * 3 + 2] = source[x * 4];
                }
                png_write_row(png, row.data());
            }
            png_write_end(png, nullptr);
            ok = 1;
        }
        png_destroy_write_struct(&png, &pngInfo);
        std::fclose(out);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

