// The body shared by the fuzz targets of the version 4, 3 and 2 readers: the
// input is written to a file and read by one reader into a new DataFile; an
// input beginning with "#" gets the reader's title line in front, so that
// the fuzzer need not find one. What was read is then written as version 6
// text, read back with the native reader and written again: the second
// text must equal the first, but for what the format's own rules change
// (AbortUnlessSame's allowances), so that the old readers build no document
// the native format cannot carry. Nothing may crash, hang or touch memory it
// does not own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "native_session.h"

namespace oldfuzz {

using fuzzsession::ReadWith;
using fuzzsession::Reader;
using fuzzsession::Session;
using fuzzsession::WriteSix;

inline Session NewSession() { return fuzzsession::NewSession("C:\\fuzz\\old.pcb"); }
using fuzzsession::EndSession;

// `target` names the scratch folder.
inline int Run(const char* target, const uint8_t* data, size_t size, Reader reader, const char* title) {
    static const std::string input = fuzzsession::ScratchPath(target, "input");
    static const std::string written = fuzzsession::ScratchPath(target, "written");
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
    if (text.empty()) return 0;
    Session next = NewSession();
    uint32_t again = ReadWith(next, written, ReadNativeDataFile);
    if (KindOf(again) != KindOf(answer)) std::abort();
    std::string rewritten = WriteSix(next, again, written);
    EndSession(next);
    if (rewritten.empty()) return 0;
    fuzzsession::AbortUnlessSame(text, rewritten, fuzzsession::kMeasuredBounds | fuzzsession::kOldFormatDefaults);
    return 0;
}

}  // namespace oldfuzz
