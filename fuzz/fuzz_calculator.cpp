// Fuzz target for the text editor's calculator: the first byte chooses the
// opener and the caret position in the input's first line, the line the
// calculator opens over; every later byte is a key. Each key must answer
// -1, 0 or 1, and the result must go back into the line with the line's
// text before the caret's field kept. The registers are the run's own.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/calculator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    static const int kFrom[] = {kCalculatorFromMenu, kCalculatorRealAtCaret, kCalculatorIntegerAtCaret,
                                kCalculatorLastResult};
    const int from = kFrom[data[0] & 3];
    size_t end = 1;
    while (end < size && data[end] != '\n') end++;
    const std::string line(reinterpret_cast<const char*>(data + 1), end - 1);
    const size_t position = line.empty() ? 0 : (data[0] >> 2) % (line.size() + 1);

    CalculatorRegisters r{};
    r.accumulator = 12.5;
    const double first = CalculatorFirstValue(line, position, from, r);
    std::string display = CalculatorValueText(first, 14);
    for (size_t i = end + 1; i < size; i++) {
        int answer = CalculatorKey(r, display, data[i]);
        if (answer < -1 || answer > 1) std::abort();
        // A value is shown in full digits (up to 309 of them), and typed
        // digits add one each.
        if (display.size() > 330 + i) std::abort();
    }
    const std::string placed = PlaceCalculatorResult(line, position, from, display);
    if (placed.size() > line.size() + display.size() + 1) std::abort();
    return 0;
}
