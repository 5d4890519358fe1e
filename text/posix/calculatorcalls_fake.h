// What the native stand-in of the calculator dialog was asked, for tests.
#pragma once

struct CalculatorCallLog {
    int toggles;    // ToggleCalculator calls
    int lastFrom;   // the opener of the last one
};
extern CalculatorCallLog CalculatorCalls;
