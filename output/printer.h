// What output needs of a printer: the measures of its page (the device
// capabilities the drivers read), a raw spooler job that PostScript is
// written into, and a page job that raster bands are copied into. The
// program's form (win32/) drives the Windows spooler and GDI; the native
// build links a recording fake (posix/, driven by printer_fake.h). Every
// call reports failure, and a failed job is aborted, never ended as done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Device capabilities of the printer's device context.
struct PrinterCaps {
    int32_t LogPixelsX = 0, LogPixelsY = 0;       // dots per inch
    int32_t HorzRes = 0, VertRes = 0;             // printable area, dots
    int32_t PhysicalWidth = 0, PhysicalHeight = 0;
    int32_t PhysicalOffsetX = 0, PhysicalOffsetY = 0;
    uint32_t RasterCaps = 0;
};
constexpr uint32_t kRasterCapsBitmap64 = 0x8;     // DIBs larger than 64 KB
constexpr uint32_t kRasterCapsDibToDevice = 0x200;

// The device-mode block of a printer set-up is copied into a buffer of this
// size; a larger block is not copied (the printer's defaults are used).
constexpr size_t kDeviceModeLimit = 12288;
constexpr size_t kDeviceNameLength = 32;   // the device name at the block's start

// The printer chosen by the print set-up: 1 with its capabilities when a
// device context is held, else 0.
int PrinterDeviceCaps(PrinterCaps* caps);
// The device name from the start of a device-mode block (at most 32
// characters, NUL or not); empty for a block shorter than the field.
std::string DeviceNameOf(const void* deviceMode, size_t size);

// The printer a stored device mode names: the first of the local printers
// whose name begins with the device name (compared without regard to case
// over the device name's length, since the device mode cuts long names to
// 31 characters), else the device name itself.
std::string MatchPrinterName(const std::vector<std::string>& localPrinters, const std::string& deviceName);

// The device-mode block of the print set-up: the one the print dialog holds,
// else the settings blob "Printer Setup". 1 when there is one.
int ReadPrinterDeviceMode(std::vector<char>* block);

// Which step of a job failed, and the system's text for it.
struct PrinterFailure {
    const char* caption = "";   // "Open_Printer Failure", ...
    std::string message;
};

struct RawPrinterJob;
// Opens the named printer for a raw job of the data type "RAW" and starts
// its document and page. Null on failure, with the failed step told.
RawPrinterJob* StartRawPrinterJob(const char* printerName, const void* deviceMode, size_t deviceModeSize,
                                  const char* jobName, PrinterFailure* failure);
// Sends bytes to the job: 1 when all were written.
int WriteRawPrinterJob(RawPrinterJob* job, const void* bytes, size_t count);
// Ends the page and the document and closes the printer: 1 when each step
// succeeded. With `abort` the document is deleted from the queue instead.
int EndRawPrinterJob(RawPrinterJob* job, int abort);

// The log-on name of the current user (at most 63 characters); empty when
// the system does not tell.
std::string LogOnUserName();

// A page job of raster bands: StartDoc (data type "Graphics Data") and
// StartPage on the print set-up's device context; each band is a bottom-up
// DIB (its 40-byte header and colour table, then the packed rows) copied to
// the page at (x, y) with SetDIBitsToDevice. Null, or 0, on failure.
struct PrinterPageJob;
PrinterPageJob* StartPrinterPageJob(const char* documentName, PrinterFailure* failure);
int SendPrinterBand(PrinterPageJob* job, int32_t x, int32_t y, int32_t width, int32_t height, const void* header,
                    const void* rows, PrinterFailure* failure);
// Ends the page and the document: 1 when both succeeded; with `abort` the
// document is abandoned instead.
int EndPrinterPageJob(PrinterPageJob* job, int abort, PrinterFailure* failure);
