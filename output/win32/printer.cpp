// The Windows form of the printer interface: the print set-up's device
// context and device mode (the shell's print dialog record), and raw
// spooler jobs. Each step is checked; a job whose step fails is deleted.
#include <windows.h>
#include <commdlg.h>
#include <winspool.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "output/printer.h"
#include "output/win32/printeroutput.h"

// The print set-up's dialog record, made by the shell's start-up.
extern PRINTDLGA PrintDialogState;

// An open spooler job; document is the job number that SetJob needs to delete it. The caller holds
// the record until EndRawPrinterJob closes the printer and frees it.
struct RawPrinterJob {
    HANDLE printer;
    DWORD document;
};

namespace {

// FORMAT_MESSAGE_IGNORE_INSERTS leaves marks such as %1 in the text, as there are no arguments to
// fill them. A code without a system text gives a sentence with its number.
std::string SystemMessage(DWORD code) {
    char text[1024] = "";
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                             MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
    if (n == 0) return "The printer reported error " + std::to_string(code) + ".";
    return std::string(text, n);
}

// Reads GetLastError, so it must run before any clean-up call, which could set another error. With
// a null failure nothing is recorded.
void Tell(PrinterFailure* failure, const char* caption) {
    if (!failure) return;
    failure->caption = caption;
    failure->message = SystemMessage(GetLastError());
}

}  // namespace

// Answers 0 and leaves caps untouched while no device context is held.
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

// A held device mode goes before the stored one. If it cannot be locked, the answer is 0 with an
// empty block, and the settings are not consulted.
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
    // Sized for the largest block, then cut to the length read; a count of zero or less leaves it
    // empty.
    block->resize(kDeviceModeLimit);
    const int n = ReadSettingsBlob("Printer Setup", block->data(), block->size());
    block->resize(size_t(n > 0 ? n : 0));
    return !block->empty();
}

// Opens the printer, the document and the page in that order. When a step fails, what is already
// open is closed in reverse and the answer is null.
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

// WritePrinter takes a DWORD count, so the bytes go in pieces of at most 2^30: 2.5 times 2^30
// bytes make two full pieces and one of 2^29. A short write continues from where it stopped, while
// one of 0 bytes is a failure, as the loop would not end otherwise. After a failure the job is
// still open and needs EndRawPrinterJob.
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
        // Deleted before the document is ended, since ending it completes the job for printing.
        SetJob(job->printer, job->document, 0, nullptr, JOB_CONTROL_DELETE);
        EndPagePrinter(job->printer);
        EndDocPrinter(job->printer);
        done = 0;
    } else {
        // Both calls run even if the first fails, so the document is ended in either case; one
        // failure is enough to make the answer 0.
        done &= EndPagePrinter(job->printer) ? 1 : 0;
        done &= EndDocPrinter(job->printer) ? 1 : 0;
    }
    ClosePrinter(job->printer);
    delete job;
    return done;
}

// A name longer than 63 characters does not fit with its NUL; the call then fails and the answer
// is empty.
std::string LogOnUserName() {
    char name[64] = "";
    DWORD size = sizeof name;
    if (!GetUserNameA(name, &size)) return "";
    return name;
}

// The context is borrowed from PrintDialogState, so ending a job does not delete it. PrinterSetup
// can delete it and must not run while a job is open.
struct PrinterPageJob {
    HDC dc;
};

// Without a device context the answer is null and failure is not filled in; the later failures do
// fill it.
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

// Copies the whole band to x, y pixel for pixel, without scaling. A failure leaves the job open,
// so EndPrinterPageJob is still needed.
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

// Frees the job on every path and answers 1 only when both page and document ended. A requested
// abort answers 0 and leaves failure as it was.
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

namespace {

std::vector<std::string> LocalPrinterNames() {
    std::vector<std::string> names;
    DWORD needed = 0, count = 0;
    // Without a buffer this call only reports the bytes needed, 0 when there is no printer to
    // list.
    EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
    if (needed == 0) return names;
    std::vector<BYTE> buffer(needed);
    // The list can grow between the two calls; the buffer is then too small and the answer is an
    // empty list.
    if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &count)) return names;
    const auto* info = reinterpret_cast<const PRINTER_INFO_4A*>(buffer.data());
    // The names point into buffer, so they are copied before it goes away.
    for (DWORD i = 0; i < count; i++)
        if (info[i].pPrinterName) names.emplace_back(info[i].pPrinterName);
    return names;
}

// The stored "Printer Setup" block as the held device mode, when none is
// held and the block is long enough to be one.
void RestoreStoredDeviceMode() {
    if (PrintDialogState.hDevMode) return;
    std::vector<char> stored(kDeviceModeLimit);
    const int n = ReadSettingsBlob("Printer Setup", stored.data(), stored.size());
    if (n <= 32) return;
    // The print dialog takes its device mode as a movable global block. Once in PrintDialogState
    // the block belongs there, and DropPrinter frees it.
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(n));
    if (!handle) return;
    if (void* data = GlobalLock(handle)) {
        std::memcpy(data, stored.data(), size_t(n));
        GlobalUnlock(handle);
        PrintDialogState.hDevMode = handle;
    } else {
        GlobalFree(handle);
    }
}

// A device context for the held device mode, its orientation forced for the
// orientation modes. The mode's field mask is 0 afterwards.
HDC CreateStoredPrinterContext(int mode) {
    HGLOBAL handle = PrintDialogState.hDevMode;
    const SIZE_T size = GlobalSize(handle);
    auto* deviceMode = static_cast<DEVMODEA*>(GlobalLock(handle));
    if (!deviceMode) return nullptr;
    HDC dc = nullptr;
    // A block too short for the fields the driver reads is not a device mode.
    if (size >= offsetof(DEVMODEA, dmOrientation) + sizeof deviceMode->dmOrientation) {
        if (mode == kPrinterSetupLandscape || mode == kPrinterSetupPortrait) {
            deviceMode->dmOrientation = mode == kPrinterSetupLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
            // Marks the orientation as the only field that is set.
            deviceMode->dmFields = DM_ORIENTATION;
        }
        const std::string printer = MatchPrinterName(LocalPrinterNames(), DeviceNameOf(deviceMode, size));
        dc = CreateDCA("WINSPOOL", printer.c_str(), nullptr, deviceMode);
        deviceMode->dmFields = 0;
    }
    GlobalUnlock(handle);
    return dc;
}

// The handles become null after their release, so a later PrinterSetup neither uses nor frees them
// again.
void DropPrinter() {
    if (PrintDialogState.hDC) DeleteDC(PrintDialogState.hDC);
    if (PrintDialogState.hDevMode) GlobalFree(PrintDialogState.hDevMode);
    if (PrintDialogState.hDevNames) GlobalFree(PrintDialogState.hDevNames);
    PrintDialogState.hDC = nullptr;
    PrintDialogState.hDevMode = PrintDialogState.hDevNames = nullptr;
}

}  // namespace

// Mode 0 tries the held device mode and falls back on the dialog, a negative mode tries it and
// never shows the dialog, and a positive mode goes straight to the dialog. An answer of 1 means
// that PrintDialogState holds a new context.
int PrinterSetup(HWND owner, int mode) {
    PRINTDLGA& state = PrintDialogState;
    // Set on each call, as the dialog writes its own result into Flags. PD_RETURNDC is what makes
    // it fill in hDC.
    state.Flags = PD_PRINTSETUP | PD_RETURNDC;
    RestoreStoredDeviceMode();
    if (mode <= 0 && state.hDevMode) {
        if (state.hDC) DeleteDC(state.hDC);
        state.hDC = CreateStoredPrinterContext(mode);
        if (state.hDC) return 1;
    }
    if (mode < 0) return 0;
    state.hwndOwner = owner;
    // The old context is put aside rather than deleted, so that a cancelled dialog can give it
    // back below.
    HDC previous = state.hDC;
    state.hDC = nullptr;
    if (state.hDevNames) GlobalFree(state.hDevNames);
    state.hDevNames = nullptr;
    if (PrintDlgA(&state) && state.hDC) {
        if (previous) DeleteDC(previous);
        return 1;
    }
    if (state.hDC) DeleteDC(state.hDC);
    state.hDC = previous;
    // After a plain cancel this is 0 and the set-up stays; another value means the dialog itself
    // failed.
    if (CommDlgExtendedError() != 0) {
        // The stored set-up is what the dialog refused: the next call starts
        // from the default printer.
        WriteSettingsBlob("Printer Setup", nullptr, 0);
        DropPrinter();
    }
    return 0;
}
