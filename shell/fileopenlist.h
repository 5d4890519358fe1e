// The texts and the order of the File Open list: the size, type, modified
// and attribute columns of an entry, the icon an extension gets from the
// program's icon table, and the comparison that sorts the list (also the
// "Last Access" column of the File Recall list). The list view itself is
// shell/win32's; everything here works on the column texts.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

// The columns of the list, and the sort word's direction bit.
constexpr int kOpenColumnName = 0;
constexpr int kOpenColumnSize = 1;
constexpr int kOpenColumnType = 2;
constexpr int kOpenColumnModified = 3;
constexpr int kOpenColumnAttributes = 4;
constexpr int kOpenSortColumnMask = 0xF;
constexpr int kOpenSortDescending = 0x10;

// Icon indices of the program's own small icons.
constexpr int kIconParentFolder = 0;
constexpr int kIconFolder = 1;
constexpr int kIconProgram = 2;
constexpr int kIconPad = 3;
constexpr int kIconBoard = 4;
constexpr int kIconSchematic = 5;
constexpr int kIconText = 6;
constexpr int kIconPlot = 7;
constexpr int kIconPixel = 8;
constexpr int kIconAstro = 9;
constexpr int kIconNone = -1;
// The icon table holds at most this many rows, the built-in ones included.
constexpr int kIconTableLimit = 4096;

// The Size column: "---" for a folder; below 1000 bytes "999 Bytes"; below
// 1,024,000 the size in Kb; else in Mb; 3 decimals below 10, 2 below 100,
// else 1 (1000 bytes: "0.977 Kb").
std::string FileSizeText(uint64_t size, bool folder);

// A local time as month/day/year's two digits, the gap, then hour on the
// 12-hour clock (0 shown as 12) ":" minute and " am" or " pm"; every number
// two digits. With a gap of two blanks this is the 18 characters of the
// Modified column.
std::string DateStampText(const LocalTime& time, const char* gap);

// The Attributes column from the archive, hidden, read-only and system bits.
std::string FileAttributesText(bool archive, bool hidden, bool readOnly, bool system);

// The extension of a name: after its last ".", empty without one.
std::string FileExtension(const std::string& name);

// The icon of an extension by the built-in rows and the rows learnt at run
// time; kIconNone when no row matches.
int FileIconOfExtension(const std::string& extension);
// Appends a learnt row for an extension (its first five characters) with
// the icon; 0 when the table is full.
int LearnFileIcon(const std::string& extension, int icon);

// The Type column: "File Folder" for folders; then by extension; then by
// icon; else the extension in capitals and " File".
std::string FileTypeText(const std::string& extension, int icon, bool folder);

// Whether the file name matches one of the ";"-separated patterns.
bool NameMatchesFilter(const char* name, const char* patterns);
// Whether a folder entry is listed: "." and names starting with one dot are
// left out, ".." is kept.
bool FolderIsListed(const char* name);

// The order of two entries of the list: negative when the first goes
// first. Groups first (".." then folders then files, by icon), whatever the
// direction; within a group by the sorted column of the sort word (texts
// compared on at most 31 characters), negated when it is descending.
int FileOpenCompareEntries(int iconA, const char* textA, int iconB, const char* textB, int sortWord);

// A column-header click: the sorted column flips its direction, another
// column becomes the sorted one, ascending. Answers the new sort word.
int FileOpenSortWordAfterClick(int sortWord, int column);
