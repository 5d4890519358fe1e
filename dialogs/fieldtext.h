// The texts of dialog fields: how a length, an angle, a number or a colour
// is shown in an edit control and how what the user typed is read back into
// a ValueCell (its unit and decimals kept), how a spin arrow steps a field's
// text, and how a multi-line text is escaped for a one-line field. All of it
// works on plain text; the Win32 skin (win32/fields.cpp) only moves that text
// in and out of the controls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/cell.h"
#include "core/geometry.h"
#include "core/textcursor.h"
#include "core/editwindow.h"

// Characters a field reader takes of a control's text, and a text writer's
// buffer size.
constexpr int kFieldTextLimit = 239;
constexpr int kFieldBufferSize = 256;

// Names of the angle units (geometry.h) in the angle combo boxes.
extern const char* const kAngleUnitNames[4];   // "Turns", "Degrees", "Radians", "Grads"
// What one of each unit is in turns: 1, 360, 2 pi and 400 of them make a turn.
double AngleUnitDivisor(int unit);

// No unit combo box beside a field: the reader takes the unit named in the
// text or falls back as told below.
constexpr int kNoUnitCombo = -1;

// ---- Reading typed numbers

// A number as typed: "-", digits, "." and decimals, optionally "/" and a
// denominator; `rest` is what follows after blanks (the unit).
struct TypedNumber {
    double numerator;
    double denominator;   // 1 when none was typed or it was 0
    int precision;        // decimals typed (at most 14), 15 for a ratio
    bool slash;           // a "/" was typed
    bool zeroDenominator; // "/" followed by 0 or nothing
    const char* rest;
};
void ReadTypedNumber(const char* text, TypedNumber* number);

// The length typed, in inches. `comboUnit` is the unit selected in the
// field's unit combo box (0 when nothing is selected), or kNoUnitCombo. The
// rest of the text must equal a name of the window's units table exactly;
// otherwise the combo's unit is taken, or the inch without a combo. A
// fraction a/b is kept as a ratio (precision 15); "a/0" counts as a/1 and
// is a ratio without a combo, a plain value of 6 decimals with one. The
// cell, when given, receives the value in inches with its unit index and
// precision; a ratio's two floats are clamped to what a float holds.
double ReadLengthText(const EditingWindow* window, const char* text, int comboUnit, Cell* cell);

// The angle typed, in turns. A unit letter after the number (T or C turns,
// D or the degree sign degrees, R radians, G grads, either case) decides;
// without one the combo's unit (a unit outside the four: turns), or degrees
// when the field has no combo. The cell, when given, receives the angle
// wrapped into [0, 1) turn, or (-1, 1) with `signedRange`, its unit and
// precision; the answer is then the wrapped angle, else the angle as typed.
double ReadAngleText(const char* text, int comboUnit, Cell* cell, int signedRange);

// The nearest 32-bit float: a number beyond a float's range is held at its
// largest value rather than becoming infinite.
float ClampToFloat(double v);

// ReadReal of the text; "a/b" gives a / b when b is not 0.
double ReadRealText(const char* text);

// A decimal integer clamped into [low, high] rather than wrapped: a number
// too large for the record that keeps it is refused by being held at the
// limit, never by setting bits that mean something else. Bad text reads 0
// (then clamped).
int64_t ReadClampedInt(const char* text, int64_t low, int64_t high);

// ---- Writing fields. Each appends at the cursor and answers what it wrote.

// What a writer below makes of a field, as a string:
// FieldTextOf([&](OutCursor& out) { FormatLengthText(window, out, cell, 1, nullptr); }).
template <typename Write>
std::string FieldTextOf(Write write) {
    char buffer[kFieldBufferSize];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    write(out);
    return buffer;
}

// A length in the window's display units. `withName` appends the unit's
// name (2.54cm); without it a ratio is written as the unit-combo field
// shows it. With the window's "Always use Grid Units" option the grid
// unit and its decimals are used. Answers the unit index shown through
// `unitShown` when that is not null.
int FormatLengthText(const EditingWindow* window, OutCursor& out, const Cell* cell, int withName, int* unitShown);
// "1/k" and the unit's name when the length is the reciprocal of a whole
// k of 2 or more, else the length with its decimals and the name.
int FormatFractionLengthText(const EditingWindow* window, OutCursor& out, const Cell* cell);
// Turns in degrees with up to 4 decimals and the degree sign.
int FormatTurnsAsDegreesText(OutCursor& out, const Cell* cell);
// The angle in the cell's own unit; with `defaultOne` an angle of 0 shows as
// one whole turn in that unit.
int FormatAngleText(OutCursor& out, const Cell* cell, int defaultOne);
// n >= 0: exactly n modulo 16 decimals. n < 0: up to -n decimals, one fewer
// for each of 10, 100 and 1000 the value reaches, trailing zeros dropped.
int FormatRealFieldText(OutCursor& out, double value, int decimals);
// The cell's number with its decimals; with `defaultDecimals` d not 0 a
// value of 0 shows as 1 (with d - 1 decimals when the cell has none).
int FormatScaleFactorText(OutCursor& out, const Cell* cell, int defaultDecimals);

// The long name of a unit for a unit combo box ("Millimeters" for "mm"),
// compared without case; other names stand as they are. In an angle table
// (its first entry the degree sign) the degree sign, foot and inch marks are
// "Degrees", "Minutes" and "Seconds".
const char* UnitLongName(const char* shortName, int angleTable);
// Entries of the window's units table in use: up to the first whose name is
// empty or begins with a blank.
int UnitTableCount(const EditingWindow* window);

// ---- Spin steps. `text` holds a field's text (at most 31 characters are
// looked at) and receives the stepped text.

// Adds the signed step at the last digit shown, carrying and borrowing
// across the digits and past points and unit names; a result below zero
// turns every digit to 0; leading zeros before another digit are dropped.
// Answers ParseInt of the new text.
int StepNumericText(std::string& text, int step);
// The integer plus the step, clamped to 0..maximum (255 when maximum <= 0).
int StepIntText(std::string& text, int step, int maximum);
// The spin step of a field whose unit combo shows `unitName` (null: none):
// a ratio in "Turns" moves its numerator by one and wraps it into the
// denominator, "Degrees" and "Grads" step the whole number within 0..360 or
// 0..400, anything else StepNumericText.
void SpinFieldText(std::string& text, const char* unitName, int step);

// ---- Texts in one-line fields

// Tab, LF and CR become backslash-t, -n and -r; the ohm sign (128) "ohms".
void EscapeFieldText(std::string& text);
// The inverse, in place: "ohms" and the backslash pairs, ignoring case.
void UnescapeFieldText(char* text);
// Code page 437 codes of seven signs (one half, one quarter, three quarters,
// micro, ohm, plus-minus, degree) turned into this system's codes, in place.
void MapOemSignsToAnsi(char* text);
