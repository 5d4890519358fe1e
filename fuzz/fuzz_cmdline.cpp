// Fuzz target for the command line: arbitrary bytes (up to the first NUL) as
// a command line into a fresh EditingWindow record, once as a new window and
// once forwarded into an existing one. Names are completed against the
// target's scratch folder, which is made current again for every input;
// whatever was queued is freed. The search text must stay within its buffer
// and the queue count must match the files queued. The line is also sent
// on as a second start's forwarding record (program path, current folder,
// the line), which must carry the folder and the line unchanged and, parsed
// into an existing window, keep to the folder too.
//
// Names reach the machine's file system, so the target keeps to its own
// folder: a line that could name a path outside it (from the root, a
// server, or a step up) is passed over, and every path queued and the
// current folder after a line must still lie inside the folder.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/datafile.h"
#include "core/textchain.h"
#include "platform/file.h"
#include "scratch.h"
#include "shell/cmdline.h"
#include "shell/startup.h"
#include "core/editwindow.h"
#include "core/searchtext.h"

namespace {

// The scratch folder, with a few files and a folder that wildcards and
// names can meet.
const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const std::string& made = fuzzscratch::Folder("cmdline");
        std::filesystem::create_directory(made + "/sub");
        for (const char* file : {"/a.pcb", "/b.sch", "/My File.txt", "/file2.c", "/file10.c", "/sub/c.txt"}) {
            if (FILE* f = std::fopen((made + file).c_str(), "w")) std::fclose(f);
        }
        return made;
    }();
    return folder;
}

// The scratch folder as the program writes paths, with a backslash at the
// end: what every full path queued must begin with.
const std::string& ScratchPrefix() {
    static const std::string prefix = [] {
        std::string path = ScratchFolder() + "/";
        for (char& c : path)
            if (c == '/') c = '\\';
        return path;
    }();
    return prefix;
}

// Whether a name in the line could lead out of the scratch folder: a step
// up anywhere, or a slash or backslash where a name can begin (after a
// blank or a quote, or after another one: the root or a server). A name
// with a drive ("C:\x") is a folder of the current one on this system.
bool CouldLeaveScratch(const std::string& line) {
    if (line.find("..") != std::string::npos) return true;
    for (size_t i = 0; i < line.size(); i++) {
        if (line[i] != '\\' && line[i] != '/') continue;
        char before = i ? line[i - 1] : ' ';
        if (before == ' ' || before == '"' || before == '\\' || before == '/') return true;
    }
    return false;
}

bool InsideScratch(const char* path) {
    return path[0] != '\\' || std::strncmp(path, ScratchPrefix().c_str(), ScratchPrefix().size()) == 0;
}

void ParseInto(const std::string& line, int newWindow) {
    if (!SetCurrentFolder(ScratchFolder().c_str())) std::abort();
    EditingWindow* window = NewEditingWindowRecord(1, 0);
    if (!window) return;
    int result = ParseCommandLine(window, line.c_str(), newWindow);
    if ((result & 0xFFFF) > int(line.size())) std::abort();   // a name takes at least one byte
    if (std::memchr(TextSearchString, 0, sizeof TextSearchString) == nullptr) std::abort();
    uint32_t queued = 0;
    char path[kMaxPathSize];
    Cell* ring = WindowRing(window);
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) {
        if (m->tag != kTagQueuedFile) continue;
        queued++;
        CopyCellTextRaw(path, sizeof path, m->link);
        if (!InsideScratch(path)) std::abort();
    }
    if (queued != window->QueuedFileCount) std::abort();
    if (!GetCurrentFolder(path, sizeof path) || !InsideScratch((std::string(path) + "\\").c_str())) std::abort();
    if (EditorKindOf(window) < 1 || EditorKindOf(window) > 9) std::abort();
    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    line = line.c_str();   // the command line ends at its first NUL
    if (CouldLeaveScratch(line)) return 0;
    ParseInto(line, 1);
    ParseInto(line, 0);

    const std::string program = "\"C:\\Quorvanta\\Quorvanta.exe\"";
    const std::string record = BuildForwardingRecord((program + " " + line).c_str(), ScratchPrefix().c_str());
    const std::string head = program + " \"" + ScratchPrefix() + "\" ";
    if (record.compare(0, head.size(), head) != 0) std::abort();
    const std::string rest = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    if (record.size() < rest.size() || record.compare(record.size() - rest.size(), rest.size(), rest) != 0) std::abort();
    BuildForwardingRecord(line.c_str(), nullptr);   // a program path of any shape
    return 0;
}
