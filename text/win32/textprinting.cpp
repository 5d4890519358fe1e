// The print dialog, the printer font and the pages of a text document.
#include "text/win32/textprinting.h"

#include <commdlg.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/editwindow.h"
#include "core/sound.h"
#include "text/textpaint.h"
#include "text/textprint.h"
#include "text/textviewhooks.h"

namespace {

// PD_RETURNDC makes the dialog hand back a device context in hDC, which the whole job is then
// drawn on.
constexpr DWORD kPrintDialogFlags = PD_RETURNDC | PD_NOSELECTION | PD_HIDEPRINTTOFILE | PD_NONETWORKBUTTON;
constexpr WORD kFirstPages = 1, kLastPages = 99, kPageLimit = 999;

// Kept between uses, so the dialog opens as it was left.
PRINTDLGA printDialog = {};

}  // namespace

// The fallback writes just the height and the face, so the caller must pass a zeroed LOGFONTA. A
// readable setting then replaces the whole structure, face included.
void ReadPrinterFont(LOGFONTA* font) {
    font->lfHeight = -ScreenFont.cellHeight;
    lstrcpynA(font->lfFaceName, ScreenFont.face.c_str(), LF_FACESIZE);
    int32_t f[13];
    std::string face;
    if (!ReadPrinterFontSetting(f, &face)) return;
    *font = LOGFONTA{f[0], f[1], f[2], f[3], f[4], BYTE(f[5]), BYTE(f[6]), BYTE(f[7]),
                     BYTE(f[8]), BYTE(f[9]), BYTE(f[10]), BYTE(f[11]), BYTE(f[12]), {}};
    lstrcpynA(font->lfFaceName, face.c_str(), LF_FACESIZE);
}

int PrintTextDocument(EditingWindow* window) {
    if (!window || !window->ActiveDataFile) return 0;
    printDialog.lStructSize = sizeof printDialog;
    printDialog.hwndOwner = reinterpret_cast<HWND>(window->Frame);
    // The flags are added, not assigned, so a page range chosen last time (PD_PAGENUMS) is still
    // set when the dialog opens again.
    printDialog.Flags |= kPrintDialogFlags;
    if (printDialog.nMinPage == 0 || printDialog.nMaxPage == 0) {
        printDialog.nFromPage = kFirstPages;
        printDialog.nToPage = kLastPages;
        printDialog.nMinPage = 1;
        printDialog.nMaxPage = kPageLimit;
    }
    if (!PrintDlgA(&printDialog)) return 0;
    HDC dc = printDialog.hDC;
    if (!dc) {
        PlayBeop();
        return 0;
    }
    LOGFONTA font = {};
    ReadPrinterFont(&font);
    HDC screen = GetDC(nullptr);
    font.lfHeight = PrinterFontHeight(font.lfHeight, GetDeviceCaps(dc, LOGPIXELSY), GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    HFONT printerFont = CreateFontIndirectA(&font);

    PrintCursor cursor = StartPrintLayout(window->ActiveDataFile);
    std::vector<PrintedLine> lines;
    // The trial layout runs on a copy, because LayoutNextPage moves the cursor it is given and the
    // real one must still stand at the start for page 1.
    PrintCursor probe = cursor;
    if (LayoutNextPage(probe, 1, 2, &lines)) {   // nothing to print: no job
        std::string name = PrintJobName(window->ActiveDataFile);
        DOCINFOA job = {};
        job.cbSize = sizeof job;
        job.lpszDocName = name.c_str();
        job.lpszDatatype = "Text";
        StartDocA(dc, &job);
        HGDIOBJ old = SelectObject(dc, printerFont);
        TEXTMETRICA metrics = {};
        GetTextMetricsA(dc, &metrics);
        // The metrics start zeroed, so a failed query would give a line height of 0; the layout
        // gets at least 1.
        int lineHeight = std::max(1, int(metrics.tmHeight));
        int pageHeight = GetDeviceCaps(dc, VERTRES);
        bool ranged = (printDialog.Flags & PD_PAGENUMS) != 0;
        for (int page = 1; LayoutNextPage(cursor, lineHeight, pageHeight, &lines); page++) {
            // Skipped pages are still laid out, since that is what moves the cursor on. With a
            // range of 3 to 4, pages 1 and 2 are laid out but not drawn.
            if (ranged && (page < printDialog.nFromPage || page > printDialog.nToPage)) continue;
            StartPage(dc);
            for (const PrintedLine& line : lines) TextOutA(dc, 0, line.y, line.text.c_str(), int(line.text.size()));
            EndPage(dc);
        }
        EndDoc(dc);
        // The old font goes back first, because GDI does not delete a font properly while it is
        // selected in a device context.
        SelectObject(dc, old);
    }
    DeleteObject(printerFont);
    DeleteDC(dc);
    // The structure outlives this call, so it must not keep the handle of the deleted context.
    printDialog.hDC = nullptr;
    return 1;
}
