// ASCII case folding and the case-insensitive compares: only the 26 letters
// fold, bytes of the Windows-1252 upper half and the punctuation between the
// two alphabets compare as written, and the bounded forms stop where they
// say.
#include "core/casefold.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CaseFold, OnlyTheTwentySixLettersFold) {
    for (int c = 0; c < 256; c++) {
        bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
        EXPECT_EQ(FoldCase(c), lower ? c - 32 : c) << c;
        EXPECT_EQ(LowerAscii(c), upper ? c + 32 : c) << c;
    }
    // A plain char of the upper half is negative: it passes unchanged, so
    // char(FoldCase(c)) gives the same byte back.
    const char eAcute = '\xE9', eAcuteUpper = '\xC9';
    EXPECT_EQ(char(FoldCase(eAcute)), eAcute);
    EXPECT_EQ(char(LowerAscii(eAcuteUpper)), eAcuteUpper);
}

TEST(CaseFold, WholeTextsCompare) {
    struct Case { const char* a; const char* b; bool equal; };
    const Case cases[] = {
        {"Component", "COMPONENT", true},
        {"", "", true},
        {"Pad", "Pads", false},                 // one text ends first
        {"Pads", "Pad", false},
        {"[x]", "{X}", false},                  // [ and { are not one letter in two cases
        {"_", "\x7F", false},
        {"\xE9t\xE9", "\xC9T\xC9", false},      // accented letters compare as written
        {"\xE9t\xE9", "\xE9T\xE9", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EqualNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(EqualNoCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
}

TEST(CaseFold, BoundedCompareStopsAtTheLengthOrASharedEnd) {
    struct Case { const char* a; const char* b; size_t length; bool equal; };
    const Case cases[] = {
        {"Component P1", "COMPONENT P9", 11, true},   // differs only behind the length
        {"Component P1", "COMPONENT P9", 12, false},
        {"Tab", "TAB", 8, true},                      // both end before the length
        {"Tab", "Tabs", 8, false},
        {"abc", "xyz", 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EqualNoCase(c.a, c.b, c.length), c.equal) << c.a << " / " << c.b << " / " << c.length;
}

TEST(CaseFold, PrefixAndWordCompares) {
    EXPECT_TRUE(StartsWithNoCase("Keystroke F1", "KEYSTROKE "));
    EXPECT_TRUE(StartsWithNoCase("anything", ""));
    EXPECT_FALSE(StartsWithNoCase("Key", "Keystroke"));   // the text ends first
    EXPECT_FALSE(StartsWithNoCase("Alt+1", "alt-"));

    // A word inside a line: only its `length` characters count, and the name
    // must end there too.
    const char* line = "width:12 Layer:3";
    EXPECT_TRUE(WordEqualsNoCase(line, 5, "Width"));
    EXPECT_FALSE(WordEqualsNoCase(line, 4, "Width"));    // the name is longer
    EXPECT_FALSE(WordEqualsNoCase(line, 5, "Widt"));     // the word is longer
    EXPECT_TRUE(WordEqualsNoCase(line + 9, 5, "LAYER"));
    EXPECT_TRUE(WordEqualsNoCase(line, 0, ""));
}
