// Fuzz target for text comparison and search. The first byte holds the
// search flags; the pattern runs to the next NUL, the text is the rest. Every
// match must lie inside the text and hold what was searched for; short
// patterns and texts are also searched with the slow recursive model, whose
// answer the real search must give.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/textmatch.h"
#include "tests/core/pattern_reference.h"

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

int FoldLower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int flags = data[0];
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t cut = rest.find('\0');
    std::string pattern = rest.substr(0, cut);
    std::string text = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    text = text.c_str();   // the text ends at its first NUL

    SearchSpan span{};
    uint32_t result = FindPattern(text.c_str(), pattern.c_str(), flags, &span);
    if (result) {
        if (span.position > text.size() || span.length > text.size() - span.position) std::abort();
        if (result != PackSearchResult(span.position, span.length)) std::abort();
    }
    size_t stars = 0;
    for (char c : pattern) stars += c == '*';
    if (pattern.size() <= 16 && text.size() <= 32 && stars <= 4) {
        size_t position = 0, length = 0;
        bool found = pattern_reference::Find(reinterpret_cast<const unsigned char*>(text.data()), text.size(), pattern,
                                             flags & kSearchCaseSensitive, &position, &length);
        if (found != (result != 0)) std::abort();
        if (found && (span.position != position || span.length != length)) std::abort();
    }

    result = FindSubstring(text.c_str(), pattern.c_str(), flags, &span);
    if (result && !pattern.empty()) {
        if (span.length != pattern.size() || span.position > text.size() - span.length) std::abort();
        for (size_t i = 0; i < span.length; i++) {
            int a = (unsigned char)text[span.position + i], b = (unsigned char)pattern[i];
            if (!(flags & kSearchCaseSensitive)) a = FoldLower(a), b = FoldLower(b);
            if (a != b) std::abort();
        }
    }

    WildcardMatch(text.c_str(), pattern.c_str());
    if (Sign(NaturalCompare(text.c_str(), pattern.c_str())) != -Sign(NaturalCompare(pattern.c_str(), text.c_str())))
        std::abort();
    if (NaturalCompare(text.c_str(), text.c_str()) != 0) std::abort();
    return 0;
}
