// Text comparison and search: the natural order of names, wildcard matching,
// plain and whole-word search, the pattern language (checked against a slow
// recursive model on many random cases, and on lines far longer than the
// 16-bit result word can place), and the library folder.
#include "core/textmatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/textbuild.h"
#include "platform/programpath.h"
#include "tests/core/pattern_reference.h"

namespace {

// Reduces a comparison result to -1, 0 or 1, so that the table fixes the direction of an order and
// not the size of the number returned: for v = -7 it gives 0 - 1 = -1.
int Sign(int v) { return (v > 0) - (v < 0); }

// A found result's position and length, or {-1, -1} for not found.
std::pair<int, int> Place(uint32_t result) {
    // The found bit has to be tested before the fields are read. An empty match at the start of
    // the text packs to 0x80000000 and must come out as {0, 0}, while a failed search comes out as
    // {-1, -1}.
    if (!(result & kSearchFound)) return {-1, -1};
    return {SearchResultPosition(result), SearchResultLength(result)};
}

}  // namespace

// ---- NaturalCompare

TEST(NaturalCompare, OrdersNamesAsAPersonWould) {
    struct Case { const char* a; const char* b; int sign; };
    const Case cases[] = {
        {"a2", "a10", -1},
        {"a10", "a2", 1},
        {"file2", "file10", -1},
        {"a010", "a10", 1},          // more leading zeros sort later
        {"a10", "a010", -1},
        {"ABC", "abc", 0},
        {"abc", "abcd", -1},
        {"abcd", "abc", 1},
        {"", "", 0},
        {"", "a", -1},
        {"a", "", 1},
        {"x9y", "x10a", -1},         // the numbers decide before the letters behind them
        {"x10b", "x10a", 1},
        {"v1.2.10", "v1.2.9", 1},
        {"n99", "n123456789012345678901234567890", -1},   // longer than any machine number
        {"n00", "n0", 1},
        {"item 7", "item7", -1},     // a blank sorts before a digit
        {"a_", "aA", 1},             // '_' (95) after 'A' (65): letters fold to upper case
        {"\xe9", "\xc9", 1},         // only ASCII letters fold
    };
    // A result of any size passes as long as its sign is right. The rows that swap the same two
    // names check that the order is symmetric.
    for (const Case& c : cases) EXPECT_EQ(Sign(NaturalCompare(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
}

TEST(NaturalCompare, SortsAFolderListing) {
    std::vector<std::string> names = {"file10.pcb", "File2.pcb", "file1.pcb", "file02.pcb", "board", "file2.PCB"};
    // The sort has to be stable. File2.pcb and file2.PCB compare equal once case is folded, so
    // their order in the result is the order of the input, and an unstable sort would be free to
    // swap them.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return NaturalCompare(a.c_str(), b.c_str()) < 0; });
    // file02.pcb stands behind both spellings of file2.pcb because the number is equal and the
    // extra leading zero then decides. file10.pcb comes last because 10 is greater than 2.
    const std::vector<std::string> expected = {"board", "file1.pcb", "File2.pcb", "file2.PCB", "file02.pcb", "file10.pcb"};
    EXPECT_EQ(names, expected);
}

// ---- WildcardMatch

TEST(WildcardMatch, MatchesWholeNames) {
    struct Case { const char* text; const char* pattern; bool matches; };
    const Case cases[] = {
        {"", "*", true},
        {"anything at all", "*", true},
        {"a", "a?", false},
        {"ab", "a?", true},
        {"board.pcb", "*.PCB", true},
        {"board.pcb.bak", "*.pcb", false},
        {"aaab", "*aab", false},      // the retry resumes at the failing character
        {"xaab", "*aab", true},
        {"", "", true},
        {"x", "", false},
        {"", "?", false},
        {"Sheet12.s03", "*.s0?", true},
        {"Sheet12.s13", "*.s0?", false},
        {"abc", "a*c", true},
        {"abcd", "a*c", false},
        {"abc", "a**c", true},
        {"README", "read*", true},
    };
    // A match is answered with 0, as strcmp answers equality, so the bool of the table is compared
    // with `== 0` and not with the result itself.
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(c.text, c.pattern) == 0, c.matches) << c.text << " / " << c.pattern;
    // "*" matches even an empty text, so this call shows that a null text is not treated as an
    // empty one.
    EXPECT_NE(WildcardMatch(nullptr, "*"), 0);
    EXPECT_NE(WildcardMatch("a", nullptr), 0);
}

// ---- FindSubstring

TEST(FindSubstring, FindsWordsPlainAndWhole) {
    // A position and length of -1 stand for not found. An empty word is found at 0 with length 0,
    // in an empty text too.
    struct Case { const char* text; const char* word; int flags; int position; int length; };
    const Case cases[] = {
        {"a cat sat", "cat", kSearchWholeWord, 2, 3},
        {"concatenate", "cat", kSearchWholeWord, -1, -1},
        {"concatenate", "cat", 0, 3, 3},
        {"the cat", "CAT", 0, 4, 3},
        {"the cat", "CAT", kSearchCaseSensitive, -1, -1},
        {"cat", "cat", kSearchWholeWord, 0, 3},
        {"cats cat", "cat", kSearchWholeWord, 5, 3},   // "cats" goes on with a letter
        {"x_cat_y", "cat", kSearchWholeWord, 2, 3},    // '_' is no letter or digit
        {"abc", "", 0, 0, 0},
        {"", "", 0, 0, 0},
        {"aab", "ab", 0, 1, 2},                       // resumes behind the candidate
        {"ab", "abc", 0, -1, -1},                     // the text ends inside the word
    };
    for (const Case& c : cases) {
        std::pair<int, int> expected{c.position, c.length};
        EXPECT_EQ(Place(FindSubstring(c.text, c.word, c.flags)), expected) << c.text << " / " << c.word;
    }
    // A null word behaves like an empty one and is found at 0. A null text gives a plain 0 without
    // the found bit, which is why the next line looks at the raw word.
    EXPECT_EQ(Place(FindSubstring("abc", nullptr, 0)), std::make_pair(0, 0));
    EXPECT_EQ(FindSubstring(nullptr, "a", 0), 0u);
}

// ---- FindPattern

TEST(FindPattern, LanguageCases) {
    // position and length count characters of the text, not of the pattern: the three-character
    // pattern a\* matches the two characters "a*". Position and length are both -1 where nothing
    // is found.
    struct Case { const char* name; const char* text; const char* pattern; int flags; int position; int length; };
    // The leftmost start wins and a star then takes the shortest run that works: a*b on "axbyb"
    // stops at the first b with length 3, but an end mark behind it stretches the match to 5. A
    // start mark behind a star still ties the whole match to position 0, so a*<b finds "aby" but
    // not "xaby".
    const Case cases[] = {
        {"any one", "abcd", "b?d", 0, 1, 3},
        {"both anchors, twice", "abcabc", "<abc>", 0, -1, -1},
        {"both anchors, once", "abc", "<abc>", 0, 0, 3},
        {"star", "xabcd", "a*d", 0, 1, 4},
        {"class", "xz1", "[xyz]1", 0, 1, 2},
        {"negation", "aab", "^a", 0, 2, 1},
        {"escaped Tab", "a\tb", "\\t", 0, 1, 1},
        {"escaped capital T", "a\tb", "\\T", 0, 1, 1},
        {"end mark alone", "abc", ">", 0, 3, 0},
        {"empty pattern", "abc", "", 0, 0, 0},
        {"start mark alone", "abc", "<", 0, 0, 0},
        {"shortest run", "axbyb", "a*b", 0, 0, 3},
        {"star then end mark", "axbyb", "a*b>", 0, 0, 5},
        {"trailing star", "xab", "ab*", 0, 1, 2},
        {"trailing star to the end", "xabcd", "ab*>", 0, 1, 4},
        {"leading star, no start mark", "abc", "*c", 0, 0, 3},
        {"double star", "xaybz", "a**b", 0, 1, 3},
        {"leading star, start mark", "abc", "<*c", 0, 0, 3},
        {"end mark on a later trial", "abab", "ab>", 0, 2, 2},
        {"folded", "ABC", "b", 0, 1, 1},
        {"case-sensitive", "ABC", "b", kSearchCaseSensitive, -1, -1},
        {"folded class", "xY", "[y]", 0, 1, 1},
        {"folded negation", "aAb", "^a", 0, 2, 1},
        {"negated class", "abcx", "^[abc]", 0, 3, 1},
        {"escaped star", "a*b", "a\\*", 0, 0, 2},
        {"escaped anchor", "x<y", "\\<", 0, 1, 1},
        {"minus is itself", "b-c", "[a-c]", 0, 1, 1},
        {"escape in a class", "x]", "[\\]]", 0, 1, 1},
        {"Tab in a class", "a\tb", "[\\t]", 0, 1, 1},
        {"unclosed class", "xq", "[pq", 0, 1, 1},
        {"final backslash", "a\\", "a\\", 0, -1, -1},
        {"final caret", "ab", "a^", 0, 0, 2},
        {"caret before star", "a*b", "a^*", 0, -1, -1},
        {"anchor behind the star", "axby", "a*<b", 0, -1, -1},
        {"anchor behind the star, adjacent", "aby", "a*<b", 0, 0, 2},
        {"an anchor anywhere anchors the whole", "xaby", "a*<b", 0, -1, -1},
        {"end mark before star", "axbz", "a>*b", 0, 0, 3},
        {"double star right behind a match", "aab", "a**b", 0, 0, 3},
        {"empty text", "", "a", 0, -1, -1},
        {"empty text, stars", "", "<*>", 0, 0, 0},
        {"whole text", "hello", "<*>", 0, 0, 5},
    };
    for (const Case& c : cases) {
        std::pair<int, int> expected{c.position, c.length};
        // The case name is printed, since many of these patterns are hard to tell apart in a
        // failure message.
        EXPECT_EQ(Place(FindPattern(c.text, c.pattern, c.flags)), expected) << c.name;
    }
    // A null pattern is not found at all, unlike the null word of FindSubstring, which counts as
    // found.
    EXPECT_EQ(FindPattern(nullptr, "a", 0), 0u);
    EXPECT_EQ(FindPattern("a", nullptr, 0), 0u);
}

TEST(FindPattern, AnswersAsTheRecursiveDefinitionOnRandomCases) {
    // The alphabets are small so that matches come up often, and they hold the special characters
    // of the language. The text has a Tab and a ] so that escapes and classes have something to
    // meet.
    const char patternChars[] = "ab*?<>^[]\\tA";
    const char textChars[] = "abAB\t]";
    // The fixed seed gives the same cases on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 60000; round++) {
        std::string pattern, text;
        int patternLength = int(random() % 9), textLength = int(random() % 12);
        // The `- 1` leaves out the closing NUL of the array. A NUL drawn into the pattern or text
        // would end it early for FindPattern, which gets a C string, but not for the model, which
        // gets sizes.
        for (int i = 0; i < patternLength; i++) pattern += patternChars[random() % (sizeof patternChars - 1)];
        for (int i = 0; i < textLength; i++) text += textChars[random() % (sizeof textChars - 1)];
        int flags = int(random() % 2);
        size_t position = 0, length = 0;
        bool found = pattern_reference::Find(reinterpret_cast<const unsigned char*>(text.data()), text.size(), pattern,
                                             flags, &position, &length);
        // The texts have at most 11 characters, so 99 can't be a right answer: a span that was
        // left unwritten after a match fails the checks below.
        SearchSpan span{99, 99};
        uint32_t result = FindPattern(text.c_str(), pattern.c_str(), flags, &span);
        // ASSERT ends the test at the first difference instead of reporting up to 60000 of them.
        // Testing the word against 0 is enough for found, because even an empty match at 0 sets
        // the top bit.
        ASSERT_EQ(result != 0, found) << "pattern '" << pattern << "' text '" << text << "' flags " << flags;
        if (!found) continue;
        ASSERT_EQ(span.position, position) << "pattern '" << pattern << "' text '" << text << "'";
        ASSERT_EQ(span.length, length) << "pattern '" << pattern << "' text '" << text << "'";
        // The packed word and the span are two forms of one answer, so the word must be what
        // packing the model's position and length gives.
        ASSERT_EQ(result, PackSearchResult(position, length));
    }
}

TEST(FindPattern, LongLinesAreSearchedInFullWidth) {
    std::string line(600000, 'x');
    // Six characters replace six, so the line keeps its 600000 characters and x goes on behind the
    // needle.
    line.replace(500000, 6, "needle");
    SearchSpan span{};
    uint32_t result = FindPattern(line.c_str(), "ne?dle", 0, &span);
    EXPECT_EQ(span.position, 500000u);
    EXPECT_EQ(span.length, 6u);
    // The position field has 16 bits and stops at 65535, so a caller that needs 500000 has to read
    // the span. The length has a field of its own and stays exact.
    EXPECT_EQ(SearchResultPosition(result), 0xFFFF);   // the word saturates
    EXPECT_EQ(SearchResultLength(result), 6);

    // A match longer than the word can hold.
    result = FindPattern(line.c_str(), "<x*needle", 0, &span);
    // The start mark holds the match at 0, so its length is the 500000 characters in front of the
    // needle plus the needle's 6.
    EXPECT_EQ(span.position, 0u);
    EXPECT_EQ(span.length, 500006u);
    // With the top bit taken by the found mark and 16 bits by the position, 15 are left for the
    // length, whose greatest value is 32767.
    EXPECT_EQ(SearchResultLength(result), 0x7FFF);

    result = FindSubstring(line.c_str(), "NEEDLE", 0, &span);
    EXPECT_EQ(span.position, 500000u);
    EXPECT_NE(result, 0u);
}

TEST(FindPattern, PatternsFullOfStarsOnLongLines) {
    // 120 stars over a line of 400 KB: a search that retried each star at
    // each place would never end, and one nested call per star per place
    // would exhaust the stack.
    std::string pattern;
    for (int i = 0; i < 120; i++) pattern += "a*";
    std::string line(400000, 'a');
    // There is no b in the line, so the search has to rule out all 400000 starting places before
    // it can answer.
    EXPECT_EQ(FindPattern(line.c_str(), (pattern + "b").c_str(), 0), 0u);

    line += "b";
    SearchSpan span{};
    ASSERT_NE(FindPattern(line.c_str(), (pattern + "b").c_str(), 0, &span), 0u);
    // The one b is the last character, so the match from the first a has to take in all 400001
    // characters.
    EXPECT_EQ(span.position, 0u);
    EXPECT_EQ(span.length, line.size());

    // The element limit: elements behind the 255th are ignored.
    std::string anyOnes = "<" + std::string(254, '?');
    // The start mark does not count towards the limit: 254 + 1 question marks are the 255
    // elements, and the b behind them is dropped. If it still counted, the a at position 255 would
    // make the search fail.
    ASSERT_NE(FindPattern(line.c_str(), (anyOnes + "?b").c_str(), 0, &span), 0u);
    EXPECT_EQ(span.position, 0u);
    EXPECT_EQ(span.length, 255u);
    // Here 254 question marks leave room for the b as the 255th element. It counts, meets an a at
    // position 254 and makes the anchored match fail.
    EXPECT_EQ(FindPattern(line.c_str(), (anyOnes + "b").c_str(), 0), 0u);

    // An anchor anywhere anchors the whole match as well as the rest behind
    // its star.
    ASSERT_NE(FindPattern("axyz", "a*<x*<y*<z>", 0, &span), 0u);
    EXPECT_EQ(span.length, 4u);
    std::string text(300000, 'a');
    // The anchor behind the first star wants the x right behind the leading a. Here 299999 more
    // letters a come first, so nothing is found.
    EXPECT_EQ(FindPattern((text + "xyz").c_str(), "a*<x*<y*<z>", 0), 0u);
    // The true length, 300002, is beyond the 15-bit field, so the expected word is built by the
    // same packing, which cuts it to 32767.
    EXPECT_EQ(FindPattern(("b" + text + "c").c_str(), "<b*c>", 0, &span), PackSearchResult(0, text.size() + 2));
}

TEST(SearchResult, PacksPositionAndLength) {
    // The found bit is 0x80000000, the length 3 sits 16 bits up as 0x30000 and the position 1
    // fills the low half.
    EXPECT_EQ(PackSearchResult(1, 3), 0x80030001u);
    EXPECT_EQ(PackSearchResult(0, 0), 0x80000000u);
    // 70000 exceeds 65535 and 40000 exceeds 32767, so both fields stop at their greatest value
    // instead of wrapping, and with the found bit all 32 bits are set.
    EXPECT_EQ(PackSearchResult(70000, 40000), 0xFFFFFFFFu);
}

// ---- ConcatText

TEST(ConcatText, AppendsWithinTheBuffer) {
    char buffer[8] = "abc";
    EXPECT_EQ(ConcatText(buffer, sizeof buffer, "de"), 2);
    EXPECT_STREQ(buffer, "abcde");
    // Eight bytes hold seven characters and the NUL. Five are in use, so "fg" fits and "hij" is
    // dropped, and the result counts what was appended rather than what was asked for.
    EXPECT_EQ(ConcatText(buffer, sizeof buffer, "fghij"), 2);
    EXPECT_STREQ(buffer, "abcdefg");
    char unterminated[3] = {'x', 'y', 'z'};
    // No NUL lies within the three bytes, so there is no end to append at. The answer is 0 and the
    // size given bounds the search for the end.
    EXPECT_EQ(ConcatText(unterminated, sizeof unterminated, "q"), 0);
    EXPECT_EQ(ConcatText(nullptr, 4, "q"), 0);
    EXPECT_EQ(ConcatText(buffer, sizeof buffer, nullptr), 0);
}

// ---- Library folder

class LibraryPath : public ::testing::Test {
protected:
    // The settings list outlives a single test, so it is emptied before and after each one.
    // Otherwise a "Library Path" set by one test would decide the next.
    void SetUp() override { ClearSettingsList(); }
    void TearDown() override { ClearSettingsList(); }
};

TEST_F(LibraryPath, DefaultsToTheProgramsLibraryFolder) {
    char folder[4096];
    ASSERT_GT(GetProgramFolder(folder, sizeof folder), 0);
    // The program folder ends in a backslash, which is why "Library\\" can be joined to it
    // directly.
    EXPECT_EQ(folder[std::strlen(folder) - 1], '\\');
    const std::string expected = std::string(folder) + "Library\\";

    // A value that starts with a blank or a Tab counts as no setting, just like a missing one,
    // even when a usable path follows.
    const char* unset[] = {nullptr, " D:\\Parts\\", "\tD:\\Parts\\"};
    for (const char* value : unset) {
        ClearSettingsList();
        if (value) SetSetting("Library Path", value);
        char path[4096];
        char* end = GetLibraryPath(path, sizeof path);
        EXPECT_EQ(std::string(path), expected) << (value ? value : "(none)");
        // The function returns the place of the closing NUL, where a caller can go on writing.
        EXPECT_EQ(end, path + expected.size());
    }
}

TEST_F(LibraryPath, UsesTheSettingWithoutTrailingBlanks) {
    SetSetting("Library Path", "D:\\Parts\\   ");
    char buffer[64];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    AppendText(out, "lib=");
    EXPECT_EQ(AppendLibraryPath(out), 9);
    EXPECT_STREQ(buffer, "lib=D:\\Parts\\");
    // The cursor rests on the NUL, so the next append overwrites it and carries the text on.
    EXPECT_EQ(*out.at, 0);
    EXPECT_FALSE(out.truncated);
}

TEST_F(LibraryPath, IsCutToItsLimitAndToTheBuffer) {
    std::string longPath(300, 'p');
    SetSetting("Library Path", longPath.c_str());
    char path[400];
    OutCursor out = OutCursorOf(path, sizeof path);
    // The buffer would hold all 300 characters, so the cut at 223 is the limit of the path itself.
    // It sets the truncated flag as a full buffer does.
    EXPECT_EQ(AppendLibraryPath(out), 223);
    EXPECT_TRUE(out.truncated);

    SetSetting("Library Path", "D:\\Parts\\Library\\");
    char small[10];
    OutCursor tight = OutCursorOf(small, sizeof small);
    EXPECT_EQ(AppendLibraryPath(tight), 9);
    EXPECT_TRUE(tight.truncated);
    EXPECT_EQ(GetLibraryPath(nullptr, 10), nullptr);
}

TEST_F(LibraryPath, AFullPathNamesItsOwnFileAndAnyOtherNameLiesInTheFolder) {
    SetSetting("Library Path", "D:\\Parts\\");
    // A drive letter, two leading backslashes or a leading slash mark a full path, which comes
    // back unchanged. c:more.lib counts as one without a backslash behind the colon, while
    // old\Mine.lib is joined to the folder.
    const struct { const char* name; const char* path; } cases[] = {
        {"Mine.lib", "D:\\Parts\\Mine.lib"},
        {"old\\Mine.lib", "D:\\Parts\\old\\Mine.lib"},
        {"C:\\libs\\more.lib", "C:\\libs\\more.lib"},
        {"c:more.lib", "c:more.lib"},
        {"\\\\server\\libs\\a.lib", "\\\\server\\libs\\a.lib"},
        {"/libs/a.lib", "/libs/a.lib"},
    };
    for (const auto& c : cases) EXPECT_EQ(LibraryFilePath(c.name), c.path) << c.name;
}
