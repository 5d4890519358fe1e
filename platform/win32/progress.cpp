// The file progress box on Windows. The box itself is the shell's (a
// modeless window owned by the quick-launch window); until the shell hands
// it these calls, a large read shows no progress.
#include "platform/progress.h"

void BeginFileProgress(int steps, const char* path) {}

void StepFileProgress() {}

void EndFileProgress() {}
