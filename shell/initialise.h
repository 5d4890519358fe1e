// The first tick's start-up (InitialiseApplication, declared in
// shell/startup.h): the readers of the settings it applies to the first
// editing window, the trace that lets tests see what ran in which order,
// and what it asks of the window system: resources, fonts, view classes and
// the help windows. The Win32
// share is in shell/win32/initialise.cpp; natively the recording fake of
// shell/posix/windowsystem.cpp answers.
#pragma once

#include <string>
#include <vector>

#include "core/editwindow.h"
#include "shell/optionsettings.h"

// ---- The window settings of the first record

// "Window Editor": a first character "1" to "8" gives that kind, else the
// names "Txt" 1, "Pcb" 2, "Sch" 3, "Dwg" 4, "Emb" 5, "Gis" 6, "Pix" 7, "Ast"
// 8 (letter case aside); anything else gives 2.
int EditorKindOfSetting(const char* value);

// "Window Screen": the low three bits of the first character, within 1 and
// the monitor count; answers the monitor index (that number less one).
// -1 for an empty value (nothing to change).
int MonitorOfSetting(const char* value, int monitorCount);

// "Window Position" (exact case) into the record's position mode, and for a
// value beginning with a digit mode 9 with the placement rectangle (left,
// top, width, height). An empty value leaves the record as it is.
void ApplyWindowPosition(EditingWindow* record, const char* value);

// The eight Gerber import keys and the values written when none is set.
struct GerberImportDefault {
    const char* key;
    const char* value;
};
extern const GerberImportDefault kGerberImportDefaults[8];

// ---- A trace of the steps, for tests: while set, each step appends its
// name in order.
extern std::vector<std::string>* InitialisationTrace;

// ---- What the start-up asks of the window system.

// The arrow cursor, the icons ("a00" to "a09", "bLock", "bUnlk", the
// "pba" row-column icons, "bUpDir"), the nine editor menus and "MenuPop"
// with its six pop-ups. A resource that is missing leaves its handle empty.
void LoadStartupResources();
// The screen's vertical pixels per inch (LOGPIXELSY), 96 when unknown.
int ScreenPixelsPerInchY();
// The print set-up record owned by the hidden window.
void PreparePrintSetup();
// Creates the fonts of SharedFonts (the printer font stays a description)
// and the system's menu font, and measures the text metrics of the screen,
// status, dialog and menu fonts.
void CreateSharedFonts();
// Registers "QuorTxt" and the eight graphic view classes.
void RegisterViewClasses();
// Makes and destroys one tool-tip window, so that the common controls are
// ready before the first dialog.
void PrepareToolTips();
// Creates the modeless "ContextHelp" and "MenuHelp" windows under the
// hidden window.
void CreateHelpWindows();
// Gives the keyboard focus to the record's frame.
void FocusEditingWindow(EditingWindow* record);
