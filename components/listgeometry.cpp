// Geometry settings of the component list dialogs: see listgeometry.h.
#include "components/listgeometry.h"


#include "core/casefold.h"
#include "core/charclass.h"
#include "core/settings.h"
#include "core/textmatch.h"
#include "core/textscan.h"

// Turns a dialog's geometry into one line of setting text and back, and orders the rows of its
// list. ReadListGeometry and SaveListGeometry only join the settings to ParseListGeometry and
// FormatListGeometry, which must agree on every separator. The sort word kept in that text is
// advanced by NextListSortWord on a header click, while CompareListCellTexts does the comparing
// and takes the direction as its own argument.
std::string FormatListGeometry(const ListGeometry& g) {
    std::string text;
    // A rectangle 10, 20, 300, 200 with scroll 0, sort word 18 and widths 80, 60 becomes
    // "10,20,300,200;0,18:80,60".
    for (size_t i = 0; i < g.rect.size(); i++) text += (i ? "," : "") + std::to_string(g.rect[i]);
    text += ";" + std::to_string(g.scroll) + "," + std::to_string(g.sort) + ":";
    for (size_t i = 0; i < g.widths.size(); i++) text += (i ? "," : "") + std::to_string(g.widths[i]);
    return text;
}

std::string SaveSetupQuestion(const char* dialogName) {
    return std::string("You have selected the option to save the ") + dialogName +
           "\ndialog box setup parameters.\n\nSelecting [YES] will set as default the current overall\nsize, position "
           "on the screen, widths of the columns,\nscroll position, and sorting order.\n\nARE YOU SURE?";
}

int ParseListGeometry(const char* text, int rectCount, int widthCount, ListGeometry* g) {
    if (!text || !g) return 0;
    // Filled apart from g and copied only at the end, so a text that fails halfway leaves the
    // caller's values alone.
    ListGeometry read;
    const char* p = text;
    // Reads one integer and requires the given separator right after it; 0 as the separator
    // accepts whatever follows, which the last width uses.
    auto number = [&](char after, int* value) {
        const char* start = p;
        bool minus = *p == '-';
        if (minus) p++;
        if (*p < '0' || *p > '9') return false;
        long v = 0;
        while (*p >= '0' && *p <= '9') {
            // Once the value has nine digits, later ones are passed over but not added, so it
            // stays at or below 999999999 and fits an int: "12345678901" reads as 123456789.
            if (v < 100000000) v = v * 10 + (*p - '0');
            p++;
        }
        *value = int(minus ? -v : v);
        if (after && *p != after) {
            p = start;
            return false;
        }
        if (after) p++;
        return true;
    };
    read.rect.resize(size_t(rectCount));
    for (int i = 0; i < rectCount; i++)
        if (!number(i + 1 < rectCount ? ',' : ';', &read.rect[size_t(i)])) return 0;
    if (!number(',', &read.scroll) || !number(':', &read.sort)) return 0;
    read.widths.resize(size_t(widthCount));
    for (int i = 0; i < widthCount; i++)
        if (!number(i + 1 < widthCount ? ',' : 0, &read.widths[size_t(i)])) return 0;
    *g = read;
    return 1;
}

int ReadListGeometry(const char* key, int rectCount, int widthCount, ListGeometry* g) {
    char text[257];
    if (GetSetting(key, text, sizeof text) <= 0) return 0;
    return ParseListGeometry(text, rectCount, widthCount, g);
}

int SaveListGeometry(const char* key, const ListGeometry& g) { return SetSetting(key, FormatListGeometry(g).c_str()) >= 0; }

namespace {

size_t LeadingLetters(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && s[i] >= 'A' && s[i] <= 'z') i++;
    return i;
}

size_t LeadingDigits(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && IsDigit(s[i])) i++;
    return i;
}

// Compares in three steps, each one deciding only when the step before ties: the letters, the
// number, then what follows the digits. So "R2" comes before "R10", and "U1a" before "U1b".
int CompareReferenceIds(const std::string& x, const std::string& y) {
    const size_t lx = LeadingLetters(x), ly = LeadingLetters(y);
    const std::string wx = x.substr(0, lx), wy = y.substr(0, ly);
    int order = 0;
    if (lx != ly || !WordEqualsNoCase(wx.c_str(), lx, wy.c_str())) {
        order = NaturalCompare(wx.c_str(), wy.c_str());
        // Prefixes of different length must not count as equal, so their length settles a tie of
        // the natural comparison.
        if (!order) order = int(lx) - int(ly);
    }
    if (order) return order;
    const char* px = x.c_str() + lx;
    const char* py = y.c_str() + ly;
    const int nx = ReadInt(px), ny = ReadInt(py);
    if (nx != ny) return nx < ny ? -1 : 1;
    std::string rx = x.substr(lx), ry = y.substr(ly);
    // The digits were already compared as a number, so they are dropped and only the suffix is
    // left to decide.
    rx = rx.substr(LeadingDigits(rx));
    ry = ry.substr(LeadingDigits(ry));
    return rx.empty() && ry.empty() ? 0 : NaturalCompare(rx.c_str(), ry.c_str());
}

}  // namespace

int CompareListCellTexts(const std::string& x, const std::string& y, ListCompareKind kind, int descending) {
    int order;
    switch (kind) {
    case kCompareNumbers: {   // the leading number; the difference of two ints may overflow
        const int a = ParseInt(x.c_str()), b = ParseInt(y.c_str());
        order = a < b ? -1 : a > b ? 1 : 0;
        break;
    }
    case kCompareReferenceIds: order = CompareReferenceIds(x, y); break;
    case kCompareNaturally: order = NaturalCompare(x.c_str(), y.c_str()); break;
    // An unknown kind treats all rows as equal.
    default: return 0;
    }
    return descending ? -order : order;
}

int NextListSortWord(int sort, int column) {
    // A column has to fit the low four bits of the sort word, so one outside 0 to 15 leaves the
    // word unchanged.
    if (column < 0 || column > kSortColumnMask) return sort;
    // Flips only the direction bit: on column 2 the word goes from 2 to 18 and back to 2.
    if (sort && (sort & kSortColumnMask) == column) return sort ^ kSortDescending;
    return column;
}
