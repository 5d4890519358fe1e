// The four-function calculator with memory that the text editor opens over
// a number in the text: its registers, what each key does to the display,
// the first value taken from the caret, and the result written back into
// the caret line, right-aligned where blanks stand before the number. The
// modeless dialog that shows it is text/win32/calculatordialog.cpp.
#pragma once

#include <string>

struct EditingWindow;

// Program-wide registers, kept between openings.
struct CalculatorRegisters {
    double accumulator;   // the result of the last operation
    double memory;
    int pendingOperator;  // 0, '=', '\n', '+', '-', '*' or '/'
    int entryCount;       // characters typed into the entry; 0: the next digit starts one
};
extern CalculatorRegisters Calculator;

// Where the first value comes from (the opener).
constexpr int kCalculatorFromMenu = 0;
constexpr int kCalculatorRealAtCaret = 1;     // Ctrl + keypad Enter
constexpr int kCalculatorIntegerAtCaret = 2;  // Alt + keypad Enter
constexpr int kCalculatorLastResult = 4;      // Shift + keypad Enter

// Key characters beyond the digits, ".", the operators and "=".
constexpr int kCalcDelete = 8;
constexpr int kCalcEnter = '\n';
constexpr int kCalcClear = '@';
constexpr int kCalcClearEntry = '`';
constexpr int kCalcSquare = 178;
constexpr int kCalcCube = 179;
constexpr int kCalcSquareRoot = 189;
constexpr int kCalcReciprocal = 191;
constexpr int kCalcNegate = 177;

// What the display shows for a value that is no number (the square root of
// a negative number, the reciprocal of 0, an overflow).
extern const char kCalculatorErrorText[];

// The value as the display shows it: `base` 14 after an operator and at
// opening, 15 after a function or memory recall, less the value's magnitude.
std::string CalculatorValueText(double value, int base);

// Applies one key to the registers and the display text. Answers 1 for
// Enter (the caller writes the result back and closes), else 0; -1 for a
// character that is no key.
int CalculatorKey(CalculatorRegisters& r, std::string& display, int key);

// The first value for the opener from the text at the caret column
// (`position` a byte position in `line`): the real number or digit run that
// the caret is on, or the last result; 0 otherwise.
double CalculatorFirstValue(const std::string& line, size_t position, int from, const CalculatorRegisters& r);

// The line with `result` put at the caret (position in `line`): over the
// number the caret is on (by the opener), one blank, or inserted; a shorter
// result stays right-aligned when blanks stand before the field.
std::string PlaceCalculatorResult(const std::string& line, size_t position, int from, const std::string& result);

// The first value for a calculator opened in the window (0 without a text
// document or caret line).
double CalculatorOpeningValue(EditingWindow* window, int from);
// Writes the display's result into the caret line of the window, one undo
// step, when it was opened from a key; nothing for the menu's opening, a
// window without a text document, or an error display. 1 when written.
int WriteCalculatorResult(EditingWindow* window, int from, const std::string& display);
