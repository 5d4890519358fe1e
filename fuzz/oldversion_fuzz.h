// The body shared by the fuzz targets of the version 4, 3 and 2 readers: the
// input is written to a file and read by one reader into a new DataFile; an
// input beginning with "#" gets the reader's title line in front, so that
// the fuzzer need not find one. What was read is then written as version 6
// text, read back with the native reader and written again: the second
// text must equal the third, so that the old readers build no document the
// native format cannot carry. Nothing may crash, hang or touch memory it
// does not own.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "format/nativefile.h"
#include "shell/editwindow.h"
#include "shell/quicklaunch.h"

namespace oldfuzz {

using Reader = uint32_t (*)(EditingWindow*, Cell*, BufferedFile*, const char*, uint32_t);

inline std::string ScratchPath(const char* what) {
    return "/dev/shm/qv-fuzz-old-" + std::to_string(getpid()) + "-" + what + ".txt";
}

struct Session {
    EditingWindow* window;
    Cell* head;
};

inline Session NewSession() {
    EditingWindow* window = NewEditingWindowRecord(kEditorPcb, 0);
    if (!window) std::abort();
    Cell* head = CreateDataFile(window, "C:\\fuzz\\old.pcb", (kEditorPcb << 16) | kFileTypeNative6);
    window->ActiveDataFile = head;
    return Session{window, head};
}

inline void EndSession(Session& s) {
    ReleaseCellTree(WindowRing(s.window));
    FreeEditingWindowRecord(s.window);
}

// One buffered file for every read and write of the process: making and
// clearing half a megabyte for each would be most of a run's time.
inline BufferedFile* SharedFile() {
    static BufferedFile* file = NewBufferedFile();
    if (!file) std::abort();
    return file;
}

inline uint32_t ReadWith(Session& s, const std::string& path, Reader reader) {
    BufferedFile* file = SharedFile();
    uint32_t answer = 0;
    if (OpenReadFile(file, path.c_str())) {
        ReadFileBlock(file);
        answer = reader(nullptr, s.head, file, path.c_str(), 0);
    }
    CloseFile(file);
    return answer;
}

// The document as version 6 text; empty when the writer refused.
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

// 1 when the bytes hold a run of more than 12 digits. Such numbers come near
// or beyond what a double holds exactly, and the number reader builds them
// digit by digit, so they may move in the last place on each save and read:
// for them only the reading and writing are checked, not that the text
// settles.
inline int HasLongDigitRun(const uint8_t* data, size_t size) {
    size_t run = 0;
    for (size_t i = 0; i < size; i++) {
        run = (data[i] >= '0' && data[i] <= '9') ? run + 1 : 0;
        if (run > 12) return 1;
    }
    return 0;
}

inline int Run(const uint8_t* data, size_t size, Reader reader, const char* title) {
    static const std::string input = ScratchPath("input");
    static const std::string written = ScratchPath("written");
    {
        FILE* out = std::fopen(input.c_str(), "wb");
        if (!out) std::abort();
        if (size > 0 && data[0] == '#') std::fputs(title, out);
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    Session first = NewSession();
    uint32_t answer = ReadWith(first, input, reader);
    std::string text = answer ? WriteSix(first, answer, written) : std::string();
    EndSession(first);
    if (text.empty() || HasLongDigitRun(data, size)) return 0;
    std::string previous;
    for (int pass = 0; pass < 2; pass++) {
        Session next = NewSession();
        uint32_t again = ReadWith(next, written, ReadNativeDataFile);
        if ((again >> 16) != (answer >> 16)) std::abort();
        previous = text;
        text = WriteSix(next, again, written);
        EndSession(next);
        if (text.empty()) return 0;
    }
    if (text != previous) std::abort();
    return 0;
}

}  // namespace oldfuzz
