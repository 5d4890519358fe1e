// Helpers the Windows window tests share: what a real window shows and holds,
// and the start-up share that frames need.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/strokefont.h"
#include "shell/initialise.h"
#include "shell/monitors.h"
#include "shell/optionsettings.h"
#include "shell/pictures.h"

inline std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// The texts of a tab control's tabs, left to right.
inline std::vector<std::string> TabTexts(HWND bar) {
    std::vector<std::string> texts;
    int count = int(SendMessageA(bar, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; i++) {
        char text[260] = {};
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(bar, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
        texts.push_back(text);
    }
    return texts;
}

// The start-up's share that frames need: resources, fonts, view classes and
// the built-in pictures, made once for the whole binary.
inline void PrepareFrames() {
    static bool done = false;
    if (done) return;
    done = true;
    BuildMonitorTable();
    LoadStartupResources();
    ReadFontSettings(96);
    CreateSharedFonts();
    RegisterViewClasses();
    BuildLegacyStrokeFont();
    BuildDefaultStrokeFont();
    BuildBuiltInPictures();
}

// The top-left width x height pixels of the window's client area as the
// system holds them, 0x00RRGGBB top-down.
inline std::vector<uint32_t> Screenshot(HWND window, int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC windowDc = GetDC(window);
    HDC memory = CreateCompatibleDC(windowDc);
    HBITMAP section = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, section);
    BitBlt(memory, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<uint32_t> pixels(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + width * height);
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(window, windowDc);
    return pixels;
}
