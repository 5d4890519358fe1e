// Fuzz target for the command line: arbitrary bytes (up to the first NUL) as
// a command line into a fresh EditingWindow record, once as a new window and
// once forwarded into an existing one. Names are completed against a scratch
// folder, which is made current again for every input; whatever was queued
// is freed. The search text must stay within its buffer and the queue count
// must match the files queued.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/datafile.h"
#include "platform/file.h"
#include "shell/cmdline.h"
#include "core/editwindow.h"
#include "core/searchtext.h"

namespace {

// A scratch folder with a few files that wildcards and names can meet.
const std::string& ScratchFolder() {
    static const std::string folder = [] {
        static char name[] = "/tmp/qv-fuzz-cmdline-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        // The fuzzer ends by exit(): the folder goes with it.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(name, ignored);
        });
        for (const char* file : {"/a.pcb", "/b.sch", "/My File.txt", "/file2.c", "/file10.c"}) {
            std::string path = std::string(name) + file;
            if (FILE* f = std::fopen(path.c_str(), "w")) std::fclose(f);
        }
        return std::string(name);
    }();
    return folder;
}

void ParseInto(const std::string& line, int newWindow) {
    if (!SetCurrentFolder(ScratchFolder().c_str())) std::abort();
    EditingWindow* window = NewEditingWindowRecord(1, 0);
    if (!window) return;
    int result = ParseCommandLine(window, line.c_str(), newWindow);
    if ((result & 0xFFFF) > int(line.size())) std::abort();   // a name takes at least one byte
    if (std::memchr(TextSearchString, 0, sizeof TextSearchString) == nullptr) std::abort();
    uint32_t queued = 0;
    Cell* ring = WindowRing(window);
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) queued += m->tag == kTagQueuedFile;
    if (queued != window->QueuedFileCount) std::abort();
    if (EditorKindOf(window) < 1 || EditorKindOf(window) > 9) std::abort();
    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    line = line.c_str();   // the command line ends at its first NUL
    ParseInto(line, 1);
    ParseInto(line, 0);
    return 0;
}
