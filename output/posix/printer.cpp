/*
 * Plays the printer in memory, with FakePrinter holding both the script and the record. Starting a
 * job appends an entry to jobs or pageJobs and hands out a handle with its index; sending and
 * ending use that index to add data or set the closing flags. Steps compare their name with
 * failAt, so a test can make one of them fail.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "output/posix/printer_fake.h"

PrinterFake FakePrinter;

// Holds an index and not a pointer, because the vector of jobs may move its entries as it grows.
struct RawPrinterJob {
    size_t index;
};

namespace {
// Handles live in a fixed array, so they stay valid without being freed. They are reused after a
// reset, when an old handle no longer means its old job.
RawPrinterJob fakeJobs[64];

bool Fails(const char* step, PrinterFailure* failure, const char* caption) {
    if (FakePrinter.failAt != step) return false;
    if (failure) {
        failure->caption = caption;
        failure->message = "The printer failed.";
    }
    return true;
}
}  // namespace

void ResetFakePrinter() { FakePrinter = PrinterFake{}; }

// A page of 8.5 by 11 inches at 600 dpi with a margin of 0.25 has 5100 by 6600 dots, offsets of
// 150 and a printable area of 4800 by 6300.
void SetFakePrinterPage(double width, double height, int dpi, double margin) {
    FakePrinter.hasDevice = true;
    PrinterCaps& c = FakePrinter.caps;
    c.LogPixelsX = c.LogPixelsY = dpi;
    c.PhysicalWidth = int32_t(std::lround(width * dpi));
    c.PhysicalHeight = int32_t(std::lround(height * dpi));
    c.PhysicalOffsetX = c.PhysicalOffsetY = int32_t(std::lround(margin * dpi));
    c.HorzRes = c.PhysicalWidth - 2 * c.PhysicalOffsetX;
    c.VertRes = c.PhysicalHeight - 2 * c.PhysicalOffsetY;
    c.RasterCaps = kRasterCapsBitmap64 | kRasterCapsDibToDevice;
}

int PrinterDeviceCaps(PrinterCaps* caps) {
    if (!FakePrinter.hasDevice) return 0;
    *caps = FakePrinter.caps;
    return 1;
}

int ReadPrinterDeviceMode(std::vector<char>* block) {
    *block = FakePrinter.deviceMode;
    return !block->empty();
}

RawPrinterJob* StartRawPrinterJob(const char* printerName, const void*, size_t, const char* jobName,
                                  PrinterFailure* failure) {
    // The steps are tried in the order of a real job, and a failure in one of them leaves no job
    // recorded.
    if (Fails("open", failure, "Open_Printer Failure") || Fails("startdoc", failure, "Start_Doc_Printer Failure") ||
        Fails("startpage", failure, "Start_Page_Printer Failure"))
        return nullptr;
    // Keeps the index within fakeJobs; this refusal leaves failure unfilled.
    if (FakePrinter.jobs.size() >= 64) return nullptr;
    FakePrinter.jobs.push_back({printerName ? printerName : "", jobName ? jobName : "", "", false, false});
    RawPrinterJob* job = &fakeJobs[FakePrinter.jobs.size() - 1];
    job->index = FakePrinter.jobs.size() - 1;
    return job;
}

int WriteRawPrinterJob(RawPrinterJob* job, const void* bytes, size_t count) {
    if (!job || FakePrinter.failAt == "write") return 0;
    FakePrinter.jobs[job->index].data.append(static_cast<const char*>(bytes), count);
    return 1;
}

int EndRawPrinterJob(RawPrinterJob* job, int abort) {
    if (!job) return 0;
    (abort ? FakePrinter.jobs[job->index].aborted : FakePrinter.jobs[job->index].ended) = true;
    return 1;
}

std::string LogOnUserName() {
    const char* name = std::getenv("USER");
    return name ? std::string(name).substr(0, 63) : "";
}

struct PrinterPageJob {
    size_t index;
};

namespace {
PrinterPageJob fakePageJobs[64];
}

PrinterPageJob* StartPrinterPageJob(const char* documentName, PrinterFailure* failure) {
    if (Fails("startdoc", failure, "Start_Doc Failure") || Fails("startpage", failure, "Start_Page Failure"))
        return nullptr;
    if (FakePrinter.pageJobs.size() >= 64) return nullptr;
    FakePrinter.pageJobs.push_back({documentName ? documentName : "", {}, false, false});
    PrinterPageJob* job = &fakePageJobs[FakePrinter.pageJobs.size() - 1];
    job->index = FakePrinter.pageJobs.size() - 1;
    return job;
}

int SendPrinterBand(PrinterPageJob* job, int32_t x, int32_t y, int32_t width, int32_t height, const void* header,
                    const void*, PrinterFailure* failure) {
    if (!job || Fails("band", failure, "Set_DIBits_To_Device Failure")) return 0;
    uint16_t bits;
    // In a bitmap info header the bit count follows the size, width and height of 4 bytes each and
    // the planes of 2, thus at byte 14. Copying it needs no alignment of the header.
    std::memcpy(&bits, static_cast<const char*>(header) + 14, 2);
    FakePrinter.pageJobs[job->index].bands.push_back({x, y, width, height, bits});
    return 1;
}

int EndPrinterPageJob(PrinterPageJob* job, int abort, PrinterFailure* failure) {
    if (!job) return 0;
    // An abort answers 0 although it was carried out, unlike EndRawPrinterJob, which answers 1 for
    // it.
    if (abort) {
        FakePrinter.pageJobs[job->index].aborted = true;
        return 0;
    }
    if (Fails("enddoc", failure, "End_Doc Failure")) {
        FakePrinter.pageJobs[job->index].aborted = true;
        return 0;
    }
    FakePrinter.pageJobs[job->index].ended = true;
    return 1;
}
