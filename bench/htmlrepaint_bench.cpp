// Repainting an HTML page of 60,000 lines with the view at line 50,000: the
// nesting states of the visible lines come from the scan kept since the last
// paint, so a repaint costs the screen, not the page above it. The first
// paint after an edit scans from the start again; it is measured apart.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/textchain.h"
#include "core/textview.h"
#include "text/textpaint.h"

namespace {

constexpr int kPageLines = 60000;
constexpr int kDeepLine = 50000;
constexpr int kWidth = 800, kHeight = 60 * 22;

struct Page {
    EditingWindow* window = nullptr;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kWidth) * kHeight);
};

Page& OpenPage() {
    static Page page;
    if (page.window) return page;
    page.window = NewEditingWindowRecord(kEditorText, 0);
    Cell* head = CreateDataFile(page.window, "big.html", uint32_t(kEditorText) << 16);
    page.window->ActiveDataFile = head;
    const char* sample[] = {
        "<tr><td class=\"name\">cell</td><td align=right>42</td></tr>",
        "<p>Some text with <b>bold</b> and <a href=\"x.html\">a link</a>.",
        "<!-- a comment",
        "     over two lines -->",
        "<script>",
        "  if (a < b) { x = \"<p>\"; }",
        "</script>",
        "<?php echo $x; ?>",
    };
    for (int i = 0; i < kPageLines; i++) AppendTextLine(head, sample[i % 8]);
    page.window->Text.TextLineCount = kPageLines + 1;
    MeasureTextFont(page.window, ScreenFont);
    page.window->Text.TopLineIndex = kDeepLine;
    page.window->Text.TopLineCell = nullptr;
    return page;
}

void BM_HtmlRepaintAtLine50000(benchmark::State& state) {
    Page& page = OpenPage();
    TextCanvas canvas{page.pixels.data(), kWidth, kHeight, kWidth};
    PaintTextWindow(page.window, canvas);   // finds the top line and scans the page once
    for (auto _ : state) PaintTextWindow(page.window, canvas);
}
BENCHMARK(BM_HtmlRepaintAtLine50000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HtmlFirstRepaintAfterAnEdit(benchmark::State& state) {
    Page& page = OpenPage();
    TextCanvas canvas{page.pixels.data(), kWidth, kHeight, kWidth};
    for (auto _ : state) {
        DocumentChangeSerial++;   // as any journalled edit does
        PaintTextWindow(page.window, canvas);
    }
}
BENCHMARK(BM_HtmlFirstRepaintAfterAnEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
