// Readers that take a text apart at a cursor, the Item cursor over a
// DataFile list, and the untrimmed copy of a record's text. Every reader
// looks at a character only after checking that the one before it was not
// the NUL, so none reads past the end of its text.
#include "core/textscan.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "core/charclass.h"
#include "core/textchain.h"

namespace {

using uchar = unsigned char;

// Value of a hexadecimal digit, or -1.
int HexDigit(uchar c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool IsDelimiter(uchar c, uint32_t set) {
    return c != 0 && (c == uchar(set) || c == uchar(set >> 8) || c == uchar(set >> 16) ||
                      c == uchar(set >> 24));
}

// ---- Token classes. Each answers the length of the token at s (s[0] is
// the token's first character, not the NUL), never more than kTokenMaxLength.

// Control characters, blanks and characters from 0x80 up: what the colouring
// paints as background.
bool IsBlankGroup(uchar c) { return (c >= 0x01 && c <= 0x20) || c >= 0x80; }

int BlankRunLength(const uchar* s) {
    int n = 1;
    while (n < kTokenMaxLength && IsBlankGroup(s[n])) n++;
    return n;
}

int NumberLength(const uchar* s, int mode) {
    int n;
    if (s[0] == '0' && s[1] == 'x') {
        n = 2;
        while (n < kTokenMaxLength && HexDigit(s[n]) >= 0) n++;
        return n;
    }
    if (s[0] == '0' && s[1] == 'b') {
        n = 2;
        while (n < kTokenMaxLength && (s[n] == '0' || s[n] == '1')) n++;
        return n;
    }
    n = 1;
    while (n < kTokenMaxLength) {
        uchar c = s[n];
        if (IsDigit(c)) {
            n++;
        } else if (c == '.' && IsDigit(s[n + 1])) {
            n++;
        } else if (c == ',' && IsDigit(s[n + 1]) && IsDigit(s[n + 2]) && IsDigit(s[n + 3])) {
            n++;  // a thousands separator: 1,000,000 stays one number
        } else if (mode == 5 && (c == '"' || c == '\'' || c == 0xB0)) {
            n++;  // feet, inches and degrees belong to the number
        } else {
            break;
        }
    }
    return n;
}

// A string literal up to and including its closing quote; a backslash and the
// character behind it are taken as a pair, so \" does not close it and \\"
// does.
int StringLength(const uchar* s) {
    int n = 1;
    while (n < kTokenMaxLength && s[n]) {
        uchar c = s[n++];
        if (c == '"') break;
        if (c == '\\' && n < kTokenMaxLength && s[n]) n++;
    }
    return n;
}

// A character literal when a closing apostrophe stands within the window
// (48 characters in C-like sources, else 1), else the lone apostrophe.
int CharLiteralLength(const uchar* s, int mode) {
    int window = mode == 2 ? 48 : 1;
    int p = 1;
    for (int i = 0; i < window; i++) {
        if (s[p] == '\'' || s[p] == 0) break;
        p += (s[p] == '\\' && s[p + 1]) ? 2 : 1;
    }
    return s[p] == '\'' ? p + 1 : 1;
}

int WordLength(const uchar* s, int mode) {
    bool underscores = mode >= 1 && mode <= 7;
    bool contractions = mode < 0 || mode >= 8;  // prose and comments: don't
    int n = 1;
    while (n < kTokenMaxLength) {
        uchar c = s[n];
        if (IsLetterOrDigit(c) || (underscores && c == '_') || (contractions && c == '\'' && IsLower(s[n + 1])))
            n++;
        else
            break;
    }
    return n;
}

int ControlWordLength(const uchar* s) {
    int n = 1;
    while (n < kTokenMaxLength && IsLetterOrDigit(s[n])) n++;
    return n;
}

bool IsOperatorChar(uchar c) { return c && std::strchr("!%&*+,-.:=?|", c); }

// Operators run together (+= && -> //); in HTML < and > start a token of
// their own instead.
int OperatorLength(const uchar* s, int mode) {
    bool angles = mode != 4 && mode != -4;
    int n = 1;
    while (n < kTokenMaxLength) {
        uchar c = s[n];
        if (IsOperatorChar(c) || (angles && (c == '<' || c == '>')) || (c == '/' && s[n - 1] == '/'))
            n++;
        else
            break;
    }
    return n;
}

int TokenLength(const uchar* s, int mode) {
    uchar c = s[0];
    if (c == 0) return 0;
    bool literals = mode >= 1 && mode <= 7;
    if (IsBlankGroup(c)) return BlankRunLength(s);
    if (IsDigit(c)) return NumberLength(s, mode);
    if (c == '"' && literals) return StringLength(s);
    if (c == '\'' && literals) return CharLiteralLength(s, mode);
    if (IsLetter(c)) return WordLength(s, mode);
    if (c == '\\' && mode == 8) return ControlWordLength(s);
    if ((c == '<' || c == '>') && (mode == 4 || mode == -4)) {
        int n = 1;
        if (IsBlankGroup(s[1])) n += BlankRunLength(s + 1);
        return n < kTokenMaxLength ? n : kTokenMaxLength;
    }
    return OperatorLength(s, mode);
}

// ---- Fields

struct FieldEnd {
    int stored;     // characters stored
    uchar stopper;  // the delimiter that ended the field, 0 at the NUL
};

FieldEnd ScanField(char* destination, const char*& cursor, uint32_t delimiters, int limit) {
    const uchar* s = reinterpret_cast<const uchar*>(cursor);
    long long room = limit < 0 ? -static_cast<long long>(limit) : limit;
    int copied = 0, stored = 0;
    if (room > 0) {
        while (copied < room - 1 && s[copied] && !IsDelimiter(s[copied], delimiters)) {
            destination[copied] = char(s[copied]);
            copied++;
        }
        stored = copied;
        if (limit > 0)
            while (stored > 0 && uchar(destination[stored - 1]) <= 0x20) stored--;
        destination[stored] = 0;
    }
    // The rest of a field too long for the destination is passed over from
    // where the copy stopped: each character is looked at once.
    const uchar* p = s + copied;
    while (*p && !IsDelimiter(*p, delimiters)) p++;
    uchar stopper = *p;
    if (stopper == '\r' && p[1] == '\n' && IsDelimiter('\n', delimiters))
        p += 2;
    else if (stopper)
        p++;
    cursor = reinterpret_cast<const char*>(p);
    return FieldEnd{stored, stopper};
}

// ---- Numbers

// Blanks, one optional plus, one optional minus; answers whether the minus
// was there.
bool ReadSign(const uchar*& p) {
    while (*p == ' ') p++;
    if (*p == '+') p++;
    if (*p != '-') return false;
    p++;
    return true;
}

// Passes over the character that ended a number unless it is the NUL, and
// answers it.
uchar PassDelimiter(const uchar*& p) {
    uchar c = *p;
    if (c) p++;
    return c;
}

int32_t ScanInt(const uchar*& p, uchar& ended) {
    bool minus = ReadSign(p);
    uint32_t value = 0;  // unsigned, so an overflow wraps instead of trapping
    while (IsDigit(*p)) value = value * 10 + uint32_t(*p++ - '0');
    ended = PassDelimiter(p);
    return int32_t(minus ? 0u - value : value);
}

// Below this a run of digits accumulates exactly in an integer, giving the
// same double as accumulating it digit by digit in double arithmetic.
constexpr uint64_t kExactDigitsLimit = ((uint64_t(1) << 53) - 9) / 10;

// Accumulates a run of digits, value = value * 10 + digit in double
// arithmetic; answers the number of digits.
int ScanDigits(const uchar*& p, double& out) {
    const uchar* start = p;
    uint64_t whole = 0;
    while (IsDigit(*p) && whole < kExactDigitsLimit) whole = whole * 10 + uint64_t(*p++ - '0');
    double value = double(whole);
    while (IsDigit(*p)) value = value * 10.0 + double(*p++ - '0');
    out = value;
    return int(p - start);
}

// The correctly rounded double of a longer run, which the writer spells
// with every digit it holds: built digit by digit it would move in its last
// places on every save and read. A run too large or too small for a double
// keeps `fallback` (infinity or 0, as digit-by-digit accumulation gives).
double ExactReal(const uchar* start, const uchar* end, double fallback) {
    double value = 0.0;
    auto [at, error] = std::from_chars(reinterpret_cast<const char*>(start), reinterpret_cast<const char*>(end),
                                       value, std::chars_format::fixed);
    return error == std::errc() && at == reinterpret_cast<const char*>(end) ? value : fallback;
}

// The digit by digit reading of any run; ReadShortReal's answer for a short
// one, the correctly rounded double for a longer one.
double ScanLongReal(const uchar*& p, int& digits, int& decimals) {
    const uchar* start = p;
    double whole = 0.0;
    digits = ScanDigits(p, whole);
    decimals = 0;
    double fraction = 0.0;
    if (*p == '.') {
        p++;
        decimals = ScanDigits(p, fraction);
        digits += decimals;
        // Scaled once per decimal, each product rounded, rather than divided
        // by a power of ten: existing documents were written expecting
        // exactly these doubles back.
        for (int i = 0; i < decimals; i++) fraction *= 0.1;
    }
    if (digits > kShortRealDigits) return ExactReal(start, p, whole + fraction);
    return whole + fraction;
}

// Digits, "." and digits; `digits` and `decimals` count them.
double ScanUnsignedReal(const uchar*& p, int& digits, int& decimals) {
    const char* cursor = reinterpret_cast<const char*>(p);
    double value = ReadRealDigits(cursor, digits, decimals);
    p = reinterpret_cast<const uchar*>(cursor);
    return value;
}

double ScanReal(const uchar*& p, uchar& ended) {
    bool minus = ReadSign(p);
    int digits, decimals;
    double value = ScanUnsignedReal(p, digits, decimals);
    ended = PassDelimiter(p);
    return minus ? -value : value;
}

// The exact powers of ten a double holds; RoundToDecimals needs 0..15 and
// ReadRealExponent uses them for whole exponents in place of pow, which
// answers exactly these values for them.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kExactPowerCount = int(sizeof(kPowersOfTen) / sizeof(kPowersOfTen[0]));

double PowerOfTen(double exponent) {
    if (exponent >= 0 && exponent < kExactPowerCount) {
        int whole = int(exponent);
        if (whole == exponent) return kPowersOfTen[whole];
    }
    return std::pow(10.0, exponent);
}

// The readers work on unsigned bytes and store the cursor back when done.
const uchar* BytesOf(const char* text) { return reinterpret_cast<const uchar*>(text); }
const char* CharsOf(const uchar* p) { return reinterpret_cast<const char*>(p); }

uint32_t ScanDecimalFraction(const uchar*& p) {
    const uchar* start = p;
    while (IsDigit(*p)) p++;
    int used = int(p - start) < 9 ? int(p - start) : 9;
    // From the last digit back to the first; nine digits keep the result
    // below 2^32.
    uint64_t f = 0;
    for (int i = used - 1; i >= 0; i--) {
        uint64_t n = (uint64_t(start[i] - '0') << 32) + f;
        f = n / 10 + (n % 10 >= 5 ? 1 : 0);
    }
    PassDelimiter(p);
    return uint32_t(f);
}

}  // namespace

// ---- Tokens

int ReadToken(char* destination, const char*& cursor, int mode) {
    int n = TokenLength(BytesOf(cursor), mode);
    std::memcpy(destination, cursor, size_t(n));
    destination[n] = 0;
    cursor += n;
    return n;
}

// ---- Fields

int ReadField(char* destination, const char*& cursor, uint32_t delimiters, int limit) {
    return ScanField(destination, cursor, delimiters, limit).stored;
}

int CopyField(char* destination, const char* text, uint32_t delimiters, int limit) {
    return ReadField(destination, text, delimiters, limit);
}

int ReadFieldDelimiter(char* destination, const char*& cursor, uint32_t delimiters, int limit) {
    return ScanField(destination, cursor, delimiters, limit).stopper;
}

int CopyFieldDelimiter(char* destination, const char* text, uint32_t delimiters, int limit) {
    return ReadFieldDelimiter(destination, text, delimiters, limit);
}

int ReadWord(char* destination, const char*& cursor, int greatestLength) {
    const uchar* p = BytesOf(cursor);
    int n = 0;
    if (*p == '"') {
        p++;
        while (n < greatestLength && *p && *p != '"') {
            uchar c = *p++;
            if (c == '\\') {
                if (!*p) break;  // a backslash at the very end escapes nothing
                c = *p++;
                if (c == 'n') c = kLineBreakChar;
            }
            destination[n++] = char(c);
        }
        if (*p == '"') p++;
    } else {
        while (n < greatestLength && *p && *p != ' ' && *p != ',' && *p != ';') destination[n++] = char(*p++);
    }
    if (*p == ' ' || *p == ',' || *p == ';') p++;
    destination[n] = 0;
    cursor = CharsOf(p);
    return n;
}

// ---- Numbers

int32_t ReadInt(const char*& cursor) {
    const uchar* p = BytesOf(cursor);
    uchar ended;
    int32_t value = ScanInt(p, ended);
    cursor = CharsOf(p);
    return value;
}

int32_t ParseInt(const char* text) { return ReadInt(text); }

int32_t ReadDelimitedInt(const char*& cursor, uint32_t delimiters) {
    char field[32];
    ReadField(field, cursor, delimiters, int(sizeof(field)));
    return ParseInt(field);
}

uint32_t ReadHexDigits(const char*& cursor, int count) {
    const uchar* p = BytesOf(cursor);
    while (*p == ' ') p++;
    uint32_t value = 0;
    for (int digits = 0; digits < count && *p; digits++) {
        int d = HexDigit(*p++);
        if (d < 0) break;  // the character that ended the number is passed over
        value = (value << 4) | uint32_t(d);
    }
    cursor = CharsOf(p);
    return value;
}

uint32_t ReadHex(const char*& cursor) {
    const uchar* p = BytesOf(cursor);
    while (*p == ' ') p++;
    uint32_t value = 0;
    while (*p) {
        int d = HexDigit(*p++);
        if (d < 0) break;
        value = (value << 4) | uint32_t(d);
    }
    cursor = CharsOf(p);
    return value;
}

uint32_t ParseHex(const char* text) { return ReadHex(text); }

double ReadHexReal(const char*& cursor) {
    const uchar* p = BytesOf(cursor);
    uint64_t bits = 0;
    int bytes = 0;
    while (bytes < 8) {
        int high = HexDigit(p[0]);
        if (high < 0) break;
        int low = HexDigit(p[1]);
        if (low < 0) {
            p++;  // a lone half byte is passed over and dropped
            break;
        }
        bits |= uint64_t((high << 4) | low) << (8 * bytes);
        bytes++;
        p += 2;
    }
    PassDelimiter(p);
    cursor = CharsOf(p);
    if (bytes == 4) {
        uint32_t low = uint32_t(bits);
        float f;
        std::memcpy(&f, &low, sizeof(f));
        return f;
    }
    if (bytes == 8) {
        double d;
        std::memcpy(&d, &bits, sizeof(d));
        return d;
    }
    return 0.0;
}

double ParseHexReal(const char* text) { return ReadHexReal(text); }

uint32_t ReadDecimalFraction(const char*& cursor) {
    const uchar* p = BytesOf(cursor);
    uint32_t f = ScanDecimalFraction(p);
    cursor = CharsOf(p);
    return f;
}

int32_t ReadFixed16(const char*& cursor) {
    const uchar* p = BytesOf(cursor);
    bool minus = ReadSign(p);
    uchar ended;
    uint32_t whole = uint32_t(ScanInt(p, ended));
    uint32_t fraction = ended == '.' ? ScanDecimalFraction(p) >> 16 : 0;
    cursor = CharsOf(p);
    uint32_t value = (whole << 16) + fraction;  // unsigned: out-of-range input wraps
    return int32_t(minus ? 0u - value : value);
}

int32_t ParseFixed16(const char* text) { return ReadFixed16(text); }

double ReadReal(const char*& cursor) {
    const uchar* p = BytesOf(cursor);
    uchar ended;
    double value = ScanReal(p, ended);
    cursor = CharsOf(p);
    return value;
}

double ParseReal(const char* text) { return ReadReal(text); }

double ReadLongRealDigits(const char*& cursor, int& digits, int& decimals) {
    const uchar* p = BytesOf(cursor);
    double value = ScanLongReal(p, digits, decimals);
    cursor = CharsOf(p);
    return value;
}

double ReadRealExponent(const char*& cursor) {
    const uchar* p = BytesOf(cursor);
    uchar ended;
    double value = ScanReal(p, ended);
    if (ended == 'e' || ended == 'E') value *= PowerOfTen(ScanReal(p, ended));
    cursor = CharsOf(p);
    return value;
}

double ParseRealExponent(const char* text) { return ReadRealExponent(text); }

double RoundToDecimals(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 15) decimals = 15;
    double p = kPowersOfTen[decimals];
    return std::floor(value * p + 0.5) / p;
}

// ---- Item cursor

namespace {

constexpr uint8_t kHeaderTag = 14;
constexpr int kComponentKind = 15;

bool IsComponent(const Cell* c) { return (c->tag & 0x0F) == kComponentKind; }
// A ComponentListHead: tag 0 and sub-type 0. A DataFile head has tag 0 and
// its EditorKind, never 0, in the sub-type.
bool IsInnerListHead(const Cell* c) { return c->tag == 0 && c->subType == 0; }
bool IsDataFileHead(const Cell* c) { return c->tag == 0 && c->subType != 0; }
// File name, view state, undo and redo stacks and the other records numbered
// below 16 are the system's, not the document's members.
bool IsSystemHeader(const Cell* c) { return c->tag == kHeaderTag && c->subType < 16; }

// Into a Component's inner list, or out of it back to the Component. A cell
// whose link is missing stays, so a broken Component cannot lead off into
// null.
Cell* CrossComponentBoundary(Cell* c) {
    if ((IsComponent(c) || IsInnerListHead(c)) && c->link) return c->link;
    return c;
}

}  // namespace

int NextItem(Cell*& item, const Cell* head) {
    if (!item) return 0;
    Cell* c = NextMember(item == head ? item : CrossComponentBoundary(item));
    while (IsSystemHeader(c)) c = NextMember(c);
    item = c;
    return c == head || IsDataFileHead(c) ? 0 : 1;
}

// Leaving a Component backwards means arriving at its ComponentListHead from
// its first item (over the ComponentHeader); entering it means arriving at the
// Component from its follower. Both crossings are made after the system
// records are passed over, so that the walk is NextItem's exactly reversed.
int PreviousItem(Cell*& item) {
    if (!item) return 0;
    Cell* c = PrevMember(item);
    while (IsSystemHeader(c)) c = PrevMember(c);
    c = CrossComponentBoundary(c);
    item = c;
    return IsDataFileHead(c) ? 0 : 1;
}

int NextItemKind(Cell** item) {
    if (!item || !*item) return 0;
    Cell* c = NextMember(CrossComponentBoundary(*item));
    *item = c;
    return c->tag & 0x0F;
}

// ---- Record text

int CopyRecordTextRaw(const Cell* record, char* destination, size_t size) {
    if (!destination || size == 0) return 0;
    return CopyCellTextRaw(destination, size, record ? record->link : nullptr);
}

std::string TrimRight(std::string text, const char* characters) {
    text.resize(text.find_last_not_of(characters) + 1);   // npos + 1 is 0: all trimmed
    return text;
}
