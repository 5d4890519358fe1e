// What the fuzz targets that read whole data files share: a window with one
// document to read into, and reading and writing through one buffered file
// that the whole process reuses.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "format/nativefile.h"
#include "platform/posix/messagebox_fake.h"
#include "shell/quicklaunch.h"
#include "scratch.h"

namespace fuzzsession {

using Reader = uint32_t (*)(EditingWindow*, Cell*, BufferedFile*, const char*, uint32_t);

// A file of the target's scratch folder: "<what>.txt".
inline std::string ScratchPath(const char* target, const char* what) {
    return fuzzscratch::Path(target, (std::string(what) + ".txt").c_str());
}

struct Session {
    EditingWindow* window;
    Cell* head;
};

// A PCB window showing a new version 6 document of the given name.
inline Session NewSession(const char* path) {
    EditingWindow* window = NewEditingWindowRecord(kEditorPcb, 0);
    if (!window) std::abort();
    Cell* head = CreateDataFile(window, path, KindAndCode(kEditorPcb, kFileTypeNative6));
    window->ActiveDataFile = head;
    return Session{window, head};
}

inline void EndSession(Session& s) {
    ReleaseCellTree(WindowRing(s.window));
    FreeEditingWindowRecord(s.window);
}

// One buffered file for every read and write of the process: making a
// record of half a megabyte for each would be most of a run's time. A
// record serves one file after the other; opening starts it afresh.
inline BufferedFile* SharedFile() {
    static BufferedFile* file = NewBufferedFile();
    if (!file) std::abort();
    return file;
}

// The reader's answer for the file read into the session's document; 0
// when the file cannot be opened.
inline uint32_t ReadWith(Session& s, const std::string& path, Reader reader) {
    BufferedFile* file = SharedFile();
    uint32_t answer = 0;
    if (OpenReadFile(file, path.c_str())) {
        ReadFileBlock(file);
        answer = reader(nullptr, s.head, file, path.c_str(), 0);
    }
    CloseFile(file);
    ResetMessageBoxFake();   // a file cut short is told: keep no box across runs
    return answer;
}

// The document as version 6 text; empty when the writer refused (a record
// too long for a line).
inline std::string WriteSix(Session& s, uint32_t answer, const std::string& path) {
    BufferedFile* file = SharedFile();
    if (!OpenWriteFile(file, path.c_str())) std::abort();
    LocalTime now = {2024, 5, 0, 17, 13, 45, 0, 0};
    uint32_t written = WriteNativeDataFile(s.window, file, answer & 0xF0000, now);
    bool closed = CloseFile(file);
    if (!written || !closed) return std::string();
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The rounds of reading and writing a saved text may take before it comes
// back unchanged: `usual`, or none with QV_FUZZ_SAME_ON_REOPEN set, where a
// saved file opened again must give the first save's bytes at once. Not all
// documents do that yet; the variable shows those that do not.
inline int SettleRounds(int usual) {
    static const bool sameOnReopen = std::getenv("QV_FUZZ_SAME_ON_REOPEN") != nullptr;
    return sameOnReopen ? 0 : usual;
}

// Stops the run, naming the first line that differs, unless the text
// written after reopening is the one written before.
inline void AbortUnlessSame(const std::string& first, const std::string& second) {
    if (first == second) return;
    size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at]) at++;
    size_t start = first.rfind('\n', at == 0 ? 0 : at - 1);
    start = start == std::string::npos ? 0 : start + 1;
    std::fprintf(stderr, "saved again differs from the first save:\n  first: %s\n  again: %s\n",
                 first.substr(start, first.find('\n', at) - start).c_str(),
                 second.substr(start, second.find('\n', at) - start).c_str());
    std::abort();
}

}  // namespace fuzzsession
