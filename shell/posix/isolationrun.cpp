// Natively a run has no Progress window: its figures stay with the worker.
#include "shell/isolationrun.h"

void OpenRunProgressWindow(EditingWindow*, int) {}
