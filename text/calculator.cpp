// The calculator's registers and keys, and its place in the text.
#include "text/calculator.h"

#include <cmath>

#include "core/charclass.h"
#include "core/datafile.h"
#include "core/textbuild.h"
#include "core/textscan.h"
#include "core/textview.h"
#include "text/textedit.h"
#include "text/textundo.h"
#include "text/textviewcalls.h"

// Turns key characters into changes to a set of registers and a display string, and fits the
// resulting text into the caret line. The display is itself the operand: operators and functions
// parse it again, and what they compute returns to it through CalculatorValueText. A key opening
// runs CalculatorOpeningValue, then CalculatorKey until it answers 1, then WriteCalculatorResult.
// Pass the same `from` at both ends, because it decides which characters count as the number read
// and later replaced.
CalculatorRegisters Calculator = {0.0, 0.0, 0, 0};
const char kCalculatorErrorText[] = "Error";

namespace {

constexpr int kOperatorBase = 14;   // decimals after an operator key
constexpr int kFunctionBase = 15;   // after a function or memory recall

// A tab may be the gap left standing beside a widened field, but widening itself takes only
// blanks.
bool IsGap(char c) { return c == ' ' || c == '\t'; }

double DisplayValue(const std::string& display) {
    const char* cursor = display.c_str();
    while (*cursor == ' ') cursor++;
    return ReadReal(cursor);
}

// The span of the number the caret is on: digits and at most one "." (with
// `real`), and a "-" before them; [first, end).
void NumberAround(const std::string& line, size_t position, bool real, size_t* first, size_t* end) {
    // Shared by both directions, so the span holds one point in total: in "1.2.3" with the caret
    // on the 2, the left walk takes the first point and the right walk stops at the second, giving
    // "1.2".
    bool point = false;
    size_t a = position;
    while (a > 0 && (IsDigit(line[a - 1]) || (real && !point && line[a - 1] == '.'))) {
        if (line[a - 1] == '.') point = true;
        a--;
    }
    // An integer span leaves the sign outside, so "-12" reads as 12 and the "-" stays in the line
    // when the result is placed.
    if (real && a > 0 && line[a - 1] == '-') a--;
    size_t b = position;
    while (b < line.size() && (IsDigit(line[b]) || (real && !point && line[b] == '.'))) {
        if (line[b] == '.') point = true;
        b++;
    }
    *first = a;
    *end = b;
}

}  // namespace

std::string CalculatorValueText(double value, int base) {
    if (!std::isfinite(value)) return kCalculatorErrorText;
    double magnitude = std::fabs(value);
    // Zero is kept from log10, whose infinite result could not be converted to int. Truncation
    // goes towards zero, so 0.5 gives 0 and 0.05 gives -1.
    int e = magnitude > 0 ? int(std::trunc(std::log10(magnitude))) : 0;
    // With base 14, 123.456 has e = 2 and gets 12 decimals, 15 significant digits in all; 0.05
    // gets 15 decimals.
    int decimals = e < 0 ? 15 : e > 14 ? 0 : base - e;
    char buffer[320];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    AppendRealTrimmed(out, value, decimals);
    if (out.truncated) return kCalculatorErrorText;
    return buffer;
}

int CalculatorKey(CalculatorRegisters& r, std::string& display, int key) {
    switch (key) {
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
    case '.':
        // A count of 0 means the display holds a result or a cleared entry, which the first
        // character replaces.
        if (r.entryCount == 0) display.clear();
        display += char(key);
        r.entryCount++;
        return 0;
    case kCalcDelete:
        if (!display.empty()) display.pop_back();
        if (display.empty()) r.entryCount = 0;
        return 0;
    case kCalcClearEntry:
        // The accumulator and pending operator stay, so 5 + 3, clear entry, 4 = gives 9.
        r.entryCount = 0;
        display.assign(1, '0');   // not = "0": a false -Wrestrict of GCC 12
        return 0;
    case kCalcClear:
        // Memory survives this key; C empties it.
        r.pendingOperator = 0;
        r.entryCount = 0;
        r.accumulator = 0;
        display.assign(1, '0');   // not = "0": a false -Wrestrict of GCC 12
        return 0;
    case kCalcNegate:
        // The sign changes as text and the entry stays open: 1 2, negate, 3 gives "-123".
        if (!display.empty() && display[0] == '-') display.erase(0, 1);
        else display = "-" + display;
        return 0;
    case '+': case '-': case '*': case '/': case '=': case kCalcEnter: {
        // Strictly left to right: the pending operator takes the number.
        double number = DisplayValue(display);
        // For 2 + 3 * 4 =, "+" stores 2, "*" makes it 5 and "=" makes it 20.
        switch (r.pendingOperator) {
        case '+': r.accumulator += number; break;
        case '-': r.accumulator -= number; break;
        case '*': r.accumulator *= number; break;
        // A zero divisor leaves the accumulator unchanged, so 8 / 0 = shows 8.
        case '/': if (number != 0) r.accumulator /= number; break;
        default: r.accumulator = number; break;   // none yet, "=" or Enter
        }
        display = CalculatorValueText(r.accumulator, kOperatorBase);
        // A stored "=" or Enter reaches the default case at the next operator, which therefore
        // starts afresh from the display.
        r.pendingOperator = key;
        r.entryCount = 0;
        return key == kCalcEnter ? 1 : 0;
    }
    case kCalcSquare: case kCalcCube: case kCalcSquareRoot: case kCalcReciprocal: {
        double x = DisplayValue(display);
        // NAN becomes the error text below. Accumulator and pending operator are untouched, so 2 +
        // 3, square, = gives 11.
        double y = key == kCalcSquare ? x * x
                 : key == kCalcCube ? x * x * x
                 : key == kCalcSquareRoot ? (x < 0 ? NAN : std::sqrt(x))
                 : (x == 0 ? NAN : 1 / x);
        display = CalculatorValueText(y, kFunctionBase);
        r.entryCount = 0;
        return 0;
    }
    case 'C': case 'c': r.memory = 0; r.entryCount = 0; return 0;
    case 'M': case 'm': r.memory += DisplayValue(display); r.entryCount = 0; return 0;
    case 'S': case 's': r.memory = DisplayValue(display); r.entryCount = 0; return 0;
    case 'R': case 'r':
        display = CalculatorValueText(r.memory, kFunctionBase);
        r.entryCount = 0;
        return 0;
    default:
        return -1;
    }
}

double CalculatorFirstValue(const std::string& line, size_t position, int from, const CalculatorRegisters& r) {
    if (from == kCalculatorLastResult) return r.accumulator;
    if ((from != kCalculatorRealAtCaret && from != kCalculatorIntegerAtCaret) || position >= line.size() ||
        !IsDigit(line[position]))
        return 0;
    size_t first, end;
    NumberAround(line, position, from == kCalculatorRealAtCaret, &first, &end);
    std::string number = line.substr(first, end - first);
    const char* cursor = number.c_str();
    return from == kCalculatorRealAtCaret ? ReadReal(cursor) : double(ReadInt(cursor));
}

std::string PlaceCalculatorResult(const std::string& original, size_t position, int from, const std::string& result) {
    std::string line = original;
    size_t first = position, end = position;
    bool digit = position < line.size() && IsDigit(line[position]);
    // This must find the same span that CalculatorFirstValue read, or the result would cover other
    // characters.
    if (digit && (from == kCalculatorRealAtCaret || from == kCalculatorIntegerAtCaret)) {
        NumberAround(line, position, from == kCalculatorRealAtCaret, &first, &end);
    } else if (position < line.size() && line[position] == ' ') {
        end = position + 1;
    } else if (position >= line.size()) {
        // Past the line's end, blanks are added up to and including the caret position, so the
        // field is one blank wide and `end` stays within the line.
        line.resize(position, ' ');
        line += ' ';
        end = position + 1;
    }
    // Widen over blanks, keeping one on each side, only as far as needed.
    while (end - first < result.size() && first >= 2 && line[first - 1] == ' ' && IsGap(line[first - 2])) first--;
    while (end - first < result.size() && end + 1 < line.size() && line[end] == ' ' && IsGap(line[end + 1])) end++;

    // Putting "123" over the 7 of "x    7 y" widens the field left by two blanks and gives "x  123
    // y", with the last digit's column unchanged. If too few blanks are free, the text after the
    // field moves right.
    size_t length = end - first;
    std::string field = result;
    if (length > result.size() && first >= 2 && line[first - 1] == ' ' && line[first - 2] == ' ')
        field = std::string(length - result.size(), ' ') + result;   // stays right-aligned
    return line.substr(0, first) + field + line.substr(end);
}

double CalculatorOpeningValue(EditingWindow* window, int from) {
    if (from == kCalculatorLastResult) return Calculator.accumulator;
    if (!window || EditorKindOf(window) != kEditorText || !window->ActiveDataFile) return 0;
    Cell* line = TextLineAt(window, window->Text.CaretLineIndex);
    if (!line || line->tag != kTagTextLine) return 0;
    std::string text = TextLineString(line);
    size_t position = PadToColumn(text, window->Text.CaretColumn);
    return CalculatorFirstValue(text, position, from, Calculator);
}

int WriteCalculatorResult(EditingWindow* window, int from, const std::string& display) {
    // The menu's value is 0 and has none of these bits, so such an opening writes nothing.
    if (!(from & (kCalculatorRealAtCaret | kCalculatorIntegerAtCaret | kCalculatorLastResult))) return 0;
    if (!window || EditorKindOf(window) != kEditorText || !window->ActiveDataFile || display == kCalculatorErrorText ||
        display.empty())
        return 0;
    Cell* line = TextLineAt(window, window->Text.CaretLineIndex);
    if (!line || line->tag != kTagTextLine || CheckReadOnly(window->ActiveDataFile, kReadOnlyTellUser)) return 0;
    std::string text = TextLineString(line);
    size_t position = PadToColumn(text, window->Text.CaretColumn);
    std::string placed = PlaceCalculatorResult(text, position, from, display);
    // The caret step must come first: the line replacement joins it, so a single undo takes back
    // both.
    PushCaretUndo(window, kUndoNewStep);
    ReplaceLineText(window, line, placed.c_str(), kUndoJoinStep);
    int index = window->Text.CaretLineIndex;
    InvalidateTextLines(window, index, index + 1, 0);
    return 1;
}
