// The native stand-in of the calculator dialog: it records the last opener.
#include "text/calculatorcalls.h"

#include "text/posix/calculatorcalls_fake.h"

CalculatorCallLog CalculatorCalls = {0, -1};

void ToggleCalculator(EditingWindow* window, int from) {
    CalculatorCalls.toggles++;
    CalculatorCalls.lastFrom = from;
}
