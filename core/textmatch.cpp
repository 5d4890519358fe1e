// Text comparison, wildcards and pattern search. The pattern search keeps
// the meaning of its recursive definition (each star searches the rest of
// the pattern in the rest of the text and takes the first match) but
// evaluates it in one loop over levels, one level per star, each of which
// remembers how far it has scanned: every level only ever moves forward in
// the text, so the cost stays linear in the text and the stack flat.
#include "core/textmatch.h"

#include <cstring>
#include <vector>

#include "core/casefold.h"
#include "core/charclass.h"
#include "core/settings.h"
#include "core/textbuild.h"
#include "platform/programpath.h"

namespace {

using uchar = unsigned char;

const uchar* BytesOf(const char* text) { return reinterpret_cast<const uchar*>(text); }

// ---- Compiled patterns

constexpr size_t kNone = SIZE_MAX;

// One element: the set of the characters it takes (one bit per code), or a
// star, which takes a run and hands the rest of the text to the next level.
struct PatternElement {
    uchar set[32];
    bool star;
};

bool InSet(const PatternElement& element, uchar c) { return element.set[c >> 3] & (1u << (c & 7)); }

void AddToSet(PatternElement& element, uchar c, bool caseSensitive) {
    element.set[c >> 3] |= uchar(1u << (c & 7));
    if (caseSensitive) return;
    int other = FoldCase(c) == c ? LowerAscii(c) : FoldCase(c);
    element.set[other >> 3] |= uchar(1u << (other & 7));
}

// The character an escape stands for: \t and \T a Tab, else the character.
uchar Unescaped(uchar c) { return c == 't' || c == 'T' ? '\t' : c; }

// Adds the characters of one item (a class, an escape or a character)
// starting at p[i] to the set and answers the position behind the item.
size_t ReadPatternItem(const uchar* p, size_t i, PatternElement& element, bool caseSensitive) {
    if (p[i] == '[') {
        for (i++; p[i] && p[i] != ']'; i++) {
            if (p[i] == '\\') {
                if (!p[++i]) break;   // a class cut short by a final backslash
                AddToSet(element, Unescaped(p[i]), caseSensitive);
            } else {
                AddToSet(element, p[i], caseSensitive);
            }
        }
        return p[i] == ']' ? i + 1 : i;
    }
    if (p[i] == '\\') {
        if (!p[i + 1]) return i + 1;   // a final backslash: an element that takes nothing
        AddToSet(element, Unescaped(p[i + 1]), caseSensitive);
        return i + 2;
    }
    AddToSet(element, p[i], caseSensitive);
    return i + 1;
}

void InvertSet(PatternElement& element) {
    for (uchar& bits : element.set) bits = uchar(~bits);
}

// The pattern cut at its stars. Level 0 is the whole pattern; level k the
// part behind the k-th star. A level matches its plain elements at a trial
// position, then (when a star follows) asks the next level for the first
// match in the rest of the text. Its anchors are those written behind the
// star that starts it (for level 0: anywhere), as if that rest of the
// pattern had been searched for alone.
struct PatternLevel {
    int first;          // index of its first element
    int count;          // plain elements before the star that ends it
    bool star;          // a star follows them
    bool startMark;     // the match must begin where the level is asked
    bool endMark;       // the match must end at the end of the text
    // What an unanchored level has learnt. Levels are asked at positions that
    // never go down, so candidates before nextScan never need a second look.
    size_t nextScan;    // first trial position not yet examined
    bool hasAnswer;     // answerStart..answerEnd is the match found last
    size_t answerStart;
    size_t answerEnd;
    bool exhausted;     // no trial at or after nextScan can succeed
    size_t trial;       // the trial waiting for the level behind, or answered
};

struct CompiledPattern {
    std::vector<PatternElement> elements;
    std::vector<PatternLevel> levels;
};

void CompilePattern(const char* pattern, bool caseSensitive, CompiledPattern& compiled) {
    const uchar* p = BytesOf(pattern);
    std::vector<size_t> starOffsets;   // where the rest begins behind each star
    long long lastStartMark = -1, lastEndMark = -1;
    size_t i = 0;
    while (p[i] && compiled.elements.size() < size_t(kPatternElementLimit)) {
        PatternElement element{};
        switch (p[i]) {
        case '<':   // anchors make no element
            lastStartMark = (long long)i++;
            continue;
        case '>':
            lastEndMark = (long long)i++;
            continue;
        case '*':
            element.star = true;
            starOffsets.push_back(++i);
            break;
        case '?':
            InvertSet(element);
            i++;
            break;
        case '^':
            if (p[++i]) i = ReadPatternItem(p, i, element, caseSensitive);
            InvertSet(element);   // a final ^ inverts the empty set: any one character
            break;
        default:   // a character, an escape or a class
            i = ReadPatternItem(p, i, element, caseSensitive);
            break;
        }
        compiled.elements.push_back(element);
    }
    PatternLevel level{};
    level.startMark = lastStartMark >= 0;
    level.endMark = lastEndMark >= 0;
    for (size_t k = 0; k < compiled.elements.size(); k++) {
        if (!compiled.elements[k].star) {
            level.count++;
            continue;
        }
        level.star = true;
        compiled.levels.push_back(level);
        size_t offset = starOffsets[compiled.levels.size() - 1];
        level = PatternLevel{};
        level.first = int(k + 1);
        level.startMark = lastStartMark >= (long long)offset;
        level.endMark = lastEndMark >= (long long)offset;
    }
    compiled.levels.push_back(level);
    // A level that opens with a star cannot be found by scanning for its first
    // character; it is taken to begin right where it is asked, so a leading
    // "*" matches from the text's start and "**" means the same as "*".
    for (PatternLevel& l : compiled.levels)
        if (l.count == 0 && l.star) l.startMark = true;
}

// Runs the compiled pattern over text[0..n). The levels form a chain of
// questions "where does the first match of level k in text[q..n) end?";
// `k` is the level being asked and the loop either goes one level deeper
// (a trial's plain elements matched and a star follows) or carries an answer
// one level up. Answers the match's end and sets `start`, or kNone.
size_t RunPattern(CompiledPattern& compiled, const uchar* text, size_t n, size_t* start) {
    const std::vector<PatternElement>& elements = compiled.elements;
    std::vector<PatternLevel>& levels = compiled.levels;
    const int last = int(levels.size()) - 1;

    // The level's plain elements all match from s on (and, for the last
    // level, the end mark holds there).
    auto matchesAt = [&](const PatternLevel& level, size_t s) {
        if (n - s < size_t(level.count)) return false;
        for (int j = 0; j < level.count; j++)
            if (!InSet(elements[level.first + j], text[s + j])) return false;
        return level.star || !level.endMark || s + level.count == n;
    };

    int k = 0;
    size_t query = 0;
    size_t answer = kNone;
    bool asking = true;
    for (;;) {
        PatternLevel& level = levels[k];
        if (asking) {
            asking = false;
            answer = kNone;
            size_t trial = kNone;
            if (k == last && level.count == 0) {
                // Nothing left to match: an empty match here, or at the end.
                trial = answer = level.endMark ? n : query;
            } else if (level.startMark) {
                if (matchesAt(level, query)) trial = query;
            } else if (level.hasAnswer && level.answerStart >= query) {
                trial = level.answerStart;
                answer = level.answerEnd;
            } else if (!level.exhausted && level.count > 0) {
                size_t s = query > level.nextScan ? query : level.nextScan;
                for (; s < n; s++)
                    if (InSet(elements[level.first], text[s]) && matchesAt(level, s)) break;
                if (s < n) trial = s;
                level.nextScan = s;
            }
            if (trial == kNone) {
                if (!level.startMark) level.exhausted = true;
            } else if (answer == kNone && level.star) {
                level.trial = trial;   // the rest of the text goes to the next level
                query = trial + level.count;
                asking = true;
                k++;
                continue;
            } else if (answer == kNone) {
                answer = trial + level.count;
            }
            if (trial != kNone) {
                level.trial = trial;
                if (!level.startMark) {
                    level.hasAnswer = true;
                    level.answerStart = trial;
                    level.answerEnd = answer;
                    level.nextScan = trial + 1;
                }
            }
        }
        // `answer` is level k's; hand it to the level that asked.
        if (k == 0) {
            if (answer != kNone) *start = levels[0].trial;
            return answer;
        }
        const bool restExhausted = levels[k].exhausted;
        PatternLevel& asker = levels[--k];
        if (answer != kNone) {
            if (!asker.startMark) {
                asker.hasAnswer = true;
                asker.answerStart = asker.trial;
                asker.answerEnd = answer;
                asker.nextScan = asker.trial + 1;
            }
            continue;
        }
        // The rest did not match behind this trial: an anchored level has
        // no other trial, and when the rest is exhausted no later trial can
        // succeed either; otherwise scan on from the next position.
        if (asker.startMark) continue;
        if (restExhausted) {
            asker.exhausted = true;
            continue;
        }
        asker.nextScan = asker.trial + 1;
        query = asker.nextScan;
        asking = true;
    }
}

}  // namespace

// ---- Comparison

int NaturalCompare(const char* a, const char* b) {
    const uchar* x = BytesOf(a ? a : "");
    const uchar* y = BytesOf(b ? b : "");
    for (;;) {
        int ca = *x;
        if (!ca) return -int(*y);   // 0 when b has ended too
        x++;
        int cb = *y;
        if (!cb) return 1;
        y++;
        ca = FoldCase(ca);
        cb = FoldCase(cb);
        if (!IsDigit(ca) || !IsDigit(cb)) {
            if (ca != cb) return ca - cb;
            continue;
        }
        // Two runs of digits: compared as numbers, their leading zeros apart.
        const uchar* runA = x - 1;
        const uchar* runB = y - 1;
        size_t zerosA = 0, zerosB = 0;
        while (*runA == '0') runA++, zerosA++;
        while (*runB == '0') runB++, zerosB++;
        const uchar* endA = runA;
        const uchar* endB = runB;
        while (IsDigit(*endA)) endA++;
        while (IsDigit(*endB)) endB++;
        size_t digitsA = size_t(endA - runA), digitsB = size_t(endB - runB);
        if (digitsA != digitsB) return digitsA < digitsB ? -1 : 1;
        for (size_t i = 0; i < digitsA; i++)
            if (runA[i] != runB[i]) return int(runA[i]) - int(runB[i]);
        if (zerosA != zerosB) return zerosA < zerosB ? -1 : 1;
        x = endA;
        y = endB;
    }
}

int WildcardMatch(const char* text, const char* pattern) {
    if (!text || !pattern) return 1;
    const uchar* t = BytesOf(text);
    const uchar* p = BytesOf(pattern);
    const uchar* star = nullptr;   // the pattern behind the last star
    for (;;) {
        bool seek = false;   // go on from the star: look for the next pattern character
        int pc = FoldCase(*p), tc = FoldCase(*t);
        if (!pc) return tc ? 1 : 0;
        if (pc == '?') {
            if (!tc) return 1;
            p++, t++;
        } else if (pc == '*') {
            star = ++p;
            seek = true;
        } else if (pc == tc) {
            p++, t++;
        } else if (star) {
            p = star;   // the failing character is tried again
            seek = true;
        } else {
            return 1;
        }
        if (!seek) continue;
        while (*p == '*' || *p == '?') p++;   // a ? takes no character here
        if (!*p) return 0;
        int wanted = FoldCase(*p);
        while (*t && FoldCase(*t) != wanted) t++;
        if (!*t) return 1;
        p++, t++;
    }
}

// ---- Search

uint32_t PackSearchResult(size_t position, size_t length) {
    uint32_t place = position > 0xFFFF ? 0xFFFF : uint32_t(position);
    uint32_t size = length > 0x7FFF ? 0x7FFF : uint32_t(length);
    return kSearchFound | (size << 16) | place;
}

uint32_t FindSubstring(const char* text, const char* word, int flags, SearchSpan* span) {
    if (!text) return 0;
    if (!word || !*word) {
        if (span) *span = SearchSpan{0, 0};
        return PackSearchResult(0, 0);
    }
    const bool exact = flags & kSearchCaseSensitive;
    const bool whole = flags & kSearchWholeWord;
    auto fold = [exact](uchar c) { return exact ? int(c) : LowerAscii(c); };
    const uchar* t = BytesOf(text);
    const uchar* w = BytesOf(word);
    const int head = fold(w[0]);
    for (size_t i = 0; t[i]; i++) {
        if (fold(t[i]) != head || (whole && i > 0 && IsLetterOrDigit(t[i - 1]))) continue;
        size_t j = 1;
        while (w[j] && t[i + j] && fold(t[i + j]) == fold(w[j])) j++;
        if (w[j]) {
            if (!t[i + j]) return 0;   // the text ended inside the word
            continue;
        }
        if (whole && IsLetterOrDigit(t[i + j])) continue;
        if (span) *span = SearchSpan{i, j};
        return PackSearchResult(i, j);
    }
    return 0;
}

uint32_t FindPattern(const char* text, const char* pattern, int flags, SearchSpan* span) {
    if (!text || !pattern) return 0;
    CompiledPattern compiled;
    CompilePattern(pattern, flags & kSearchCaseSensitive, compiled);
    size_t length = std::strlen(text);
    size_t start = 0;
    size_t end = RunPattern(compiled, BytesOf(text), length, &start);
    if (end == kNone) return 0;
    if (span) *span = SearchSpan{start, end - start};
    return PackSearchResult(start, end - start);
}

// ---- Texts and paths

int ConcatText(char* destination, size_t size, const char* text) {
    if (!destination || !text || size == 0) return 0;
    const char* nul = static_cast<const char*>(std::memchr(destination, 0, size));
    if (!nul) return 0;
    size_t used = size_t(nul - destination);
    return CopyText(destination + used, size - used, text);
}

namespace {
constexpr int kLibraryPathMaxLength = 223;
}

int AppendLibraryPath(OutCursor& out) {
    if (!out.at || out.at >= out.end) return 0;
    char* start = out.at;
    // One more byte than the longest path taken, to learn whether it was cut.
    char setting[kLibraryPathMaxLength + 2];
    int got = GetSetting("Library Path", setting, sizeof setting);
    if (got > kLibraryPathMaxLength) {
        setting[kLibraryPathMaxLength] = 0;
        out.truncated = true;
    }
    uchar first = uchar(setting[0]);
    if (got <= 0 || first <= ' ' || first == 0x7F) {
        char folder[4096];
        GetProgramFolder(folder, sizeof folder);
        AppendText(out, folder);
        AppendText(out, "Library\\");
    } else {
        AppendText(out, setting);
    }
    while (out.at > start && out.at[-1] == ' ') *--out.at = 0;
    return int(out.at - start);
}

char* GetLibraryPath(char* buffer, size_t size) {
    if (!buffer || size == 0) return nullptr;
    OutCursor out = OutCursorOf(buffer, size);
    AppendLibraryPath(out);
    return out.at;
}

std::string LibraryFilePath(const std::string& name) {
    bool rooted = (name.size() > 1 && name[1] == ':') || (!name.empty() && (name[0] == '\\' || name[0] == '/'));
    if (rooted) return name;
    char folder[1024];
    GetLibraryPath(folder, sizeof folder);
    return folder + name;
}
