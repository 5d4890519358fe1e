// The native build's tab bars: each bar handle owns a list of tab texts, a
// selection and fixed-width tab rectangles (kFakeTabWidth pixels each, from
// x = 0), so tab code can be tested without a window system. Frames have
// rectangles set by the test. Only native tests include this.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/editwindow.h"

constexpr int kFakeTabWidth = 100;
constexpr int kFakeTabHeight = 20;

struct FakeTabBar {
    std::vector<std::string> texts;
    int selected = -1;
    int selectionsPosted = 0;   // TabBarPostSelect calls
};

struct TabBarFake {
    std::map<WindowHandle, FakeTabBar> bars;
    std::map<WindowHandle, ScreenRect> frames;   // FrameScreenRect answers
    int imagesShown = 0;                         // ShowTabDragImage calls
    int imagesHidden = 0;
    ScreenRect imageRect = {};                   // last place of the floating tab
    std::string imageText;
};

TabBarFake& TheTabBarFake();
void ResetTabBarFake();
// A new tab bar handle (an empty bar).
WindowHandle NewFakeTabBar();
// The texts of a bar's tabs, in order.
std::vector<std::string> FakeTabTexts(WindowHandle bar);
