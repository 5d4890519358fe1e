// The Windows form of the printer interface: the print set-up's device
// context and device mode (the shell's print dialog record), and raw
// spooler jobs. Each step is checked; a job whose step fails is deleted.
#include <windows.h>
#include <commdlg.h>
#include <winspool.h>

#include <cstring>
#include <vector>

#include "core/settings.h"
#include "output/printer.h"
#include "output/win32/printeroutput.h"

// The print set-up's dialog record, made by the shell's start-up.
extern PRINTDLGA PrintDialogState;

struct RawPrinterJob {
    HANDLE printer;
    DWORD document;
};

namespace {

std::string SystemMessage(DWORD code) {
    char text[1024] = "";
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                             MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
    if (n == 0) return "The printer reported error " + std::to_string(code) + ".";
    return std::string(text, n);
}

void Tell(PrinterFailure* failure, const char* caption) {
    if (!failure) return;
    failure->caption = caption;
    failure->message = SystemMessage(GetLastError());
}

}  // namespace

int PrinterDeviceCaps(PrinterCaps* caps) {
    HDC dc = PrintDialogState.hDC;
    if (!dc) return 0;
    caps->LogPixelsX = GetDeviceCaps(dc, LOGPIXELSX);
    caps->LogPixelsY = GetDeviceCaps(dc, LOGPIXELSY);
    caps->HorzRes = GetDeviceCaps(dc, HORZRES);
    caps->VertRes = GetDeviceCaps(dc, VERTRES);
    caps->PhysicalWidth = GetDeviceCaps(dc, PHYSICALWIDTH);
    caps->PhysicalHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
    caps->PhysicalOffsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
    caps->PhysicalOffsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    caps->RasterCaps = uint32_t(GetDeviceCaps(dc, RASTERCAPS));
    return 1;
}

int ReadPrinterDeviceMode(std::vector<char>* block) {
    block->clear();
    if (HGLOBAL handle = PrintDialogState.hDevMode) {
        const SIZE_T size = GlobalSize(handle);
        if (const void* data = GlobalLock(handle)) {
            block->assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
            GlobalUnlock(handle);
        }
        return !block->empty();
    }
    block->resize(kDeviceModeLimit);
    const int n = ReadSettingsBlob("Printer Setup", block->data(), block->size());
    block->resize(size_t(n > 0 ? n : 0));
    return !block->empty();
}

RawPrinterJob* StartRawPrinterJob(const char* printerName, const void* deviceMode, size_t, const char* jobName,
                                  PrinterFailure* failure) {
    PRINTER_DEFAULTSA defaults = {};
    defaults.pDatatype = const_cast<char*>("RAW");
    defaults.pDevMode = static_cast<DEVMODEA*>(const_cast<void*>(deviceMode));
    defaults.DesiredAccess = PRINTER_ACCESS_USE;
    HANDLE printer = nullptr;
    if (!OpenPrinterA(const_cast<char*>(printerName), &printer, &defaults)) {
        Tell(failure, "Open_Printer Failure");
        return nullptr;
    }
    DOC_INFO_1A info = {};
    info.pDocName = const_cast<char*>(jobName);
    info.pDatatype = const_cast<char*>("RAW");
    const DWORD document = StartDocPrinterA(printer, 1, reinterpret_cast<BYTE*>(&info));
    if (!document) {
        Tell(failure, "Start_Doc_Printer Failure");
        ClosePrinter(printer);
        return nullptr;
    }
    if (!StartPagePrinter(printer)) {
        Tell(failure, "Start_Page_Printer Failure");
        EndDocPrinter(printer);
        ClosePrinter(printer);
        return nullptr;
    }
    return new RawPrinterJob{printer, document};
}

int WriteRawPrinterJob(RawPrinterJob* job, const void* bytes, size_t count) {
    if (!job) return 0;
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        DWORD written = 0;
        const DWORD piece = DWORD(count > 1u << 30 ? 1u << 30 : count);
        if (!WritePrinter(job->printer, const_cast<char*>(p), piece, &written) || written == 0) return 0;
        p += written;
        count -= written;
    }
    return 1;
}

int EndRawPrinterJob(RawPrinterJob* job, int abort) {
    if (!job) return 0;
    int done = 1;
    if (abort) {
        SetJob(job->printer, job->document, 0, nullptr, JOB_CONTROL_DELETE);
        EndPagePrinter(job->printer);
        EndDocPrinter(job->printer);
        done = 0;
    } else {
        done &= EndPagePrinter(job->printer) ? 1 : 0;
        done &= EndDocPrinter(job->printer) ? 1 : 0;
    }
    ClosePrinter(job->printer);
    delete job;
    return done;
}

std::string LogOnUserName() {
    char name[64] = "";
    DWORD size = sizeof name;
    if (!GetUserNameA(name, &size)) return "";
    return name;
}

struct PrinterPageJob {
    HDC dc;
};

PrinterPageJob* StartPrinterPageJob(const char* documentName, PrinterFailure* failure) {
    HDC dc = PrintDialogState.hDC;
    if (!dc) return nullptr;
    DOCINFOA info = {};
    info.cbSize = sizeof info;
    info.lpszDocName = documentName;
    info.lpszDatatype = "Graphics Data";
    if (StartDocA(dc, &info) <= 0) {
        Tell(failure, "Start_Doc Failure");
        return nullptr;
    }
    if (StartPage(dc) <= 0) {
        Tell(failure, "Start_Page Failure");
        AbortDoc(dc);
        return nullptr;
    }
    return new PrinterPageJob{dc};
}

int SendPrinterBand(PrinterPageJob* job, int32_t x, int32_t y, int32_t width, int32_t height, const void* header,
                    const void* rows, PrinterFailure* failure) {
    if (!job) return 0;
    const int lines = SetDIBitsToDevice(job->dc, x, y, DWORD(width), DWORD(height), 0, 0, 0, UINT(height), rows,
                                        static_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS);
    if (lines <= 0) {
        Tell(failure, "Set_DIBits_To_Device Failure");
        return 0;
    }
    return 1;
}

int EndPrinterPageJob(PrinterPageJob* job, int abort, PrinterFailure* failure) {
    if (!job) return 0;
    int done = 0;
    if (abort) {
        AbortDoc(job->dc);
    } else if (EndPage(job->dc) <= 0) {
        Tell(failure, "End_Page Failure");
        AbortDoc(job->dc);
    } else if (EndDoc(job->dc) <= 0) {
        Tell(failure, "End_Doc Failure");
    } else {
        done = 1;
    }
    delete job;
    return done;
}

int AcquirePrinterDialog(HWND owner) {
    PrintDialogState.hwndOwner = owner;
    PrintDialogState.Flags = PD_PRINTSETUP | PD_RETURNDC;
    HDC previous = PrintDialogState.hDC;
    PrintDialogState.hDC = nullptr;
    if (!PrintDlgA(&PrintDialogState) || !PrintDialogState.hDC) {
        PrintDialogState.hDC = previous;
        return 0;
    }
    if (previous) DeleteDC(previous);
    return 1;
}
