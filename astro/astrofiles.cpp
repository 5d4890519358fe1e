// The stacking wizard's file list rows, their texts and their order.
#include "astro/astrofiles.h"

#include <algorithm>
#include <cstring>

#include "core/textbuild.h"
#include "core/textmatch.h"
#include "core/textscan.h"
#include "platform/file.h"

// Builds the rows of a folder's file list and puts them in order. ListAstroFolder asks for an icon
// for each entry, which also decides whether the entry is shown, and MakeAstroFileRow turns the
// entry's data into five column texts. Sorting works from those texts, not from the raw values:
// SizeOfText and TimeOfText read them back into numbers. A change to the size or time format must
// therefore be matched in its reader. Nothing is kept between calls; the caller holds the rows and
// the sort state.
static const char* const kShownPatterns[] = {"*.fit", "*.jpg", "*.bmp", "*.png"};

int AstroFileIcon(const char* name, bool folder) {
    if (folder) return std::strcmp(name, "..") == 0 ? kAstroIconParent : kAstroIconFolder;
    // WildcardMatch answers 0 for a match. This test must come before the loop, whose list also
    // holds "*.fit" and would give such a file the plain image icon.
    if (WildcardMatch(name, "*.fit") == 0) return kAstroIconFits;
    for (const char* pattern : kShownPatterns)
        if (WildcardMatch(name, pattern) == 0) return kAstroIconImage;
    return -1;
}

std::string AstroFileSizeText(uint64_t bytes, int icon) {
    // The parent and folder icons are the two lowest values, so one comparison catches both.
    if (icon <= kAstroIconFolder) return "---";
    char text[48];
    OutCursor out = OutCursorOf(text, sizeof text);
    if (bytes < 1000) {
        AppendInt(out, int32_t(bytes));
        AppendText(out, " Bytes");
        return text;
    }
    // 16.16 fixed point of the size in Kb or Mb; a size beyond what that
    // holds (32 Gb) shows as the largest it can.
    bool kilo = bytes < 1024000;
    // One Kb is 1024 bytes and one unit is 65536, so bytes * 64 gives Kb and bytes / 16 gives Mb.
    // For example, 1536 bytes become 98304, which is 1.5 Kb. The unit changes at 1,024,000 bytes,
    // so a size just past that shows as about 0.977 Mb.
    uint64_t fixed = kilo ? bytes * 64 : bytes / 16;
    if (fixed > uint64_t(INT32_MAX)) fixed = INT32_MAX;
    int32_t value = int32_t(fixed);
    int decimals = value < (10 << 16) ? 3 : value < (100 << 16) ? 2 : 1;
    AppendFixed16(out, value, decimals);
    AppendText(out, kilo ? " Kb" : " Mb");
    return text;
}

std::string AstroFileTypeText(const char* name, int icon) {
    if (icon == kAstroIconParent) return "Up One Level";
    if (icon == kAstroIconFolder) return "File Folder";
    if (icon == kAstroIconFits) return "Astro Image";
    const char* dot = std::strrchr(name, '.');
    std::string type;
    // Only ASCII a-z are raised; other bytes pass unchanged. "m31.jpg" gives "JPG File", and a
    // name without a dot gives just " File".
    for (const char* c = dot ? dot + 1 : ""; *c; c++) type += char(*c >= 'a' && *c <= 'z' ? *c - 32 : *c);
    return type + " File";
}

std::string AstroFileTimeText(const LocalTime& t) {
    char text[48];
    OutCursor out = OutCursorOf(text, sizeof text);
    // Hours 0 and 12 both become 0 here and are written as 12 below, so 0 shows as "12 am" and 13
    // as "01 pm".
    int hour = t.hour % 12;
    AppendIntDigits(out, t.month, 2);
    PutChar(out, '/');
    AppendIntDigits(out, t.day, 2);
    PutChar(out, '/');
    AppendIntDigits(out, t.year % 100, 2);
    AppendText(out, "  ");
    AppendIntDigits(out, hour == 0 ? 12 : hour, 2);
    PutChar(out, ':');
    AppendIntDigits(out, t.minute, 2);
    AppendText(out, t.hour < 12 ? " am" : " pm");
    return text;
}

std::string AstroFileAttributeText(unsigned a) {
    std::string text = (a & kAstroArchive) ? "A  " : " .   ";
    text += (a & kAstroHidden) ? "H  " : " .   ";
    text += (a & kAstroReadOnly) ? "R  " : " .   ";
    text += (a & kAstroSystem) ? "S" : " . ";
    return text;
}

AstroFileRow MakeAstroFileRow(int number, const char* name, int icon, uint64_t bytes,
                              const LocalTime& modified, unsigned attributes) {
    AstroFileRow row;
    row.number = number;
    row.icon = icon;
    row.columns[0] = name;
    row.columns[1] = AstroFileSizeText(bytes, icon);
    row.columns[2] = AstroFileTypeText(name, icon);
    row.columns[3] = AstroFileTimeText(modified);
    row.columns[4] = AstroFileAttributeText(attributes);
    return row;
}

// A folder has a parent unless it is a drive's root ("C:", "C:\") or empty.
static bool HasParentFolder(const std::string& folder) {
    // Trailing separators are stripped first, so "C:\" is tested as "C:" and has no parent, while
    // "C:\Sky\" is tested as "C:\Sky" and has one.
    std::string f = folder;
    while (!f.empty() && (f.back() == '\\' || f.back() == '/')) f.pop_back();
    return !(f.empty() || (f.size() == 2 && f[1] == ':'));
}

int ListAstroFolder(const char* folder, std::vector<AstroFileRow>& rows) {
    rows.clear();
    std::vector<FolderEntry> entries;
    if (!folder || !ListFolder(folder, entries)) return 0;
    std::string base = folder;
    if (!base.empty() && base.back() != '\\') base += '\\';
    // Counts the rows added, not the entries read, so each number is the row's index before
    // sorting and still identifies the row afterwards.
    int number = 0;
    if (HasParentFolder(folder)) {
        std::string path = base + "..";
        LocalTime time = {};
        FileTimeToLocalTime(GetFileWriteTime(path.c_str()), &time);
        rows.push_back(MakeAstroFileRow(number++, "..", kAstroIconParent, 0, time, 0));
    }
    for (const FolderEntry& entry : entries) {
        int icon = AstroFileIcon(entry.name.c_str(), entry.folder);
        if (icon < 0) continue;
        std::string path = base + entry.name;
        uint64_t bytes = 0;
        if (!entry.folder) {
            // A file that cannot be opened is still listed, with a size of 0.
            if (FileHandle file = OpenFileForReading(path.c_str(), kShareRead)) {
                int64_t size = GetOpenFileSize(file);
                bytes = size > 0 ? uint64_t(size) : 0;
                CloseFileHandle(file);
            }
        }
        LocalTime time = {};
        FileTimeToLocalTime(GetFileWriteTime(path.c_str()), &time);
        unsigned attributes = IsFileReadOnly(path.c_str()) ? kAstroReadOnly : 0;
        rows.push_back(MakeAstroFileRow(number++, entry.name.c_str(), icon, bytes, time, attributes));
    }
    return 1;
}

// The bytes a Size text stands for.
static double SizeOfText(const std::string& text) {
    // Works at the precision of the text: "1.500 Kb" gives 1536, and two files whose texts are
    // equal compare as equal even if their byte counts differ.
    const char* at = text.c_str();
    double value = ReadReal(at);
    if (text.find("Mb") != std::string::npos) return value * 1048576;
    if (text.find("Kb") != std::string::npos) return value * 1024;
    return value;
}

// A Modified text as one number that grows with time: two-digit years 80-99
// are 1980-1999, 00-79 2000-2079; 12 o'clock counts as 0 within am or pm.
static long long TimeOfText(const std::string& text) {
    const char* at = text.c_str();
    // The five reads share one cursor, so they must stay in the order in which AstroFileTimeText
    // writes the fields.
    int month = ReadInt(at), day = ReadInt(at), year = ReadInt(at);
    int hour = ReadInt(at), minute = ReadInt(at);
    year += year >= 80 ? 1900 : 2000;
    hour %= 12;
    if (text.find("pm") != std::string::npos) hour += 12;
    // Each multiplier is larger than the greatest value of the field added after it (13 for
    // months, 32 for days), so a later field never outweighs an earlier one.
    return ((((long long)year * 13 + month) * 32 + day) * 24 + hour) * 60 + minute;
}

int AstOpenSortCompare(const AstroFileRow& a, const AstroFileRow& b, int sortState) {
    // Icons 8 and 9 both become class 2, so FITS files and other images sort together. The class
    // difference is returned before the direction is applied, which keeps ".." and folders on top
    // in a descending sort too.
    int classA = std::min(a.icon, 2), classB = std::min(b.icon, 2);
    if (classA != classB) return classA - classB;
    int column = sortState & 0x0F;
    int result;
    switch (column) {
    case kAstroSortSize: {
        double sa = SizeOfText(a.columns[1]), sb = SizeOfText(b.columns[1]);
        result = sa < sb ? -1 : sa > sb ? 1 : 0;
        break;
    }
    case kAstroSortModified: {   // newest first
        long long ta = TimeOfText(a.columns[3]), tb = TimeOfText(b.columns[3]);
        result = ta > tb ? -1 : ta < tb ? 1 : 0;
        break;
    }
    case kAstroSortName:
    case kAstroSortType:
    case kAstroSortAttributes:
        result = NaturalCompare(a.columns[column].c_str(), b.columns[column].c_str());
        break;
    default:   // no such column: keep the order
        result = 0;
        break;
    }
    return (sortState & kAstroSortDescending) ? -result : result;
}

void SortAstroFileRows(std::vector<AstroFileRow>& rows, int sortState) {
    // Rows that compare equal keep their present order, so sorting by name and then by type leaves
    // the names in order within each type.
    std::stable_sort(rows.begin(), rows.end(), [sortState](const AstroFileRow& a, const AstroFileRow& b) {
        return AstOpenSortCompare(a, b, sortState) < 0;
    });
}

int ClickAstroSortColumn(int sortState, int column) {
    // Toggles the direction bit: 0x01 becomes 0x11, and the next click makes it 0x01 again.
    // Another column starts with the bit clear.
    if ((sortState & 0x0F) == column) return sortState ^ kAstroSortDescending;
    return column;
}
