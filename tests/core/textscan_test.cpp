// The readers that take a text apart at a cursor, the Item cursor over a
// DataFile list and the untrimmed copy of a record's text. Most cases are
// tables: a failing row names itself.
#include "core/textscan.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/textchain.h"

namespace {

// Splits a whole text into tokens, checking on the way that every call takes
// at least one character and that the tokens together give back the text.
std::vector<std::string> Tokens(const char* text, int mode) {
    std::vector<std::string> tokens;
    std::string joined;
    const char* cursor = text;
    // One buffer of kTokenBufferSize bytes serves all calls, because a token is copied into the
    // vector before the next call overwrites it.
    char token[kTokenBufferSize];
    while (*cursor) {
        const char* before = cursor;
        int n = ReadToken(token, cursor, mode);
        EXPECT_GT(n, 0);
        EXPECT_EQ(cursor - before, n);
        EXPECT_EQ(std::strlen(token), size_t(n));
        // EXPECT reports a failure but goes on, so without this break a call that takes nothing
        // would keep the loop running for ever on the same character.
        if (n <= 0) break;
        tokens.push_back(token);
        joined += token;
    }
    // Comparing the joined text shows that no character, blanks included, is lost or changed
    // between tokens.
    EXPECT_EQ(joined, text);
    return tokens;
}

std::string Join(const std::vector<std::string>& tokens) {
    std::string all;
    // The bar goes in front of a token once something has been written, so the result has none at
    // either end. The texts of the token table hold no bar of their own, which keeps the joined
    // form unambiguous.
    for (const std::string& t : tokens) all += (all.empty() ? "" : "|") + t;
    return all;
}

// The platform's power function at run time: the compiler folds constant
// calls with a correctly rounded result that the library need not match.
double PowerOf10(double exponent) {
    // The volatile read hides the value from the compiler, so even a call with a constant reaches
    // the library at run time.
    volatile double e = exponent;
    return std::pow(10.0, e);
}

// A number reader's case: the text, the value read from it and what the
// cursor has left after it.
template <typename T>
struct NumberCase {
    const char* name;
    const char* text;
    T value;
    const char* rest;
};

// Reads each case's text with the cursor form and, where there is one, with
// the whole-text form: both give the value, and the cursor stops before the
// rest.
template <typename T>
void ExpectNumberReads(T (*read)(const char*&), T (*parse)(const char*), const std::vector<NumberCase<T>>& cases) {
    for (const NumberCase<T>& c : cases) {
        // The reader moves the cursor it is given, so it gets a copy and the case keeps its text
        // for the second form.
        const char* cursor = c.text;
        // Reals are compared exactly as well: a difference in the last bit fails the case.
        EXPECT_EQ(read(cursor), c.value) << c.name;
        EXPECT_STREQ(cursor, c.rest) << c.name;
        // A null parse marks a reader without a whole-text form, as with ReadDecimalFraction.
        if (parse) {
            EXPECT_EQ(parse(c.text), c.value) << c.name;
        }
    }
}

// A delimiter set packs its characters into the bytes of a number, lowest first: 0x0A is LF, 0x0D
// is CR and 0x09 is Tab. The zero top byte adds no delimiter.
constexpr uint32_t kLfCrTab = 0x00090D0A;
// The low byte 0x2C is the comma and 0x7C above it is the bar.
constexpr uint32_t kCommaBar = 0x7C2C;

}  // namespace

// ---- Tokens

TEST(ReadToken, SplitsTextsByClassAndMode) {
    struct Case {
        const char* name;
        // The mode changes where the same text is split, and its sign matters too: "don't" is one
        // token in modes 9 and -2 but three in mode 2, and a<=b keeps its operator whole in mode 2
        // but not in -4.
        int mode;
        const char* text;
        const char* tokens;  // joined by |
    };
    // Many rows come in pairs that differ in one thing, so a change to one rule should flip one
    // side of a pair. A thousands comma needs three digits behind it (1,000,000 is one token, 1,00
    // is three), and a point needs a digit (3.14.x leaves its second point alone).
    const Case cases[] = {
        {"operators pair up", 2, "x+=1;", "x|+=|1|;"},
        {"arrow and logic", 2, "a->b&&c", "a|->|b|&&|c"},
        {"comment opener", 2, "//x", "//|x"},
        {"slash only behind slash", 2, "*/a/=b", "*|/|a|/=|b"},
        {"brackets stand alone", 2, "f(a);", "f|(|a|)|;"},
        {"shift assign", 2, "a<<=b", "a|<<=|b"},
        {"underscore in code", 2, "a_b c", "a_b| |c"},
        {"no underscore in prose", 9, "a_b", "a|_|b"},
        {"contraction in prose", 9, "don't", "don't"},
        {"contraction in a comment", -2, "don't", "don't"},
        {"contraction in code", 2, "don't", "don|'|t"},
        {"capital after apostrophe", 9, "A'B", "A|'|B"},
        {"char literal", 1, "'a'", "'a'"},
        {"two letters are no char literal", 1, "'ab'", "'|ab|'"},
        {"C literal looks further", 2, "'ab'", "'ab'"},
        {"escaped apostrophe", 1, "'\\''", "'\\''"},
        {"empty char literal", 1, "''x", "''|x"},
        {"string literal", 2, "\"a b\";", "\"a b\"|;"},
        {"escaped quote stays inside", 2, "\"a\\\"b\"c", "\"a\\\"b\"|c"},
        {"escaped backslash closes", 2, "\"a\\\\\"b", "\"a\\\\\"|b"},
        {"unclosed string runs to the end", 3, "\"abc d", "\"abc d"},
        {"no literals in plain text", 9, "\"ab\"", "\"|ab|\""},
        {"hex number", 2, "0x1Fg", "0x1F|g"},
        {"binary number", 2, "0b1012", "0b101|2"},
        {"thousands", 2, "1,000,000", "1,000,000"},
        {"no thousands with two digits", 2, "1,00", "1|,|00"},
        {"point needs a digit", 2, "3.14.x", "3.14|.|x"},
        {"feet and inches", 5, "5'3\"x", "5'3\"|x"},
        {"degrees", 5, "12\xB0", "12\xB0"},
        {"degrees outside drawings", 2, "12\xB0", "12|\xB0"},
        {"blank run", 2, " \t\x01\xE9 x", " \t\x01\xE9 |x"},
        {"TeX control word", 8, "\\section2{x}", "\\section2|{|x|}"},
        {"backslash outside TeX", 2, "\\n", "\\|n"},
        {"tag opener takes blanks", 4, "< a>", "< |a|>"},
        {"angles alone in HTML", -4, "a<=b", "a|<|=|b"},
        {"angles join outside HTML", 2, "a<=b", "a|<=|b"},
    };
    for (const Case& c : cases) EXPECT_EQ(Join(Tokens(c.text, c.mode)), c.tokens) << c.name;
}

TEST(ReadToken, StopsAtTheEndAndCapsLongRuns) {
    char token[kTokenBufferSize];
    const char* empty = "";
    const char* cursor = empty;
    // The x shows that a call at the end of the text does write: it has to be replaced by the NUL
    // of an empty token.
    token[0] = 'x';
    EXPECT_EQ(ReadToken(token, cursor, 2), 0);
    EXPECT_EQ(cursor, empty);
    EXPECT_EQ(token[0], 0);

    // Every class that can run long is cut at 255 characters.
    const std::string letters(300, 'a'), digits(300, '7'), blanks(300, ' '), ops(300, '+');
    // The opening quote counts towards the cap, so the first token holds the quote and 254 letters
    // and ends without a closing quote.
    const std::string quoted = "\"" + std::string(300, 'q') + "\"";
    for (const std::string* text : {&letters, &digits, &blanks, &ops, &quoted}) {
        cursor = text->c_str();
        EXPECT_EQ(ReadToken(token, cursor, 2), kTokenMaxLength) << *text;
        // The cursor moves by just the 255 characters taken, so the rest of the run is left for
        // the next call and not lost.
        EXPECT_EQ(cursor, text->c_str() + kTokenMaxLength);
        EXPECT_EQ(std::strlen(token), size_t(kTokenMaxLength));
    }
}

// ---- Fields

TEST(ReadField, CopiesTrimsAndPassesTheDelimiter) {
    struct Case {
        const char* name;
        const char* text;
        uint32_t delimiters;
        // The limit is the size of the destination with its NUL, so 4 stores three characters. A
        // negative limit has the same size but keeps the trailing blanks and controls that are
        // otherwise trimmed.
        int limit;
        const char* stored;
        const char* rest;
    };
    // CR and LF are passed as a pair when both are in the set. With just LF in it, the CR belongs
    // to the field and is then trimmed as a trailing control, or kept if the limit is negative.
    // INT_MIN has a row of its own because its positive counterpart does not fit an int. The
    // literal around \xB0 is split since the b would otherwise be read as a further hex digit.
    const Case cases[] = {
        {"CR LF taken together", "abc  \r\nnext", kLfCrTab, 256, "abc", "next"},
        {"negative limit keeps blanks", "abc  \r\nnext", kLfCrTab, -256, "abc  ", "next"},
        {"limit cuts, rest is lost", "abcdef,x", ',', 4, "abc", "x"},
        {"limit of one", "abc,x", ',', 1, "", "x"},
        {"second delimiter of the set", "a b|c,d", kCommaBar, 16, "a b", "c,d"},
        {"empty field", ",x", ',', 16, "", "x"},
        {"end of text", "abc", ',', 16, "abc", ""},
        {"CR is text when not in the set", "ab\r\ncd", '\n', 16, "ab", "cd"},
        {"CR kept with negative limit", "ab\r\ncd", '\n', -16, "ab\r", "cd"},
        {"LF not in the set stays", "ab\r\ncd", '\r', 16, "ab", "\ncd"},
        {"only one delimiter passed", "a,,b", ',', 16, "a", ",b"},
        {"tabs and controls trimmed", "ab\t\x01:c", ':', 16, "ab", "c"},
        {"delimiter above 0x7F", "a\xB0" "b", 0xB0, 16, "a", "b"},
        {"most negative limit", "abc,x", ',', INT_MIN, "abc", "x"},
    };
    for (const Case& c : cases) {
        char field[300];
        const char* cursor = c.text;
        EXPECT_EQ(ReadField(field, cursor, c.delimiters, c.limit), int(std::strlen(c.stored))) << c.name;
        EXPECT_STREQ(field, c.stored) << c.name;
        EXPECT_STREQ(cursor, c.rest) << c.name;
        // CopyField must store the same field and give the same length as ReadField, but takes the
        // text itself and hands back no cursor.
        EXPECT_EQ(CopyField(field, c.text, c.delimiters, c.limit), int(std::strlen(c.stored))) << c.name;
        EXPECT_STREQ(field, c.stored) << c.name;
    }
}

TEST(ReadField, WritesNoMoreThanTheLimitAndNothingForZero) {
    char field[8];
    // The filler makes stray writes visible: a byte that is no longer # has been written to.
    std::memset(field, '#', sizeof(field));
    const char* cursor = "abcdefgh,x";
    EXPECT_EQ(ReadField(field, cursor, ',', 4), 3);
    // The length of 8 is given to both strings so that the comparison goes past the NUL in the
    // middle. Three letters and the NUL use up the limit of 4, and the four bytes behind them must
    // be untouched.
    EXPECT_EQ(std::string(field, 8), std::string("abc\0####", 8));

    std::memset(field, '#', sizeof(field));
    // The cursor is set inside the call and passed on by reference, so the next line sees where
    // the reader left it.
    EXPECT_EQ(ReadField(field, cursor = "abcdef,x", ',', 0), 0);
    EXPECT_STREQ(cursor, "x") << "the field is passed over all the same";
    EXPECT_EQ(field[0], '#') << "a limit of 0 leaves the destination untouched";
}

TEST(ReadFieldDelimiter, AnswersTheCharacterThatEndedTheField) {
    struct Case {
        const char* name;
        const char* text;
        uint32_t delimiters;
        // The answer is the delimiter as a number from 0 to 255, where 0 means that the text ended
        // first. 0xFF has to come back as 255 and not as the -1 a signed char would give.
        int delimiter;
        const char* rest;
    };
    const Case cases[] = {
        {"bar", "ab|c", kCommaBar, '|', "c"},
        {"end of text", "ab", kCommaBar, 0, ""},
        {"CR of CR LF", "ab\r\nc", kLfCrTab, '\r', "c"},
        {"high character is positive", "a\xFF" "b", 0xFF, 0xFF, "b"},
        {"beyond the limit", "abcdef;g", ';', ';', "g"},
    };
    for (const Case& c : cases) {
        // Four bytes hold three characters, so "abcdef;g" does not fit. The reader must still pass
        // over the rest of the field to find its semicolon. For CR LF it answers the CR although
        // both are passed.
        char field[4];
        const char* cursor = c.text;
        EXPECT_EQ(ReadFieldDelimiter(field, cursor, c.delimiters, sizeof(field)), c.delimiter) << c.name;
        EXPECT_STREQ(cursor, c.rest) << c.name;
        EXPECT_EQ(CopyFieldDelimiter(field, c.text, c.delimiters, sizeof(field)), c.delimiter) << c.name;
    }
}

TEST(ReadWord, ReadsQuotedAndPlainWords) {
    struct Case {
        const char* name;
        const char* text;
        // This is the greatest number of characters stored, without the NUL, so the destination
        // needs one byte more. The limit of ReadField, in contrast, includes the NUL.
        int greatest;
        const char* stored;
        const char* rest;
    };
    // A word cut short leaves the cursor on the first character that was not stored, so "abcdef g"
    // at 3 goes on with "def g". If the separator is next, as in "abc,d", it is passed as usual.
    // Inside quotes, \n is stored as the single character 0xFF, blanks are kept, and the separator
    // behind the closing quote is passed too.
    const Case cases[] = {
        {"escapes and line break", "\"a\\\"b\\nc\",x", 32, "a\"b\xFF" "c", "x"},
        {"blanks inside quotes", "\"a b\" c", 32, "a b", "c"},
        {"escaped backslash", "\"a\\\\\"", 32, "a\\", ""},
        {"unclosed quote", "\"abc", 32, "abc", ""},
        {"backslash at the end", "\"ab\\", 32, "ab", ""},
        {"blank ends a word", "hello world", 32, "hello", "world"},
        {"semicolon ends a word", "abc;def", 32, "abc", "def"},
        {"one separator only", ",,x", 32, "", ",x"},
        {"cut short stays inside", "abcdef g", 3, "abc", "def g"},
        {"cut short at the separator", "abc,d", 3, "abc", "d"},
        {"quoted cut short", "\"abcdef\"", 3, "abc", "def\""},
        {"tab is part of a word", "a\tb c", 32, "a\tb", "c"},
        {"no room", "abc", 0, "", "abc"},
    };
    for (const Case& c : cases) {
        char word[40];
        std::memset(word, '#', sizeof(word));
        const char* cursor = c.text;
        EXPECT_EQ(ReadWord(word, cursor, c.greatest), int(std::strlen(c.stored))) << c.name;
        EXPECT_STREQ(word, c.stored) << c.name;
        EXPECT_STREQ(cursor, c.rest) << c.name;
        // With room for `greatest` characters, the NUL lands at index `greatest` at the latest, so
        // the byte behind it has to keep its filler. The largest index tested is 33, within the 40
        // bytes of the buffer.
        EXPECT_EQ(word[c.greatest + 1], '#') << c.name << ": wrote past length + 1";
    }
}

// ---- Numbers

TEST(ReadInt, ReadsSignedIntegersAndPassesOneCharacter) {
    // The reader passes one character behind the number whatever it is, so "abc" gives 0 and
    // leaves "bc". Signs are taken as plus and then minus: in "-+7" the plus ends the number
    // before a digit is seen, is itself passed, and leaves "7". 4294967297 is 2^32 + 1 and wraps
    // to 1.
    ExpectNumberReads<int32_t>(ReadInt, ParseInt, {
        {"first of a list", "12,34", 12, "34"},
        {"no digits passes one", "abc", 0, "bc"},
        {"blank, plus, minus", " +-7;", -7, ""},
        {"minus then plus", "-+7", 0, "7"},
        {"tab is no blank", "\t5", 0, "5"},
        {"empty", "", 0, ""},
        {"wraps", "4294967297", 1, ""},
        {"most negative", "-2147483648", INT_MIN, ""},
        {"stops on a point", "3.9x", 3, "9x"},
    });
    // Because each call passes the comma behind its number, a list is read by calling again with
    // the same cursor. At the end of the text there is nothing to pass, and the cursor stays on
    // the NUL.
    const char* cursor = "12,34";
    EXPECT_EQ(ReadInt(cursor), 12);
    EXPECT_EQ(ReadInt(cursor), 34);
    EXPECT_EQ(*cursor, 0);
}

TEST(ReadDelimitedInt, ReadsTheNumberOfOneField) {
    // Here the rest of the field is passed as well: behind 42 the reader skips " x" and the bar,
    // where ReadInt would have passed just the blank.
    const char* cursor = " 42 x|-7";
    EXPECT_EQ(ReadDelimitedInt(cursor, '|'), 42);
    EXPECT_EQ(ReadDelimitedInt(cursor, '|'), -7);
    EXPECT_EQ(*cursor, 0);
}

TEST(ReadHex, ReadsDigitsWithoutPrefix) {
    // In "0x1F" the 0 is the number and the x is the one character passed, which leaves "1F". Nine
    // digits overflow the 32 bits and the first falls out: 123456789 gives 0x23456789.
    ExpectNumberReads<uint32_t>(ReadHex, ParseHex, {
        {"digits", "1F", 0x1F, ""},
        {"prefix is not read", "0x1F", 0, "1F"},
        {"blanks and delimiter", "  ff;x", 0xFF, "x"},
        {"last eight digits", "123456789", 0x23456789, ""},
        {"empty", "", 0, ""},
    });
    const char* cursor = "ABCDEF";
    // A full count of digits ends the read at once, so numbers packed without separators can be
    // read one after another. When the digits run out early, as in "A;x" below, the delimiter is
    // passed.
    EXPECT_EQ(ReadHexDigits(cursor, 2), 0xABu);
    EXPECT_STREQ(cursor, "CDEF") << "nothing passed over after the count";
    EXPECT_EQ(ReadHexDigits(cursor = "A;x", 4), 0xAu);
    EXPECT_STREQ(cursor, "x");
    // A count of 0 reads nothing and leaves the cursor alone, even on a valid digit.
    EXPECT_EQ(ReadHexDigits(cursor = "AB", 0), 0u);
    EXPECT_STREQ(cursor, "AB");
}

TEST(ReadHexReal, ReadsLittleEndianFloatsAndDoubles) {
    // Two digits make a byte and the lowest byte comes first, so 0000803F is 0x3F800000, the float
    // 1.0. The number of whole bytes picks the type: four make a float, eight a double, and three
    // give 0.0. A ninth digit is half a byte and is dropped. After eight bytes one more character
    // is passed even if it is a digit, so the "12" behind the double leaves "2".
    ExpectNumberReads<double>(ReadHexReal, ParseHexReal, {
        {"double", "000000000000F03F", 1.0, ""},
        {"float", "0000803F", 1.0, ""},
        {"negative double", "00000000000000C0,x", -2.0, "x"},
        {"three bytes", "000000", 0.0, ""},
        {"half byte dropped", "0000803F1,x", 1.0, "x"},
        {"delimiter after eight bytes", "000000000000F03F12", 1.0, "2"},
        {"nothing", ";x", 0.0, "x"},
    });
}

TEST(ReadDecimalFraction, RoundsToThirtyTwoBits) {
    // The digits are those behind a decimal point, scaled by 2^32: "1" is 0.1 * 4294967296 =
    // 429496729.6 and rounds to 429496730. Just nine digits count. For 1234567891234 they give
    // 530242871.22, while all thirteen would give 530242871.75 and round to 530242872, so the row
    // tells the two apart.
    ExpectNumberReads<uint32_t>(ReadDecimalFraction, nullptr, {
        {"half", "5", 0x80000000u, ""},
        {"quarter", "25;x", 0x40000000u, "x"},
        {"tenth rounds up", "1", 429496730u, ""},
        {"nine nines stay below 2^32", "999999999", 4294967292u, ""},
        {"digits beyond nine passed over", "1234567891234 x", 530242871u, "x"},
        {"no digits", ";x", 0, "x"},
    });
}

TEST(ReadFixed16, ReadsSixteenFractionBits) {
    // The value is the number times 65536, and digits below that step are cut, not rounded: 0.1
    // gives 6553.6 and is stored as 6553. In "-0.5" the whole part is 0 and can't carry the sign,
    // yet the result has to be negative.
    ExpectNumberReads<int32_t>(ReadFixed16, ParseFixed16, {
        {"one and a half", "1.5", 98304, ""},
        {"minus one and a half", "-1.5", -98304, ""},
        {"blanks before the sign", "  -1.5", -98304, ""},
        {"minus below one", "-0.5,x", -32768, "x"},
        {"whole", "2,x", 131072, "x"},
        {"tenth is cut", "0.1", 6553, ""},
        {"largest whole", "32767", 32767 * 65536, ""},
    });
}

TEST(ReadReal, ReadsDecimalsDigitByDigit) {
    // The expected 3 * 0.1 is not the literal 0.3: the product is one step of a double above it,
    // and the reader has to give the product. The character that ends the number is passed, so
    // "1.2.3" leaves "3" and "2.5e3" loses its e.
    ExpectNumberReads<double>(ReadReal, ParseReal, {
        {"minus point five", "-.5;x", -0.5, "x"},
        {"second point ends it", "1.2.3", 1.2, "3"},
        {"tenths are products", "0.3", 3 * 0.1, ""},
        {"blanks and plus", "  +12.25 x", 12.25, "x"},
        {"no digits", "abc", 0.0, "bc"},
        {"exponent not read", "2.5e3", 2.5, "3"},
        {"trailing point", "7.", 7.0, ""},
    });
}

// Up to 15 digits a number reads as it always has, digit by digit in
// doubles; a longer run, which only a writer spelling out a double's last
// places makes, reads to its correctly rounded double (what strtod gives),
// so that reading and writing it again does not move it.
TEST(ReadReal, LongRunsReadCorrectlyRounded) {
    // The model gathers both parts as whole numbers and then multiplies the fraction by 0.1 once
    // for each decimal. The order matters, because each product rounds, and one division by a
    // power of ten could end in another last bit.
    auto byDigits = [](const std::string& whole, const std::string& fraction) {
        double w = 0, f = 0;
        for (char c : whole) w = w * 10 + (c - '0');
        for (char c : fraction) f = f * 10 + (c - '0');
        for (size_t i = 0; i < fraction.size(); i++) f *= 0.1;
        return w + f;
    };
    // 9007199254740993 is 2^53 + 1, the first whole number a double can't hold, so rounding
    // already matters before the point. The short entries, joined to the short fractions, stay
    // within 15 digits and take the other path.
    const char* wholes[] = {"9007199254740993", "12345678901234567890123", "99999999999999999999",
                            "4503599627370497", "900719925474099", "4444444444444400000000", "0", "1007"};
    const char* fractions[] = {"", "3", "000000000000000000001", "12345678901234567890123", "3978077798262",
                               "30000000000000"};
    for (const char* whole : wholes) {
        for (const char* fraction : fractions) {
            std::string text = std::string(whole) + "." + fraction;
            // All characters but the point are digits. Zeros count too, so "0." joined to
            // 30000000000000 has 15 digits and is still read digit by digit, while "1007" with the
            // same fraction has 18 and is rounded correctly.
            size_t digits = text.size() - 1;
            double expected = digits > 15 ? std::strtod(text.c_str(), nullptr) : byDigits(whole, fraction);
            EXPECT_EQ(ParseReal(text.c_str()), expected) << text;
            EXPECT_EQ(ParseReal(("-" + text).c_str()), -expected) << text;
            const char* cursor = text.c_str();
            int count = 0, decimals = 0;
            EXPECT_EQ(ReadRealDigits(cursor, count, decimals), expected) << text;
            // The count covers the digits on both sides of the point, leading zeros included.
            EXPECT_EQ(size_t(count), digits) << text;
            EXPECT_EQ(*cursor, 0) << text;
        }
    }
    // A run a double cannot hold ends as digit by digit accumulation does.
    EXPECT_EQ(ParseReal(std::string(400, '9').c_str()), HUGE_VAL);
    // The value would be 1e-401, far below the smallest double, so it has to end as 0.
    EXPECT_EQ(ParseReal(("0." + std::string(400, '0') + "1").c_str()), 0.0);
    // The cursor stops where the number does, whatever path read it.
    const char* cursor = "12345678901234567.5.5,x";
    // With 18 digits the number takes the long path, which must end at the second point and pass
    // it just as the short one does.
    EXPECT_EQ(ReadReal(cursor), 12345678901234567.5);
    EXPECT_STREQ(cursor, "5,x");
}

// Every split of runs of 1 to 15 digits (the numbers files hold) reads to
// what digit by digit accumulation in doubles gives, with its counts and
// the cursor behind it.
TEST(ReadReal, ShortRunsReadAsDigitByDigit) {
    std::mt19937 random(11);
    for (int length = 1; length <= 15; length++) {
        for (int round = 0; round < 40; round++) {
            std::string digits;
            for (int i = 0; i < length; i++) digits += char('0' + random() % 10);
            // The first round of each length uses the largest number it can hold. Fifteen nines
            // are still below 2^53, so a double holds them exactly.
            if (round == 0) digits.assign(size_t(length), '9');
            // The point goes to each place in turn. At 0 the text starts with the point, and at
            // `length` the number is whole and the text has no point at all.
            for (int point = 0; point <= length; point++) {
                std::string whole = digits.substr(0, size_t(point)), fraction = digits.substr(size_t(point));
                double w = 0, f = 0;
                for (char c : whole) w = w * 10 + (c - '0');
                for (char c : fraction) f = f * 10 + (c - '0');
                for (size_t i = 0; i < fraction.size(); i++) f *= 0.1;
                std::string text = whole + (point < length ? "." + fraction : "") + ";x";
                EXPECT_EQ(ParseReal(text.c_str()), w + f) << text;
                const char* cursor = text.c_str();
                int count = 0, decimals = 0;
                // ReadRealDigits stops in front of the semicolon and leaves it there, where
                // ReadReal would pass it. The last check of the loop relies on that.
                EXPECT_EQ(ReadRealDigits(cursor, count, decimals), w + f) << text;
                EXPECT_EQ(count, length) << text;
                EXPECT_EQ(decimals, length - point) << text;
                EXPECT_STREQ(cursor, ";x") << text;
            }
        }
    }
}

// Digits are taken two at a time where they can be: a number that ends the
// text, its last digit at an odd or even place and with or without a
// point, reads no byte past the NUL (the text sits in a block of its exact
// size, so the sanitizer build sees any such read) and reads as above.
TEST(ReadReal, ReadsNothingPastTheEndOfTheText) {
    // The lengths sit on both sides of the limit: 15 digits are still read digit by digit and 16
    // go to the rounded path, each with and without a point.
    const char* texts[] = {"7", "78", "789", "7.", "7.8", "7.89", "78.9", "78.91", ".5", ".55", "-1234567.",
                           "123456789012345", "1234567890123456", "12345678.1234567", "1234567.12345678"};
    for (const char* text : texts) {
        // The block has room for the text and its NUL and nothing more, so the byte behind the NUL
        // lies outside the allocation.
        size_t size = std::strlen(text) + 1;
        std::unique_ptr<char[]> block(new char[size]);
        std::memcpy(block.get(), text, size);
        // What digit by digit accumulation in doubles gives, or strtod for
        // a run longer than 15 digits.
        double whole = 0, fraction = 0;
        int digits = 0, decimals = 0;
        bool point = false;
        for (const char* c = text; *c; c++) {
            if (*c == '.') point = true;
            // The sign and the point drop out here. The point has been noted on the line before,
            // so the digits behind it go to the fraction.
            if (!IsDigit(*c)) continue;
            digits++;
            if (point) {
                decimals++;
                fraction = fraction * 10 + (*c - '0');
            } else {
                whole = whole * 10 + (*c - '0');
            }
        }
        for (int i = 0; i < decimals; i++) fraction *= 0.1;
        // strtod reads the sign itself, while the digit by digit value has to be given its sign
        // here.
        double expected = digits > 15 ? std::strtod(text, nullptr) : (text[0] == '-' ? -1 : 1) * (whole + fraction);
        const char* cursor = block.get();
        EXPECT_EQ(ReadReal(cursor), expected) << text;
        // The reader passes a delimiter behind a number, but a NUL must not be passed: the cursor
        // has to stop on it.
        EXPECT_EQ(cursor, block.get() + size - 1) << text;
    }
}

TEST(ReadRealExponent, ScalesByPowersOfTen) {
    // The exponent is read as a real, so e2.5 scales by 10 to the power of 2.5, and an empty one
    // counts as 0. 10^23 is the first power of ten that a double can't hold exactly, which is why
    // 6.02e23 has a row of its own. In "5;e3" the semicolon has already ended the number, so the e
    // is left unread.
    ExpectNumberReads<double>(ReadRealExponent, ParseRealExponent, {
        {"positive", "2.5e3", 2500.0, ""},
        {"capital E and delimiter", "2.5E2,x", 250.0, "x"},
        {"negative", "1e-3", PowerOf10(-3.0), ""},
        {"beyond exact powers", "6.02e23", ParseReal("6.02") * PowerOf10(23.0), ""},
        {"decimal exponent", "1.5e2.5", 1.5 * PowerOf10(ParseReal("2.5")), ""},
        {"empty exponent", "3e", 3.0, ""},
        {"e only after the delimiter", "5;e3", 5.0, "e3"},
    });
    // Whole exponents come from a table; they must equal the power function.
    for (int e = -30; e <= 30; e++) {
        // Exponents from -30 to 30 include 0 and go beyond 10^22, the last exact power, on both
        // sides.
        std::string text = "1.7e" + std::to_string(e);
        EXPECT_EQ(ParseRealExponent(text.c_str()), ParseReal("1.7") * PowerOf10(e)) << text;
    }
}

TEST(RoundToDecimals, RoundsHalvesUpwardsWithClampedDecimals) {
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    // A half goes up, towards plus infinity: 1.25 at one decimal is floor(12.5 + 0.5) / 10 = 1.3,
    // and -1.25 is floor(-12.5 + 0.5) / 10 = -1.2. The decimals are held between 0 and 15, so -3
    // rounds to a whole number and 20 works like 15.
    const Case cases[] = {
        {1.25, 1, 1.3},
        {-1.25, 1, -1.2},
        {2.5, 0, 3.0},
        {-2.5, 0, -2.0},
        {1234.5678, -3, 1235.0},
        {0.123456789, 4, 0.1235},
        {1.0 / 3, 20, std::floor(1.0 / 3 * 1e15 + 0.5) / 1e15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundToDecimals(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
}

// ---- Item cursor

namespace {

// Links the cells into a ring in the order given, the first being the head.
void MakeRing(std::vector<Cell*> cells) {
    // b.cell is the link forwards and a.cell the link back, and the remainder closes the ring
    // behind the last cell. A single cell ends up linked to itself both ways, as the list head of
    // an empty document does.
    for (size_t i = 0; i < cells.size(); i++) {
        cells[i]->b.cell = cells[(i + 1) % cells.size()];
        cells[(i + 1) % cells.size()]->a.cell = cells[i];
    }
}

void SetTag(Cell* c, uint8_t tag, uint8_t subType) {
    c->tag = tag;
    c->subType = subType;
}

}  // namespace

// A pcb document: system records, a format record, a line, a marked component
// holding an arc, a nested component and a pad, and a text behind it.
TEST(NextItem, WalksComponentsInAndOutAndBackExactlyReversed) {
    // The names are indexes into the cells, and cellCount, being last, gives their number. The
    // cells start zeroed, so links that are not set below stay null.
    enum { head, fileName, viewState, units, line, comp, inner, header, arc, nested, nestedHead,
           nestedHeader, pad, text, cellCount };
    Cell cells[cellCount] = {};
    Cell* c[cellCount];
    for (int i = 0; i < cellCount; i++) c[i] = &cells[i];
    SetTag(c[head], 0, 2);
    SetTag(c[fileName], 14, 0);
    SetTag(c[viewState], 14, 1);
    SetTag(c[units], 14, 16);
    SetTag(c[line], 1, 0);
    SetTag(c[comp], 0x2F, 0);  // a Component with a mark in the high nibble
    SetTag(c[inner], 0, 0);
    SetTag(c[header], 14, 0);
    SetTag(c[arc], 3, 0);
    SetTag(c[nested], 15, 0);
    SetTag(c[nestedHead], 0, 0);
    SetTag(c[nestedHeader], 14, 0);
    SetTag(c[pad], 5, 0);
    SetTag(c[text], 6, 0);
    // The document, the component and the nested component are three separate rings. Neither
    // component's contents are in the ring that holds the component itself.
    MakeRing({c[head], c[fileName], c[viewState], c[units], c[line], c[comp], c[text]});
    MakeRing({c[inner], c[header], c[arc], c[nested], c[pad]});
    MakeRing({c[nestedHead], c[nestedHeader]});
    // A component and its list head point at each other: one direction leads into the contents,
    // the other back out to the place in the outer ring.
    c[comp]->link = c[inner];
    c[inner]->link = c[comp];
    c[nested]->link = c[nestedHead];
    c[nestedHead]->link = c[nested];

    // The tag 14 cells with subtypes 0 and 1 are skipped, while units, with subtype 16, counts as
    // an item. Inner list heads are reported too and mark the end of a component: nestedHead
    // follows nested at once, as that component holds just a header, and inner comes after the
    // pad.
    const std::vector<Cell*> expected = {c[units], c[line], c[comp], c[arc], c[nested], c[nestedHead],
                                         c[pad], c[inner], c[text]};
    std::vector<Cell*> forward;
    // The loops stop after 20 items so that a walk that misses the head can't run for ever. It
    // would then differ from the nine expected.
    Cell* cursor = c[head];
    while (NextItem(cursor) && forward.size() < 20) forward.push_back(cursor);
    EXPECT_EQ(forward, expected);
    // The walk ends on the head it started from, so the same cursor can begin the walk backwards
    // without being set again.
    EXPECT_EQ(cursor, c[head]);

    std::vector<Cell*> backward;
    while (PreviousItem(cursor) && backward.size() < 20) backward.push_back(cursor);
    EXPECT_EQ(backward, std::vector<Cell*>(expected.rbegin(), expected.rend()));
    EXPECT_EQ(cursor, c[head]);
}

TEST(NextItem, EmptyDocumentAndNullCursor) {
    Cell head = {}, fileName = {};
    SetTag(&head, 0, 1);
    SetTag(&fileName, 14, 0);
    MakeRing({&head, &fileName});
    Cell* cursor = &head;
    // The file name record is no item, so the walk passes it, comes round to the head and answers
    // 0.
    EXPECT_EQ(NextItem(cursor), 0);
    EXPECT_EQ(cursor, &head);
    EXPECT_EQ(PreviousItem(cursor), 0);
    EXPECT_EQ(cursor, &head);

    cursor = nullptr;
    // A null cursor is a valid argument in both directions and stays null.
    EXPECT_EQ(NextItem(cursor), 0);
    EXPECT_EQ(PreviousItem(cursor), 0);
    EXPECT_EQ(cursor, nullptr);
}

// A document being read has no EditorKind yet: its head looks like a
// Component's list head and its DataFileNode like a Component. Given the
// head, the walk still goes into the document's own list and ends at the head,
// whether the node stands alone or in a window's ring with other documents.
TEST(NextItem, AWalkGivenItsHeadEndsThereWhateverItsKind) {
    struct Case {
        const char* name;
        // The kind becomes the subtype of both the head and its node. With 0 they carry the same
        // tags as `inner` and `comp`, so the cells alone can't tell a document from a component.
        uint8_t kind;
        bool inWindowRing;
    } cases[] = {
        {"no kind yet, node alone", 0, false},
        {"no kind yet, node among a window's documents", 0, true},
        {"a PCB", 2, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        enum { head, fileName, line, comp, inner, header, pad, text, node, window, otherNode, otherHead, cellCount };
        Cell cells[cellCount] = {};
        Cell* c[cellCount];
        for (int i = 0; i < cellCount; i++) c[i] = &cells[i];
        SetTag(c[head], 0, k.kind);
        SetTag(c[fileName], 14, 0);
        SetTag(c[line], 1, 0);
        SetTag(c[comp], 15, 0);
        SetTag(c[inner], 0, 0);
        SetTag(c[header], 14, 0);
        SetTag(c[pad], 5, 0);
        SetTag(c[text], 6, 0);
        SetTag(c[node], 15, k.kind);
        SetTag(c[window], 0, 1);
        SetTag(c[otherNode], 15, 2);
        SetTag(c[otherHead], 0, 2);
        MakeRing({c[head], c[fileName], c[line], c[comp], c[text]});
        MakeRing({c[inner], c[header], c[pad]});
        MakeRing({c[otherHead]});
        // In this ring the cell behind the node is the window. A walk that left the document
        // through its head's link would go on into the window's ring instead of ending.
        if (k.inWindowRing) MakeRing({c[window], c[otherNode], c[node]});
        else MakeRing({c[node]});
        c[head]->link = c[node];
        c[node]->link = c[head];
        c[otherNode]->link = c[otherHead];
        c[otherHead]->link = c[otherNode];
        c[comp]->link = c[inner];
        c[inner]->link = c[comp];

        // Neither the node, the window nor anything of the other document may turn up here. The
        // component's own head, `inner`, still does.
        const std::vector<Cell*> expected = {c[line], c[comp], c[pad], c[inner], c[text]};
        std::vector<Cell*> walked;
        Cell* cursor = c[head];
        while (NextItem(cursor, c[head]) && walked.size() < 20) walked.push_back(cursor);
        EXPECT_EQ(walked, expected);
        EXPECT_EQ(cursor, c[head]);
    }
}

TEST(NextItemKind, StepsThroughComponentsWithoutSkippingRecords) {
    Cell head = {}, fileName = {}, comp = {}, inner = {}, header = {}, line = {}, dataFileNode = {};
    SetTag(&head, 0, 2);
    SetTag(&fileName, 14, 0);
    SetTag(&comp, 15, 0);
    SetTag(&inner, 0, 0);
    SetTag(&header, 14, 0);
    SetTag(&line, 1, 0);
    SetTag(&dataFileNode, 15, 2);
    MakeRing({&head, &fileName, &comp, &line});
    MakeRing({&inner, &header});
    MakeRing({&dataFileNode});
    // The head is linked to its document node, so the first step below shows that the head's link
    // is not followed. The walk goes to the next cell of the head's own ring.
    head.link = &dataFileNode;
    comp.link = &inner;
    inner.link = &comp;

    Cell* cursor = &head;
    // The answer is the tag of the cell reached. Unlike NextItem, this step does stop on the file
    // name and header records.
    EXPECT_EQ(NextItemKind(&cursor), 14) << "the head steps into its own list";
    EXPECT_EQ(cursor, &fileName);
    EXPECT_EQ(NextItemKind(&cursor), 15);
    EXPECT_EQ(NextItemKind(&cursor), 14) << "into the component, onto its header";
    EXPECT_EQ(cursor, &header);
    // 0 here is the tag of the component's list head, and the cursor has moved. A null argument
    // also gives 0, so a caller has to look at the cursor to tell them apart.
    EXPECT_EQ(NextItemKind(&cursor), 0);
    EXPECT_EQ(cursor, &inner);
    // From the inner head the step goes back to the component and on to the cell behind it, so the
    // component is not reported twice.
    EXPECT_EQ(NextItemKind(&cursor), 1) << "out of the component";
    EXPECT_EQ(cursor, &line);
    EXPECT_EQ(NextItemKind(nullptr), 0);
    cursor = nullptr;
    EXPECT_EQ(NextItemKind(&cursor), 0);
}

// ---- Record text

TEST(CopyRecordTextRaw, KeepsTrailingBlanksWithinTheBuffer) {
    Cell* record = AllocTaggedCell(13);
    // The calls below work on this cell, so a failed allocation has to end the test here.
    ASSERT_NE(record, nullptr);
    StoreCellText(record, "a b    x  ");
    char text[32];
    // All ten characters are kept: the four blanks in the middle and the two at the end.
    EXPECT_EQ(CopyRecordTextRaw(record, text, sizeof(text)), 10);
    EXPECT_STREQ(text, "a b    x  ");

    char small[6];
    std::memset(small, '#', sizeof(small));
    // The size given is 4, less than the real buffer, so three characters and the NUL are written
    // and the last two bytes must keep their filler.
    EXPECT_EQ(CopyRecordTextRaw(record, small, 4), 3);
    EXPECT_EQ(std::string(small, 6), std::string("a b\0##", 6));

    // A null record still writes an empty text, so the buffer does not keep the earlier copy.
    EXPECT_EQ(CopyRecordTextRaw(nullptr, text, sizeof(text)), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(CopyRecordTextRaw(record, nullptr, 0), 0);
    // FreeChain is given the record, so it has to run before FreeCell gives that cell back.
    FreeChain(record);
    FreeCell(record);
}
