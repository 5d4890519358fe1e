// The geometry of the resizable component list dialogs as their settings
// keep it, and the order of their rows by the sort word ("Place Component Box", "Edit Components Box"): decimal integers,
// the rectangle's numbers separated by ",", then ";", the list's horizontal
// scroll, ",", the sort word (column in the low 4 bits, 0x10 descending),
// ":", and the column widths separated by ",".
#pragma once

#include <string>
#include <vector>

struct ListGeometry {
    std::vector<int> rect;     // Place Component: left, top, width, height, list x; Edit Components: left, top, right, bottom
    int scroll = 0;
    int sort = 0;
    std::vector<int> widths;   // one per column
};

std::string FormatListGeometry(const ListGeometry& g);

// The question "&Save" asks before it keeps a dialog's set-up ("Place
// Component", "Edit Components") as the default.
std::string SaveSetupQuestion(const char* dialogName);

// Reads a setting's text into `g`, expecting `rectCount` rectangle numbers
// and `widthCount` widths. 0 (g unchanged) when the text does not hold
// them all.
int ParseListGeometry(const char* text, int rectCount, int widthCount, ListGeometry* g);

// The setting of that key read into `g` (0 when missing or damaged), and
// `g` written into it.
int ReadListGeometry(const char* key, int rectCount, int widthCount, ListGeometry* g);
int SaveListGeometry(const char* key, const ListGeometry& g);

// How the texts of a list column compare: as integers (a leading number,
// so "90°" is 90), as reference ids (the leading letters without case, then
// the number after them, then the rest without case when either has one),
// or naturally (NaturalCompare).
enum ListCompareKind { kCompareNumbers, kCompareReferenceIds, kCompareNaturally };

// Negative, 0 or positive as x sorts before, with or after y; `descending`
// negates.
int CompareListCellTexts(const std::string& x, const std::string& y, ListCompareKind kind, int descending);

constexpr int kSortDescending = 0x10;
constexpr int kSortColumnMask = 0x0F;

// The sort word after a click on a column header: the column ascending, or
// the current sort column with its order turned.
int NextListSortWord(int sort, int column);
