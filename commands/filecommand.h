// The File menu's items of a graphic view that turn the active document
// into output (Printer Out, Save Pixel Image, Gerber Out) or hand on to the
// frame (Exit). The writers and dialogs sit above commands/, so the
// dispatcher reaches them through this declaration; output/filecommand.cpp
// defines it.
#pragma once

#include <cstdint>

struct EditingWindow;

// Runs the File menu command: 1 when handled (also when a file dialog was
// escaped, except Printer Out's), 0 when refused (beep) or when the output
// failed (the user was told). The source is not looked at.
int OnGraphicFileCommand(EditingWindow* window, uint32_t code, int32_t source);
