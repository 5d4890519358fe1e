// The windows that the File menu's output commands open on Windows: the
// save dialogs with the export filter list of the save hook, the printer
// set-up, the Printer Output and Gerber Output dialogs, "Select Image" and
// the recent-file list.
#include <windows.h>
#include <commdlg.h>

#include <cstring>
#include <string>

#include "commands/pixeledits.h"
#include "core/sound.h"
#include "output/filecalls.h"
#include "output/win32/gerberout.h"
#include "output/win32/printeroutput.h"
#include "resources/commandcodes.rh"
#include "shell/filedialogs.h"
#include "shell/recentlists.h"
#include "shell/win32/filedialogs.h"
#include "shell/win32/initialise.h"
#include "shell/win32/quicklaunch.h"

namespace {

// The filter index each dialog was left with, for the rest of the run.
DWORD PixelImageFilterIndex = 7;
DWORD PlotImageFilterIndex = 1;
DWORD PostScriptFilterIndex = 1;
DWORD PdfFilterIndex = 1;

// Each entry is a label and its patterns, both ended by a zero. The last written zero and the
// literal's own terminator together make the double zero that ends the list.
const char kPlotImageFilters[] = "Pixel Array Files\0*.bmp;*.jpg;*.png;*.zuv\0All Files (*.*)\0*.*\0";
const char kPostScriptFilters[] = "PostScript Files\0*.ps;*.eps\0All Files (*.*)\0*.*\0";
const char kPdfFilters[] = "PDF Files\0*.pdf\0All Files (*.*)\0*.*\0";

}  // namespace

// Runs the save dialog for one kind of output, starting from the proposed path. Returns 1 with
// `choice` filled in, or 0 with it untouched when the dialog is cancelled or fails.
int AskOutputFileName(EditingWindow* window, OutputFileUse use, const std::string& proposed, uint32_t saveTypeCode,
                      OutputFileChoice* choice) {
    // Static, so the text is built on the first call and the pointer taken from it below stays
    // valid.
    static const std::string generalFilters = FrameFilterText(kSaveAsFilters);
    // The start values are those for PDF, which is why its case below only breaks.
    DWORD* index = &PdfFilterIndex;
    const char* filters = kPdfFilters;
    bool withExports = false;
    switch (use) {
    case kAskPixelImage: index = &PixelImageFilterIndex, filters = generalFilters.c_str(), withExports = true; break;
    case kAskPlotImage: index = &PlotImageFilterIndex, filters = kPlotImageFilters, withExports = true; break;
    case kAskPostScript: index = &PostScriptFilterIndex, filters = kPostScriptFilters; break;
    case kAskPdf: break;
    }
    // Splits at the last backslash: "C:\out\plot.bmp" gives folder "C:\out" and name "plot.bmp".
    // Without a backslash the folder is empty and the whole text is the name.
    const size_t slash = proposed.rfind('\\');
    const std::string folder = slash == std::string::npos ? std::string() : proposed.substr(0, slash);
    char name[1024];
    // Copies at most 1023 or 255 characters plus the terminator, cutting a longer name. The same
    // limits go into nMaxFile below.
    lstrcpynA(name, slash == std::string::npos ? proposed.c_str() : proposed.c_str() + slash + 1,
              use == kAskPixelImage ? 1024 : 256);
    // Both globals must be set before the dialog opens. What they hold when it returns goes into
    // `choice`.
    SaveFileTypeCode = saveTypeCode;
    RenameCurrentFile = 0;
    OPENFILENAMEA request = {};
    request.lStructSize = sizeof request;
    request.hwndOwner = Hwnd(use == kAskPixelImage ? window->Frame : window->View);
    request.hInstance = ProgramInstance();
    request.lpstrFilter = filters;
    request.nFilterIndex = *index;
    request.lpstrFile = name;
    request.nMaxFile = use == kAskPixelImage ? 1024 : 256;
    request.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    request.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLEHOOK;
    request.lpfnHook = SaveDialogHook;
    if (withExports) {
        request.Flags |= OFN_ENABLETEMPLATE;
        request.lpTemplateName = "ExportFiltersChild";
    }
    const BOOL confirmed = GetSaveFileNameA(&request);
    *index = request.nFilterIndex;
    // The filter index was stored just above, so it is remembered after a cancel too.
    if (!confirmed) return 0;
    choice->path = name;
    choice->typeCode = withExports ? uint16_t(SaveFileTypeCode & 0xFFFF) : 0;
    // For a plot image the upper 16 bits must come back unchanged, otherwise the type code is 0.
    // Starting from 0x00020001, a result of 0x00020005 gives 5 and 0x00030005 gives 0.
    if (use == kAskPlotImage && (SaveFileTypeCode >> 16) != (saveTypeCode >> 16)) choice->typeCode = 0;
    choice->rename = RenameCurrentFile;
    return 1;
}

int RunPrinterOutputDialog(EditingWindow* window) {
    // The dialog's result is passed on as it is, including the -1 that DialogBoxParamA returns
    // when it cannot open the dialog.
    return int(DialogBoxParamA(ProgramInstance(), "PlotterOut", Hwnd(window->Frame), PlotterOutProc, CMD_FILE_PRINT));
}

int RunGerberOutputDialog(EditingWindow* window) {
    const INT_PTR answer =
        DialogBoxParamA(ProgramInstance(), "GerberOut", Hwnd(window->Frame), GerberOutProc, CMD_FILE_GERBER_OUT);
    // Only an answer of 1 counts as success, so the -1 of a dialog that failed to open becomes 0.
    return answer == 1;
}

// Borrows the array subtraction dialog as a chooser, with the current pixel array as the
// reference, and takes the dialog's result as the chosen cell.
Cell* ChoosePixelArrayItem(EditingWindow* window) {
    PixOperationValues values{};
    values.referenceArray = window->CurrentPixelArray;
    return reinterpret_cast<Cell*>(RunPixOperationDialog(window, CMD_ARRAY_SUBTRACTION, &values));
}

int AcquirePrinter(EditingWindow* window) {
    // A device context already held is enough; the set-up runs only when there is none.
    return PrintDialogState.hDC || PrinterSetup(Hwnd(window->Frame), kPrinterSetupStoredOrDialog);
}

void RememberOutputFile(const char* path) { AddRecentFile(path); }
