// The file progress box as the buffered file drives it while the
// user-interface thread reads a large file: begun with a count of 256 KB
// steps and the file's path, stepped once per block read, ended at the close.
// The shell owns the box and decides from the step count whether to show it;
// the native build only records the calls, for tests.
#pragma once

#include <string>

void BeginFileProgress(int steps, const char* path);
void StepFileProgress();
void EndFileProgress();

// Native build only: what the calls so far asked for.
struct FileProgressLog {
    int begun;          // BeginFileProgress calls
    int steps;          // the step count of the last one
    std::string path;   // its path
    int stepped;        // StepFileProgress calls since then
    int ended;          // EndFileProgress calls
};
FileProgressLog& RecordedFileProgress();
