// Searching and comparing texts as the editors use them: a pattern search
// once per line of a source file (the find and replace of the text editor),
// a pattern with stars over one very long line, and sorting a folder listing
// in natural order. Also settings look-ups on a list of start-up size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/textmatch.h"

namespace {

void BM_FindPattern_SourceLine(benchmark::State& state) {
    const char* line = "    for (int index = 0; index < count; index++) total += values[index] * weight;";
    for (auto _ : state) benchmark::DoNotOptimize(FindPattern(line, "val*\\[*\\]", 0));
}
BENCHMARK(BM_FindPattern_SourceLine);

void BM_FindSubstring_SourceLine(benchmark::State& state) {
    const char* line = "    for (int index = 0; index < count; index++) total += values[index] * weight;";
    for (auto _ : state) benchmark::DoNotOptimize(FindSubstring(line, "weight", kSearchWholeWord));
}
BENCHMARK(BM_FindSubstring_SourceLine);

// A line of state.range(0) characters that the pattern's stars must cross.
void BM_FindPattern_LongLineStars(benchmark::State& state) {
    std::string line(size_t(state.range(0)), 'a');
    line += "xyz";
    for (auto _ : state) benchmark::DoNotOptimize(FindPattern(line.c_str(), "a*a*a*a*x?z>", 0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(line.size()));
}
BENCHMARK(BM_FindPattern_LongLineStars)->Arg(1000)->Arg(500000);

void BM_NaturalCompare_SortListing(benchmark::State& state) {
    std::vector<std::string> names;
    for (int i = 0; i < 1000; i++) names.push_back("Sheet" + std::to_string((i * 7919) % 1000) + ".s0" + std::to_string(i % 10));
    for (auto _ : state) {
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end(),
                  [](const std::string& a, const std::string& b) { return NaturalCompare(a.c_str(), b.c_str()) < 0; });
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_NaturalCompare_SortListing);

// GetSetting on a list of 300 keys, as start-up reads its options.
void BM_GetSetting_StartupList(benchmark::State& state) {
    ClearSettingsList();
    for (int i = 0; i < 300; i++) SetSetting(("Option Key " + std::to_string(i)).c_str(), "Yes");
    char value[64];
    int i = 0;
    for (auto _ : state) {
        std::string key = "option key " + std::to_string(i++ % 300);
        benchmark::DoNotOptimize(GetSetting(key.c_str(), value, sizeof value));
    }
    ClearSettingsList();
}
BENCHMARK(BM_GetSetting_StartupList);

}  // namespace
