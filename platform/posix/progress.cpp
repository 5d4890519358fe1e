// The file progress box of the native build: there is no window, so the
// calls are only recorded for the tests to read back.
#include "platform/progress.h"

FileProgressLog& RecordedFileProgress() {
    static FileProgressLog log{};
    return log;
}

void BeginFileProgress(int steps, const char* path) {
    FileProgressLog& log = RecordedFileProgress();
    log.begun++;
    log.steps = steps;
    log.path = path ? path : "";
    log.stepped = 0;
}

void StepFileProgress() { RecordedFileProgress().stepped++; }

void EndFileProgress() { RecordedFileProgress().ended++; }
