// The native build's status bar: scripted part rectangles and character
// width, and a record of every text drawn, tip set, tool moved and function
// pop-up made. Only native tests include this.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/editwindow.h"

struct StatusDrawing {
    int part;
    std::string text;       // DrawStatusPartText, or the left half
    std::string right;      // DrawStatusHalves: the right half
    bool hasBox;
    ScreenRect box;
    uint32_t colour;
};

struct StatusBarFake {
    ScreenRect parts[5] = {{0, 0, 200, 20}, {200, 0, 360, 20}, {360, 0, 450, 20}, {450, 0, 924, 20},
                           {924, 0, 1024, 20}};
    int charWidth = 8;
    std::vector<StatusDrawing> drawings;        // in order
    std::map<int, std::string> tips;            // tool id: last tip
    std::map<int, ScreenRect> tools;            // tool id: last rectangle
    int validations = 0;
    int layouts = 0;                            // LayoutStatusBar calls
    bool popupsWork = true;                     // OpenFunctionPopup succeeds
    std::vector<std::string> popupsOpened;      // texts of OpenFunctionPopup
    std::vector<std::string> popupTexts;        // texts of SetFunctionPopupText
};

StatusBarFake& TheStatusBarFake();
void ResetStatusBarFake();
