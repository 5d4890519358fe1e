// The text fields of a placed Component (P0 its name, P1 its reference id,
// P2 its value ...) and the order in which a document keeps its Components:
// the field reader, the sort keys built from the fields, and the insertion
// of a Component at its sorted place, and the keys by which parts lists
// and bills of material sort and group them. Moving and turning components
// is nets/componentmove.h's.
#pragma once

#include <cstddef>
#include <string>

#include "core/cell.h"

constexpr int kComponentSortKeySize = 128;
constexpr int kReferenceIdKeySize = 64;

// Copies field `field` (0 the name, 1 to 9 the PinLabels) of a Component (or
// its inner-list head) into the buffer: the ohm sign, byte 128, written as
// "ohms"; trailing blanks and tabs dropped; with a width above 0 cut or
// filled up with blanks to exactly that width, with -1 (any width below 0)
// whole. The buffer is always NUL-terminated and never written past `size`
// (the text is cut there). Answers the characters of the field written, not
// counting the filling: 0 for a missing field (then `width` blanks, or an
// empty text), for a width of 0 and for a null item.
int GetComponentField(Cell* item, char* buffer, size_t size, int field, int width);
// GetComponentField's text as a string (a field is at most a few hundred
// characters; a width above kComponentFieldWidthMax is taken as that).
constexpr int kComponentFieldWidthMax = 504;
std::string ComponentField(Cell* item, int field, int width = -1);

// The reference id of field `field` in sortable form, in 64 characters (no
// NUL) that start as blanks: its leading letters (at most 24) at 0, the run
// of digits after them right-aligned in 24 to 43 (the last 20 of a longer
// run), then up to 20 of the characters after the digits from 44 on,
// trailing blanks and tabs of the text left out. So U9 sorts before U10.
// Answers 0 when the field is missing, else 1.
int ReferenceIdSortKey(Cell* item, char* out, int field);

// The 128-character key (no NUL) by which Components are sorted, compared
// byte by byte: the first two characters of P1 (a control character gives a
// blank, and then the second is a blank too; a digit in the second place
// gives a blank), P0 in 24 characters, P1's ReferenceIdSortKey, the first
// 14 characters of P2, then P3 in 24 characters. Answers 0 for a null item.
int ComponentSortKey(Cell* item, char* key);

// Unlinks the Component and links it again into the list of `listHead`:
// passing over header records, before the first member that is not an
// unmarked Component or the first Component whose key compares greater,
// or at the end of the list. So the Components right after the header
// records stay in key order, equal keys in the order they came. Answers 1;
// 0 (nothing moved) unless the head is a list head (tag 0) and the item's
// tag byte is exactly 15.
int InsertComponentSorted(Cell* listHead, Cell* component);

// Compares two keys of ComponentSortKey byte by byte; negative, 0 or
// positive as memcmp.
int CompareComponentKeys(const char* a, const char* b);

constexpr int kValueSortKeySize = 21;
constexpr int kPartsListWidthCount = 10;

// Field `field` read as a value with a multiplier letter, in 21 characters
// (no NUL) that start as "0": digit position p stands for 10^(8 - p), so
// the units sit at 8 and the fractions run down to 10^-12 at 20. A letter
// after the integer digits, or after a fraction that follows a ".", scales
// it: M, K or k, m, u or the micro sign, n, p ("4K7" and "4.7K" are equal,
// "2.2u" and "2u2" too). Digits that do not fit are dropped. Answers 0 when
// the field is missing (the key stays all "0"), else 1.
int ValueSortKey(Cell* item, char* out, int field);

// The characters PartsListSortKey writes for these widths, without its NUL.
int PartsListSortKeyLength(const int widths[kPartsListWidthCount]);

// The key by which bills of material group and sort Components: P1's first
// character, its second when a letter (else a blank), the ValueSortKey of
// P2 when P1 is C, L or R and a digit (else 21 "0"), then P2 to P8 and P0
// each blank-padded to its width (a width of 0 leaves the field out), then,
// when the last width is above 0, the reference id in sortable form: its
// leading capitals padded to 4, its digit run right-aligned in 6, then the
// rest, the capitals and the rest counted against that width. The widths
// come in the order P2 .. P8, P0, (unused), reference id. `out` must hold
// PartsListSortKeyLength + 1 characters; it is NUL-terminated. Answers 0
// for a null item, else 1.
int PartsListSortKey(Cell* item, char* out, const int widths[kPartsListWidthCount]);
