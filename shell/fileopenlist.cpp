// Column texts, icons and order of the File Open list.
#include "shell/fileopenlist.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/casefold.h"
#include "core/textbuild.h"
#include "core/textcursor.h"
#include "core/textmatch.h"
#include "core/textscan.h"

namespace {

// Works out what a file list shows and how it sorts, from texts and icon numbers alone. An
// extension gets its icon from the fixed table, then from the rows learnt during the run, and
// extension and icon together give the type text. The comparison reads the column texts back: a
// size text becomes bytes again and a date text a sortable key, so a change to either format must
// be made in its reader too. The learnt rows are the one state that changes between calls.
constexpr int kCompareLength = 31;        // column texts compare on this many characters
constexpr uint64_t kBytesLimit = 1000;
constexpr uint64_t kKilobytesLimit = 1024000;

struct IconRow {
    std::string extension;
    int icon;
};

// The built-in rows: the first nine are patterns, the rest exact.
constexpr int kPatternRows = 9;
// The first kPatternRows rows go through WildcardMatch. A new pattern belongs among them, with the
// count raised; further down it would be compared as plain text.
const IconRow kBuiltInIcons[] = {
    {"sh?", kIconSchematic}, {"s0?", kIconSchematic}, {"s1?", kIconSchematic}, {"s2?", kIconSchematic},
    {"nt?", kIconText}, {"n0?", kIconText}, {"n1?", kIconText}, {"n2?", kIconText},
    {"ml?", kIconPlot},
    {"pcb", kIconBoard}, {"sch", kIconSchematic}, {"bom", kIconText}, {"net", kIconText},
    {"top", kIconPlot}, {"bot", kIconPlot}, {"tss", kIconPlot}, {"bss", kIconPlot}, {"tsm", kIconPlot},
    {"bsm", kIconPlot}, {"pwr", kIconPlot}, {"gnd", kIconPlot}, {"drl", kIconPlot}, {"dwg", kIconPlot},
    {"sym", kIconPlot}, {"rte", kIconPlot}, {"tsp", kIconPlot}, {"bsp", kIconPlot}, {"plt", kIconPlot},
    {"hpg", kIconPlot}, {"dxf", kIconPlot},
    {"bmp", kIconPixel}, {"jpg", kIconPixel}, {"png", kIconPixel}, {"pcx", kIconPixel}, {"gif", kIconPixel},
    {"tif", kIconPixel}, {"pix", kIconPixel},
    {"fit", kIconAstro},
    {"lib", kIconPad}, {"log", kIconPad}, {"lst", kIconPad}, {"txt", kIconPad}, {"bat", kIconPad},
    {"cpp", kIconPad}, {"rc", kIconPad}, {"c", kIconPad}, {"h", kIconPad},
    {"exe", kIconProgram}, {"com", kIconProgram}, {"dll", kIconProgram}, {"ico", kIconProgram},
};
constexpr int kBuiltInIconCount = int(sizeof kBuiltInIcons / sizeof kBuiltInIcons[0]);

// Rows learnt from the system's icons during the run.
std::vector<IconRow>& LearntIcons() {
    static std::vector<IconRow> rows;
    return rows;
}

struct TypeWord {
    const char* extension;
    const char* text;
};
const TypeWord kTypeByExtension[] = {
    {"bom", "Bill of Materials"}, {"dxf", "AutoCAD Drawing"}, {"lib", "Library"}, {"ico", "Icon"},
    {"exe", "Executable"}, {"com", "DOS Executable"}, {"bat", "DOS Batch File"}, {"cpp", "Program Source"},
    {"rc", "Program Resource"}, {"c", "Program Source"}, {"h", "Program Header"},
};
// Indexed by the kIcon constants, so the order must follow theirs: kIconBoard is 4 and finds
// "Circuit Board". The null entries make FileTypeText go on to the extension in capitals.
const char* const kTypeByIcon[] = {
    nullptr, nullptr, nullptr, nullptr, "Circuit Board", "Schematic Sheet", "ASCII Text", "Plot File",
    "Pixel Array", "Astro Image",
};

std::string TwoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n % 100);
    return text;
}

// The size in bytes that a Size text shows.
int64_t SizeOfText(const char* text) {
    if (!text || *text == '-' || !*text) return 0;
    const char* cursor = text;
    int64_t value = ReadFixed16(cursor);
    while (*cursor == ' ') cursor++;
    char unit = char(FoldCase(*cursor));
    // Undoes the scaling of FileSizeText: the Mb number is bytes / 16, the Kb number bytes * 64,
    // and plain bytes sit 16 bits up. "0.977 Kb" reads as about 64028, and >> 6 gives 1000.
    if (unit == 'M') return value * 16;
    if (unit == 'K') return value >> 6;
    return value >> 16;
}

// The Modified text made comparable: century, am or pm, midnight hour as 00.
std::string ModifiedKey(const char* text) {
    std::string key = std::string(text ? text : "").substr(0, 18);
    key.resize(18, ' ');
    // The second slash becomes a century digit, 0 for the years 80 to 99 and 1 for the others, so
    // that 99 goes before 24 as "099" against "124".
    key[5] = key[6] == '8' || key[6] == '9' ? '0' : '1';
    key[9] = key[16];
    // An hour of 12 begins its half of the day: 12:30 pm becomes "p00:30" and so goes before
    // "p01:00".
    if (key[10] == '1' && key[11] == '2') key[10] = key[11] = '0';
    return key;
}

// Both ends of the range are compared, so each text must be longer than `to`; the 18 characters of
// ModifiedKey are enough for the ranges used here.
int CompareBytesIgnoringCase(const std::string& a, const std::string& b, size_t from, size_t to) {
    for (size_t i = from; i <= to; i++) {
        int x = LowerAscii(uint8_t(a[i])), y = LowerAscii(uint8_t(b[i]));
        if (x != y) return x - y;
    }
    return 0;
}

int GroupOfIcon(int icon) { return icon < 0 || icon > kIconFolder ? 2 : icon; }

}  // namespace

std::string FileSizeText(uint64_t size, bool folder) {
    if (folder) return "---";
    if (size < kBytesLimit) return std::to_string(size) + " Bytes";
    if (size >= (uint64_t(1) << 31)) return std::to_string(size >> 20) + " Mb";   // beyond 16.16
    bool kilo = size < kKilobytesLimit;
    // Size / 1024 or size / 1048576, times 65536 for the fraction bits, leaves size * 64 or size /
    // 16. 1000 bytes give 64000, shown as "0.977 Kb"; the largest Kb size, 1,023,999, gives
    // 65,535,936 and still fits 32 bits.
    int32_t fixed = kilo ? int32_t(size * 64) : int32_t(size / 16);
    int decimals = fixed < (10 << 16) ? 3 : fixed < (100 << 16) ? 2 : 1;
    char text[32];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendFixed16(out, fixed, decimals);
    AppendText(out, kilo ? " Kb" : " Mb");
    return text;
}

std::string DateStampText(const LocalTime& time, const char* gap) {
    int hour = time.hour % 12 == 0 ? 12 : time.hour % 12;
    return TwoDigits(time.month) + "/" + TwoDigits(time.day) + "/" + TwoDigits(time.year) + gap + TwoDigits(hour) +
           ":" + TwoDigits(time.minute) + (time.hour < 12 ? " am" : " pm");
}

std::string FileAttributesText(bool archive, bool hidden, bool readOnly, bool system) {
    return std::string(archive ? "A  " : " .   ") + (hidden ? "H  " : " .   ") + (readOnly ? "R  " : " .   ") +
           (system ? "S" : " . ");
}

std::string FileExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

int FileIconOfExtension(const std::string& extension) {
    for (int i = 0; i < kBuiltInIconCount; i++) {
        const IconRow& row = kBuiltInIcons[i];
        bool match = i < kPatternRows ? WildcardMatch(extension.c_str(), row.extension.c_str()) == 0
                                      : EqualNoCase(extension, row.extension);
        if (match) return row.icon;
    }
    // Learnt rows are searched last, so they cannot replace a built-in icon.
    for (const IconRow& row : LearntIcons())
        if (EqualNoCase(extension, row.extension)) return row.icon;
    return kIconNone;
}

// Does not look for an existing row. A second row for an extension would take up table space
// without being found, as the lookup stops at the first match, so ask FileIconOfExtension before
// learning.
int LearnFileIcon(const std::string& extension, int icon) {
    if (kBuiltInIconCount + int(LearntIcons().size()) >= kIconTableLimit) return 0;
    // The whole extension is kept so that a long one is learnt only once.
    LearntIcons().push_back({extension, icon});
    return 1;
}

std::string FileTypeText(const std::string& extension, int icon, bool folder) {
    if (folder) return "File Folder";
    // The extension goes before the icon: "bom" has kIconText and would otherwise read "ASCII
    // Text".
    for (const TypeWord& word : kTypeByExtension)
        if (EqualNoCase(extension, word.extension)) return word.text;
    if (icon >= 0 && icon < int(sizeof kTypeByIcon / sizeof kTypeByIcon[0]) && kTypeByIcon[icon])
        return kTypeByIcon[icon];
    std::string upper = extension;
    for (char& c : upper)
        c = char(FoldCase(c));
    return upper + " File";
}

bool NameMatchesFilter(const char* name, const char* patterns) {
    std::string all = patterns ? patterns : "";
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(';', start);
        // Without this the last pattern would set start to npos + 1, which wraps to 0, and the
        // loop would begin again.
        if (end == std::string::npos) end = all.size();
        std::string pattern = all.substr(start, end - start);
        if (!pattern.empty() && WildcardMatch(name, pattern.c_str()) == 0) return true;
        start = end + 1;
    }
    return false;
}

bool FolderIsListed(const char* name) {
    if (std::strcmp(name, "..") == 0) return true;
    return name[0] != '.';
}

int FileOpenCompareEntries(int iconA, const char* textA, int iconB, const char* textB, int sortWord) {
    int groupA = GroupOfIcon(iconA), groupB = GroupOfIcon(iconB);
    // Answered before the direction is looked at, so folders stay ahead of files in a descending
    // list too.
    if (groupA != groupB) return groupA - groupB;
    std::string a = std::string(textA ? textA : "").substr(0, kCompareLength);
    std::string b = std::string(textB ? textB : "").substr(0, kCompareLength);
    int result = 0;
    switch (sortWord & kOpenSortColumnMask) {
    case kOpenColumnSize: {   // smaller first
        int64_t x = SizeOfText(a.c_str()), y = SizeOfText(b.c_str());
        result = x < y ? -1 : x > y ? 1 : 0;
        break;
    }
    case kOpenColumnModified: {   // newest first
        std::string x = ModifiedKey(a.c_str()), y = ModifiedKey(b.c_str());
        // Month and day stand before the year in the text, so positions 5 to 7, century and year,
        // decide first; 0 to 14 then goes through month, day, am or pm, hour and minute.
        result = CompareBytesIgnoringCase(x, y, 5, 7);
        if (!result) result = CompareBytesIgnoringCase(x, y, 0, 14);
        result = -result;
        break;
    }
    default:   // name, type, attributes
        result = NaturalCompare(a.c_str(), b.c_str());
        break;
    }
    return (sortWord & kOpenSortDescending) ? -result : result;
}

int FileOpenSortWordAfterClick(int sortWord, int column) {
    if ((sortWord & kOpenSortColumnMask) == column) return sortWord ^ kOpenSortDescending;
    return column;
}
