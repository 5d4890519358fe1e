// The pixel and astro commands' modal parameter dialogs: one procedure for
// the templates "PixSubtraction", "PixTrapezoid", "PixPinBarrel",
// "PixColorAlign", "PixCombineLRGB", "AstOpenColor", "AstOpenDeviation"
// and "AstOpenSkew", and the "Select Pixel Array" list that the LRGB frame
// buttons open.
#pragma once

#include <windows.h>

#include "commands/pixeledits.h"
#include "core/editwindow.h"

// What one open parameter dialog works on: the opener fills the first three
// (the rest zero) and hands the record in as WM_INITDIALOG's parameter.
struct PixOperationState {
    EditingWindow* window;
    PixOperationValues* values;   // shown on opening, stored by Confirm
    uint32_t code;                // the init parameter: which template's rules
    Cell* frames[5];              // the LRGB frames' documents chosen so far
    bool locked;                  // the pin/barrel amounts are coupled
    bool ownedByDialog;           // made by the dialog itself, freed when it goes
    HBITMAP frameBitmaps[4];      // the LRGB frame buttons' faces, made on first use, freed with the dialog
};

// Opens `templateName` modally over `parent` with the init parameter
// `code` (16706, 17754, 16718, 17735, 16719, or 16715 for the three astro
// templates) working on `window`; `values` supplies what the template
// shows (reference array, LRGB frames kept from an earlier choice, the
// stacking parameters) and receives what Confirm stores. Answers what the
// template ends with: 0 for Escape; the chosen item; the packed amounts;
// 1; or the LRGB selection flags.
INT_PTR RunPixOperation(HWND parent, const char* templateName, uint32_t code, EditingWindow* window,
                        PixOperationValues* values);

// The procedure; WM_INITDIALOG's parameter is a PixOperationState that
// outlives the dialog. Opened by DialogBoxParam with a bare init code instead,
// it works on the parent's EditingWindow and a record of its own.
INT_PTR CALLBACK PixOperationProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// "PixSelection", "Select Pixel Array": one row per pixel array of the
// window's documents after a none row. 0 for Escape, -1 for the none row,
// else the chosen item.
INT_PTR RunPixSelection(HWND parent, EditingWindow* window);
// "PixStackup", "Pixel Array StackUp": the active document's pixel arrays
// in drawing order, reordered by dragging. 1 after Confirm stored the
// order, 0 for Escape.
INT_PTR RunPixStackup(HWND parent, EditingWindow* window);
// Their procedures; the init parameter is the EditingWindow.
INT_PTR CALLBACK PixSelectionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PixStackupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
