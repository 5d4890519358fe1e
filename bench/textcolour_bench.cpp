// The state a C file's visible line starts in: the lines above it are
// searched back for a block comment's "/*" or "*/", at most
// kColourLookBackLines of them. The slowest case is a file without any, where
// every repaint reads the whole look-back; one with a comment a few lines
// above the view stops there.
#include <benchmark/benchmark.h>

#include <string>

#include "core/datafile.h"
#include "core/docinfo.h"
#include "core/textchain.h"
#include "text/textcolour.h"

namespace {

constexpr int kFileLines = 20000;

// A document of C lines; with `comment` a block comment closes ten lines
// above its last line.
Cell* CFile(bool comment) {
    Cell* head = CreateDataFile(nullptr, nullptr, uint32_t(kEditorText) << 16);
    for (int i = 0; i < kFileLines; i++) {
        std::string line = "    total += values[" + std::to_string(i) + "] * factor; // running sum";
        if (comment && i == kFileLines - 10) line = "    */";
        AppendTextLine(head, line.c_str());
    }
    return head;
}

void LookBack(benchmark::State& state, bool comment) {
    Cell* head = CFile(comment);
    Cell* last = PrevMember(head);
    for (auto _ : state) benchmark::DoNotOptimize(ColourStateAtLine(last, kSyntaxCLike));
    ReleaseCellTree(head->link);
}

void BM_ColourStateWithoutComments(benchmark::State& state) { LookBack(state, false); }
void BM_ColourStateBelowAComment(benchmark::State& state) { LookBack(state, true); }
BENCHMARK(BM_ColourStateWithoutComments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColourStateBelowAComment)->Unit(benchmark::kMicrosecond);

}  // namespace
