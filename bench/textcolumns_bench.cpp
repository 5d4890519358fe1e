// "Dbase Columnize" over a table of 100,000 lines, beside the system's
// `column -t` on the same text (cells split at "|"), the yardstick the
// columnizer should stay within ten times of.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/textchain.h"
#include "core/textview.h"
#include "text/textcolumns.h"

namespace {

constexpr int kTableLines = 100000;

std::vector<std::string> TableText() {
    std::vector<std::string> lines;
    lines.push_back("|Part|Qty|Price|Note");
    for (int i = 1; i < kTableLines; i++)
        lines.push_back("|P" + std::to_string(i * 7919 % 100000) + "|" + std::to_string(i % 97) + "|" +
                        std::to_string(i % 1000) + "." + std::to_string(i % 100) + "|note " + std::to_string(i % 13));
    return lines;
}

void BM_Columnize_100kLines(benchmark::State& state) {
    const std::vector<std::string> table = TableText();
    for (auto _ : state) {
        std::vector<std::string> lines = table;
        benchmark::DoNotOptimize(ColumnizeTableLines(lines, 1));
    }
}
BENCHMARK(BM_Columnize_100kLines)->Unit(benchmark::kMillisecond);

// The menu command on a document of the table: reading the lines, the
// widths, and storing every changed line as one undo step.
void BM_AlignTableColumns_Document100kLines(benchmark::State& state) {
    const std::vector<std::string> table = TableText();
    for (auto _ : state) {
        state.PauseTiming();
        EditingWindow* window = NewEditingWindowRecord(kEditorText, 0);
        Cell* head = CreateDataFile(window, nullptr, uint32_t(kEditorText) << 16);
        window->ActiveDataFile = head;
        for (const std::string& line : table) AppendTextLine(head, line.c_str());
        window->Text.TextLineCount = int(table.size()) + 1;
        state.ResumeTiming();
        benchmark::DoNotOptimize(AlignTableColumns(window, 1));
        state.PauseTiming();
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AlignTableColumns_Document100kLines)->Unit(benchmark::kMillisecond);

void BM_ColumnT_100kLines(benchmark::State& state) {
    std::string path = (std::filesystem::temp_directory_path() / ("qv-columns-" + std::to_string(getpid()))).string();
    {
        std::ofstream out(path);
        for (const std::string& line : TableText()) out << line << '\n';
    }
    std::string command = "column -t -s '|' '" + path + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("column is missing");
    std::remove(path.c_str());
}
BENCHMARK(BM_ColumnT_100kLines)->Unit(benchmark::kMillisecond);

}  // namespace
