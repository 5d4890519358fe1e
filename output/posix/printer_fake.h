// The native build's printer: a scripted device and spooler that record
// what the output drivers asked for. Only native tests include this.
#pragma once

#include <string>
#include <vector>

#include "output/printer.h"

struct PrinterFake {
    bool hasDevice = false;    // a device context is held
    PrinterCaps caps;
    std::vector<char> deviceMode;   // the print dialog's block; empty: none
    // The step that fails: "open", "startdoc", "startpage", "write", "band",
    // "enddoc" or "".
    std::string failAt;
    // What the spooler received.
    struct Job {
        std::string printer, name, data;
        bool ended = false, aborted = false;
    };
    std::vector<Job> jobs;
    // Raster page jobs: the document's name and each band sent.
    struct Band {
        int32_t x, y, width, height, bits;
    };
    struct PageJob {
        std::string name;
        std::vector<Band> bands;
        bool ended = false, aborted = false;
    };
    std::vector<PageJob> pageJobs;
};
extern PrinterFake FakePrinter;

// Resets the fake: no device, nothing recorded.
void ResetFakePrinter();
// A device of the page size (inches) and resolution, a printable area
// inset by `margin` inches on every side, portrait.
void SetFakePrinterPage(double width, double height, int dpi, double margin);
