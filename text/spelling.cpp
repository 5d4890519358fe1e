// The lexicon: lookup by bisection, suggestions by shared letter pairs, and
// adding and deleting words with a safe rewrite of the lexicon file.
#include "text/spelling.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/casefold.h"
#include "core/charclass.h"
#include "core/resourcelines.h"
#include "core/settings.h"

std::vector<char> LexiconWords;
std::string LexiconFilePath;

int CompareLexiconWords(const char* a, const char* b) {
    for (size_t i = 0;; i++) {
        int ca = uint8_t(LowerAscii(a[i])), cb = uint8_t(LowerAscii(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (!ca) break;
    }
    if (b[0] >= 'A' && b[0] <= 'Z') {
        int order = std::strcmp(b, a);
        return order < 0 ? 1 : order > 0 ? -1 : 0;
    }
    return 0;
}

namespace {

constexpr size_t kListHead = 2;   // the two NULs before the first word

bool ListUsable(const char* list, size_t size) {
    return list && size >= 4 && list[0] == 0 && list[1] == 0 && list[size - 1] == 0 && list[size - 2] == 0;
}

// Bisection over byte positions: every probe moves back to the start of its
// word, so the search needs no index beside the list. Answers the offset of
// the first word that does not sort before `word` (the final empty word
// when none), and counts the comparisons.
size_t FindWordOffset(const char* word, const char* list, size_t size, int& comparisons) {
    size_t low = kListHead, high = size - 2;
    while (low < high) {
        size_t probe = low + (high - low) / 2;
        while (probe > low && list[probe - 1] != 0) probe--;
        comparisons++;
        if (CompareLexiconWords(word, list + probe) > 0) low = probe + std::strlen(list + probe) + 1;
        else high = probe;
    }
    return low;
}

// Letter numbers of the pair statistics: 1 to 26, 0 for no letter.
int LetterNumber(char c) {
    int f = FoldCase(uint8_t(c));
    return f >= 'A' && f <= 'Z' ? f - 'A' + 1 : 0;
}
constexpr int kLetterC = 3, kLetterS = 19;
constexpr int kPairSide = 27;
constexpr int kTypedLetterLimit = 32;

int OtherOfCS(int letter) { return letter == kLetterC ? kLetterS : letter == kLetterS ? kLetterC : 0; }

// Rewrites the lexicon file from the list, one word and CR LF a line.
int WriteLexiconFile() {
    if (LexiconFilePath.empty()) return 0;
    std::string text;
    text.reserve(LexiconWords.size() * 2);
    for (size_t at = kListHead; at + 2 < LexiconWords.size();) {
        const char* w = &LexiconWords[at];
        size_t n = std::strlen(w);
        text.append(w, n);
        text += "\r\n";
        at += n + 1;
    }
    return WriteFileSafely(LexiconFilePath.c_str(), text.data(), text.size());
}

// The word as added or deleted: up to its first blank or control character.
std::string PreparedWord(const char* word, bool lower) {
    std::string w;
    for (const char* p = word; p && uint8_t(*p) > ' '; p++) w += char(lower ? LowerAscii(*p) : *p);
    return w;
}

}  // namespace

int LookupWord(const char* word, const char* list, size_t size) {
    if (!word || uint8_t(word[0]) <= ' ' || !ListUsable(list, size)) return 0;
    bool lexicon = !LexiconWords.empty() && list == LexiconWords.data();
    char copy[kLongWordLength + 1];
    int n = 0, digits = 0, lower = 0;
    for (; word[n]; n++) {
        if (n == kLongWordLength - 1) return kWordTooLong;
        char c = word[n];
        digits += IsDigit(c);
        lower += IsLower(c);
        copy[n] = c;
    }
    copy[n] = 0;
    if (lexicon && digits) return kWordHasDigit;
    if (lexicon && !lower) return kWordHasNoLowerCase;
    if (n >= 2 && copy[n - 2] == '\'' && copy[n - 1] == 's') copy[n - 2] = 0;
    int comparisons = 0;
    size_t at = FindWordOffset(copy, list, size, comparisons);
    if (at + 2 >= size) return 0;
    comparisons++;
    return CompareLexiconWords(copy, list + at) == 0 ? comparisons : 0;
}

int SuggestWords(std::vector<char>& out, const char* word, const char* lexicon, size_t size) {
    out.assign(1, 0);
    if (!word || uint8_t(word[0]) <= ' ' || !ListUsable(lexicon, size)) return 0;

    // The typed word's pairs; C and S stand for each other.
    int16_t table[kPairSide][kPairSide] = {};
    auto countPair = [&](int a, int b) {
        table[a][b]++;
        if (OtherOfCS(b)) table[a][OtherOfCS(b)]++;
        if (OtherOfCS(a)) table[OtherOfCS(a)][b]++;
    };
    int letters = 0, previous = 0;
    for (const char* p = word; *p && letters < kTypedLetterLimit; p++) {
        int l = LetterNumber(*p);
        if (!l) continue;
        countPair(previous, l);
        previous = l;
        letters++;
    }
    countPair(previous, 0);
    int typedPairs = letters + 1;

    struct Rank {
        int score;
        const char* word;
    };
    Rank ranks[kMaxSuggestions + 1] = {};
    // The counters a list word used, to give them back after it.
    int used[2 * 1024];
    for (size_t at = kListHead; at + 2 < size;) {
        const char* candidate = lexicon + at;
        size_t length = std::strlen(candidate);
        at += length + 1;
        int common = 0, count = 0, pairs = 0, before = 0;
        for (size_t i = 0; i <= length; i++) {
            int l = i < length ? LetterNumber(candidate[i]) : 0;
            if (!l && i < length) continue;
            int16_t& counter = table[before][l];
            if (counter > 0) common++;
            counter--;
            if (count < int(sizeof used / sizeof used[0])) used[count++] = before * kPairSide + l;
            else counter++;   // beyond what can be given back: not counted down
            before = l;
            pairs++;
        }
        for (int i = 0; i < count; i++) (&table[0][0])[used[i]]++;
        int score = 200 * common / (typedPairs + pairs);
        if (score <= ranks[kMaxSuggestions].score) continue;
        int place = kMaxSuggestions;
        while (place > 0 && ranks[place - 1].score < score) {
            ranks[place] = ranks[place - 1];
            place--;
        }
        ranks[place] = {score, candidate};
    }

    out.clear();
    int written = 0;
    bool capital = word[0] >= 'A' && word[0] <= 'Z';
    for (int r = 0; r < kMaxSuggestions; r++) {
        if (!ranks[r].word || ranks[r].score < kSuggestionFloor) break;
        char head[32];
        int n = std::snprintf(head, sizeof head, "&%d [%d%%]:  ", r + 1, ranks[r].score > 99 ? 99 : ranks[r].score);
        out.insert(out.end(), head, head + n);
        size_t first = out.size();
        out.insert(out.end(), ranks[r].word, ranks[r].word + std::strlen(ranks[r].word));
        if (capital) out[first] = char(FoldCase(out[first]));
        out.push_back(0);
        written++;
    }
    out.push_back(0);
    return written;
}

int AddLexiconWord(const char* word) {
    std::string w = PreparedWord(word, true);
    if (w.empty()) return 0;
    if (LexiconWords.size() < 4) LexiconWords.assign(4, 0);
    int comparisons = 0;
    size_t at = FindWordOffset(w.c_str(), LexiconWords.data(), LexiconWords.size(), comparisons);
    if (at + 2 < LexiconWords.size() && CompareLexiconWords(w.c_str(), &LexiconWords[at]) == 0) return 0;
    LexiconWords.insert(LexiconWords.begin() + ptrdiff_t(at), w.c_str(), w.c_str() + w.size() + 1);
    return WriteLexiconFile() ? 1 : -1;
}

int DeleteLexiconWord(const char* word) {
    if (LexiconWords.size() < 4) return 0;
    // A proper name is an entry of its own spelling, which the lower-case
    // form would never match.
    for (bool lower : {false, true}) {
        std::string w = PreparedWord(word, lower);
        if (w.empty()) return 0;
        int comparisons = 0;
        size_t at = FindWordOffset(w.c_str(), LexiconWords.data(), LexiconWords.size(), comparisons);
        if (at + 2 >= LexiconWords.size() || CompareLexiconWords(w.c_str(), &LexiconWords[at]) != 0) continue;
        size_t length = std::strlen(&LexiconWords[at]);
        LexiconWords.erase(LexiconWords.begin() + ptrdiff_t(at), LexiconWords.begin() + ptrdiff_t(at + length + 1));
        return WriteLexiconFile() ? 1 : -1;
    }
    return 0;
}

int ParseLexicon(ResourceLineReader* reader, std::vector<char>& words) {
    words.assign(2, 0);
    size_t lastWord = 0;   // offset of the last word kept; 0 while none
    int kept = 0;
    while (NextResourceLine(reader)) {
        const char* line = reader->text;
        while (*line == ' ') line++;
        size_t length = 0;
        while (uint8_t(line[length]) >= uint8_t('!')) length++;
        if (!length) continue;
        std::string word(line, length);
        if (lastWord && CompareLexiconWords(word.c_str(), &words[lastWord]) < 1) continue;
        lastWord = words.size();
        words.insert(words.end(), word.begin(), word.end());
        words.push_back(0);
        kept++;
    }
    words.push_back(0);
    words.push_back(0);
    return kept;
}
