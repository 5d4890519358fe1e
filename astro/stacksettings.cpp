// The stacking wizard's settings keys, written and read as text lines of the
// settings list.
#include "astro/stacksettings.h"

#include <cstring>

#include "core/settings.h"
#include "core/textbuild.h"
#include "core/textscan.h"

// Keeps the wizard's options as settings text, one key for each group, and the folders it offers
// as a list of recent entries. The values carry no names, only their position, so a reader and its
// writer must list the fields in the same order. The stack and box readers answer 0 for an unset
// key and leave the struct as it was, so the caller's defaults stand.
static const char kFlagsKey[] = "Astro Open Flags";
static const char kStackKey[] = "Astro Open Stack";
static const char kBoxKey[] = "Astro Open Box";
static const char kListKey[] = "Astro Stack List";

int ReadAstroOpenFlags() {
    char text[16];
    if (GetSetting(kFlagsKey, text, sizeof text) < 0) return 0;
    // Only the low eight bits are kept: 1FF reads as FF. An unset key gives 0, the same as no
    // option set.
    return int(ParseHex(text) & 0xFF);
}

void WriteAstroOpenFlags(int options) {
    char text[8];
    FormatHex(text, sizeof text, uint32_t(options), 2);
    SetSetting(kFlagsKey, text);
}

int ReadAstroOpenStack(AstroOpenStack& s) {
    char text[256];
    if (GetSetting(kStackKey, text, sizeof text) < 0) return 0;
    const char* at = text;
    s.DeviationFactor = ReadReal(at);
    // The reserved field is read and written like the others; leaving it out on one side would
    // shift the three colour values behind it.
    int32_t* fields[] = {&s.HorizontalSkew, &s.VerticalSkew, &s.SkewFileCount, &s.reserved,
                         &s.ColorType, &s.ColorXOffset, &s.ColorYOffset};
    for (int32_t* field : fields) *field = ReadInt(at);
    return 1;
}

void WriteAstroOpenStack(const AstroOpenStack& s) {
    char text[256];
    OutCursor out = OutCursorOf(text, sizeof text);
    // Only three decimals are stored, so a finer factor does not come back exactly.
    AppendReal(out, s.DeviationFactor, 3);
    for (int32_t value : {s.HorizontalSkew, s.VerticalSkew, s.SkewFileCount, s.reserved,
                          s.ColorType, s.ColorXOffset, s.ColorYOffset}) {
        PutChar(out, ' ');
        AppendInt(out, value);
    }
    SetSetting(kStackKey, text);
}

int ReadAstroOpenBox(AstroOpenBox& b) {
    char text[256];
    if (GetSetting(kBoxKey, text, sizeof text) < 0) return 0;
    // Every number reader passes over the one separator behind its number,
    // so the ",", ";" and ":" between them need no reading of their own.
    const char* at = text;
    int32_t* fields[] = {&b.left, &b.top, &b.width, &b.height, &b.splitter, &b.scroll, &b.sort,
                         &b.widths[0], &b.widths[1], &b.widths[2], &b.widths[3], &b.widths[4]};
    for (int32_t* field : fields) *field = ReadInt(at);
    return 1;
}

void WriteAstroOpenBox(const AstroOpenBox& b) {
    char text[256];
    OutCursor out = OutCursorOf(text, sizeof text);
    const int32_t values[] = {b.left, b.top, b.width, b.height, b.splitter, b.scroll, b.sort,
                              b.widths[0], b.widths[1], b.widths[2], b.widths[3], b.widths[4]};
    static const char kSeparators[] = ",,,,;,:,,,,";   // before values 1 to 11
    for (int i = 0; i < 12; i++) {
        // Eleven separators stand between twelve values, so value i takes number i - 1. The values
        // 1 to 12 give "1,2,3,4,5;6,7:8,9,10,11,12".
        if (i > 0) PutChar(out, kSeparators[i - 1]);
        AppendInt(out, values[i]);
    }
    SetSetting(kBoxKey, text);
}

// The setting's value, at most 240 characters; an unset key gives "".
static std::string ReadPathSetting(const char* key) {
    char text[241];
    if (GetSetting(key, text, sizeof text) < 0) return std::string();
    return text;
}

void OpenAstroStackList(const char* activeDocumentName, std::vector<std::string>& folders) {
    if (activeDocumentName) {
        // The folder is cut before its last backslash, so "C:\sky\m42.fit" gives "C:\sky". A name
        // without a backslash, such as an unsaved document's, gives an empty folder.
        const char* cut = std::strrchr(activeDocumentName, '\\');
        std::string folder = cut ? std::string(activeDocumentName, size_t(cut - activeDocumentName))
                                 : std::string();
        PushRecentEntry(kListKey, folder.c_str(), kAstroStackListLimits);
    }
    PushRecentEntry(kListKey, ReadPathSetting("Skylumen Autosave Path").c_str(), kAstroStackListLimits);
    PushRecentEntry(kListKey, ReadPathSetting("Skylumen Library Path").c_str(), kAstroStackListLimits);
    // The caller's old contents are dropped. The list is read back only after the pushes, so that
    // folders added by this call can be among the answers.
    folders.clear();
    char text[1024];
    for (int i = 0; i < kAstroStackListLimits; i++) {
        // A result of 0 ends the list as well as a negative one, unlike the tests above, so
        // nothing behind the first such entry is offered.
        if (GetSettingN(kListKey, text, sizeof text, i) <= 0) break;
        folders.push_back(text);
    }
}
