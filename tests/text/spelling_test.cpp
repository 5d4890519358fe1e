// The lexicon against Debian's word list: lookups, suggestion scores, and
// adding and deleting words with the file rewritten safely.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/testfiles.h"
#include "tests/text/wordlist.h"
#include "text/spelling.h"

namespace {

// The suggestions as "word 62" pairs joined by ", ".
std::string Suggestions(const char* word, const std::vector<char>& list) {
    std::vector<char> out;
    int n = SuggestWords(out, word, list.data(), list.size());
    std::string all;
    const char* p = out.data();
    // SuggestWords packs its answers end to end, each closed by a NUL, so the walk steps over a
    // text and its NUL n times.
    for (int i = 0; i < n; i++) {
        std::string item = p;
        p += item.size() + 1;
        // For an item with "[62%]:  receive" in it, the digits between the bracket and the percent
        // sign give 62, and the word starts five characters after the percent sign, past the whole
        // marker.
        size_t open = item.find('['), close = item.find("%]:  ");
        if (!all.empty()) all += ", ";
        all += item.substr(close + 5) + " " + item.substr(open + 1, close - open - 1);
    }
    // After n steps p stands on the closing empty text. It is read even when n is 0, so
    // SuggestWords must write that end mark for an empty answer too.
    EXPECT_EQ(*p, 0) << "the list ends in an empty text";
    return all;
}

// The word list is loaded once for the suite and copied into the global LexiconWords before each
// test, so a test may change the global without spoiling the next one.
struct AmericanWords : ::testing::Test {
    static void SetUpTestSuite() { American = wordlist::AmericanLexicon(); }
    void SetUp() override {
        // The size is in bytes, not words. A failure here ends SetUp before the copy, and gtest
        // then skips the test body.
        ASSERT_GT(American.size(), 500000u) << "wamerican is missing: run scripts/setup";
        LexiconWords = American;
    }
    void TearDown() override { LexiconWords.clear(); }
    static std::vector<char> American;
};
std::vector<char> AmericanWords::American;

TEST_F(AmericanWords, LookupKnowsWordsNamesAndPossessives) {
    struct Case { const char* word; int known; };   // 1 found, 0 unknown, negative as answered
    // The two strings must outlive the table, which keeps only their c_str pointers. They straddle
    // the length limit: 39 letters are still looked up and not found, 40 are refused.
    const std::string forty(40, 'q'), thirtyNine(39, 'q');
    const Case cases[] = {
        {"hello", 1}, {"Hello", 1}, {"HELLO", kWordHasNoLowerCase}, {"Paris", 1}, {"paris", 0},
        {"John's", 1}, {"cat's", 1}, {"recieve", 0}, {"teh", 0}, {"HTML", kWordHasNoLowerCase},
        {"x86", kWordHasDigit}, {"R2D2", kWordHasDigit}, {forty.c_str(), kWordTooLong}, {thirtyNine.c_str(), 0},
        {" hello", 0}, {"\thello", 0}, {"a", 1}, {"zygotes", 1}, {"zzzz", 0}, {"Aaron", 1},
    };
    for (const Case& c : cases) {
        int got = LookupWord(c.word, LexiconWords.data(), LexiconWords.size());
        // Any positive answer counts as found, while the negative codes must match exactly. R2D2
        // has neither a lower-case letter nor lacks a digit, and the digit code is the one
        // expected.
        EXPECT_EQ(got > 0 ? 1 : got, c.known) << c.word;
    }
    EXPECT_EQ(LookupWord("hello", nullptr, 0), 0);
}

TEST_F(AmericanWords, SuggestionsRankByLetterPairs) {
    // The expected text is searched for in the joined list, so "relieve 75" pins the score as
    // well, while a bare word passes at any score or rank.
    struct Case { const char* typed; const char* expected; };   // expected among the offers
    const Case cases[] = {
        {"recieve", "relieve 75"}, {"seperate", "separate"}, {"definately", "definitely"},
        {"occured", "occurred"}, {"acommodate", "accommodate"}, {"wierd", "wield"},
        {"Mispelled", "Misspelled"},
    };
    for (const Case& c : cases) {
        std::string got = Suggestions(c.typed, LexiconWords);
        EXPECT_NE(got.find(c.expected), std::string::npos) << c.typed << ": " << got;
    }
    // Longer words with more pairs in common outrank receive (62) in a big
    // list; teh shares only the start pair with the (25) and is not offered.
    EXPECT_EQ(Suggestions("recieve", LexiconWords).find("receive "), std::string::npos);
    // The blank after the word ties the match to a word's end, so a longer offer such as "theme
    // 30" would not count.
    EXPECT_EQ(Suggestions("teh", LexiconWords).find("the "), std::string::npos);
}

TEST(Suggestions, ScoresAndOrderOnASmallList) {
    std::string source = "cat\r\nreceive\r\nsat\r\nthe\r\n";
    ResourceLineReader reader = ResourceBytesReader(source.data(), source.size());
    std::vector<char> list;
    ParseLexicon(&reader, list);
    // The score fits 5 shared pairs of 8, cut to a whole percent: start-r, re, ec, ve and e-end. A
    // full match below reads 99, not 100.
    EXPECT_EQ(Suggestions("recieve", list), "receive 62");
    EXPECT_EQ(Suggestions("teh", list), "");
    // C and S in the typed word stand for each other: cat and sat score alike,
    // the earlier list word first.
    EXPECT_EQ(Suggestions("sat", list), "cat 99, sat 99");
    // The typed capital is carried over to the offers, though the list holds both words in lower
    // case.
    EXPECT_EQ(Suggestions("Cat", list), "Cat 99, Sat 99");
    std::vector<char> out;
    EXPECT_EQ(SuggestWords(out, " cat", list.data(), list.size()), 0);
    EXPECT_EQ(SuggestWords(out, "cat", nullptr, 0), 0);
}

// The lexicon in memory and the file on disk start with the same three words, so a test can tell a
// change to one from a change to both.
struct LexiconFile : testfiles::TempFolderTest<std::string> {
    LexiconFile() : TempFolderTest("lexicon") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        std::string source = "apple\r\nParis\r\nzebra\r\n";
        ResourceLineReader reader = ResourceBytesReader(source.data(), source.size());
        ParseLexicon(&reader, LexiconWords);
        LexiconFilePath = folder + "/words.lex";
        testfiles::WriteWholeFile(LexiconFilePath, source);
    }
    void TearDown() override {
        LexiconWords.clear();
        LexiconFilePath.clear();
        TempFolderTest::TearDown();
    }
    std::string File() { return testfiles::ReadWholeFile(LexiconFilePath); }
};

TEST_F(LexiconFile, AddAndDeleteRewriteTheFile) {
    // Only the text up to the blank is taken, put in lower case and filed alphabetically without
    // regard to case, between Paris and zebra.
    EXPECT_EQ(AddLexiconWord("Word extra"), 1);
    EXPECT_EQ(File(), "apple\r\nParis\r\nword\r\nzebra\r\n");
    // The answer 0 means the word was already there, and case makes no difference.
    EXPECT_EQ(AddLexiconWord("WORD"), 0);
    EXPECT_EQ(AddLexiconWord("apple"), 0);
    EXPECT_GT(LookupWord("Word", LexiconWords.data(), LexiconWords.size()), 0);

    EXPECT_EQ(DeleteLexiconWord("Paris"), 1);   // a capitalised entry
    EXPECT_EQ(File(), "apple\r\nword\r\nzebra\r\n");
    EXPECT_EQ(DeleteLexiconWord("Paris"), 0);
    EXPECT_EQ(DeleteLexiconWord("APPLE"), 1);
    EXPECT_EQ(File(), "word\r\nzebra\r\n");
    EXPECT_EQ(LookupWord("apple", LexiconWords.data(), LexiconWords.size()), 0);
    EXPECT_EQ(std::filesystem::exists(LexiconFilePath + ".tmp"), false);
}

TEST_F(LexiconFile, AFailedWriteKeepsTheOldFile) {
    // The temporary file cannot be made where a folder of its name stands.
    std::filesystem::create_directory(LexiconFilePath + ".tmp");
    // The answer -1 tells that the file was not rewritten, as opposed to 0 for nothing to change.
    // The word is still added in memory.
    EXPECT_EQ(AddLexiconWord("mango"), -1);
    EXPECT_GT(LookupWord("mango", LexiconWords.data(), LexiconWords.size()), 0) << "kept for this run";
    EXPECT_EQ(DeleteLexiconWord("zebra"), -1);
    EXPECT_EQ(File(), "apple\r\nParis\r\nzebra\r\n");
}

}  // namespace
