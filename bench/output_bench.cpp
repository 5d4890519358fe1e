// The output writers on the large board of the repaint benchmark (272,000
// items, 20 x 12 inches): its PDF and its PostScript, its 300-dpi PNG export
// in 8 MB bands, and its print on a fake 600-dpi device scaled to 8.5 x 11
// inches in 1 MB bands; the Printer Output dialog's preview into 800 x 600.
// ghostscript's drawing of the board's PDF at 300 dpi into a PNG runs in the
// same set (skipped without gs, and reported when the page it draws is
// blank), so that the figures compare within one run:
// each vector file in at most a fifth of that time, the PNG no slower than
// it, the print within 2 s, the preview under 100 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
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

void BM_OutputPreview800x600(benchmark::State& state) {
    Board& b = TheBoard();
    const uint32_t flags = 0x04180003;   // the PDF of the whole file, as the dialog previews it
    SetPrint(b.window->ActiveDataFile, flags, 1);
    for (auto _ : state) {
        std::vector<uint8_t> dib = RenderDrawingToDib(b.window, 800, 600, flags, 0, 0, 0, 0, 1, 0xFFFFFF, -1);
        if (dib.empty()) state.SkipWithError("no preview");
        benchmark::DoNotOptimize(dib.data());
    }
}
BENCHMARK(BM_OutputPreview800x600)->Unit(benchmark::kMillisecond);

// The yardstick: ghostscript draws the board's PDF (written first) at 300
// dpi into a PNG, as the PNG export does.
void BM_GhostscriptPdfTo300DpiPng(benchmark::State& state) {
    if (std::system("command -v gs >/dev/null 2>&1") != 0) {
        state.SkipWithError("ghostscript is not installed");
        return;
    }
    Board& b = TheBoard();
    SetPrint(b.window->ActiveDataFile, 0x04180003, 1);
    BufferedFile* file = NewBufferedFile();
    const char* pdf = "/tmp/qv-output-bench-gs.pdf";
    OpenWriteFile(file, pdf);
    const int written = ExportDrawingPdf(b.window, file);
    FlushFile(file);
    CloseFile(file);
    FreeBufferedFile(file);
    if (written != kExportWritten) {
        state.SkipWithError("the PDF was not written");
        return;
    }
    const std::string command = std::string("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r300 "
                                            "-sOutputFile=/tmp/qv-output-bench-gs.png ") + pdf;
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("ghostscript failed");
    // The page must show the board: a blank one would time an empty page.
    if (std::system("command -v convert >/dev/null 2>&1") == 0 &&
        std::system("test \"$(convert /tmp/qv-output-bench-gs.png -format '%[fx:mean<0.995]' info:)\" = 1") != 0)
        state.SkipWithError("ghostscript drew a blank page");
}
BENCHMARK(BM_GhostscriptPdfTo300DpiPng)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
