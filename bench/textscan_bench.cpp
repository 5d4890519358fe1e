// Speed of the number readers against the C library on the same texts: a
// native data file is mostly numbers, so ReadReal, ReadRealExponent and
// ReadInt should each beat strtod and strtol.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/textscan.h"

namespace {

// Numbers as records of the native format write them, each with the
// delimiter that follows it in a record.
const char* const kReals[] = {"12.5,", "-0.000125,", "1234567.875,", "3.14159265358979,",
                              "0.5,",  "-250,",      "1000,",         "25.4,"};
const char* const kExponents[] = {"12.5,",   "-0.000125,", "1234567.875,", "3.14159265358979,",
                                  "6.02e23,", "1.6e-19,",   "2.5E3,",       "-4e-3,"};
const char* const kInts[] = {"42,", "-1234,", "2147483647,", "65535,", "7,", "-1,", "100000,", "30976,"};

template <typename Read, size_t N>
void RunOver(benchmark::State& state, const char* const (&texts)[N], Read read) {
    for (auto _ : state)
        for (const char* text : texts) benchmark::DoNotOptimize(read(text));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(N));
}

void BM_ReadReal(benchmark::State& state) {
    RunOver(state, kReals, [](const char* text) { return ReadReal(text); });
}
void BM_strtod_Reals(benchmark::State& state) {
    RunOver(state, kReals, [](const char* text) { return std::strtod(text, nullptr); });
}
void BM_ReadRealExponent(benchmark::State& state) {
    RunOver(state, kExponents, [](const char* text) { return ReadRealExponent(text); });
}
void BM_strtod_Exponents(benchmark::State& state) {
    RunOver(state, kExponents, [](const char* text) { return std::strtod(text, nullptr); });
}
void BM_ReadInt(benchmark::State& state) {
    RunOver(state, kInts, [](const char* text) { return ReadInt(text); });
}
void BM_strtol(benchmark::State& state) {
    RunOver(state, kInts, [](const char* text) { return std::strtol(text, nullptr, 10); });
}

}  // namespace

BENCHMARK(BM_ReadReal);
BENCHMARK(BM_strtod_Reals);
BENCHMARK(BM_ReadRealExponent);
BENCHMARK(BM_strtod_Exponents);
BENCHMARK(BM_ReadInt);
BENCHMARK(BM_strtol);
