// Fuzz target for FileContainsPattern, the search of a file for the search
// text given on the command line: the first byte holds the search flags,
// the pattern runs to the next NUL and the rest is the file, written into
// the target's scratch folder. The answer must be the number of the first
// line (NULs dropped, then split at LF, CR LF or a lone CR, as the buffered
// file reads lines) in which FindPattern finds the pattern; 0 for an empty
// pattern, a file without such a line, or a file that is not there.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/filequeue.h"
#include "core/textmatch.h"
#include "line_model.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const std::string path = fuzzscratch::Path("filecontains", "searched.txt");
    const int flags = data[0];
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t cut = rest.find('\0');
    std::string pattern = rest.substr(0, cut);
    std::string file = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    {
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) std::abort();
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);
    }
    int expected = 0;
    if (!pattern.empty()) {
        std::vector<std::string> lines = SplitLines(file);
        for (size_t i = 0; i < lines.size() && !expected; i++)
            if (FindPattern(lines[i].c_str(), pattern.c_str(), flags)) expected = int(i) + 1;
    }
    if (FileContainsPattern(path.c_str(), pattern.c_str(), flags) != expected) std::abort();
    if (FileContainsPattern((path + ".gone").c_str(), pattern.c_str(), flags) != 0) std::abort();
    return 0;
}
