// The dialog procedures of the dialogs/ folder and what their callers need:
// each is opened with DialogBoxParam, a template name of the resource
// script, the editing window's frame (or a window inside it) as owner and
// the init parameter the procedure documents.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "core/editwindow.h"

// Item property dialogs: init parameter the CommandCode. Place templates end
// with 1 or 0, edit templates with their result word or 0.
INT_PTR CALLBACK ItemPropertiesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// "EditComponent": init parameter a ComponentFields record (componentdialog.h),
// which holds the fields as confirmed; ends with 1 after Confirm wrote them
// into the DefaultComponent line, 0 otherwise (win32/component.cpp).
INT_PTR CALLBACK EditComponentProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// "ChooseColor": init parameter the colour 0xRRGGBB; ends with the chosen
// colour or -1.
INT_PTR CALLBACK ChooseColorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The shared parameter dialog: init parameter the ParameterCommand.
INT_PTR CALLBACK ParameterDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// "SelectLayer": init parameter 19539; ends with the layer or -1.
INT_PTR CALLBACK SelectLayerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The set-up templates "SetupLibraryFiles" (init 21318), "SetupHelpPath"
// (16211), "SetupGridSnaps" (21319) and "AutoRoute" (20033): each ends with
// 1 on Confirm and 0 on Escape (win32/setupdialogs.cpp).
INT_PTR CALLBACK SetupLibraryFilesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SetupHelpPathProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SetupGridSnapsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AutoRouteProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// "SetupLayers": init parameter 21324; ends with 1 after the rows were
// applied to the document, 0 on Escape (win32/layersetup.cpp).
INT_PTR CALLBACK SetupLayersProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// "FileParameters": init parameter 0; ends with 1 after Confirm stored the
// values, 0 on Escape (win32/fileparameters.cpp).
INT_PTR CALLBACK FileParametersProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// "BomOut": the bill of material and parts list files with their preview
// (dialogs/win32/bomout.cpp); 1 after "&Confirm", 0 after "&Escape".
INT_PTR CALLBACK BomOutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// "ResequenceComponents": TheResequenceParams shown and confirmed
// (dialogs/win32/resequence.cpp); 1 after "&Confirm", 0 after "&Escape".
INT_PTR CALLBACK ResequenceComponentsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Opens the modeless "GisData" tool window at the top-right corner of a GIS
// map window's frame (win32/gisdata.cpp). 1 when it opened.
int OpenGisDataWindow(EditingWindow* window);
// Opens the modeless "QueryItems" tool window beside the window's frame
// (win32/queryitems.cpp). 1 when it opened.
int OpenQueryItemsWindow(EditingWindow* window);
// Opens the modeless "QuerySequence" tool window in the same slot
// (win32/querysequence.cpp). 1 when it opened.
int OpenQuerySequenceWindow(EditingWindow* window);
// Opens the modeless "Capture" tool window over the view's bottom edge
// (win32/capture.cpp). 1 when it opened.
int OpenCaptureWindow(EditingWindow* window);
// Opens the modeless "QuickZoom" tool window, an overview of the window's
// document, at the frame's top-right corner (win32/quickzoom.cpp). 1 when
// it opened.
int OpenQuickZoomWindow(EditingWindow* window);
// Opens the modeless "PickComponents" browser beside the owner's view; it
// keeps its handle in the owner's tool windows while open. The components
// define it (components/win32/pickbrowser.cpp), above the dialogs. 1 when
// it opened.
int OpenPickComponentsWindow(EditingWindow* window);
// "EmbroideryBox": the thread colours window, modeless on the frame; init
// parameter the EditingWindow. It keeps its handle in the window's tool
// windows while open and closes on Cancel (win32/embroiderybox.cpp).
INT_PTR CALLBACK EmbroideryBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The EditingWindow of a dialog: the window data of the top-level window
// its owner chain leads to (an editing window's frame), or null.
EditingWindow* DialogEditingWindow(HWND dialog);
// The program icon on the dialog's class, as every dialog of the program has.
void SetDialogIcon(HWND dialog);
// Ends a modal dialog after a right click on it or its frame: posts the
// Escape command.
void PostEscape(HWND dialog);

// A tooltip control owned by the dialog with one tool for every child
// window, whose text the dialog gives when asked (TTN_NEEDTEXT, the tool id
// the child), a tip width of 420 pixels and a pop-down delay of 32767 ms.
// Answers the tooltip window, or null.
HWND CreateDialogTooltips(HWND dialog);
// A dialog with such tooltips passes its WM_NOTIFY here: a tool's text
// request whose id is a control's window gets the control's help text
// (ShowContextHelp). TRUE when the notice was such a request, else FALSE.
INT_PTR AnswerTooltipRequest(HWND dialog, LPARAM notice);
// The help text of the control named by the request's id (a window handle)
// in the dialog, for a tooltip control's TTN_NEEDTEXT: the entry's title and
// text, or the control's default title and the no-help sentence. 1 when an
// entry was found. The text stays valid until the next call. The shell
// defines it with its help list (shell/win32/contexthelp.cpp).
int ShowContextHelp(HWND dialog, NMTTDISPINFOA* request);

// Registers a dialog with the hover-help window while it is open (flag 1)
// and unregisters it (flag 0). The shell defines it with its status bar
// (shell/win32/statusbar.cpp).
int RegisterHoverHelp(HWND dialog, int flag);

// ---- The one-line cell editor ("Edit")

// What the caller of "Edit" hands over: the cell's rectangle on the screen
// and the text buffer (in: the text to edit; out: the edited text, cut to
// `size` - 1 characters).
struct EditPopupRequest {
    int32_t left, top, right, bottom;
    char* text;
    int size;
};
// Init parameter the request's address. The edit field lies exactly over
// the cell. Ends with the edited text's length on Enter, -1 on Escape or a
// right click.
INT_PTR CALLBACK EditPopupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
