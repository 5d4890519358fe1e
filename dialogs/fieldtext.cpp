// Dialog field texts: reading typed lengths and angles into ValueCells,
// writing them back in the window's units, spin steps and escapes. See
// fieldtext.h.
#include "dialogs/fieldtext.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/casefold.h"
#include "core/charclass.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/textbuild.h"
#include "core/textscan.h"
#include "core/options.h"

// Turns typed lengths and angles into numbers and ValueCells and writes them back as text.
// ReadTypedNumber splits a text into a number or ratio and the unit after it; ReadLengthText and
// ReadAngleText then pick the unit, convert to the base unit or to turns, and store the value with
// its precision and unit in the cell. The format functions read those back and undo the
// conversion. The spin functions work on the text itself, and the escapes swap control characters
// and signs for typed spellings.
const char* const kAngleUnitNames[4] = {"Turns", "Degrees", "Radians", "Grads"};

double AngleUnitDivisor(int unit) {
    return unit >= kAngleUnitTurns && unit <= kAngleUnitGrads ? kAnglePerTurn[unit] : 1.0;   // any unit not known: turns
}

// ---- Reading

static const char* SkipBlanks(const char* p) {
    while (*p == ' ') p++;
    return p;
}

// Whole digits, then a point and decimals read from the last one back, as
// the field readers always have; the count of decimals (at most 14) goes to
// `decimals`.
static double ReadDigitsBackwards(const char*& p, int* decimals) {
    double n = 0.0;
    while (*p >= '0' && *p <= '9') n = n * 10.0 + (*p++ - '0');
    int count = 0;
    if (*p == '.') {
        p++;
        const char* first = p;
        while (*p >= '0' && *p <= '9') p++;
        double f = 0.0;
        // Each step adds a digit and takes a tenth, so ".25" goes from 5 to 0.5, then from 2.5 to
        // 0.25.
        for (const char* q = p; q > first;) f = ((*--q - '0') + f) * 0.1;
        n += f;
        count = int(p - first);
    }
    // Only the reported count is capped; the value keeps every decimal. A precision above 14
    // stands for a ratio, as FormatScaleFactorText shows.
    if (decimals) *decimals = count > 14 ? 14 : count;
    return n;
}

// For "-1/4 mm" this gives numerator -1, denominator 4, the ratio precision and "mm" as rest. rest
// points into the caller's text, so that must outlive its use. A text without digits reads as 0.
void ReadTypedNumber(const char* text, TypedNumber* number) {
    *number = TypedNumber{0.0, 1.0, 0, false, false, ""};
    if (!text) return;
    const char* p = SkipBlanks(text);
    bool negative = *p == '-';
    if (negative) p++;
    number->numerator = ReadDigitsBackwards(p, &number->precision);
    if (negative) number->numerator = -number->numerator;
    p = SkipBlanks(p);
    if (*p == '/') {
        number->slash = true;
        p = SkipBlanks(p + 1);
        bool minus = *p == '-';
        if (minus) p++;
        double d = ReadDigitsBackwards(p, nullptr);
        if (minus) d = -d;
        if (d == 0.0) {
            number->zeroDenominator = true;
        } else {
            number->denominator = d;
            number->precision = kRatioPrecision;
        }
    }
    number->rest = SkipBlanks(p);
}

float ClampToFloat(double v) {
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return float(v);
}

int UnitTableCount(const EditingWindow* window) {
    int count = 0;
    while (count < kUnitCount && uint8_t(window->UnitsTable[count].name[0]) > ' ') count++;
    return count;
}

// The index of the unit named exactly `name` in the window's table, or -1.
static int FindUnitExactly(const EditingWindow* window, const char* name) {
    // A text without a unit must give -1 so that the reader falls back to the combo's unit.
    if (!window || !*name) return -1;
    int count = UnitTableCount(window);
    for (int i = 0; i < count; i++)
        if (std::strcmp(window->UnitsTable[i].name, name) == 0) return i;
    return -1;
}

static double UnitFactor(const EditingWindow* window, int unit) {
    // Factors are units per base unit: readers divide by them, writers multiply. With a factor of
    // 25.4 a typed 50.8 is stored as 2. Unit 0 is the base, and a zero factor counts as 1 so that
    // the division holds.
    if (!window || unit <= 0 || unit >= kUnitCount) return 1.0;
    double factor = window->UnitsTable[unit].factor;
    return factor == 0.0 ? 1.0 : factor;
}

double ReadLengthText(const EditingWindow* window, const char* text, int comboUnit, Cell* cell) {
    TypedNumber t;
    ReadTypedNumber(text, &t);
    if (t.slash && t.zeroDenominator) t.precision = comboUnit == kNoUnitCombo ? kRatioPrecision : 6;
    int unit = FindUnitExactly(window, t.rest);
    if (unit < 0) unit = comboUnit == kNoUnitCombo ? 0 : comboUnit;
    if (unit < 0 || unit >= kUnitCount) unit = 0;
    double n = t.numerator;
    // Only the numerator is converted, so a ratio keeps the denominator as typed and
    // FormatLengthText can show it again.
    if (unit != 0) n /= UnitFactor(window, unit);
    double d = t.denominator;
    if (cell) {
        // A ratio fills the two words a and b with floats, anything else is one double in a. The
        // subtype must carry the matching precision, since the format functions choose by it how
        // to read the cell.
        if (t.precision == kRatioPrecision) {
            cell->a = WordOfFloat(ClampToFloat(n));
            cell->b = WordOfFloat(ClampToFloat(d));
        } else {
            cell->a.d = n;
        }
        cell->subType = ValueSubType(t.precision, unit);
    }
    return n / d;
}

// The angle unit a letter names, or -1.
static int AngleUnitOfLetter(unsigned char c) {
    switch (c) {
    case 'T': case 't': case 'C': case 'c': return kAngleUnitTurns;
    case 'D': case 'd': case 0xB0: return kAngleUnitDegrees;
    case 'R': case 'r': return kAngleUnitRadians;
    case 'G': case 'g': return kAngleUnitGrads;
    default: return -1;
    }
}

// n brought into [0, d), or (-d, d) when signed, in one step however many
// whole turns it holds.
static double WrapTurns(double n, double d, int signedRange) {
    if (!std::isfinite(n)) return 0.0;
    // fmod keeps the sign of n, which already gives the signed range. With d = 1, -1.25 becomes
    // -0.25 when signed and 0.75 otherwise.
    n = std::fmod(n, d);
    if (!signedRange && n < 0.0) {
        n += d;
        if (n >= d) n = 0.0;   // a tiny negative rounds up to a whole turn
    }
    return n;
}

double ReadAngleText(const char* text, int comboUnit, Cell* cell, int signedRange) {
    TypedNumber t;
    ReadTypedNumber(text, &t);
    if (t.slash && t.zeroDenominator) t.precision = 6;
    // Only the first character decides, so "d" and "deg" mean the same. With no known letter the
    // combo's unit applies, or degrees without a combo.
    int unit = AngleUnitOfLetter(uint8_t(*t.rest));
    if (unit < 0) unit = comboUnit == kNoUnitCombo ? kAngleUnitDegrees : comboUnit;
    if (unit < 0 || unit > kAngleUnitGrads) unit = kAngleUnitTurns;
    double n = t.numerator / AngleUnitDivisor(unit);
    double d = t.denominator;
    // Without a cell the angle is returned in turns but not wrapped into one turn.
    if (!cell) return n / d;
    if (t.precision == kRatioPrecision) {
        // WrapTurns needs a positive d, so the sign moves to the numerator: 1/-4 turns becomes
        // -1/4 and, in the unsigned range, 3/4.
        if (d < 0.0) {
            n = -n;
            d = -d;
        }
        n = WrapTurns(n, d, signedRange);
        cell->a = WordOfFloat(ClampToFloat(n));
        cell->b = WordOfFloat(ClampToFloat(d));
    } else {
        n = WrapTurns(n / d, 1.0, signedRange);
        d = 1.0;
        cell->a.d = n;
    }
    cell->subType = ValueSubType(t.precision, unit);
    return n / d;
}

double ReadRealText(const char* text) {
    if (!text) return 0.0;
    const char* p = text;
    double v = ReadReal(p);
    // This relies on ReadReal leaving p behind the character that ended the number; p > text keeps
    // the look back inside the text. "1/4" gives 0.25, and a zero denominator leaves the
    // numerator.
    if (p > text && p[-1] == '/') {
        double d = ReadReal(p);
        if (d != 0.0) v /= d;
    }
    return v;
}

int64_t ReadClampedInt(const char* text, int64_t low, int64_t high) {
    int64_t v = 0;
    if (text) {
        const char* p = text;
        while (*p == ' ' || *p == '\t') p++;
        if (*p == '+') p++;
        bool negative = *p == '-';
        if (negative) p++;
        // Once v reaches the cap, further digits are skipped rather than added, so a long row of
        // digits cannot overflow and still ends at a bound below the cap.
        const int64_t cap = int64_t(1) << 40;   // far beyond any field's range
        while (*p >= '0' && *p <= '9') {
            if (v < cap) v = v * 10 + (*p - '0');
            p++;
        }
        if (negative) v = -v;
    }
    return v < low ? low : v > high ? high : v;
}

// ---- Writing

static int AppendRatio(OutCursor& out, double numerator, double denominator, int aloneForOne) {
    if (aloneForOne) {
        if (denominator < 0.0) {
            numerator = -numerator;
            denominator = -denominator;
        }
        if (numerator == 0.0 || denominator == 0.0 || denominator == 1.0)
            return AppendRealTrimmed(out, numerator, 6);
    } else if (denominator == 0.0) {
        denominator = 1.0;
    }
    int n = AppendRealTrimmed(out, numerator, 4);
    n += PutChar(out, '/');
    return n + AppendRealTrimmed(out, denominator, 4);
}

int FormatLengthText(const EditingWindow* window, OutCursor& out, const Cell* cell, int withName, int* unitShown) {
    if (!cell) cell = &ZeroCell;
    int unit = ValueUnit(cell);
    int precision = ValuePrecision(cell);
    if (window && (window->OptionFlags & kOptionAlwaysGridUnits)) {
        // GridFormat holds the unit in bits 4 to 7 and the decimals in the low four: 0x34 is unit
        // 3 with 4 decimals. A ratio takes over the unit only. The cap at 14 keeps a plain double
        // from being read as a ratio below.
        unit = (window->GridFormat >> 4) & 0x0F;
        if (precision != kRatioPrecision) {
            precision = window->GridFormat & 0x0F;
            if (precision > 14) precision = 14;
        }
    }
    double factor = UnitFactor(window, unit);
    int n = 0;
    if (precision == kRatioPrecision)
        n = AppendRatio(out, factor * RatioNumerator(cell), RatioDenominator(cell), !withName);
    else
        n = AppendReal(out, factor * cell->a.d, precision);
    if (withName && window) n += AppendText(out, window->UnitsTable[unit].name);
    if (unitShown) *unitShown = unit;
    return n;
}

int FormatFractionLengthText(const EditingWindow* window, OutCursor& out, const Cell* cell) {
    if (!cell) cell = &ZeroCell;
    int unit = ValueUnit(cell);
    double v = UnitFactor(window, unit) * GetCellValue(cell);
    int n = 0;
    bool reciprocal = false;
    if (v != 0.0) {
        double r = 1.0 / v;
        // A value close to 1/k for a whole k of 2 or more is shown that way: 0.125 gives 1/8. For
        // 0.3 the reciprocal is 3.33, too far from 3, so decimals are used, as they are for
        // negative values.
        double k = std::trunc(r + 0.5);
        if (k >= 2.0 && std::fabs(r - k) < 0.000001) {
            n = PutChar(out, '1') + PutChar(out, '/') + AppendReal(out, r, 0);
            reciprocal = true;
        }
    }
    if (!reciprocal) n = AppendReal(out, v, ValuePrecision(cell));
    if (window) n += AppendText(out, window->UnitsTable[unit].name);
    return n;
}

int FormatTurnsAsDegreesText(OutCursor& out, const Cell* cell) {
    if (!cell) cell = &ZeroCell;
    double turns = GetCellValue(cell);
    int n = AppendRealCompact(out, turns * 360.0, 4);
    return n + PutChar(out, char(0xB0));
}

int FormatAngleText(OutCursor& out, const Cell* cell, int defaultOne) {
    if (!cell) cell = &ZeroCell;
    double divisor = AngleUnitDivisor(ValueUnit(cell));
    // The numerator alone was divided on reading, so multiplying it alone restores the typed
    // ratio: 45/2 degrees comes back as 45/2.
    if (IsRatioCell(cell)) return AppendRatio(out, RatioNumerator(cell) * divisor, RatioDenominator(cell), 1);
    double v = cell->a.d;
    if (defaultOne && v == 0.0) v = 1.0;
    int decimals = ValuePrecision(cell) > 6 ? ValuePrecision(cell) : 6;
    return AppendRealTrimmed(out, v * divisor, decimals);
}

int FormatRealFieldText(OutCursor& out, double value, int decimals) {
    if (decimals >= 0) return AppendReal(out, value, decimals % 16);
    // A negative count means at most that many decimals, one fewer for each limit reached: -3 with
    // 250 becomes -1, so one decimal is left; with 2500 none is.
    for (double limit : {10.0, 100.0, 1000.0})
        if (value >= limit) decimals++;
    return decimals < 0 ? AppendRealTrimmed(out, value, -decimals) : AppendReal(out, value, 0);
}

int FormatScaleFactorText(OutCursor& out, const Cell* cell, int defaultDecimals) {
    if (!cell) cell = &ZeroCell;
    double v = GetCellValue(cell);
    int precision = ValuePrecision(cell);
    if (precision > 14) precision = 4;   // a ratio shown as its quotient
    if (defaultDecimals != 0 && v == 0.0) {
        v = 1.0;
        if (precision == 0 && defaultDecimals > 1) precision = defaultDecimals - 1;
    }
    return AppendReal(out, v, precision);
}

struct UnitLongNameRow {
    const char* shortName;
    const char* longName;
};
static const UnitLongNameRow kUnitLongNames[] = {
    {"\"", "Inches"},      {"'", "Feet"},        {"\xC5", "Angstroms"}, {"nm", "Nanometers"},
    {"\xB5m", "Microns"},  {"mm", "Millimeters"}, {"cm", "Centimeters"}, {"m", "Meters"},
    {"km", "Kilometers"},
};
static const UnitLongNameRow kAngleLongNames[] = {
    {"\xB0", "Degrees"}, {"'", "Minutes"}, {"\"", "Seconds"},
};

// Feet and inches share their signs with minutes and seconds, so the caller names the table. An
// unknown name is handed back as the same pointer and lives no longer than the argument.
const char* UnitLongName(const char* shortName, int angleTable) {
    if (!shortName) return "";
    if (angleTable) {
        for (const UnitLongNameRow& row : kAngleLongNames)
            if (std::strcmp(row.shortName, shortName) == 0) return row.longName;
        return shortName;
    }
    for (const UnitLongNameRow& row : kUnitLongNames)
        if (EqualNoCase(row.shortName, shortName)) return row.longName;
    return shortName;
}

// ---- Spin steps

int StepNumericText(std::string& text, int step) {
    // The step is added or subtracted on the digits themselves from the right, passing over points
    // and other characters, so the layout stays: "1.95" with step 5 becomes "2.00".
    if (text.size() > 31) text.resize(31);
    if (text.empty()) text = "0";
    long long magnitude = step < 0 ? -(long long)step : step;
    std::string stepDigits = std::to_string(magnitude);
    int sign = step < 0 ? -1 : 1;
    int carry = 0;   // carry (adding) or borrow (subtracting)
    size_t nextStepDigit = stepDigits.size();
    long long firstDigit = -1;
    for (size_t i = 0; i < text.size(); i++)
        if (IsDigit(text[i])) {
            firstDigit = (long long)i;
            break;
        }
    if (firstDigit < 0) return ParseInt(text.c_str());   // nothing to step
    for (long long i = (long long)text.size() - 1; i >= firstDigit; i--) {
        if (!IsDigit(text[size_t(i)])) continue;
        if (nextStepDigit == 0 && carry == 0) break;
        int add = nextStepDigit > 0 ? stepDigits[--nextStepDigit] - '0' : 0;
        int digit = text[size_t(i)] - '0' + sign * (add + carry);
        carry = 0;
        if (digit > 9) {
            digit -= 10;
            carry = 1;
        } else if (digit < 0) {
            digit += 10;
            carry = 1;
        }
        text[size_t(i)] = char('0' + digit);
    }
    // Step digits left over act as a carry of their value beyond the first digit.
    bool beyond = carry != 0 || nextStepDigit > 0;
    if (beyond && sign > 0) {
        // "5" with step 120 leaves "12" over and becomes "125"; with step 17 the carry joins the 1
        // left over and gives "22".
        std::string lead = stepDigits.substr(0, nextStepDigit);
        if (carry) {
            // add the carry into what is left of the step's digits
            long long rest = lead.empty() ? 0 : std::stoll(lead);
            lead = std::to_string(rest + 1);
        }
        text.insert(size_t(firstDigit), lead);
    } else if (beyond) {
        // Going below zero stops at zero with the layout kept: "0.3" with step -5 becomes "0.0".
        for (char& c : text)
            if (IsDigit(c)) c = '0';
    }
    // Leading zeros before another digit go.
    size_t start = size_t(firstDigit);
    while (start + 1 < text.size() && text[start] == '0' && IsDigit(text[start + 1])) text.erase(start, 1);
    return ParseInt(text.c_str());
}

int StepIntText(std::string& text, int step, int maximum) {
    if (maximum <= 0) maximum = 255;
    // Reading stops at the first character that is no digit, so "12.7" with step 1 becomes "13".
    // The sum is taken in a wider type and then held between 0 and the maximum; it does not wrap.
    long long v = ReadClampedInt(text.c_str(), INT32_MIN, INT32_MAX) + (long long)step;
    if (v < 0) v = 0;
    if (v > maximum) v = maximum;
    text = std::to_string(v);
    return int(v);
}

// A ratio of turns moved by one in the step's direction; 0 when the text is
// no ratio, which the caller then steps as a plain number.
static int SpinTurnsRatio(std::string& text, int step) {
    std::string t = text.substr(0, 31);
    if (t.empty() || t == "0") t = "0/4";
    const char* p = t.c_str();
    double numerator = ReadReal(p);
    if (!(p > t.c_str() && p[-1] == '/')) return 0;
    double denominator = ReadReal(p);
    if (denominator <= 0.0) return 1;   // left as it stands
    numerator += step > 0 ? 1.0 : step < 0 ? -1.0 : 0.0;
    // The numerator wraps at a whole turn: 3/4 up gives 0/4, and 0/4 down gives 3/4.
    numerator = WrapTurns(numerator, denominator, 0);
    char buffer[kFieldBufferSize];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    AppendRealTrimmed(out, numerator, 6);
    PutChar(out, '/');
    AppendRealTrimmed(out, denominator, 6);
    text = buffer;
    return 1;
}

void SpinFieldText(std::string& text, const char* unitName, int step) {
    if (unitName) {
        // Turns that are no ratio, and units other than these, fall through to the digit stepping
        // at the end.
        if (std::strcmp(unitName, "Turns") == 0 && SpinTurnsRatio(text, step)) return;
        if (std::strcmp(unitName, "Degrees") == 0) {
            StepIntText(text, step, 360);
            return;
        }
        if (std::strcmp(unitName, "Grads") == 0) {
            StepIntText(text, step, 400);
            return;
        }
    }
    StepNumericText(text, step);
}

// ---- Escapes

void EscapeFieldText(std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\x80': out += "ohms"; break;
        default: out += c; break;
        }
    }
    text = out;
}


// Works in place: each replacement is shorter than what it replaces (four characters or two become
// one), so the writing never overtakes the reading. The text may shrink, and a caller holding it
// in a std::string must cut the length itself, as ConfirmComponentFields does.
void UnescapeFieldText(char* text) {
    if (!text) return;
    char* to = text;
    for (const char* p = text; *p;) {
        if (LowerAscii(p[0]) == 'o' && LowerAscii(p[1]) == 'h' && LowerAscii(p[2]) == 'm' && LowerAscii(p[3]) == 's') {
            *to++ = '\x80';
            p += 4;
        } else if (p[0] == '\\' && (LowerAscii(p[1]) == 'r' || LowerAscii(p[1]) == 'n' || LowerAscii(p[1]) == 't')) {
            char c = LowerAscii(p[1]);
            *to++ = c == 'r' ? '\r' : c == 'n' ? '\n' : '\t';
            p += 2;
        } else {
            *to++ = *p++;
        }
    }
    *to = 0;
}

void MapOemSignsToAnsi(char* text) {
    // The two tables pair by index and the loop runs over 7 entries, so an addition changes all
    // three. No result is itself a source, so a second run changes nothing.
    static const unsigned char kFrom[] = {0xAB, 0xAC, 0xAD, 0xE6, 0xEA, 0xF1, 0xF8};
    static const unsigned char kTo[] = {0xBD, 0xBC, 0xBE, 0xB5, 0x80, 0xB1, 0xB0};
    if (!text) return;
    for (char* p = text; *p; p++)
        for (int i = 0; i < 7; i++)
            if (uint8_t(*p) == kFrom[i]) {
                *p = char(kTo[i]);
                break;
            }
}
