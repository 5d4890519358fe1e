// The text writers: each piece is formed in a small local buffer or copied
// straight from its source, then placed at the cursor by one of two helpers,
// one that cuts a text to the room left and one that places a number whole
// or not at all. No writer allocates or calls the C library's formatting.
#include "core/textbuild.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "core/casefold.h"
#include "core/charclass.h"
#include "core/textscan.h"

namespace {

// ---- Placing pieces at the cursor

// Characters that still fit in front of the NUL; -1 when not even the NUL does.
ptrdiff_t RoomOf(const OutCursor& out) { return (out.end - out.at) - 1; }

// Writes the NUL at the cursor when there is a byte for it.
void Terminate(OutCursor& out) {
    if (out.end - out.at >= 1) *out.at = 0;
}

// Writes as much of the piece as fits; marks the cursor when it cut.
int PutCut(OutCursor& out, const char* piece, size_t length) {
    ptrdiff_t room = RoomOf(out);
    if (room < 0) {
        out.truncated = true;
        return 0;
    }
    if (length > size_t(room)) {
        length = size_t(room);
        out.truncated = true;
    }
    std::memcpy(out.at, piece, length);
    out.at += length;
    *out.at = 0;
    return int(length);
}

// Writes as many copies of `c` as fit, up to `count`.
int PutFill(OutCursor& out, char c, int count) {
    ptrdiff_t room = RoomOf(out);
    if (room < 0) {
        out.truncated = true;
        return 0;
    }
    if (count < 0) count = 0;
    if (count > room) {
        count = int(room);
        out.truncated = true;
    }
    std::memset(out.at, c, size_t(count));
    out.at += count;
    *out.at = 0;
    return count;
}

// Writes the text right-aligned in exactly `width` characters (its last
// `width` characters when it is wider). A number goes whole or not at all;
// a text is cut to the room left.
int PutRightAligned(OutCursor& out, const char* text, size_t length, int width, bool isNumber) {
    if (width < 0) width = 0;
    if (length > size_t(width)) {
        text += length - size_t(width);
        length = size_t(width);
    }
    if (isNumber && RoomOf(out) < width) {
        out.truncated = true;
        Terminate(out);
        return 0;
    }
    int blanks = width - int(length);
    int written = PutFill(out, ' ', blanks);
    if (written == blanks) written += PutCut(out, text, length);
    return written;
}

// ---- Forming numbers

const char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
const char kHexDigits[] = "0123456789ABCDEF";

// The number of decimal digits of `value` (1 for 0).
int DecimalLength(uint64_t value) {
    int length = 1;
    for (;;) {
        if (value < 10) return length;
        if (value < 100) return length + 1;
        if (value < 1000) return length + 2;
        if (value < 10000) return length + 3;
        value /= 10000;
        length += 4;
    }
}

// Writes exactly `length` digits of `value` at `p`, with leading zeros; the
// value must fit them.
void WriteDigits(char* p, uint64_t value, int length) {
    char* d = p + length;
    while (d - p >= 2) {
        unsigned pair = unsigned(value % 100) * 2;
        value /= 100;
        *--d = kDigitPairs[pair + 1];
        *--d = kDigitPairs[pair];
    }
    if (d > p) *--d = char('0' + value);
}

// Writes the decimal digits of `value` forward at `p`; answers the end. A
// one-digit value also writes the byte after it.
char* WriteUnsigned(char* p, uint64_t value) {
    if (value < 100) {   // the usual whole part, placed without a branch on its length
        std::memcpy(p, kDigitPairs + 2 * value + (value < 10), 2);
        return p + 1 + (value >= 10);
    }
    int length = DecimalLength(value);
    WriteDigits(p, value, length);
    return p + length;
}

// Writes the decimal value, "-" before a negative one; answers the end.
char* WriteSigned(char* p, int32_t value) {
    uint32_t magnitude = uint32_t(value);
    if (value < 0) {
        *p++ = '-';
        magnitude = 0u - magnitude;  // INT32_MIN's magnitude needs 32 bits
    }
    return WriteUnsigned(p, magnitude);
}

// Every digit of a whole double of 2^64 or more, exact on every platform:
// the mantissa is shifted up in base-10^9 limbs (at most 309 digits).
char* WriteBigWhole(char* p, double whole) {
    int exponent = 0;
    uint64_t mantissa = uint64_t(std::ldexp(std::frexp(whole, &exponent), 53));
    int shift = exponent - 53;
    uint32_t limbs[40];  // 35 hold 2^1024
    int count = 0;
    for (; mantissa; mantissa /= 1000000000) limbs[count++] = uint32_t(mantissa % 1000000000);
    while (shift > 0) {
        int step = shift < 29 ? shift : 29;  // limb << 29 plus a carry fits 64 bits
        shift -= step;
        uint64_t carry = 0;
        for (int i = 0; i < count; i++) {
            uint64_t x = (uint64_t(limbs[i]) << step) + carry;
            limbs[i] = uint32_t(x % 1000000000);
            carry = x / 1000000000;
        }
        for (; carry; carry /= 1000000000) limbs[count++] = uint32_t(carry % 1000000000);
    }
    p = WriteUnsigned(p, limbs[count - 1]);
    for (int i = count - 2; i >= 0; i--) {
        char nine[9];
        uint32_t limb = limbs[i];
        for (int k = 8; k >= 0; k--, limb /= 10) nine[k] = char('0' + limb % 10);
        std::memcpy(p, nine, 9);
        p += 9;
    }
    return p;
}

// Half a unit of the last decimal, for 0 to 15 decimals: the nearest doubles
// to 0.5, 0.05, ... 5e-16.
const double kHalfUnits[16] = {0.5,   0.05,  0.005, 5e-4,  5e-5,  5e-6,  5e-7,  5e-8,
                               5e-9,  5e-10, 5e-11, 5e-12, 5e-13, 5e-14, 5e-15, 5e-16};

// The longest real text: a sign, 309 whole digits, the point and 15 decimals.
constexpr size_t kRealTextSize = 336;

int ClampDecimals(int decimals) { return decimals < 0 ? 0 : decimals > 15 ? 15 : decimals; }

// From these magnitudes on, n decimals make a text of more than 15 digits:
// 10^(15 - n).
const double kLongTextFrom[16] = {1e15, 1e14, 1e13, 1e12, 1e11, 1e10, 1e9, 1e8,
                                  1e7,  1e6,  1e5,  1e4,  1e3,  1e2,  1e1,  1e0};
// From 2^53 on a double is a whole number and its digits are written exactly.
constexpr double kTwoTo53 = 9007199254740992.0;
const uint64_t kPowersOfFive[16] = {1,         5,          25,          125,          625,
                                    3125,      15625,      78125,       390625,       1953125,
                                    9765625,   48828125,   244140625,   1220703125,   6103515625,
                                    30517578125};
const uint64_t kWholePowersOfTen[16] = {1,          10,          100,          1000,          10000,
                                        100000,     1000000,     10000000,     100000000,     1000000000,
                                        10000000000, 100000000000, 1000000000000, 10000000000000,
                                        100000000000000, 1000000000000000};

using Wide = unsigned __int128;

// The magnitude (from 1 up to 2^53) with n decimals, rounded half away from
// zero, computed exactly: m = mantissa * 2^e, so m * 10^n = mantissa * 5^n *
// 2^(e + n), below 2^103. Answers the end.
char* WriteExactDecimals(char* p, double m, int n) {
    int exponent = 0;
    uint64_t mantissa = uint64_t(std::ldexp(std::frexp(m, &exponent), 53));
    int shift = exponent - 53 + n;   // from -52 to 15
    Wide scaled = Wide(mantissa) * kPowersOfFive[n];
    if (shift >= 0) {
        scaled <<= shift;
    } else {
        Wide kept = scaled >> -shift;
        Wide rest = scaled - (kept << -shift);
        if (rest >= Wide(1) << (-shift - 1)) kept++;
        scaled = kept;
    }
    uint64_t unit = kWholePowersOfTen[n];
    p = WriteUnsigned(p, uint64_t(scaled / unit));
    if (n > 0) {
        *p++ = '.';
        uint64_t f = uint64_t(scaled % unit);
        for (int i = n; i > 0; i--, f /= 10) p[i - 1] = char('0' + f % 10);
        p += n;
    }
    return p;
}

// 1 more than (10^n - 1) / 9: see StepDecimals.
const uint64_t kStepErrorBounds[16] = {1,           2,           12,           112,           1112,
                                       11112,       111112,      1111112,      11111112,      111111112,
                                       1111111112,  11111111112, 111111111112, 1111111111112, 11111111111112,
                                       111111111111112};

// The n decimals of the fraction f (0 <= f < 1), as one whole number, that
// the steps f = (f - g) * 10, g = the whole part of f, make: those steps
// define the digits of the numbers documents hold. A step rounds only
// while f has bits below 2^-50, and then by at most 2^-50 of the digit it
// makes; every later step multiplies that by ten, so after n steps the
// digits are those of f * 10^n give or take less than kStepErrorBounds[n]
// 2^-50. The exact f * 10^n, found at once in integers, thus has the steps'
// digits unless it lies that close to a whole number, where the steps are
// taken one by one.
uint64_t StepDecimals(double f, int n) {
    if (n == 0) return 0;
    const uint64_t bits = std::bit_cast<uint64_t>(f);
    const int exponent = int(bits >> 52);   // f is not negative: no sign bit
    const int shift = 1075 - exponent;      // f = mantissa * 2^-shift, shift >= 53
    if (exponent > 0 && shift <= 120) {
        const uint64_t mantissa = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
        const Wide scaled = Wide(mantissa) * kWholePowersOfTen[n];   // below 2^103
        const Wide one = Wide(1) << shift;
        const Wide rest = scaled & (one - 1);
        const Wide bound = Wide(kStepErrorBounds[n]) << (shift - 50);
        const bool exactSteps = std::countr_zero(mantissa) >= shift - 50;
        if (exactSteps || (rest >= bound && one - rest > bound)) return uint64_t(scaled >> shift);
    }
    uint64_t digits = 0;
    int g = 0;
    for (int i = 0; i < n; i++) {
        f = (f - g) * 10;
        g = int(f);
        digits = digits * 10 + uint64_t(g);
    }
    return digits;
}

// A real whose text has at most 15 digits, in the parts its text is
// written from.
struct ShortReal {
    bool negative;       // the text starts with "-"
    uint64_t whole;      // the whole part
    uint64_t decimals;   // the decimals as one whole number
};

// The longest short real's text: a sign, 16 whole digits, the point, 15
// decimals, and the byte WriteUnsigned may write behind one digit.
constexpr size_t kShortRealSize = 40;

// Splits the value, rounded to n decimals as the texts are, when its text
// has at most 15 digits; false for any other value, NaN and the infinities.
bool SplitShortReal(double value, int n, ShortReal* parts) {
    double m = std::fabs(value);
    if (!(m < kLongTextFrom[n])) return false;
    bool negative = value < 0;
    if (m < kHalfUnits[n]) negative = false;   // rounds to zero: no sign
    else m += kHalfUnits[n];
    const uint64_t whole = uint64_t(m);   // below 2^50
    *parts = ShortReal{negative, whole, StepDecimals(m - double(whole), n)};
    return true;
}

// Writes the parts with the first `kept` of their decimals, `decimals`
// being those digits as one whole number, and without the whole part when
// `dropZero` is set, it is 0 and decimals follow. Answers the end.
char* WriteShortReal(char* p, const ShortReal& parts, uint64_t decimals, int kept, bool dropZero) {
    if (parts.negative) *p++ = '-';
    if (!dropZero || parts.whole != 0 || kept == 0) p = WriteUnsigned(p, parts.whole);
    if (kept > 0) {
        *p++ = '.';
        WriteDigits(p, decimals, kept);
        p += kept;
    }
    return p;
}

// Forms AppendReal's text in `text` (kRealTextSize bytes); answers its length.
size_t FormRealText(char* text, double value, int decimals) {
    if (std::isnan(value)) {
        std::memcpy(text, "nan", 3);
        return 3;
    }
    if (std::isinf(value)) {
        if (value < 0) {
            std::memcpy(text, "-inf", 4);
            return 4;
        }
        std::memcpy(text, "inf", 3);
        return 3;
    }
    const int n = ClampDecimals(decimals);
    ShortReal parts;
    if (SplitShortReal(value, n, &parts)) return size_t(WriteShortReal(text, parts, parts.decimals, n, false) - text);
    char* p = text;
    if (value < 0) *p++ = '-';
    const double m = std::fabs(value);
    // A text of more than 15 digits shows the double's own last places: the
    // steps would get them wrong, and a number read back would then be
    // written differently on every save.
    if (m < kTwoTo53) return size_t(WriteExactDecimals(p, m, n) - text);
    // From 2^53 on a double is whole: its decimals are zeros.
    if (m < 18446744073709551616.0) p = WriteUnsigned(p, uint64_t(m));   // exact below 2^64
    else p = WriteBigWhole(p, m);
    if (n > 0) {
        *p++ = '.';
        std::memset(p, '0', size_t(n));
        p += n;
    }
    return size_t(p - text);
}

enum RealForm {
    kRealTrimmed,         // no trailing zeros, no bare point
    kRealCompact,         // trimmed, no zero before the point
    kRealCompactDecimal,  // one decimal kept, no zero before the point
    kRealNoLeadingZero,   // all decimals, no zero before the point
    kRealOneDecimal,      // one decimal kept
};

bool DropsLeadingZero(RealForm form) {
    return form == kRealCompact || form == kRealCompactDecimal || form == kRealNoLeadingZero;
}

// A text that is not short: AppendReal's text, formed and then trimmed.
// Kept out of AppendRealForm, whose short path then needs no room on the
// stack for the longest text.
[[gnu::noinline]] int AppendLongRealForm(OutCursor& out, double value, int n, RealForm form) {
    char scratch[kRealTextSize];
    const bool inPlace = out.end - out.at > ptrdiff_t(kRealTextSize);
    char* text = inPlace ? out.at : scratch;
    size_t length = FormRealText(text, value, n);
    // Only a text with a point is changed: 0 decimals, "nan" and "inf" stay.
    if (n > 0 && std::isfinite(value)) {
        // The point ends the run of zeros: no form trims into the whole part.
        size_t zeros = 0;
        while (zeros < length && text[length - zeros - 1] == '0') zeros++;
        if (form == kRealTrimmed || form == kRealCompact || form == kRealOneDecimal) {
            length -= zeros;
        } else if (form == kRealCompactDecimal) {
            length -= zeros < size_t(n) ? zeros : size_t(n) - 1;
        }
        if (text[length - 1] == '.') {
            if (form == kRealTrimmed || form == kRealCompact) length--;
            else if (form == kRealOneDecimal) text[length++] = '0';
        }
        if (DropsLeadingZero(form)) {
            // The zero before the point goes: "0.5" -> ".5", "-0.5" -> "-.5".
            size_t zeroAt = length;
            if (length >= 2 && text[0] == '0' && text[1] == '.') zeroAt = 0;
            else if (length >= 3 && text[0] == '-' && text[1] == '0' && text[2] == '.') zeroAt = 1;
            if (zeroAt < length) {
                for (size_t i = zeroAt; i + 1 < length; i++) text[i] = text[i + 1];
                length--;
            }
        }
    }
    if (!inPlace) return PutWhole(out, text, length);
    out.at += length;
    *out.at = 0;
    return int(length);
}

// A short real is written in its form at once, from its parts: the zeros
// a form drops are never written. Either kind of text is formed where it
// goes when the cursor has room for the longest one: a copy from a scratch
// buffer would read the bytes back in wide loads right after they were
// stored one by one, and such a load waits until the stores are done. For
// the same reason the trailing zeros of a long text are counted a byte at
// a time.
int AppendRealForm(OutCursor& out, double value, int decimals, RealForm form) {
    if (!out.at) return 0;
    const int n = ClampDecimals(decimals);
    ShortReal parts;
    if (!SplitShortReal(value, n, &parts)) return AppendLongRealForm(out, value, n, form);
    // The decimals the form keeps at least; the point ends the run of
    // zeros, so no form trims into the whole part.
    const int least = form == kRealNoLeadingZero ? n : form == kRealCompactDecimal || form == kRealOneDecimal ? 1 : 0;
    uint64_t digits = parts.decimals;
    int kept = n;
    while (kept > least && digits % 10 == 0) {
        digits /= 10;
        kept--;
    }
    char scratch[kShortRealSize];
    const bool inPlace = out.end - out.at > ptrdiff_t(kShortRealSize);
    char* text = inPlace ? out.at : scratch;
    const size_t length = size_t(WriteShortReal(text, parts, digits, kept, DropsLeadingZero(form)) - text);
    if (!inPlace) return PutWhole(out, text, length);
    out.at += length;
    *out.at = 0;
    return int(length);
}

// Writes "." and the fraction's digits; answers the end.
char* WriteFraction16(char* p, uint32_t fraction, int decimals) {
    if (decimals <= 0) return p;
    int count = decimals % 8;
    if (count == 0) count = 1;
    *p++ = '.';
    for (int i = 0; i < count; i++) {
        fraction *= 10;
        *p++ = char('0' + (fraction >> 16));
        fraction &= 0xFFFF;
    }
    return p;
}

// ---- Words

const char* const kDigitWords[10] = {"zero", "one", "two",   "three", "four",
                                     "five", "six", "seven", "eight", "nine"};
const char* const kTensWords[8] = {"twenty", "thirty",  "forty",  "fifty",
                                   "sixty",  "seventy", "eighty", "ninety"};
const char* const kOrdinalWords[20] = {
    "next",       "first",      "second",     "third",       "fourth",
    "fifth",      "sixth",      "seventh",    "eighth",      "nineth",
    "tenth",      "eleventh",   "twelveth",   "thirteenth",  "fourteenth",
    "fifteenth",  "sixteenth",  "seventeenth", "eightteenth", "nineteenth"};
const char* const kOrdinalSuffixes[4] = {"st", "nd", "rd", "th"};

char* WriteWord(char* p, const char* word) {
    size_t length = std::strlen(word);
    std::memcpy(p, word, length);
    return p + length;
}

bool IsNameChar(char c) {
    return IsLetterOrDigit(c) || c == '@' ||
           c == '$' || c == '&' || c == '-' || c == '+';
}

int EndLine(OutCursor& out, const char* lineStart, const char* ending, size_t endingLength) {
    if (!out.at) return 0;
    int removed = 0;
    if (lineStart) {
        while (out.at > lineStart && (out.at[-1] == ' ' || out.at[-1] == '\t')) {
            out.at--;
            removed++;
        }
    }
    // Removing the blanks may be what makes room for the line end.
    return PutWhole(out, ending, endingLength) - removed;
}

}  // namespace

// ---- Text pieces

// Copied a character at a time: most texts are a field name or a few
// characters, for which finding the length first costs more than the copy.
int AppendText(OutCursor& out, const char* text) {
    if (!out.at || !text) return 0;
    if (RoomOf(out) < 0) {
        out.truncated = true;
        return 0;
    }
    char* at = out.at;
    char* last = out.end - 1;   // the NUL's place
    while (*text && at < last) *at++ = *text++;
    if (*text) out.truncated = true;
    *at = 0;
    int written = int(at - out.at);
    out.at = at;
    return written;
}

int CopyText(char* buffer, size_t size, const char* text) {
    if (!buffer || size == 0 || !text) return 0;
    OutCursor out = OutCursorOf(buffer, size);
    return AppendText(out, text);
}

int AppendEscaped(OutCursor& out, const char* text) {
    if (!out.at || !text) return 0;
    char* start = out.at;
    for (; *text; text++) {
        char pair[2] = {'\\', *text};
        bool escaped = *text == '\\' || *text == '"';
        if (escaped ? PutWhole(out, pair, 2) == 0 : PutCut(out, text, 1) == 0) break;
    }
    Terminate(out);
    return int(out.at - start);
}

int AppendUntilChar(OutCursor& out, const char* text, char stop, int limit) {
    if (!out.at || !text) return 0;
    int greatest = limit > 1 ? limit - 1 : 0;
    int length = 0;
    while (length < greatest && text[length] && text[length] != stop) length++;
    while (length > 0 && (unsigned char)text[length - 1] <= 0x20) length--;
    return PutCut(out, text, size_t(length));
}

int AppendCapitalised(OutCursor& out, const char* text) {
    if (!out.at || !text) return 0;
    char* start = out.at;
    for (const char* c = text; *c; c++) {
        char changed = char(c == text ? FoldCase(*c) : LowerAscii(*c));
        if (PutCut(out, &changed, 1) == 0) break;
    }
    Terminate(out);
    return int(out.at - start);
}

int AppendPadded(OutCursor& out, const char* text, int width) {
    if (!out.at || !text) return 0;
    if (width < 0) width = 0;
    size_t length = strnlen(text, size_t(width));
    int written = PutCut(out, text, length);
    if (size_t(written) == length) written += PutFill(out, ' ', width - written);
    return written;
}

int CopyPadded(char* buffer, size_t size, const char* text, int width) {
    if (!buffer || size == 0 || !text) return 0;
    OutCursor out = OutCursorOf(buffer, size);
    return AppendPadded(out, text, width);
}

int AppendNameChars(OutCursor& out, const char* text) {
    if (!out.at || !text) return 0;
    char* start = out.at;
    for (; *text; text++) {
        if (IsNameChar(*text) && PutCut(out, text, 1) == 0) break;
    }
    Terminate(out);
    return int(out.at - start);
}

int CopyNameChars(char* buffer, size_t size, const char* text) {
    if (!buffer || size == 0 || !text) return 0;
    OutCursor out = OutCursorOf(buffer, size);
    return AppendNameChars(out, text);
}

int AppendRightAligned(OutCursor& out, const char* text, int width) {
    if (!out.at || !text) return 0;
    return PutRightAligned(out, text, std::strlen(text), width, false);
}

int AppendRepeated(OutCursor& out, char c, int count) {
    if (!out.at) return 0;
    return PutFill(out, c, count);
}

// ---- Integers

int AppendInt(OutCursor& out, int32_t value) {
    if (!out.at) return 0;
    if (out.end - out.at >= 12) {   // room for any value and the NUL: written in place
        char* start = out.at;
        out.at = WriteSigned(out.at, value);
        *out.at = 0;
        return int(out.at - start);
    }
    char text[12];
    return PutWhole(out, text, size_t(WriteSigned(text, value) - text));
}

int FormatInt(char* buffer, size_t size, int32_t value) {
    if (!buffer || size == 0) return 0;
    OutCursor out = OutCursorOf(buffer, size);
    return AppendInt(out, value);
}

int AppendIntDigits(OutCursor& out, int32_t value, int digits) {
    if (!out.at || digits <= 0) return 0;
    if (digits > 10) digits = 10;
    char text[10];
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    for (int i = digits - 1; i >= 0; i--, magnitude /= 10) text[i] = char('0' + magnitude % 10);
    if (value < 0) text[0] = '-';
    if (PutWhole(out, text, size_t(digits)) == 0) return 0;
    return value < 0 ? digits - 1 : digits;
}

int AppendIntMinDigits(OutCursor& out, int32_t value, int minDigits) {
    if (!out.at) return 0;
    char digits[12];
    char* end = WriteSigned(digits, value);
    const char* first = digits + (value < 0 ? 1 : 0);
    int length = int(end - first);
    int zeros = minDigits > length ? minDigits - length : 0;
    int64_t total = int64_t(zeros) + (end - digits);
    if (RoomOf(out) < total) {
        out.truncated = true;
        Terminate(out);
        return 0;
    }
    if (value < 0) PutFill(out, '-', 1);
    PutFill(out, '0', zeros);
    PutCut(out, first, size_t(length));
    return int(total);
}

int FormatIntMinDigits(char* buffer, size_t size, int32_t value, int minDigits) {
    if (!buffer || size == 0) return 0;
    OutCursor out = OutCursorOf(buffer, size);
    return AppendIntMinDigits(out, value, minDigits);
}

int AppendIntRight(OutCursor& out, int32_t value, int width) {
    if (!out.at) return 0;
    char text[12];
    return PutRightAligned(out, text, size_t(WriteSigned(text, value) - text), width, true);
}

// ---- Words

int AppendDigitWord(OutCursor& out, int value, int capitalise) {
    if (value < 0 || value > 9) return AppendInt(out, value);
    if (!out.at) return 0;
    char text[8];
    size_t length = size_t(WriteWord(text, kDigitWords[value]) - text);
    if (capitalise) text[0] = char(FoldCase(text[0]));
    return PutWhole(out, text, length);
}

int AppendOrdinalWord(OutCursor& out, int number, int capitalise) {
    if (!out.at) return 0;
    char text[24];
    char* p = text;
    if (number < 0 || number > 98) {
        int last = number % 10;  // keeps the sign: -1 takes "th"
        p = WriteSigned(p, number);
        p = WriteWord(p, kOrdinalSuffixes[last >= 1 && last <= 3 ? last - 1 : 3]);
    } else if (number < 20) {
        p = WriteWord(p, kOrdinalWords[number]);
    } else {
        p = WriteWord(p, kTensWords[number / 10 - 2]);
        p = WriteWord(p, number % 10 ? kOrdinalWords[number % 10] : "th");
    }
    if (capitalise) text[0] = char(FoldCase(text[0]));
    return PutWhole(out, text, size_t(p - text));
}

// ---- Reals

int AppendReal(OutCursor& out, double value, int decimals) {
    if (!out.at) return 0;
    char text[kRealTextSize];
    return PutWhole(out, text, FormRealText(text, value, decimals));
}

int FormatReal(char* buffer, size_t size, double value, int decimals) {
    if (!buffer || size == 0) return 0;
    OutCursor out = OutCursorOf(buffer, size);
    return AppendReal(out, value, decimals);
}

int AppendRealRight(OutCursor& out, double value, int decimals, int width) {
    if (!out.at) return 0;
    char text[kRealTextSize];
    return PutRightAligned(out, text, FormRealText(text, value, decimals), width, true);
}

int AppendRealTrimmed(OutCursor& out, double value, int decimals) {
    return AppendRealForm(out, value, decimals, kRealTrimmed);
}

int AppendRealCompact(OutCursor& out, double value, int decimals) {
    return AppendRealForm(out, value, decimals, kRealCompact);
}

int FormatRealCompact(char* buffer, size_t size, double value, int decimals) {
    if (!buffer || size == 0) return 0;
    OutCursor out = OutCursorOf(buffer, size);
    return AppendRealCompact(out, value, decimals);
}

std::string RealFixed(double value, int decimals) {
    char text[64];
    FormatReal(text, sizeof text, value, decimals);
    return text;
}

std::string RealCompact(double value, int decimals) {
    char text[64];
    FormatRealCompact(text, sizeof text, value, decimals);
    return text;
}

int AppendRealCompactDecimal(OutCursor& out, double value, int decimals) {
    return AppendRealForm(out, value, decimals, kRealCompactDecimal);
}

int AppendRealNoLeadingZero(OutCursor& out, double value, int decimals) {
    return AppendRealForm(out, value, decimals, kRealNoLeadingZero);
}

int AppendRealOneDecimal(OutCursor& out, double value, int decimals) {
    return AppendRealForm(out, value, decimals, kRealOneDecimal);
}

namespace {

// The whole n that a value is written as "1/n" by, within the tolerance;
// 0 for none. n is a 32-bit whole number: a larger reciprocal is written
// plainly. So is one that a float does not hold: "1/n" is read back as a
// ratio of floats, and would come back as another value.
double WrittenReciprocal(double value, double tolerance) {
    double r = 1 / value;
    if (!(r > 0 && r < 2147483647.5)) return 0;
    double n = std::trunc(r + 0.5);
    return n >= 2 && std::fabs(r - n) < tolerance && double(float(n)) == n ? n : 0;
}

}  // namespace

int AppendRealOrReciprocal(OutCursor& out, double value, int decimals) {
    if (!out.at) return 0;
    if (decimals <= 0) return AppendReal(out, value, 0);
    if (value == 0) return PutWhole(out, "0", 1);
    double tolerance = decimals < 4 ? 0.125 : decimals < 8 ? 0.001 : 1e-6;
    double n = WrittenReciprocal(value, tolerance);
    if (n == 0) {
        // The decimals may read back as a value that is written as "1/n"
        // (1/99999990, whose reciprocal no float holds, is 0.00000001, whose
        // reciprocal one does): written so at once, the text reads back as
        // a value that is written the same.
        char text[kRealTextSize + 1];
        OutCursor plain = OutCursorOf(text, sizeof text);
        int length = AppendRealForm(plain, value, decimals, kRealTrimmed);
        n = WrittenReciprocal(ParseReal(text), tolerance);
        if (n == 0) return PutWhole(out, text, size_t(length));
    }
    char text[16] = {'1', '/'};
    size_t length = 2 + FormRealText(text + 2, n, 0);
    return PutWhole(out, text, length);
}

// ---- Fixed point and hexadecimal

int AppendFixed16(OutCursor& out, int32_t value, int decimals) {
    // Half a unit of the n-th decimal in 1/65536, for 0 to 4 decimals;
    // beyond that the decimals are cut.
    static const int kFixedHalfUnits[5] = {32768, 3277, 328, 33, 3};
    if (!out.at) return 0;
    char text[24];
    char* p = text;
    int64_t magnitude = value;
    if (magnitude < 0) {
        *p++ = '-';
        magnitude = -magnitude;
    }
    if (decimals < 0) decimals = 0;
    if (decimals <= 4) magnitude += kFixedHalfUnits[decimals];
    p = WriteUnsigned(p, uint64_t(magnitude >> 16));
    p = WriteFraction16(p, uint32_t(magnitude & 0xFFFF), decimals);
    return PutWhole(out, text, size_t(p - text));
}

int AppendFraction16(OutCursor& out, uint16_t fraction, int decimals) {
    if (!out.at || decimals <= 0) return 0;
    char text[8];
    return PutWhole(out, text, size_t(WriteFraction16(text, fraction, decimals) - text));
}

int AppendHex(OutCursor& out, uint32_t value, int digits) {
    if (!out.at || digits <= 0) return 0;
    if (digits > 8) digits = 8;
    if (RoomOf(out) < digits) {   // a number goes whole or not at all
        out.truncated = true;
        Terminate(out);
        return 0;
    }
    for (int i = digits - 1; i >= 0; i--, value >>= 4) out.at[i] = kHexDigits[value & 15];
    out.at += digits;
    *out.at = 0;
    return digits;
}

int FormatHex(char* buffer, size_t size, uint32_t value, int digits) {
    if (!buffer || size == 0) return 0;
    OutCursor out = OutCursorOf(buffer, size);
    return AppendHex(out, value, digits);
}

int AppendHexBytes(OutCursor& out, double value) {
    if (!out.at) return 0;
    unsigned char bytes[8];
    std::memcpy(bytes, &value, 8);
    char text[16];
    for (int i = 0; i < 8; i++) {
        text[2 * i] = kHexDigits[bytes[i] >> 4];
        text[2 * i + 1] = kHexDigits[bytes[i] & 15];
    }
    return PutWhole(out, text, 16);
}

int FormatHexBytes(char* buffer, size_t size, double value) {
    if (!buffer || size == 0) return 0;
    OutCursor out = OutCursorOf(buffer, size);
    return AppendHexBytes(out, value);
}

// ---- Line ends

int EndTextLine(OutCursor& out, const char* lineStart) { return EndLine(out, lineStart, "\r\n", 2); }

int EndTextLineLf(OutCursor& out, const char* lineStart) { return EndLine(out, lineStart, "\n", 1); }

// ---- CSV fields

void AppendCsvField(std::string& record, const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        record += field;
        return;
    }
    record += '"';
    for (char c : field) {
        if (c == '"') record += '"';
        record += c;
    }
    record += '"';
}
