// The number writers against the C library's snprintf with the equivalent
// format, over fixed sets of realistic values: coordinates and sizes as the
// data format writes them, counts and layer numbers, colours and raw doubles
// in hexadecimal. Each iteration writes the whole set into one line buffer.
#include "core/textbuild.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Lengths in inches and millimetres, angles in turns, a few large values.
const double kReals[] = {0.0,      12.7,      -3.81,   0.254,    1234.5678, 25.4,    0.001,
                         100.0,    -0.0625,   2.54e-4, 0.333333, 7.5,       -250.125, 1e6,
                         0.125,    0.7853981, 39.3701, -1.5,     6.35,      1600.0};
// Lengths run from one digit to the ten of INT32_MAX, with negatives mixed in, so neither the
// digit loop nor the sign branch sees a uniform input.
const int32_t kInts[] = {0,    1,     -1,      42,     255,   1000,  -4096, 65535,
                         7,    12345, 1 << 20, -99999, 3,     80,    100,   INT32_MAX,
                         2001, -7,    500000,  16};
// The last entry needs seven hex digits, one more than the six asked for, so the set also covers a
// value wider than its field.
const uint32_t kColours[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0xC0C0C0,
                             0x123456, 0xABCDEF, 0x7F7F7F, 0x00FFFF, 0xFF00FF, 0x400000, 0x004000,
                             0x000040, 0xF0F0F0, 0x0A0B0C, 0xDEAD00, 0x00BEEF, 0x1000000};

// Must hold a whole set in its longest form. That is 20 reals at ten decimals, where 1e6 takes 18
// characters, so under 400 bytes; a longer set or wider format has to be checked against this
// size.
constexpr size_t kLineSize = 4096;

void BM_AppendReal(benchmark::State& state) {
    int decimals = int(state.range(0));
    char line[kLineSize];
    for (auto _ : state) {
        // A new cursor on each pass starts again at the front of the line, so the text never
        // accumulates across iterations.
        OutCursor out = OutCursorOf(line, sizeof line);
        for (double v : kReals) AppendReal(out, v, decimals);
        // Makes the compiler assume the buffer is read, otherwise it could drop the writes being
        // timed.
        benchmark::DoNotOptimize(line);
    }
}
// The same decimals as BM_SnprintfReal, so the two results pair up argument by argument; 0 is the
// case where "%.*f" prints no point.
BENCHMARK(BM_AppendReal)->Arg(0)->Arg(2)->Arg(3)->Arg(6)->Arg(10);

void BM_SnprintfReal(benchmark::State& state) {
    int decimals = int(state.range(0));
    char line[kLineSize];
    for (auto _ : state) {
        char* p = line;
        // snprintf returns the length it wanted even when it truncates, so advancing by it is
        // valid only while the set fits the line. Each call overwrites the previous terminating
        // zero.
        for (double v : kReals) p += snprintf(p, size_t(line + sizeof line - p), "%.*f", decimals, v);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_SnprintfReal)->Arg(0)->Arg(2)->Arg(3)->Arg(6)->Arg(10);

void BM_AppendRealTrimmed(benchmark::State& state) {
    int decimals = int(state.range(0));
    char line[kLineSize];
    for (auto _ : state) {
        OutCursor out = OutCursorOf(line, sizeof line);
        for (double v : kReals) AppendRealTrimmed(out, v, decimals);
        benchmark::DoNotOptimize(line);
    }
}
// These arguments match those of BM_SnprintfRealTrimmed; keep the two lists equal.
BENCHMARK(BM_AppendRealTrimmed)->Arg(3)->Arg(6);

void BM_AppendRealCompact(benchmark::State& state) {
    int decimals = int(state.range(0));
    char line[kLineSize];
    for (auto _ : state) {
        OutCursor out = OutCursorOf(line, sizeof line);
        for (double v : kReals) AppendRealCompact(out, v, decimals);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_AppendRealCompact)->Arg(3)->Arg(6);

// What a C programmer writes for the trimmed form: "%.*f", then the trailing
// zeros and a bare point cut off.
void BM_SnprintfRealTrimmed(benchmark::State& state) {
    int decimals = int(state.range(0));
    char line[kLineSize];
    for (auto _ : state) {
        char* p = line;
        for (double v : kReals) {
            int n = snprintf(p, size_t(line + sizeof line - p), "%.*f", decimals, v);
            // With no decimals there is no point to stop the loop below, and "100" would shrink to
            // "1".
            if (decimals > 0) {
                while (p[n - 1] == '0') n--;
                // At three decimals 12.7 prints as "12.700" and ends as "12.7", while 100.0 goes
                // from "100.000" to "100." and loses the point here.
                if (p[n - 1] == '.') n--;
            }
            // Advances by the trimmed length, so the next number overwrites the zeros cut off; the
            // terminator is needed because snprintf's own lies beyond them.
            p += n;
            *p = 0;
        }
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_SnprintfRealTrimmed)->Arg(3)->Arg(6);

void BM_AppendInt(benchmark::State& state) {
    char line[kLineSize];
    for (auto _ : state) {
        OutCursor out = OutCursorOf(line, sizeof line);
        for (int32_t v : kInts) AppendInt(out, v);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_AppendInt);

void BM_SnprintfInt(benchmark::State& state) {
    char line[kLineSize];
    for (auto _ : state) {
        char* p = line;
        for (int32_t v : kInts) p += snprintf(p, size_t(line + sizeof line - p), "%d", v);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_SnprintfInt);

void BM_AppendIntRight(benchmark::State& state) {
    char line[kLineSize];
    for (auto _ : state) {
        OutCursor out = OutCursorOf(line, sizeof line);
        // The width 12 must equal the one in BM_SnprintfIntRight's "%12d". The longest value here
        // has ten digits, so every number gets padding.
        for (int32_t v : kInts) AppendIntRight(out, v, 12);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_AppendIntRight);

void BM_SnprintfIntRight(benchmark::State& state) {
    char line[kLineSize];
    for (auto _ : state) {
        char* p = line;
        for (int32_t v : kInts) p += snprintf(p, size_t(line + sizeof line - p), "%12d", v);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_SnprintfIntRight);

void BM_AppendHex(benchmark::State& state) {
    char line[kLineSize];
    for (auto _ : state) {
        OutCursor out = OutCursorOf(line, sizeof line);
        for (uint32_t v : kColours) AppendHex(out, v, 6);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_AppendHex);

void BM_SnprintfHex(benchmark::State& state) {
    char line[kLineSize];
    for (auto _ : state) {
        char* p = line;
        // The mask keeps the low six digits, since "%06X" sets only a minimum width: 0x1000000
        // would print seven digits without it and prints 000000 with it.
        for (uint32_t v : kColours) p += snprintf(p, size_t(line + sizeof line - p), "%06X", v & 0xFFFFFF);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_SnprintfHex);

void BM_AppendHexBytes(benchmark::State& state) {
    char line[kLineSize];
    for (auto _ : state) {
        OutCursor out = OutCursorOf(line, sizeof line);
        for (double v : kReals) AppendHexBytes(out, v);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_AppendHexBytes);

void BM_SnprintfHexBytes(benchmark::State& state) {
    char line[kLineSize];
    for (auto _ : state) {
        char* p = line;
        for (double v : kReals) {
            unsigned char b[8];
            // Copies the double's bytes in memory order, not from the most significant down: on a
            // little-endian machine 7.5 comes out as 0000000000001E40.
            std::memcpy(b, &v, 8);
            p += snprintf(p, size_t(line + sizeof line - p), "%02X%02X%02X%02X%02X%02X%02X%02X", b[0], b[1],
                          b[2], b[3], b[4], b[5], b[6], b[7]);
        }
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_SnprintfHexBytes);

}  // namespace
