// Fuzz target for the native data file reader: the input is written to a
// file in memory and read into a new DataFile (or, when its first byte is
// odd, merged into one that has its set-up already); an input beginning
// with "#" gets a data file head in front, so that the fuzzer need not find
// one. Whatever was read is then written as version 6 text, read back and
// written again, which must give the first text (but for what
// AbortUnlessSame accepts, native_session.h). The input read in small
// parts on helper threads must give the document read line by line, saved
// to the same bytes. Nothing may crash, hang or touch memory it does not
// own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "format/loadthreads.h"
#include "format/nativefile.h"
#include "format/options.h"
#include "native_session.h"

namespace {

using fuzzsession::EndSession;
using fuzzsession::Session;

Session NewSession() { return fuzzsession::NewSession("C:\\fuzz\\board.pcb"); }

const std::string& ScratchPath(const char* what) {
    static const std::string input = fuzzsession::ScratchPath("nativefile", "input");
    static const std::string written = fuzzsession::ScratchPath("nativefile", "written");
    return what[0] == 'w' ? written : input;
}

uint32_t ReadFile(Session& s, const std::string& path) { return fuzzsession::ReadWith(s, path, ReadNativeDataFile); }

std::string WriteFile(Session& s, uint32_t answer) { return fuzzsession::WriteSix(s, answer, ScratchPath("written")); }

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
    if (size > 0 && (data[0] & 1)) ApplyNewDocumentDefaults(first.head);
    LoadThreadCount = 1;
    uint32_t answer = ReadFile(first, input);
    std::string text = answer ? WriteFile(first, answer) : std::string();
    // Read in small parts on helper threads, the file makes the same
    // document as read line by line: the same answer and the same save.
    {
        Session parted = NewSession();
        if (size > 0 && (data[0] & 1)) ApplyNewDocumentDefaults(parted.head);
        LoadThreadCount = 3;
        LoadPartBytes = int32_t(32 + size % 200);
        uint32_t again = ReadFile(parted, input);
        LoadThreadCount = 1;
        if (again != answer || (answer && WriteFile(parted, again) != text)) std::abort();
        EndSession(parted);
    }
    // A saved file reopens as the document saved: the second save gives
    // the first one's bytes.
    if (!text.empty()) {
        Session next = NewSession();
        uint32_t again = ReadFile(next, ScratchPath("written"));
        if (KindOf(again) != KindOf(answer)) std::abort();
        fuzzsession::AbortUnlessSame(text, WriteFile(next, again), fuzzsession::kMeasuredBounds);
        EndSession(next);
    }
    EndSession(first);
    return 0;
}
