// Fuzz target for what the text editor builds from an HTML page's lines:
// the image-map import and export (with a real picture beside the page and
// names that try to leave its folder), the element scanner's line states and
// its three commands at a caret chosen by the first two bytes, and the point
// plot's reading and drawing of the numbers in the page (with a grid when
// the second byte's top bit is set; grid and regression line only for
// values below a million). The import must
// build one region per region item and the export must leave a text
// document of TextLines and the file's own records alone.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/textchain.h"
#include "core/textview.h"
#include "format/savefile.h"
#include "scratch.h"
#include "text/htmlnesting.h"
#include "text/imagemap.h"
#include "text/pointplot.h"

namespace {

constexpr const char* kTarget = "fuzz_htmlpage";

// A 4 x 3 grey 24-bit BMP, the picture every page may name.
void WritePicture() {
    static bool written = false;
    if (written) return;
    written = true;
    std::string b(54 + 12 * 3, char(0x80));
    auto put = [&](int at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; i++) b[size_t(at + i)] = char(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, uint32_t(b.size()), 4), put(6, 0, 4), put(10, 54, 4), put(14, 40, 4), put(18, 4, 4), put(22, 3, 4);
    put(26, 1, 2), put(28, 24, 2), put(30, 0, 4), put(34, 36, 4), put(38, 0, 4), put(42, 0, 4), put(46, 0, 4);
    put(50, 0, 4);
    std::ofstream(fuzzscratch::Path(kTarget, "a.bmp"), std::ios::binary) << b;
}

int CountItems(Cell* head, bool regionsOnly) {
    int n = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (m->tag == kTagTextLine) continue;
        if (regionsOnly) n += ItemKind(m) == kItemLine || ItemKind(m) == kItemArc;
        else n += !(m->tag == kTagHeaderRecord && m->subType <= 15);
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 1 << 16) return 0;
    WritePicture();
    std::vector<std::string> lines(1);
    for (size_t i = 2; i < size; i++) {
        if (data[i] == '\n') lines.emplace_back();
        else if (data[i]) lines.back().push_back(char(data[i]));
    }
    EditingWindow* window = NewEditingWindowRecord(kEditorText, 0);
    std::string page = fuzzscratch::Path(kTarget, "page.html");
    Cell* head = CreateDataFile(window, page.c_str(), uint32_t(kEditorText) << 16);
    if (!head) std::abort();
    window->ActiveDataFile = head;
    for (const std::string& line : lines) AppendTextLine(head, line.c_str());
    window->Text.TextLineCount = int(lines.size()) + 1;

    // The element scanner.
    uint8_t states[kHtmlStateLines];
    HtmlNestingState(window, 0, int(lines.size()), states);
    HtmlNestingState(window, int(lines.size()) / 2, 5, states);
    window->Text.CaretLineIndex = data[0] % (lines.size() + 1);
    window->Text.CaretColumn = data[1] & 0x7F;
    HtmlElementStart(window);
    HtmlElementEnd(window);
    MarkHtmlElement(window);

    // The point plot of the page's numbers.
    window->Text.BlockFlags = kBlockLines;
    window->Text.BlockStartLine = 0;
    window->Text.BlockEndLine = int(lines.size());
    PointPlotState plot = OpenPointPlot(window);
    // The grid's labels and the regression's equation are drawn through
    // square bitmaps twice as wide as their text, the slowest step of the
    // target (a label of a value near 1e300 takes 36 MB): they are asked
    // for only while the values' texts are short, the grid when the second
    // byte's top bit is set.
    auto look = [&](PointPlotState& state) {
        const Extents& e = state.extents;
        const bool shortTexts = std::fabs(e.minX) < 1e6 && std::fabs(e.maxX) < 1e6 && std::fabs(e.minY) < 1e6 &&
                                std::fabs(e.maxY) < 1e6;
        state.look.flags &= ~(kPlotRegression | kPlotGrid);
        if (shortTexts) state.look.flags |= kPlotRegression | (data[1] & 0x80 ? kPlotGrid : 0);
    };
    look(plot);
    plot.look.type = 3;
    std::vector<uint32_t> pixels(64 * 48);
    DrawPointPlotState(PlotCanvas{pixels.data(), 64, 48, 64}, plot);
    if (PressPlotDerivatives(plot)) {
        look(plot);
        DrawPointPlotState(PlotCanvas{pixels.data(), 64, 48, 64}, plot);
    }

    // The image map and back.
    int regions = ImportImageMap(window);
    if (regions != CountItems(head, true)) std::abort();
    if (regions && DataFileKind(head) != kEditorImageMap) std::abort();
    WriteImageMap(window);
    if (DataFileKind(head) != kEditorText || CountItems(head, false) != 0) std::abort();

    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
    return 0;
}
