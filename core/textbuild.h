// Writers that build text by appending one piece at a cursor: texts, padded
// and aligned columns, integers, reals in their fixed and trimmed forms,
// fixed-point and hexadecimal numbers, number words and line ends. They fix
// how numbers look everywhere, in files as on the screen. Taking text apart
// again is textscan.h's job.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/textcursor.h"

// Every writer appends at `out.at`, keeps the text NUL-terminated, leaves the
// cursor on the NUL and answers the number of characters it wrote. None
// writes past `out.end`. When a piece does not fit:
//   - a text (AppendText, the padded, aligned, escaped and filtered forms,
//     AppendRepeated) is cut: what fits is written. An escape pair is never
//     split, so a cut escaped text cannot end in a lone backslash;
//   - a number (every integer, real, fixed-point, hexadecimal and word
//     writer, the right-aligned number columns included) is written whole or
//     not at all, because a cut number would read back as another value;
// and in both cases `out.truncated` is set.
//
// A cursor whose `at` is null writes nothing, not even a NUL, and answers 0;
// so does a null text. The plain-buffer twins (Copy..., Format...) write at
// the start of `buffer` (`size` bytes, NUL included) and answer the same
// count; a null buffer or a size of 0 writes nothing and answers 0.

// ---- Text pieces

int AppendText(OutCursor& out, const char* text);
int CopyText(char* buffer, size_t size, const char* text);
// The text with each backslash doubled and a backslash before each double
// quote, as the native text format writes quoted words.
int AppendEscaped(OutCursor& out, const char* text);
// The text up to `stop`, the NUL or limit - 1 characters, then without its
// trailing characters of code 0x20 and below. A limit below 2 keeps nothing.
int AppendUntilChar(OutCursor& out, const char* text, char stop, int limit);
// The first character in upper case, all others in lower case (ASCII only).
int AppendCapitalised(OutCursor& out, const char* text);
// Exactly `width` characters: the text cut to the width or filled up with
// blanks on the right. A negative width counts as 0.
int AppendPadded(OutCursor& out, const char* text, int width);
int CopyPadded(char* buffer, size_t size, const char* text, int width);
// Only the letters A-Z and a-z, the digits and the signs @ $ & - + of the
// text: what a name in a net list or a file name part may hold.
int AppendNameChars(OutCursor& out, const char* text);
int CopyNameChars(char* buffer, size_t size, const char* text);
// Exactly `width` characters: the last `width` characters of the text,
// right-aligned behind blanks. A negative width counts as 0.
int AppendRightAligned(OutCursor& out, const char* text, int width);
// `count` copies of the character; none when count is 0 or less.
int AppendRepeated(OutCursor& out, char c, int count);

// ---- Integers (the whole 32-bit range, INT32_MIN included)

// "-" before a negative value, "0" for zero.
int AppendInt(OutCursor& out, int32_t value);
int FormatInt(char* buffer, size_t size, int32_t value);
// Exactly `digits` characters (more than 10 count as 10, 0 or less writes
// nothing): the lowest digits of the magnitude with leading zeros, a negative
// value giving up the first character to "-". Answers the digits written, the
// sign not counted: -7 in 3 gives "-07" and 2.
int AppendIntDigits(OutCursor& out, int32_t value, int digits);
// At least `minDigits` digits (at least 1), zero-filled on the left; "-"
// before a negative value.
int AppendIntMinDigits(OutCursor& out, int32_t value, int minDigits);
int FormatIntMinDigits(char* buffer, size_t size, int32_t value, int minDigits);
// Exactly `width` characters, right-aligned behind blanks. When the number is
// wider only its last `width` characters are written: the lowest digits, the
// minus sign only where there is room. A width below 1 writes nothing.
int AppendIntRight(OutCursor& out, int32_t value, int width);

// ---- Words

// For 0 to 9 the digit word ("three", or "Three" when capitalise is
// non-zero); any other value as AppendInt.
int AppendDigitWord(OutCursor& out, int value, int capitalise);
// 0 to 19 by word ("next" for 0, "first", ..., "twelveth", ...); 20 to 98 as
// the tens word run together with the ordinal of the last digit, or "th"
// after a round ten ("twentyfirst", "fortyth"); any other number as digits
// and a suffix chosen by its last digit, sign kept ("101st", "111st", "99th",
// "-1th"). With capitalise the first letter of a word is made upper case.
int AppendOrdinalWord(OutCursor& out, int number, int capitalise);

// ---- Reals. Decimals are clamped into 0..15. A value is rounded half away
// from zero on its magnitude in double arithmetic (0.25 to one decimal gives
// 0.3, -2.5 to none gives -3); a value that rounds to zero shows no sign.
// A text of more than 15 digits is the exact value so rounded, so that it
// reads back (ReadReal) to the same double and is written the same again.
// NaN and the infinities are written "nan", "inf" and "-inf", without
// decimals.

// Exactly `decimals` decimals, never trimmed ("3.000").
int AppendReal(OutCursor& out, double value, int decimals);
int FormatReal(char* buffer, size_t size, double value, int decimals);
// FormatReal's text as a string.
std::string RealFixed(double value, int decimals);
// AppendReal's text in exactly `width` characters, as AppendIntRight.
int AppendRealRight(OutCursor& out, double value, int decimals, int width);

// The trimming forms: AppendReal's text, changed. A real beyond about 1e240
// with many decimals makes a text of more than 255 characters, which is
// written whole all the same: a damaged file can hold such a value, and a
// save must carry it. With 0 decimals each writes exactly what AppendReal
// writes.
// Without trailing zeros or a bare point: 2.5, 3, 0.25.
int AppendRealTrimmed(OutCursor& out, double value, int decimals);
// As AppendRealTrimmed, without the zero before the point: .25, -.25, 3, 0.
int AppendRealCompact(OutCursor& out, double value, int decimals);
int FormatRealCompact(char* buffer, size_t size, double value, int decimals);
// FormatRealCompact's text as a string, for the writers of library and
// drawing texts that build their lines as strings.
std::string RealCompact(double value, int decimals);
// Trailing zeros dropped down to one decimal, no zero before the point:
// 3.0, .25, .0.
int AppendRealCompactDecimal(OutCursor& out, double value, int decimals);
// All decimals kept, no zero before the point: .250, -.250.
int AppendRealNoLeadingZero(OutCursor& out, double value, int decimals);
// Trailing zeros dropped down to one decimal: 3.0, 0.25.
int AppendRealOneDecimal(OutCursor& out, double value, int decimals);
// "1/n" when the value lies close to the reciprocal of a whole n of 2 or more
// (0.25 gives 1/4); else as AppendRealTrimmed. Closeness of 1/value to n:
// within 0.125 for fewer than 4 decimals, 0.001 for 4 to 7, 1e-6 from 8 up.
// Zero is "0"; negative values and 0 decimals are always written plainly.
// Decimals that read back as a value written as "1/n" are written as that,
// so that what is read back is written the same.
int AppendRealOrReciprocal(OutCursor& out, double value, int decimals);

// ---- Fixed point and hexadecimal

// A 16.16 fixed-point value (the value times 65536, as ReadFixed16 reads it)
// with 0 to 7 decimals, rounded for up to 4 decimals and cut beyond. A
// negative value is written with its sign even when it rounds to zero.
int AppendFixed16(OutCursor& out, int32_t value, int decimals);
// "." and the decimals of a 16-bit fraction (decimals modulo 8, one digit
// when that is 0); nothing for 0 decimals or less. The digits are cut.
int AppendFraction16(OutCursor& out, uint16_t fraction, int decimals);
// Exactly `digits` upper-case hexadecimal digits of the value's low bits,
// leading zeros kept; more than 8 count as 8, 0 or less writes nothing.
int AppendHex(OutCursor& out, uint32_t value, int digits);
int FormatHex(char* buffer, size_t size, uint32_t value, int digits);
// The double's eight bytes in memory order, each as two upper-case
// hexadecimal digits high nibble first: 16 characters that ReadHexReal reads
// back to the same double (1.0 gives 000000000000F03F).
int AppendHexBytes(OutCursor& out, double value);
int FormatHexBytes(char* buffer, size_t size, double value);

// ---- Line ends

// Removes the blanks and tabs right before the cursor, never going back past
// `lineStart` (null removes none), then writes CR and LF, both or neither.
// Answers the change of the text's length: 2 minus the number removed (minus
// the number removed alone when CR LF did not fit).
int EndTextLine(OutCursor& out, const char* lineStart);
// The same with LF alone: 1 minus the number removed.
int EndTextLineLf(OutCursor& out, const char* lineStart);

// ---- CSV fields

// Appends the field to a CSV record as RFC 4180 has it: whole when it holds
// no comma, double quote, CR or LF, else between double quotes with each of
// its double quotes doubled, so a spreadsheet reads back the same text.
void AppendCsvField(std::string& record, const std::string& field);
