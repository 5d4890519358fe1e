// The SettingsList and its files. Lines are looked up by walking the ring and
// comparing the key against each line's text where it lies in its cells, so
// a look-up copies nothing; the settings file is built as one text in memory
// and replaces the old file only once it is complete.
#include "core/settings.h"

#include <cstring>
#include <string>

#include "core/casefold.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "platform/file.h"
#include "platform/programpath.h"

constinit Cell SettingsListHead = {nullptr, 0, 0, 0, 0, {&SettingsListHead}, {&SettingsListHead}};

namespace {

using uchar = unsigned char;

constexpr uint32_t kSettingTag = 13;
const char kFileTitle[] = "Quorvanta Initialization File";
const char kFileEnd[] = "End of File";

// Starts a line break in the file's form of a line (see settings.h).
constexpr char kBreakEscape = 0x10;

// The file the list is written to; empty until the start-up names it.
std::string gSettingsFilePath;

// A key that can be stored and read back from the file as the same key.
bool IsUsableKey(const char* key) {
    if (!key || uchar(key[0]) <= ' ') return false;
    for (const char* k = key; *k; k++)
        if (*k == '=' || *k == '\r' || *k == '\n') return false;
    return true;
}

bool IsSetting(const Cell* line) { return line != &SettingsListHead; }

// Walks the characters of a line's text, cell by cell: a 0 byte ends a
// cell's share of the text, the first cell that is not a text cell ends it.
struct LineReader {
    const Cell* cell;
    int index;
};

LineReader ReaderOf(const Cell* line) { return LineReader{line->link, 0}; }

// The next character (0 to 255), or -1 at the end of the text.
int NextLineChar(LineReader& reader) {
    while (reader.cell && reader.cell->tag == 0) {
        if (reader.index < kCellTextSize) {
            uchar c = uchar(CellChars(reader.cell)[reader.index]);
            if (c) {
                reader.index++;
                return c;
            }
        }
        reader.cell = reader.cell->link;
        reader.index = 0;
    }
    return -1;
}

std::string RestOfLine(LineReader reader) {
    std::string text;
    for (int c = NextLineChar(reader); c >= 0; c = NextLineChar(reader)) text += char(c);
    return text;
}

// 1 when the line's text begins with the key and "="; `value` is then left
// on the first character of the value.
bool LineHasKey(const Cell* line, const char* key, LineReader* value) {
    LineReader reader = ReaderOf(line);
    for (const uchar* k = reinterpret_cast<const uchar*>(key); *k; k++) {
        int c = NextLineChar(reader);
        if (c < 0 || FoldCase(c) != FoldCase(*k)) return false;
    }
    if (NextLineChar(reader) != '=') return false;
    if (value) *value = reader;
    return true;
}

// The index-th line of the key (0 or less: the first), or null.
Cell* FindSettingLine(const char* key, int index, LineReader* value) {
    if (!IsUsableKey(key)) return nullptr;
    if (index < 0) index = 0;
    for (Cell* line = NextMember(&SettingsListHead); IsSetting(line); line = NextMember(line)) {
        if (LineHasKey(line, key, value) && index-- <= 0) return line;
    }
    return nullptr;
}

// Lays "key=" and the value into the holder's chain, the value from a text
// cell of its own. 0 when the pool gives out; the holder's chain is then
// freed again.
int StoreSettingText(Cell* holder, const char* key, size_t keyLength, const char* value) {
    std::string keyPart(key, keyLength);
    keyPart += '=';
    Cell* last = StoreCellText(holder, keyPart.c_str());
    if (!last || (*value && !StoreCellText(last, value))) {
        FreeChain(holder);
        return 0;
    }
    return 1;
}

// A new line in front of `before` (appended when it is the head); null when
// the pool gives out, and then the list is unchanged.
Cell* NewSettingLine(Cell* before, const char* key, size_t keyLength, const char* value) {
    Cell holder{};
    if (!StoreSettingText(&holder, key, keyLength, value)) return nullptr;
    Cell* line = AllocTaggedCell(kSettingTag);
    if (!line) {
        FreeChain(&holder);
        return nullptr;
    }
    line->link = holder.link;
    ListInsertBefore(line, before);
    return line;
}

// Gives the line a new text; the old one stays when the pool gives out.
int RebuildSettingLine(Cell* line, const char* key, const char* value) {
    Cell holder{};
    if (!StoreSettingText(&holder, key, std::strlen(key), value)) return 0;
    FreeChain(line);
    line->link = holder.link;
    return 1;
}

void MarkSettingsChanged() { SettingsListHead.value = 1; }

// Both texts from the offset on (or from their end when shorter) equal,
// ignoring case.
bool EqualFromOffset(const std::string& a, const std::string& b, size_t offset) {
    size_t i = offset < a.size() ? offset : a.size();
    size_t j = offset < b.size() ? offset : b.size();
    if (a.size() - i != b.size() - j) return false;
    for (; i < a.size(); i++, j++)
        if (FoldCase(uchar(a[i])) != FoldCase(uchar(b[j]))) return false;
    return true;
}

// ---- The file's form of a line. A line break becomes the escape byte and
// "n" or "r". So that every text has exactly one written form and every
// written form reads back to its text, a run of escape bytes is doubled when
// it stands right before a line break or before a letter n or r (where it
// would otherwise read as the start of an escape); reading halves such a run
// and an odd run's last byte and its letter make the line break. Elsewhere
// escape bytes are written and read as they are.

bool IsBreakLetter(char c) { return c == 'n' || c == 'r'; }

std::string EscapeLineBreaks(const std::string& text) {
    std::string written;
    written.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == kBreakEscape) {
            size_t end = i;
            while (end < text.size() && text[end] == kBreakEscape) end++;
            char next = end < text.size() ? text[end] : 0;
            bool doubled = next == '\n' || next == '\r' || IsBreakLetter(next);
            written.append((end - i) * (doubled ? 2 : 1), kBreakEscape);
            i = end;
            continue;
        }
        if (text[i] == '\n' || text[i] == '\r') {
            written += kBreakEscape;
            written += text[i] == '\n' ? 'n' : 'r';
        } else {
            written += text[i];
        }
        i++;
    }
    return written;
}

std::string RestoreLineBreaks(const std::string& written) {
    std::string text;
    text.reserve(written.size());
    for (size_t i = 0; i < written.size();) {
        if (written[i] != kBreakEscape) {
            text += written[i++];
            continue;
        }
        size_t end = i;
        while (end < written.size() && written[end] == kBreakEscape) end++;
        size_t run = end - i;
        if (end < written.size() && IsBreakLetter(written[end])) {
            text.append(run / 2, kBreakEscape);
            if (run % 2)
                text += written[end] == 'n' ? '\n' : '\r';
            else
                text += written[end];
            i = end + 1;
        } else {
            text.append(run, kBreakEscape);
            i = end;
        }
    }
    return text;
}

// ---- Reading the file's lines

// The one-line lists of older versions and the repeated keys they became.
struct OldListKey {
    const char* line;      // what such a line begins with
    const char* key;       // the repeated key of today
    uint32_t separator;    // between the entries (a delimiter set)
};
const OldListKey kOldListKeys[] = {
    {"File Re-Open List=", "Re-Open List", ';'},
    {"History for Search=", "Text Search List", 0x7F},
    {"History for Replace=", "Text Replace List", 0x7F},
    {"Astro Directory List=", "Astro Stack List", ';'},
};
constexpr int kOldListEntrySize = 240;   // an entry is cut to 239 characters

// Adds one line of the file; answers the number of list lines it made.
int AddFileLine(const std::string& written) {
    if (written.empty() || uchar(written[0]) <= ' ' || written.find('=') == std::string::npos) return 0;
    std::string line = RestoreLineBreaks(written);
    for (const OldListKey& old : kOldListKeys) {
        if (!StartsWithNoCase(line.c_str(), old.line)) continue;
        int added = 0;
        const char* cursor = line.c_str() + std::strlen(old.line);
        char entry[kOldListEntrySize];
        // An empty entry ends the list, as the end of the line does.
        while (ReadField(entry, cursor, old.separator, kOldListEntrySize) > 0) {
            if (!NewSettingLine(&SettingsListHead, old.key, std::strlen(old.key), entry)) break;
            added++;
        }
        return added;
    }
    size_t keyLength = line.find('=');
    return NewSettingLine(&SettingsListHead, line.c_str(), keyLength, line.c_str() + keyLength + 1) ? 1 : 0;
}

// ---- Files beside the settings

}  // namespace

int WriteFileSafely(const char* path, const void* data, size_t size) {
    std::string temp = std::string(path) + ".tmp";
    FileHandle file = CreateFileForWriting(temp.c_str());
    if (!file) return 0;
    int written = WriteToFile(file, data, int64_t(size));
    int closed = CloseFileHandle(file);
    if (written && closed && ReplaceFileWith(temp.c_str(), path)) return 1;
    DeleteFileAt(temp.c_str());
    return 0;
}

namespace {

// The folder of the settings file (with its last separator), else the
// program's folder.
std::string SettingsFolder() {
    size_t cut = gSettingsFilePath.find_last_of("\\/");
    if (cut != std::string::npos) return gSettingsFilePath.substr(0, cut + 1);
    if (!gSettingsFilePath.empty()) return std::string();   // a bare name: the current folder
    char folder[4096];
    GetProgramFolder(folder, sizeof folder);
    return folder;
}

// The path of the key's byte-block file, or an empty text for a key that is
// no plain file name.
std::string BlobPath(const char* key) {
    if (!key || !*key) return std::string();
    for (const char* k = key; *k; k++)
        if (uchar(*k) < ' ' || std::strchr("\\/:*?\"<>|", *k)) return std::string();
    return SettingsFolder() + key + ".bin";
}

// ---- Keystroke macro keys

// The command each function key runs by default: rows F1 to F10, columns
// plain, Alt, Ctl and Shift.
const char* const kKeystrokeDefaults[10][4] = {
    {"<PL>", "<GL>", "<EL>", "<DL>"},
    {"<PA>", "<GA>", "<EA>", "<DA>"},
    {"<PP>", "<GP>", "<EP>", "<DP>"},
    {"<PT>", "<GT>", "<ET>", "<DT>"},
    {"<PO>", "<GI>", "<EX>", "<DM>"},
    {"<PC>", "<GO>", "<EC>", "<DC>"},
    {"<PV>", "<GC>", "<EO>", "<DG>"},
    {"<PE>", "<GE>", "<EE>", "<DE>"},
    {"<ZR>", "", "<ES>", ""},
    {"<ZY>", "", "", ""},
};

// The function-key prefixes and the column of the table each selects.
struct KeyPrefix {
    const char* text;
    int column;
};
const KeyPrefix kKeyPrefixes[] = {
    {"Alt-F", 1}, {"Ctl-F", 2}, {"Shift-F", 3}, {"F", 0},
};

// The built-in text of a keystroke key name, or null for a name that has none.
const char* KeystrokeDefault(const char* name) {
    if (StartsWithNoCase(name, "Keystroke ")) name += 10;
    if (StartsWithNoCase(name, "Alt-") && name[4] >= '0' && name[4] <= '9' && !name[5]) return "";
    for (const KeyPrefix& prefix : kKeyPrefixes) {
        if (!StartsWithNoCase(name, prefix.text)) continue;
        const char* number = name + std::strlen(prefix.text);
        int key = 0;
        if (number[0] >= '1' && number[0] <= '9' && !number[1]) key = number[0] - '0';
        if (number[0] == '1' && number[1] == '0' && !number[2]) key = 10;
        return key ? kKeystrokeDefaults[key - 1][prefix.column] : nullptr;
    }
    return nullptr;
}

}  // namespace

// ---- Looking up

int GetSettingN(const char* key, char* buffer, size_t size, int index) {
    if (buffer && size) buffer[0] = 0;
    LineReader value;
    if (!FindSettingLine(key, index, &value)) return -1;
    if (!buffer || size == 0) return 0;
    size_t n = 0;
    for (int c; n + 1 < size && (c = NextLineChar(value)) >= 0;) buffer[n++] = char(c);
    buffer[n] = 0;
    return int(n);
}

int GetSetting(const char* key, char* buffer, size_t size) { return GetSettingN(key, buffer, size, 0); }

int CountSetting(const char* key) {
    if (!IsUsableKey(key)) return 0;
    int count = 0;
    for (Cell* line = NextMember(&SettingsListHead); IsSetting(line); line = NextMember(line))
        count += LineHasKey(line, key, nullptr);
    return count;
}

Cell* FindSettingInsertPoint(const char* key) {
    if (!key) return &SettingsListHead;
    for (Cell* line = NextMember(&SettingsListHead); IsSetting(line); line = NextMember(line)) {
        // Both keys end at their "=" or their end; compared folded, byte by byte.
        LineReader reader = ReaderOf(line);
        for (const uchar* k = reinterpret_cast<const uchar*>(key);; k++) {
            int c = NextLineChar(reader);
            int lineChar = c < 0 || c == '=' ? 0 : FoldCase(c);
            int keyChar = FoldCase(*k);
            if (lineChar > keyChar) return line;
            if (lineChar < keyChar || lineChar == 0) break;
        }
    }
    return &SettingsListHead;
}

int GetSettingSwitch(const char* key, int onByDefault) {
    char first[2];
    GetSetting(key, first, sizeof first);
    return onByDefault ? first[0] != 'N' : first[0] == 'Y';
}

// ---- Changing

int SetSetting(const char* key, const char* value) {
    if (!IsUsableKey(key)) return 0;
    if (!value || !*value) return DeleteSetting(key);
    LineReader stored;
    Cell* line = FindSettingLine(key, 0, &stored);
    if (line) {
        if (RestOfLine(stored) == value) return 0;
        if (!RebuildSettingLine(line, key, value)) return 0;
    } else if (!NewSettingLine(FindSettingInsertPoint(key), key, std::strlen(key), value)) {
        return 0;
    }
    MarkSettingsChanged();
    return 1;
}

int SetSettingSwitch(const char* key, int on) { return SetSetting(key, on ? "Yes" : "No"); }

int PushRecentEntry(const char* key, const char* value, int limits) {
    if (!IsUsableKey(key) || !value) return 0;
    int greatest = 16;
    size_t offset = 0;
    if (limits > 0) {
        greatest = limits & 0xFFFF;
        offset = uint32_t(limits) >> 16;
    }
    Cell* first = FindSettingLine(key, 0, nullptr);
    Cell* fresh = NewSettingLine(first ? first : FindSettingInsertPoint(key), key, std::strlen(key), value);
    if (!fresh) return 0;
    const std::string newValue = value;
    int met = 0;
    for (Cell* line = NextMember(fresh); IsSetting(line);) {
        LineReader older;
        if (!LineHasKey(line, key, &older)) {
            line = NextMember(line);
            continue;
        }
        bool drop = EqualFromOffset(RestOfLine(older), newValue, offset) || ++met >= greatest;
        line = drop ? DeleteRecord(line) : NextMember(line);
    }
    MarkSettingsChanged();
    return met;
}

int DeleteSettingN(const char* key, int index) {
    Cell* line = FindSettingLine(key, index, nullptr);
    if (!line) return 0;
    DeleteRecord(line);
    MarkSettingsChanged();
    return 1;
}

int DeleteSetting(const char* key) { return DeleteSettingN(key, -1); }

void ClearSettingsList() {
    while (IsSetting(NextMember(&SettingsListHead))) DeleteRecord(NextMember(&SettingsListHead));
    SettingsListHead.value = 0;
}

// ---- The settings file

void SetSettingsFilePath(const char* path) { gSettingsFilePath = path ? path : ""; }

int ReadSettingsText(const char* text, size_t length) {
    if (!text) return 0;
    int added = 0;
    size_t pos = 0;
    while (pos < length) {
        size_t end = pos;
        while (end < length && text[end] != '\r' && text[end] != '\n') end++;
        std::string line;
        for (size_t i = pos; i < end; i++)
            if (text[i]) line += text[i];   // NUL bytes are dropped, as every line reader does
        added += AddFileLine(line);
        // CR LF, a lone CR or a lone LF ends the line.
        pos = end;
        if (pos < length && text[pos++] == '\r' && pos < length && text[pos] == '\n') pos++;
    }
    return added;
}

int ReadSettingsFile(const char* path) {
    if (!path) return 0;
    SetSettingsFilePath(path);
    FileHandle file = OpenFileForReading(path, kShareRead);
    if (!file) return 0;
    int64_t size = GetOpenFileSize(file);
    std::string text;
    if (size > 0) {
        text.resize(size_t(size) < kSettingsFileLimit ? size_t(size) : kSettingsFileLimit);
        int64_t got = ReadFromFile(file, text.data(), int64_t(text.size()));
        text.resize(got > 0 ? size_t(got) : 0);
    }
    CloseFileHandle(file);
    ReadSettingsText(text.data(), text.size());
    return 1;
}

int WriteSettingsFile() {
    SettingsListHead.value = 0;
    std::string text = kFileTitle;
    text += "\r\n\r\n";
    for (Cell* line = NextMember(&SettingsListHead); IsSetting(line); line = NextMember(line)) {
        text += EscapeLineBreaks(RestOfLine(ReaderOf(line)));
        text += "\r\n";
    }
    text += "\r\n";
    text += kFileEnd;
    text += "\r\n";
    if (!gSettingsFilePath.empty() && WriteFileSafely(gSettingsFilePath.c_str(), text.data(), text.size())) return 1;
    MarkSettingsChanged();   // the changes still wait for the file
    return 0;
}

int TickSettingsWriteBack() {
    if (SettingsListHead.value == 0) return 0;
    if (SettingsListHead.value++ < kSettingsWriteDelay) return 0;
    return WriteSettingsFile();
}

// ---- Byte-block settings

int ReadSettingsBlob(const char* key, void* buffer, size_t size) {
    std::string path = BlobPath(key);
    if (path.empty() || !buffer || size == 0) return 0;
    FileHandle file = OpenFileForReading(path.c_str(), kShareRead);
    if (!file) return 0;
    int64_t got = ReadFromFile(file, buffer, int64_t(size < 0x7FFFFFFF ? size : 0x7FFFFFFF));
    CloseFileHandle(file);
    return got > 0 ? int(got) : 0;
}

int WriteSettingsBlob(const char* key, const void* data, int size) {
    std::string path = BlobPath(key);
    if (path.empty()) return 0;
    if (size <= 0) return DeleteFileAt(path.c_str());
    if (!data) return 0;
    return WriteFileSafely(path.c_str(), data, size_t(size));
}

// ---- Keystroke macros

int GetKeystrokeSetting(const char* name, char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    if (!name) return 0;
    LineReader value;
    if (FindSettingLine(name, 0, &value) && NextLineChar(value) >= 0) return GetSetting(name, buffer, size);
    const char* fallback = KeystrokeDefault(name);
    return fallback ? CopyText(buffer, size, fallback) : 0;
}
