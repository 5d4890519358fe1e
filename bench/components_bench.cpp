// Component libraries: listing every entry of the ten built-in libraries by
// the pattern "*" (goal under 50 ms); the THD library's 145 parts generated,
// parsed and stacked one under the other as the pick browser loads them
// (goal under 100 ms); and the layout of a native library of 2,000 parts in
// 20 groups (goal under 100 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "components/generate.h"
#include "components/liblayout.h"
#include "components/libtext.h"
#include "components/placelists.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/settings.h"
#include "core/textchain.h"
#include "format/records.h"
#include "nets/componentmove.h"

namespace {

namespace fs = std::filesystem;

const char* const kLibraryFiles[10] = {"Analog.lib", "Cmos.lib", "Discrete.lib", "Ecl.lib", "Memory.lib",
                                       "Micro.lib",  "Pld.lib",  "Smd.lib",      "Thd.lib", "Ttl.lib"};

// The library sources of the tree: beside this file's folder, or under the
// current folder when the build named this file by a relative path.
fs::path LibraryFolder() {
    // Two parent steps drop the file name and then the bench folder, so
    // /src/bench/components_bench.cpp gives /src/resources/libraries. Thd.lib serves as the probe:
    // if it is not there, the path under the current folder is returned without a check of its
    // own.
    fs::path beside = fs::path(__FILE__).parent_path().parent_path() / "resources" / "libraries";
    return fs::exists(beside / "Thd.lib") ? beside : fs::path("resources") / "libraries";
}

void ListEveryBuiltInEntry(benchmark::State& state) {
    std::string folder = LibraryFolder().string() + "/";
    SetSetting("Library Path", folder.c_str());
    EditingWindow* owner = NewEditingWindowRecord(kEditorPcb, 0);
    EditingWindow* preview = NewEditingWindowRecord(kEditorDrawing, 0);
    Cell* doc = CreateDataFile(owner, "board.pcb", KindAndCode(kEditorPcb, 0x4336));
    owner->ActiveDataFile = doc;
    // The document must name its libraries before the first fill, so one Library record is parsed
    // into it for each file.
    for (const char* name : kLibraryFiles) {
        std::string line = std::string("Library:: Name:") + name;
        ParseNativeRecord(doc, doc, line.c_str(), 0, 0, 1, 1);
    }
    std::vector<ComponentRow> rows;
    int entries = FillLibraryComponents(owner, preview, 0, "*", 0, rows, nullptr);   // opens the files once
    for (auto _ : state) {
        entries = FillLibraryComponents(owner, preview, 0, "*", 0, rows, nullptr);
        benchmark::DoNotOptimize(entries);
    }
    // The count comes from the last listing, so a run that found no libraries shows up in the
    // report and not as a very fast time.
    state.counters["entries"] = entries;
    // The rings go before the window records, because WindowRing needs the window still there.
    ReleaseCellTree(WindowRing(owner));
    ReleaseCellTree(WindowRing(preview));
    FreeEditingWindowRecord(owner);
    FreeEditingWindowRecord(preview);
    // The setting is shared by the whole process, so it is removed for the benchmarks that run
    // after this one.
    DeleteSetting("Library Path");
}
BENCHMARK(ListEveryBuiltInEntry)->Unit(benchmark::kMillisecond);

// Reads a library into a new text document, one text line per file line. A file that does not open
// gives a document without lines and no error. The caller releases the result.
Cell* ReadLibrary(const char* file) {
    Cell* library = CreateDataFile(nullptr, nullptr, KindAndCode(kEditorText, 0x4154));
    FILE* in = std::fopen((LibraryFolder() / file).string().c_str(), "rb");
    char line[4096];
    // fgets takes at most 4095 characters at a time, so a longer line would arrive as two text
    // lines.
    while (in && std::fgets(line, sizeof line, in)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        AppendTextLine(library, text.c_str());
    }
    if (in) std::fclose(in);
    return library;
}

// The library text is read once outside the clock. Making the document and releasing it are
// inside, so the time covers the whole life of a loaded list.
void GenerateParseAndStackThd(benchmark::State& state) {
    Cell* library = ReadLibrary("Thd.lib");
    int parts = 0;
    for (auto _ : state) {
        Cell* doc = CreateDataFile(nullptr, nullptr, KindAndCode(kEditorDrawing, 0x5043));
        double y = 0;
        parts = 0;
        Cell* section = FindEntrySection(library);
        for (Cell* name = FindNameLine(library, section); name; name = NextNameLine(library, name)) {
            Cell* component = ParseComponentText(doc, GenerateComponentTextIn(doc, name, 0, 0), doc, 0, 0, 1);
            // A part that does not parse takes no room in the stack and is left out of the count.
            if (!component) continue;
            ComponentCells c;
            IndexComponentCells(&c, component);
            double x1 = c.x1->a.d, x2 = c.x2->a.d, y1 = c.y1->a.d, y2 = c.y2->a.d;
            // Centres the part on x = 0 and brings its y2 edge to y. With bounds 0 to 0.4 by 0 to
            // 0.3 and y = 0 it moves by -0.2, -0.3, and the next part starts at y = -0.4, which
            // leaves a gap of 0.1.
            TranslateComponent(component, -(x1 + x2) / 2, y - y2);
            y -= (y2 - y1) + 0.1;
            parts++;
        }
        ReleaseCellTree(doc->link);
    }
    state.counters["parts"] = parts;
    ReleaseCellTree(library->link);
}
BENCHMARK(GenerateParseAndStackThd)->Unit(benchmark::kMillisecond);

// Builds the library as record text put through the native parser: first the group boxes, then the
// parts over them. Each call is handed the cursor the previous one returned, so the records must
// be parsed in this order.
Cell* NativeLibrary(int groups, int parts) {
    Cell* doc = CreateDataFile(nullptr, nullptr, KindAndCode(kEditorPcb, 0x4336));
    Cell* cursor = doc;
    char line[512];
    for (int g = 0; g < groups; g++) {
        // Boxes are 2 wide at a pitch of 3, so group 2 spans x from 6 to 8 and neighbours stay 1
        // apart.
        double x = g * 3.0;
        std::snprintf(line, sizeof line, "Fill:: Layer:1 Style:3 Bounds:%g,-40;%g,0 Vertices:%g,-40;%g,-40;%g,0;%g,0 Data:Group%02d",
                      x, x + 2, x, x + 2, x + 2, x, g);
        cursor = ParseNativeRecord(doc, cursor, line, 0, 0, 1, 0);
    }
    for (int p = 0; p < parts; p++) {
        // Parts are dealt to the groups in turn, on the middle line of each box. With 20 groups,
        // part 45 falls in group 5, row 2, at x = 16, y = -1. Rows are 0.35 apart for parts 0.3
        // high; 100 rows end at -35.1, inside the box's -40, but beyond about 114 rows parts would
        // leave it.
        double x = (p % groups) * 3.0 + 1, y = -0.3 - (p / groups) * 0.35;
        std::snprintf(line, sizeof line, "Component:: Bounds:%g,%g;%g,%g Name:\"P%d\" P1:\"U?\"", x - .3, y - .15,
                      x + .3, y + .15, p);
        cursor = ParseNativeRecord(doc, cursor, line, 0, 0, 1, 0);
        // Four pads at -0.15, -0.05, 0.05 and 0.15 from the centre, with pins numbered from 1.
        for (int pad = 0; pad < 4; pad++) {
            std::snprintf(line, sizeof line, "Pad:: Type:T1 Center:%g,%g Size:.06 Hole:.03 Pin:%d", x - .15 + pad * .1,
                          y, pad + 1);
            cursor = ParseNativeRecord(doc, cursor, line, 0, 0, 1, 0);
        }
        std::snprintf(line, sizeof line, "EndComp:: InsertionPoint:%g,%g", x, y);
        cursor = ParseNativeRecord(doc, cursor, line, 0, 0, 1, 0);
    }
    return doc;
}

void LayOutTwoThousandParts(benchmark::State& state) {
    int columns = 0;
    for (auto _ : state) {
        // Each iteration lays out a newly built document, never one already laid out. Parsing its
        // 12,020 records (20 boxes and 6 records for each part) and releasing them stay off the
        // clock.
        state.PauseTiming();
        Cell* doc = NativeLibrary(20, 2000);
        state.ResumeTiming();
        columns = LayOutNativeLibrary(doc);
        state.PauseTiming();
        ReleaseCellTree(doc->link);
        state.ResumeTiming();
    }
    state.counters["columns"] = columns;
}
BENCHMARK(LayOutTwoThousandParts)->Unit(benchmark::kMillisecond);

}  // namespace
