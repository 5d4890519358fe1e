// What the start-up loads and makes through Win32 for the rest of the
// program: icons, cursors, menus, fonts with their text metrics and the
// print set-up record. Only Win32 code includes this. A resource that was
// missing leaves its handle null.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include "shell/optionsettings.h"

extern HICON FrameIcons[10];          // "a00" to "a09"; "a03" is also the tray icon
extern HICON LockIcon, UnlockIcon;    // "bLock", "bUnlk"
extern HICON AutoguiderIcons[4][3];   // "pba" row (0-3) column (0-2)
extern HICON UpFolderIcon;            // "bUpDir", 16 x 16
extern HCURSOR ArrowCursor;
extern HMENU EditorMenus[9];          // "qvTxt", "doDez", "deDir", "daDir", "viZer", "ziDor", "viDav", "daVud", "viVuz"
extern HMENU PopupMenuBar;            // "MenuPop"
// The pop-ups of "MenuPop", in order.
enum PopupMenuIndex { kPopupFileTab, kPopupTextWord, kPopupGraphic, kPopupTray, kPopupGridTool, kPopupLayerTool };
extern HMENU PopupMenus[6];

// The fonts of SharedFonts (the printer font's slot stays null), the
// system's menu font, and the text metrics of the screen, status, dialog
// and menu fonts, measured on the hidden window's device context.
extern HFONT SharedFontHandles[kSharedFontCount];
extern HFONT MenuFont;
extern TEXTMETRICA ScreenFontMetrics, StatusFontMetrics, DialogFontMetrics, MenuFontMetrics;

// The print set-up record: owner the hidden window, PD_PRINTSETUP |
// PD_RETURNDC.
extern PRINTDLGA PrintDialogState;
