// What the File menu's output commands ask of the windows: the save
// dialogs with their remembered filter indexes and export filter list, the
// Printer Output and Gerber Output dialogs, the choice among several
// images, the printer set-up and the recent-file list. The Windows forms
// live where their dialogs are (shell/win32/outputcalls.cpp); natively a
// scripted stand-in answers (output/posix/filecalls_fake.h).
#pragma once

#include <cstdint>
#include <string>

#include "core/cell.h"

struct EditingWindow;

// The save dialogs of the output commands.
enum OutputFileUse {
    kAskPixelImage,   // Save Pixel Image: the general file types, export filters, rename box
    kAskPlotImage,    // a drawing as an image file: "Pixel Array Files", export filters
    kAskPostScript,   // "PostScript Files"
    kAskPdf,          // "PDF Files"
};

// What a confirmed save dialog chose.
struct OutputFileChoice {
    std::string path;
    uint16_t typeCode = 0;   // the export filter's FileTypeCode; 0 when untouched
    int rename = 0;          // Save Pixel Image: "Rename current file:" was ticked
};

// Runs the save dialog of the use, proposing `proposed` (a full path) and
// offering `saveTypeCode` ((family << 16) | FileTypeCode) in the export
// filter list. 1 with the choice when confirmed, 0 when cancelled. The
// filter index the user leaves with is remembered for the run either way.
int AskOutputFileName(EditingWindow* window, OutputFileUse use, const std::string& proposed, uint32_t saveTypeCode,
                      OutputFileChoice* choice);

// The Printer Output dialog on the window's active document: 0 escaped,
// 1 to 4 the output type chosen, 128 the bitmap to the printer.
int RunPrinterOutputDialog(EditingWindow* window);
// The Gerber Output dialog: 1 when its set-up was stored, 0 when escaped.
int RunGerberOutputDialog(EditingWindow* window);
// "Select Image": one of the document's PixelArray items, null when escaped.
Cell* ChoosePixelArrayItem(EditingWindow* window);
// Lets the user choose a printer when the print set-up holds no device
// context. 1 when one is held afterwards.
int AcquirePrinter(EditingWindow* window);
// Puts an output file's path onto the recent-file list.
void RememberOutputFile(const char* path);
