// The output writers on the large board of the repaint benchmark (272,000
// items, 20 x 12 inches): its PDF and its PostScript, its 300-dpi PNG export
// in 8 MB bands, and its print on a fake 600-dpi device scaled to 8.5 x 11
// inches in 1 MB bands. The goals: each vector file in at most a fifth of
// the time ghostscript takes to draw that PDF at 300 dpi (measured apart,
// by hand), the PNG no slower than that drawing, the print within 2 s.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/largeboard.h"
#include "core/bufferedfile.h"
#include "output/imageexport.h"
#include "output/pdf.h"
#include "output/posix/printer_fake.h"
#include "output/postscript.h"
#include "output/printsetup.h"
#include "output/rasterprint.h"

namespace {

using largeboard::Board;
using largeboard::TheBoard;

// Sets the board's Print record: the Flags word and the Scaling.
void SetPrint(Cell* head, uint32_t flags, double scaling) {
    GetHeaderSubCell(head, kHeaderKeyPrint, kPrintFlagsTag)->a.u32[0] = flags;
    GetHeaderSubCell(head, kHeaderKeyPrint, kPrintScalingTag)->a.d = scaling;
}

template <int (*Export)(EditingWindow*, BufferedFile*)>
void WriteFile(benchmark::State& state, uint32_t flags, double scaling, const char* name) {
    Board& b = TheBoard();
    SetPrint(b.window->ActiveDataFile, flags, scaling);
    BufferedFile* file = NewBufferedFile();
    const std::string path = std::string("/tmp/qv-output-bench-") + name;
    for (auto _ : state) {
        OpenWriteFile(file, path.c_str());
        if (Export(b.window, file) != kExportWritten) state.SkipWithError("the export failed");
        FlushFile(file);
        CloseFile(file);
    }
    FreeBufferedFile(file);
}

void BM_OutputPdf(benchmark::State& state) { WriteFile<ExportDrawingPdf>(state, 0x04180003, 1, "board.pdf"); }
BENCHMARK(BM_OutputPdf)->Unit(benchmark::kMillisecond);

void BM_OutputPostScript(benchmark::State& state) {
    WriteFile<ExportDrawingPostScript>(state, 0x03180003, 1, "board.ps");
}
BENCHMARK(BM_OutputPostScript)->Unit(benchmark::kMillisecond);

void BM_OutputPng300(benchmark::State& state) { WriteFile<ExportDrawingPng>(state, 0x01180003, 300, "board.png"); }
BENCHMARK(BM_OutputPng300)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OutputPrintLetter600(benchmark::State& state) {
    Board& b = TheBoard();
    SetPrint(b.window->ActiveDataFile, 0x0018000F, 1);   // the whole file scaled to the page
    for (auto _ : state) {
        ResetFakePrinter();
        SetFakePrinterPage(8.5, 11, 600, 0.25);
        if (!PrintDrawingBands(b.window)) state.SkipWithError("the print failed");
    }
}
BENCHMARK(BM_OutputPrintLetter600)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
