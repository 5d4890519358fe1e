// Fuzz target for the native data file reader: the input is written to a
// file in memory and read into a new DataFile (or, when its first byte is
// odd, merged into one that has its set-up already); an input beginning
// with "#" gets a data file head in front, so that the fuzzer need not find
// one. Whatever was read is then written as version 6 text and read back
// and written again until the text settles, which it must after two rounds.
// Nothing may crash, hang or touch memory it does not own.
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
#include "format/options.h"
#include "shell/editwindow.h"
#include "shell/quicklaunch.h"

namespace {

const std::string& ScratchPath(const char* what) {
    static std::string paths[2];
    std::string& path = paths[what[0] == 'w'];
    if (path.empty()) path = "/dev/shm/qv-fuzz-native-" + std::to_string(getpid()) + "-" + what + ".txt";
    return path;
}

struct Session {
    EditingWindow* window;
    Cell* head;
};

Session NewSession() {
    EditingWindow* window = NewEditingWindowRecord(kEditorPcb, 0);
    if (!window) std::abort();
    Cell* head = CreateDataFile(window, "C:\\fuzz\\board.pcb", (kEditorPcb << 16) | kFileTypeNative6);
    window->ActiveDataFile = head;
    return Session{window, head};
}

void EndSession(Session& s) {
    ReleaseCellTree(WindowRing(s.window));
    FreeEditingWindowRecord(s.window);
}

uint32_t ReadFile(Session& s, const std::string& path) {
    BufferedFile* file = NewBufferedFile();
    if (!file) std::abort();
    uint32_t answer = 0;
    if (OpenReadFile(file, path.c_str())) {
        ReadFileBlock(file);
        answer = ReadNativeDataFile(nullptr, s.head, file, path.c_str(), 0);
    }
    FreeBufferedFile(file);
    return answer;
}

// Writes the session's document; answers the text, empty when the writer
// refused (a record too long for a line).
std::string WriteFile(Session& s, uint32_t answer) {
    const std::string& path = ScratchPath("written");
    BufferedFile* file = NewBufferedFile();
    if (!file || !OpenWriteFile(file, path.c_str())) std::abort();
    LocalTime now = {2024, 5, 0, 17, 13, 45, 0, 0};
    uint32_t written = WriteNativeDataFile(s.window, file, answer & 0xF0000, now);
    bool closed = CloseFile(file);
    FreeBufferedFile(file);
    if (!written || !closed) return std::string();
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& input = ScratchPath("input");
    {
        FILE* out = std::fopen(input.c_str(), "wb");
        if (!out) std::abort();
        if (size > 0 && data[0] == '#') std::fputs("Contents: Tavrel Version 6.0 Data File.\r\n", out);
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    Session first = NewSession();
    if (size > 0 && (data[0] & 1)) ApplySettingsOption(first.head, "-gu1.000000\",25.4mm");
    uint32_t answer = ReadFile(first, input);
    std::string text = answer ? WriteFile(first, answer) : std::string();
    // The text must settle: a record the input left out comes back first
    // with the default options a new document gets, and then with the
    // cells its own record line makes; after that, reading and writing
    // give the text back unchanged.
    for (int pass = 0; pass < 3 && !text.empty(); pass++) {
        Session next = NewSession();
        uint32_t again = ReadFile(next, ScratchPath("written"));
        if ((again >> 16) != (answer >> 16)) std::abort();
        std::string rewritten = WriteFile(next, again);
        if (pass == 2 && rewritten != text) std::abort();
        text = rewritten;
        EndSession(next);
    }
    EndSession(first);
    return 0;
}
