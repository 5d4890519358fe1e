// The stacking wizard's file list: which names of a folder it shows, the
// texts of its five columns and its sort order. The list view itself is the
// dialog's; these rows are what it is filled from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"

// Icon indices of the list, which also tell an item's class.
constexpr int kAstroIconParent = 0;   // ".."
constexpr int kAstroIconFolder = 1;
constexpr int kAstroIconImage = 8;    // ".jpg", ".bmp", ".png"
constexpr int kAstroIconFits = 9;     // ".fit"

// Attribute bits of a row.
constexpr unsigned kAstroArchive = 1;
constexpr unsigned kAstroHidden = 2;
constexpr unsigned kAstroReadOnly = 4;
constexpr unsigned kAstroSystem = 8;

// Sort state: the column in the low four bits, kAstroSortDescending beside it.
constexpr int kAstroSortName = 0;
constexpr int kAstroSortSize = 1;
constexpr int kAstroSortType = 2;
constexpr int kAstroSortModified = 3;
constexpr int kAstroSortAttributes = 4;
constexpr int kAstroSortDescending = 0x10;

struct AstroFileRow {
    int number = 0;           // running number in the filling (the item's lParam)
    int icon = 0;             // kAstroIcon...
    std::string columns[5];   // Name, Size, Type, Modified, Attributes
};

// The icon of a folder entry, or -1 when the list does not show it (a file
// that is no ".fit", ".jpg", ".bmp" or ".png", in any case).
int AstroFileIcon(const char* name, bool folder);

// Column texts. A size below 1,000 bytes in bytes, below 1,024,000 in Kb,
// else in Mb, with 3, 2 or 1 decimals below 10, 100 and from 100 on.
std::string AstroFileSizeText(uint64_t bytes, int icon);
std::string AstroFileTypeText(const char* name, int icon);
std::string AstroFileTimeText(const LocalTime& time);   // "mm/dd/yy  hh:mm am"
std::string AstroFileAttributeText(unsigned attributes);

// A row of the list from what the folder says of the entry.
AstroFileRow MakeAstroFileRow(int number, const char* name, int icon, uint64_t bytes,
                              const LocalTime& modified, unsigned attributes);

// Fills the rows of the folder: "..", its folders and its image files, in
// the order the system lists them. Answers 0 (no rows) when the folder
// cannot be enumerated; the caller plays "Beop".
int ListAstroFolder(const char* folder, std::vector<AstroFileRow>& rows);

// The list's order: "..", then folders, then files, in either direction;
// within a class by the sort column (Size by the bytes its text stands for,
// Modified newest first, the others in natural order), reversed by the
// descending bit. Negative, 0 or positive.
int AstOpenSortCompare(const AstroFileRow& a, const AstroFileRow& b, int sortState);
void SortAstroFileRows(std::vector<AstroFileRow>& rows, int sortState);

// The sort state after a click on a column header: a new column ascending,
// the same column in the other direction.
int ClickAstroSortColumn(int sortState, int column);
