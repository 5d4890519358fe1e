// The isolation output dialog of the native build: nothing is shown; the
// run goes on as if Confirm had been pressed on the fields as they stand.
#include "isolation/outputfields.h"

int RunIsolationOutputDialog(EditingWindow* window) { return window && window->ActiveDataFile ? 1 : 0; }
