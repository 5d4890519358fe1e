// The spelling pop-up's suggestions for one word against Debian's American
// English word list (about 100,000 words): the whole list is scored on every
// right click, so one call must stay well under 50 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "tests/text/wordlist.h"
#include "text/spelling.h"

namespace {

void BM_SuggestWords_American(benchmark::State& state) {
    std::vector<char> lexicon = wordlist::AmericanLexicon();
    if (lexicon.empty()) {
        state.SkipWithError("wamerican is missing");
        return;
    }
    std::vector<char> out;
    for (auto _ : state) benchmark::DoNotOptimize(SuggestWords(out, "acommodation", lexicon.data(), lexicon.size()));
    state.SetLabel("one word against the whole list");
}
BENCHMARK(BM_SuggestWords_American)->Unit(benchmark::kMillisecond);

void BM_LookupWord_American(benchmark::State& state) {
    LexiconWords = wordlist::AmericanLexicon();
    for (auto _ : state) benchmark::DoNotOptimize(LookupWord("occurrence", LexiconWords.data(), LexiconWords.size()));
    LexiconWords.clear();
}
BENCHMARK(BM_LookupWord_American);

}  // namespace
