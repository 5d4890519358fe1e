// Debian's American English word list (wamerican, installed by the set-up)
// as a lexicon. The list comes sorted for people, capitals first, so it is
// put into lexicon order (case folded, a lower-case word before its
// capitalised twin) before the lexicon's reader takes it: the reader keeps only
// words in order, and the lower-case twin is the one that knows both forms.
#pragma once

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/casefold.h"
#include "text/spelling.h"

namespace wordlist {

constexpr const char* kAmericanWords = "/usr/share/dict/american-english";

inline bool LexiconBefore(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        int ca = uint8_t(LowerAscii(a[i])), cb = uint8_t(LowerAscii(b[i]));
        if (ca != cb) return ca < cb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a > b;   // lower case first
}

// The word list as a lexicon of LexiconWords' layout; empty when the file is
// missing.
inline std::vector<char> AmericanLexicon() {
    std::ifstream in(kAmericanWords);
    std::vector<std::string> words;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) words.push_back(line);
    if (words.empty()) return {};
    std::sort(words.begin(), words.end(), LexiconBefore);
    std::string text;
    for (const std::string& w : words) text += w + "\r\n";
    ResourceLineReader reader = ResourceBytesReader(text.data(), text.size());
    std::vector<char> lexicon;
    ParseLexicon(&reader, lexicon);
    return lexicon;
}

}  // namespace wordlist
