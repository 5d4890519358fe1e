// The File menu's output commands of the graphic views: Printer Out (the
// Printer Output dialog, then the output it chose), Save Pixel Image (with
// "Select Image" first when the document holds several pictures), Gerber
// Out (the Gerber Output dialog, then the files it set up) and Exit. The
// dialogs are reached through filecalls.h; every file is written through a
// temporary file beside the target, and a failed output answers 0 after
// telling the user.
#include "commands/filecommand.h"

#include <cstring>
#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "filters/pixelchain.h"
#include "format/backupcopies.h"
#include "format/chains.h"
#include "graphic/windowposts.h"
#include "output/filecalls.h"
#include "output/gerberwriter.h"
#include "output/outputfile.h"
#include "output/postscript.h"
#include "output/printer.h"
#include "output/rasterprint.h"
#include "platform/messagebox.h"
#include "resources/commandcodes.rh"

const char kGerberErrorCaption[] = "Quorvanta Gerber Error";
// The system's message box wraps each paragraph to its own width, so the
// sentences carry no line ends of their own.
const char kSlaveWindowText[] =
    "This function cannot be run from a \"slave\" window.\n\nTo continue with processing, you must close the "
    "current data file and re-open it in the \"master\" window beneath this one.";
const char kActiveSlaveText[] =
    "This function cannot be run with an active \"slave\" window.\n\nTo continue with processing, you must close "
    "the current slave window and re-invoke this function.";
const char kPrinterDriverErrorCaption[] = "Printer Driver Error";
const char kNoPrinterDcText[] = "Unable to acquire handle to DC for printer.";
const char kNoDibOutputText[] =
    "The specified print configuration does not\ncontain support for DIB output commands.\n\nQuorvanta cannot "
    "continue printing in this mode.";
const char kNoLargeDibText[] =
    "The specified print configuration does not\ncontain support for DIB's greater than 64Kb.\n\nQuorvanta cannot "
    "continue printing in this mode.";

namespace {

// The family of formats the save dialog's export list offers.
constexpr uint32_t kPixelArrayFamily = 0x70000;
constexpr uint32_t kDrawingImageFamily = 0xF0000;

void Tell(EditingWindow* window, const char* text, const char* caption) {
    ShowMessageBox(window->Frame, text, caption, kMessageBoxOk);
}

// The path with its file name's extension (from the last "." after the
// last separator) replaced, or the extension appended when it has none.
std::string WithExtension(const std::string& path, const char* extension) {
    const size_t name = path.find_last_of("\\/");
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (name != std::string::npos && dot < name)) return path + extension;
    return path.substr(0, dot) + extension;
}

// The printer for a printer output: the user may choose one when none is
// held. 1, or 0 after the message.
int HavePrinter(EditingWindow* window, PrinterCaps* caps) {
    if (PrinterDeviceCaps(caps) || (AcquirePrinter(window) && PrinterDeviceCaps(caps))) return 1;
    PlayOhOh();
    Tell(window, kNoPrinterDcText, kPrinterDriverErrorCaption);
    return 0;
}

// Asks for the file and writes the drawing into it. 1 when written, 0 when
// cancelled or failed (told).
int DrawingToFile(EditingWindow* window, OutputFileUse use, const char* extension, uint32_t saveTypeCode) {
    const std::string proposed = WithExtension(DocumentTitle(window->ActiveDataFile), extension);
    OutputFileChoice choice;
    if (!AskOutputFileName(window, use, proposed, saveTypeCode, &choice)) return 0;
    DrawingFileKind kind = kDrawingBmp;
    switch (use) {
    case kAskPostScript:
        kind = kDrawingPostScript;
        choice.path = WithExtension(choice.path, extension);
        break;
    case kAskPdf:
        kind = kDrawingPdf;
        choice.path = WithExtension(choice.path, extension);
        break;
    default:
        if (choice.typeCode == kFileTypePng) kind = kDrawingPng;
        else if (choice.typeCode == kFileTypePixelText) kind = kDrawingPixelText;
        else if (choice.typeCode == kFileTypeJpeg) kind = kDrawingJpeg;
        break;
    }
    RememberOutputFile(choice.path.c_str());
    return WriteDrawingFile(window, choice.path.c_str(), kind) == kExportWritten;
}

int PrinterOut(EditingWindow* window) {
    if (!window->ActiveDataFile) {
        ErrorBeep();
        return 0;
    }
    const int code = RunPrinterOutputDialog(window);
    if (code < 1) return 0;
    PrinterCaps caps;
    switch (code & 0x7F) {
    case kPixelFile: return DrawingToFile(window, kAskPlotImage, ".bmp", kDrawingImageFamily);
    case kPostScriptFile: return DrawingToFile(window, kAskPostScript, ".ps", 0);
    case kPdfFile: return DrawingToFile(window, kAskPdf, ".pdf", 0);
    case kPostScriptToPrinter:
        if (!HavePrinter(window, &caps)) return 0;
        return ExportDrawingPostScript(window, nullptr) != kExportFailed;
    default:
        if (!HavePrinter(window, &caps)) return 0;
        if (!(caps.RasterCaps & kRasterCapsDibToDevice) || !(caps.RasterCaps & kRasterCapsBitmap64)) {
            PlayOhOh();
            Tell(window, (caps.RasterCaps & kRasterCapsDibToDevice) ? kNoLargeDibText : kNoDibOutputText,
                 kPrinterDriverErrorCaption);
            return 0;
        }
        return PrintDrawingBands(window);
    }
}

int SavePixelImage(EditingWindow* window) {
    Cell* document = window->ActiveDataFile;
    if (!document) {
        ErrorBeep();
        return 0;
    }
    Cell* item = nullptr;
    int count = 0;
    for (Cell* m = NextMember(document); m != document; m = NextMember(m))
        if (m->tag == kItemPixelArray) {
            item = m;
            count++;
        }
    if (count > 1) item = ChoosePixelArrayItem(window);
    if (!item) return 1;
    PixelArrayCells cells;
    if (item->tag != kItemPixelArray || !IndexPixelArrayCells(&cells, item)) {
        PlayBeop();
        return 1;
    }
    char text[1024] = "";
    if (cells.name) CopyCellText(text, sizeof text, cells.name);
    const std::string name = text;
    const std::string documentFolder = FolderOf(DocumentTitle(document));
    // A name without a folder lies in the document's folder.
    std::string proposed = name;
    if (name.find_first_of("\\/") == std::string::npos) {
        const std::string path = DocumentTitle(document);
        proposed = documentFolder.empty() ? name : documentFolder + path[documentFolder.size()] + name;
    }
    OutputFileChoice choice;
    const uint16_t code = PixelImageTypeOf(NameOf(proposed.c_str()));
    if (!AskOutputFileName(window, kAskPixelImage, proposed, kPixelArrayFamily | code, &choice)) return 1;
    const uint16_t written = choice.typeCode ? choice.typeCode : code;
    // The image is renamed and marked saved only once the file is whole, so
    // a failed write leaves the document as it was.
    if (!WritePixelArrayFile(window, item, nullptr, choice.path.c_str(), written)) {
        PlayOhOh();
        return 0;
    }
    if (choice.rename) {
        const std::string folder = FolderOf(choice.path);
        const bool inDocumentFolder = !folder.empty() && strcasecmp(folder.c_str(), documentFolder.c_str()) == 0;
        const std::string renamed = inDocumentFolder ? NameOf(choice.path.c_str()) : choice.path;
        if (renamed != name && cells.name) {
            ReplaceCellText(cells.name, renamed.c_str());
            SetModified(document, 1);
        }
    }
    return 1;
}

int GerberOut(EditingWindow* window) {
    if (!window->ActiveDataFile) {
        ErrorBeep();
        return 0;
    }
    if (window->LinkedWindow || window->LogWindow) {
        PlayBeop();
        Tell(window, window->LinkedWindow ? kSlaveWindowText : kActiveSlaveText, kGerberErrorCaption);
        return 0;
    }
    if (!RunGerberOutputDialog(window)) return 1;
    // A file that could not be written has been told; the command is handled.
    RunGerberOutput(window);
    return 1;
}

}  // namespace

int OnGraphicFileCommand(EditingWindow* window, uint32_t code, int32_t) {
    if (!window) return 0;
    switch (code) {
    case 0: return 1;
    case CMD_FILE_PRINT: return PrinterOut(window);
    case CMD_FILE_SAVE_PIXEL_IMAGE: return SavePixelImage(window);
    case CMD_FILE_GERBER_OUT: return GerberOut(window);
    case CMD_FILE_EXIT: PostFrameCommandOf(window, CMD_FILE_EXIT, 0); return 1;
    default:
        // The reports and BOM In and Out start in the dispatcher; what
        // comes here is no command of this menu.
        ErrorBeep();
        return 0;
    }
}
