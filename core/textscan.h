// Readers that take a text apart at a cursor: tokens for syntax colouring,
// delimited fields, quoted words and numbers in several notations. Each reads
// one piece at the position the cursor holds and leaves the cursor behind it;
// none ever reads past the text's NUL. Also the Item cursor that walks the
// members of a DataFile list one call at a time, and the untrimmed copy of a
// record's text. Writing text at a cursor is a separate module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/cell.h"
#include "core/charclass.h"

// A cursor is a reference to a pointer into a NUL-terminated 8-bit text. On
// reaching the NUL a reader stops on it, so a later call reads nothing.
// Skipping blanks means passing over 0x20 only, never tabs.
//
// A delimiter set packs up to four characters into 32 bits, the first in the
// low byte (comma and vertical bar: 0x7C2C); unused bytes are 0.

// The text without the given characters at its end: blanks and tabs unless
// others are named.
std::string TrimRight(std::string text, const char* characters = " \t");

// ---- Tokens

// ReadToken writes at most this many bytes: a token of up to 255 characters
// and its NUL. A longer run is cut at 255; the rest is the next token.
constexpr int kTokenBufferSize = 256;
constexpr int kTokenMaxLength = kTokenBufferSize - 1;

// Reads one token for syntax colouring into `destination` (kTokenBufferSize
// bytes) and answers its length; the cursor is left on the first character
// not taken. `mode` is the document's text mode (1 assembler, 2 C-like,
// 3 VHDL, 4 HTML, 7 help source, 8 TeX, 9 plain text, 0 or 5 other), negated
// inside comments and between HTML tags. At the NUL the token is empty and
// the cursor stays. Any other character gives a token of at least one
// character, so a loop over the text always ends.
int ReadToken(char* destination, const char*& cursor, int mode);

// ---- Fields

// Reads a field up to a delimiter of the set (or the NUL) and passes over
// that delimiter; a CR that ends the field takes a following LF with it when
// the LF is in the set. `limit` is the destination's size including its NUL:
// at most |limit| - 1 characters are kept, the rest of the field is lost.
// A positive limit drops trailing characters of code 0x20 and below, a
// negative one keeps them; a limit of 0 stores nothing (the destination is
// untouched) but the field is still passed over. Answers the number of
// characters stored.
int ReadField(char* destination, const char*& cursor, uint32_t delimiters, int limit);
// As ReadField, from the start of `text`.
int CopyField(char* destination, const char* text, uint32_t delimiters, int limit);
// As ReadField, but answers the delimiter character that ended the field
// (0 to 255; 0 at the end of the text).
int ReadFieldDelimiter(char* destination, const char*& cursor, uint32_t delimiters, int limit);
int CopyFieldDelimiter(char* destination, const char* text, uint32_t delimiters, int limit);

// Reads a word into `destination` (greatestLength + 1 bytes) and answers the
// number of characters stored. A word in double quotes may hold blanks and
// takes backslash escapes (backslash-n becomes the line-break character 255);
// the closing quote is passed over. A plain word ends at a blank, comma or
// semicolon. One blank, comma or semicolon behind the word is passed over.
// When the greatest length cuts a word short the cursor stays inside it.
// A greatest length below 1 stores an empty text.
int ReadWord(char* destination, const char*& cursor, int greatestLength);

// ---- Numbers. Every number reader passes over the one character that ended
// the number (unless it is the NUL), even when no digit was read, so that a
// caller looping over a list always makes progress. Bad input reads as 0.

// Decimal integer after blanks, one optional plus and one optional minus
// sign (in that order); wraps on overflow.
int32_t ReadInt(const char*& cursor);
int32_t ParseInt(const char* text);
// ReadField with a 32-byte buffer, then ReadInt on the field.
int32_t ReadDelimitedInt(const char*& cursor, uint32_t delimiters);

// Hexadecimal digits after blanks; no sign and no prefix (0x1F reads 0 and
// leaves the cursor on the 1). Only the last eight digits count.
uint32_t ReadHex(const char*& cursor);
uint32_t ParseHex(const char* text);
// As ReadHex, stopping without passing over anything more once `count`
// digits are read; a count below 1 reads no digit.
uint32_t ReadHexDigits(const char*& cursor, int count);

// A little-endian IEEE number written as hexadecimal byte pairs, lowest
// address first: 4 bytes a float, 8 bytes a double, any other count 0.0.
double ReadHexReal(const char*& cursor);
double ParseHexReal(const char* text);

// The digits after a decimal point as a 32-bit fraction (the value times
// 2^32, rounded; at most nine digits are used, all are passed over).
uint32_t ReadDecimalFraction(const char*& cursor);

// A signed number with 16 fraction bits (the value times 65536); the fraction
// is cut, not rounded, to 16 bits. The whole part must lie within +-32767.
int32_t ReadFixed16(const char*& cursor);
int32_t ParseFixed16(const char* text);

// A decimal real without exponent. A run of up to 15 digits is read as the
// format has always read it: the whole part accumulated digit by digit and
// the fraction scaled by 0.1 once per decimal. A longer run reads to its
// correctly rounded double, so that a number written with all its digits
// reads back to the same double. Either way every text reads to the same
// double on every machine.
double ReadReal(const char*& cursor);
double ParseReal(const char* text);
// The unsigned part of ReadReal alone: digits, "." and digits, with no blanks,
// sign or delimiter around them. The same double ReadReal makes of them;
// `digits` receives the count of all digits, `decimals` the count after the
// point. The cursor stays on the first character after the number.
inline double ReadRealDigits(const char*& cursor, int& digits, int& decimals);
// ReadRealDigits for a run longer than a short real: digit by digit, then
// correctly rounded when the run holds more digits than a short one.
double ReadLongRealDigits(const char*& cursor, int& digits, int& decimals);

// Up to this many digits in all, the whole part and the fraction each
// accumulate exactly as integers and the fraction's scaling keeps the value
// within a small part of its last written decimal, so a number the writer
// wrote reads back to a double the writer writes the same way.
constexpr int kShortRealDigits = 15;

// The runs of up to kShortRealDigits digits that nearly every number is, in
// one pass over the digits: both parts accumulate in integers, which below
// 10^15 are exact, as digit by digit accumulation in doubles is, and the
// fraction is scaled by 0.1 once per decimal. False for a longer run, with
// nothing changed. Inline, as every number of a large file passes here.
// Accumulates the run of digits at `p` into `n` and answers the first
// character behind it. Two digits a step: the second of a pair is looked
// at only when the first is a digit, so never past the NUL. The same
// integer as digit by digit, wrapping alike.
inline const unsigned char* AccumulateDigits(const unsigned char* p, uint64_t& n) {
    while (IsDigit(p[0]) && IsDigit(p[1])) {
        n = n * 100 + unsigned(p[0] - '0') * 10 + unsigned(p[1] - '0');
        p += 2;
    }
    if (IsDigit(*p)) n = n * 10 + unsigned(*p++ - '0');
    return p;
}

inline bool ReadShortReal(const char*& cursor, double& value, int& digits, int& decimals) {
    const unsigned char* start = reinterpret_cast<const unsigned char*>(cursor);
    uint64_t whole = 0, fraction = 0;   // unsigned: a long run wraps, and is then read again
    const unsigned char* p = AccumulateDigits(start, whole);
    int wholeDigits = int(p - start);
    int places = 0;
    if (*p == '.') {
        const unsigned char* first = ++p;
        p = AccumulateDigits(first, fraction);
        places = int(p - first);
    }
    if (wholeDigits + places > kShortRealDigits) return false;
    // Scaled once per decimal, each product rounded, as a run of products
    // entered at the count of decimals: existing documents were written
    // expecting exactly these doubles back, and a counted loop costs more
    // than the multiplications themselves.
    static_assert(kShortRealDigits == 15, "a case for each count of decimals a short run may have");
    double scaled = double(fraction);
    switch (places) {
    case 15: scaled *= 0.1; [[fallthrough]];
    case 14: scaled *= 0.1; [[fallthrough]];
    case 13: scaled *= 0.1; [[fallthrough]];
    case 12: scaled *= 0.1; [[fallthrough]];
    case 11: scaled *= 0.1; [[fallthrough]];
    case 10: scaled *= 0.1; [[fallthrough]];
    case 9: scaled *= 0.1; [[fallthrough]];
    case 8: scaled *= 0.1; [[fallthrough]];
    case 7: scaled *= 0.1; [[fallthrough]];
    case 6: scaled *= 0.1; [[fallthrough]];
    case 5: scaled *= 0.1; [[fallthrough]];
    case 4: scaled *= 0.1; [[fallthrough]];
    case 3: scaled *= 0.1; [[fallthrough]];
    case 2: scaled *= 0.1; [[fallthrough]];
    case 1: scaled *= 0.1; [[fallthrough]];
    default: break;
    }
    value = double(whole) + scaled;
    digits = wholeDigits + places;
    decimals = places;
    cursor = reinterpret_cast<const char*>(p);
    return true;
}

inline double ReadRealDigits(const char*& cursor, int& digits, int& decimals) {
    double value;
    if (ReadShortReal(cursor, value, digits, decimals)) return value;
    return ReadLongRealDigits(cursor, digits, decimals);
}

// ReadReal, then, when the character it passed over was e or E, an exponent
// read with ReadReal (signed, decimals allowed): value times 10^exponent.
double ReadRealExponent(const char*& cursor);
double ParseRealExponent(const char* text);

// floor(value * 10^decimals + 0.5) / 10^decimals with decimals clamped into
// 0..15: halves go upwards (-1.25 to one decimal is -1.2).
double RoundToDecimals(double value, int decimals);

// ---- Item cursor over a DataFile list

// Steps the cursor to the next member of a DataFile list, entering a
// Component's inner list and leaving it again through the list's head (which
// is visited as the Component's end mark); the system HeaderRecords (numbers
// below 16) are passed over. Answers 1 while on a member, 0 when the cursor
// reached the DataFile head. A null cell answers 0 and stays null.
// A reader gives the document its EditorKind only when it is done, and a
// head without one cannot be told from a Component's list head: a walk over a
// document being read passes its head, which the walk then leaves into its
// own list and ends at, whatever its kind.
int NextItem(Cell*& item, const Cell* head = nullptr);
// The same walk backwards: a Component's cells are visited in exactly the
// reverse order of NextItem (its inner-list head, its items from the last,
// then the Component).
int PreviousItem(Cell*& item);
// Steps a Component or a ComponentListHead through its link word, then to the
// next member, and answers the kind nibble of the cell reached; no
// HeaderRecord is passed over. 0 for a null cursor or a null cell.
int NextItemKind(Cell** item);

// ---- Record text

// Copies the text at the start of the record's chain into `destination`
// (`size` bytes) with its trailing blanks kept; answers the number of
// characters copied. A null record gives an empty text and 0; a size of 0
// writes nothing.
int CopyRecordTextRaw(const Cell* record, char* destination, size_t size);
