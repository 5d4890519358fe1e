// The resource text loaders: what each kind of text becomes (help entries,
// a template's records, a library's text lines, font glyphs, the lexicon),
// read through one line reader over a file or a resource's bytes. A file beside
// the program always wins over the built-in resource of the same text.
#include "shell/resourcetext.h"

#include <cstring>

#include "core/casefold.h"
#include "core/charclass.h"
#include "core/datafile.h"
#include "core/filequeue.h"
#include "core/fonttable.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "format/nativefile.h"
#include "format/recordlines.h"
#include "format/records.h"
#include "format/textreaders.h"
#include "graphic/view.h"
#include "platform/file.h"
#include "platform/resource.h"
#include "render/strokefont.h"
#include "shell/startup.h"

Cell ContextHelpList = {&ContextHelpList, 0, 0, 0, 0, {&ContextHelpList}, {&ContextHelpList}};

const char* const kBuiltInLibraries[10] = {"ANALOG_LIB", "CMOS_LIB",  "DISCRETE_LIB", "ECL_LIB", "MEMORY_LIB",
                                           "MICRO_LIB",  "PLD_LIB",   "SMD_LIB",      "THD_LIB", "TTL_LIB"};
const char* const kBuiltInTemplates[16] = {"EMPTY_GIS",  "EMPTY_ZUV",  "EMPTY_PIX",  "EMPTY_SOE",
                                           "SIZE_A_DWG", "SIZE_B_DWG", "SIZE_C_DWG", "SIZE_D_DWG",
                                           "SIZE_A_PCB", "SIZE_B_PCB", "SIZE_C_PCB", "SIZE_D_PCB",
                                           "SIZE_A_SCH", "SIZE_B_SCH", "SIZE_C_SCH", "SIZE_D_SCH"};

namespace {


int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

bool IsComment(const char* line) { return line[0] == '/' && line[1] == '/'; }

// Opens the file into a new BufferedFile; null when it does not open.
BufferedFile* OpenTextFile(const char* path) {
    if (!path || !*path) return nullptr;
    BufferedFile* file = NewBufferedFile();
    if (file && OpenReadFile(file, path)) return file;
    FreeBufferedFile(file);
    return nullptr;
}

// A reader over the file when it opens, else over the resource; `file` gets
// the open file (closed and freed by the caller). 0 when neither exists.
int OpenTextSource(const char* path, const char* name, const char* type, ResourceLineReader* reader,
                   BufferedFile** file) {
    *file = OpenTextFile(path);
    if (*file) {
        *reader = ResourceLineReader{};
        reader->file = *file;
        return 1;
    }
    const char* bytes = nullptr;
    size_t size = 0;
    if (!PlatformFindResource(name, type, &bytes, &size)) return 0;
    *reader = ResourceBytesReader(bytes, size);
    return 1;
}

void CloseTextSource(BufferedFile* file) {
    if (!file) return;
    CloseFile(file);
    FreeBufferedFile(file);
}

// Sets the editor kind and FileTypeCode of a DataFile's head and node; the
// head keeps its document flags.
void SetKindAndCode(Cell* head, int kind, uint16_t code) {
    head->subType = uint8_t((head->subType & ~kEditorKindMask) | (kind & kEditorKindMask));
    head->value = code;
    Cell* node = head->link;
    if (node && node->tag == kTagDataFileNode) {
        node->subType = uint8_t(kind & kEditorKindMask);
        node->value = code;
    }
}

// The id of a title's last word, or -1 when the word is none of the three
// forms.
long TitleId(const char* word, size_t length) {
    if (length > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        unsigned long id = 0;
        for (size_t i = 2; i < length; i++) {
            if (!IsHexDigit(word[i])) return -1;
            id = ((id << 4) | unsigned(HexValue(word[i]))) & 0xFFFFFFF;
        }
        return long(id & 0xFFFF);
    }
    if (length == 4 && word[0] == '"' && word[3] == '"')
        return long((uint32_t(uint8_t(word[1])) << 8) | uint8_t(word[2]));
    if (length == 0) return -1;
    unsigned long id = 0;
    for (size_t i = 0; i < length; i++) {
        if (word[i] < '0' || word[i] > '9') return -1;
        id = (id * 10 + unsigned(word[i] - '0')) & 0xFFFFFFF;
    }
    return long(id & 0xFFFF);
}

// Joins one body line to the paragraph, keeping it within its limit.
void JoinParagraphLine(std::string& paragraph, const char* line) {
    while (*line == ' ' || *line == '\t') line++;
    if (!*line) return;
    if (!paragraph.empty()) {
        size_t n = paragraph.size();
        bool breakBefore = n >= 2 && paragraph[n - 2] == '\\' && paragraph[n - 1] == 'n';
        bool breakAfter = line[0] == '\\' && line[1] == 'n';
        if (!breakBefore && !breakAfter) paragraph += paragraph.back() == '.' ? "  " : " ";
    }
    paragraph += line;
    if (paragraph.size() > size_t(kHelpParagraphLimit)) paragraph.resize(kHelpParagraphLimit);
}

// The next line that is not a comment; 0 at the end.
int NextHelpLine(ResourceLineReader* reader) {
    while (NextResourceLine(reader))
        if (!IsComment(reader->text)) return 1;
    return 0;
}

bool IsTextLine(const Cell* cell) { return cell->tag == kTagTextLine; }

std::string LineText(const Cell* line) {
    char buffer[kHelpParagraphLimit + 64];
    CopyCellTextRaw(buffer, sizeof buffer, line->link);
    return buffer;
}

// One picture item per distinct picture name of a complete entry (key,
// title, paragraph, picture, each not empty), placed in front of the text
// lines in the order of the entries. The image itself is read by the image
// readers once they exist; until then an item holds the name alone, which
// is what a picture found nowhere leaves.
void AddHelpPictures(Cell* list) {
    Cell* firstText = NextMember(list);
    while (firstText != list && !IsTextLine(firstText)) firstText = NextMember(firstText);
    Cell* member = firstText;
    while (member != list) {
        Cell* entry[4] = {};
        int count = 0;
        while (member != list && IsTextLine(member) && member->link && CellChars(member->link)[0] && count < 4) {
            entry[count++] = member;
            member = NextMember(member);
        }
        while (member != list && IsTextLine(member) && member->link && CellChars(member->link)[0])
            member = NextMember(member);   // an entry of more lines than four is no picture entry
        if (member != list) member = NextMember(member);   // the empty line
        if (count != 4) continue;
        std::string name = LineText(entry[3]);
        if (name.empty() || FindPictureItem(list, name.c_str())) continue;
        Cell* item = AllocTaggedCell(kTagPixelArray);
        if (!item) return;
        if (!StoreCellText(item, name.c_str())) {
            FreeChain(item->link);
            FreeCell(item);
            return;
        }
        ListInsertBefore(item, firstText);
    }
}

}  // namespace

// ---- Context help

std::string FormatHelpTitle(const char* line) {
    std::string title = line ? line : "";
    while (!title.empty() && (title.back() == ' ' || title.back() == '\t')) title.pop_back();
    size_t start = title.find_last_of(" \t");
    start = start == std::string::npos ? 0 : start + 1;
    long id = TitleId(title.c_str() + start, title.size() - start);
    char digits[8];
    const char* hex = "0123456789ABCDEF";
    uint32_t value = id < 0 ? 0 : uint32_t(id);
    for (int i = 0; i < 4; i++) digits[i] = hex[(value >> (12 - 4 * i)) & 0xF];
    digits[4] = 0;
    if (id < 0) return title + " " + digits;
    return title.substr(0, start) + digits;
}

int ParseContextHelp(ResourceLineReader* reader, Cell* list) {
    int added = 0;
    auto append = [&](const char* text) {
        if (AppendTextLine(list, text)) added++;
    };
    while (NextHelpLine(reader)) {
        if (!reader->text[0]) continue;   // empty lines between entries
        append(FormatHelpTitle(reader->text).c_str());
        if (!NextHelpLine(reader)) {
            append("");
            break;
        }
        append(reader->text);
        if (!reader->text[0]) continue;   // no body: the empty line ends the entry
        std::string paragraph, picture;
        while (NextHelpLine(reader) && reader->text[0]) {
            const char* line = reader->text;
            if (std::strncmp(line, "\\X{", 3) == 0) {
                const char* name = line + 3;
                const char* close = std::strchr(name, '}');
                size_t length = close ? size_t(close - name) : std::strlen(name);
                if (length > size_t(kHelpPictureNameLimit)) length = kHelpPictureNameLimit;
                picture.assign(name, length);
                continue;
            }
            JoinParagraphLine(paragraph, line);
        }
        // A picture needs a paragraph before it: the help windows read the
        // third line of an entry as its text, and would show the name.
        if (!paragraph.empty()) {
            append(paragraph.c_str());
            if (!picture.empty()) append(picture.c_str());
        }
        append("");
    }
    return added;
}

int LoadContextHelp() {
    std::string path = ProgramPathStem + ".pth";
    BufferedFile* file = OpenTextFile(ProgramPathStem.empty() ? nullptr : path.c_str());
    ResourceLineReader reader;
    if (file) {
        ReleaseCellTree(&ContextHelpList);
        reader = ResourceLineReader{};
        reader.file = file;
    } else {
        const char* bytes = nullptr;
        size_t size = 0;
        PlatformFindResource("QVcontext", "PTH", &bytes, &size);
        reader = ResourceBytesReader(bytes, size);
    }
    ParseContextHelp(&reader, &ContextHelpList);
    CloseTextSource(file);
    AddHelpPictures(&ContextHelpList);
    int lines = 0;
    for (Cell* member = NextMember(&ContextHelpList); member != &ContextHelpList; member = NextMember(member))
        if (IsTextLine(member)) lines++;
    return lines;
}

// ---- Templates and libraries

std::string ResourceNameOfFile(const char* path) {
    std::string name = path ? path : "";
    size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    for (char& c : name)
        if (c == ' ' || c == '.') c = '_';
    return name;
}

int LoadTemplate(Cell* dataFile, const char* path) {
    if (!dataFile) return 0;
    ResourceLineReader reader = {};
    BufferedFile* file = nullptr;
    int found = OpenTextSource(path, ResourceNameOfFile(path).c_str(), "TPL", &reader, &file);

    // The tables' look-up positions may point into another document.
    ForgetTableLookUps();

    // A template is read as a data file is: what a new document starts
    // with, until the template's own records replace it, and the items as
    // the data file reader leaves them, so that a document made from a
    // template saves and reopens the same.
    NativeTextRun* run = StartNativeText(dataFile);
    while (found && NextResourceLine(&reader)) {
        const char* line = reader.text;
        // What is left of the template bounds the image a record may start.
        int64_t left = reader.file ? reader.file->size : int64_t(reader.left + std::strlen(line) + 2);
        ReadNativeTextLine(run, line, left);
    }
    CloseTextSource(file);
    int kind = EndNativeText(run);
    if (!kind) kind = IsSchematicDocument(dataFile) ? kEditorSchematic : kEditorPcb;
    SetKindAndCode(dataFile, kind, kFileTypeNative6);
    return 1;
}

int LoadLibraryText(Cell* dataFile, const char* name) {
    const char* bytes = nullptr;
    size_t size = 0;
    if (!dataFile || !PlatformFindResource(name, "LIB", &bytes, &size)) return 0;
    ResourceLineReader reader = ResourceBytesReader(bytes, size);
    while (NextResourceLine(&reader)) AppendTextLine(dataFile, reader.text);
    SetKindAndCode(dataFile, kEditorText, kFileTypeText);
    return 1;
}

// ---- Stroke-font files

int LoadFontFiles() {
    std::string folder = ProgramPathStem.substr(0, size_t(ProgramFolderLength));
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder.empty() ? "." : folder.c_str(), entries)) return 0;
    std::vector<std::string> names;
    for (const FolderEntry& entry : entries) {
        size_t n = entry.name.size();
        if (entry.folder || n < 4) continue;
        std::string extension = entry.name.substr(n - 4);
        for (char& c : extension) c = char(LowerAscii(c));
        if (extension == ".qvf") names.push_back(entry.name);
    }
    BufferedFile* file = NewBufferedFile();
    Cell* head = CreateDataFile(nullptr, nullptr, 0);
    if (!file || !head) {
        FreeBufferedFile(file);
        if (head) ReleaseCellTree(head->link);
        return 0;
    }
    for (const std::string& name : names) {
        std::string path = folder + name;
        if (!OpenReadFile(file, path.c_str())) continue;
        ReadFileBlock(file);   // the reader recognises a data file by its first bytes
        if (ReadNativeDataFile(nullptr, head, file, nullptr, 0))
            StoreFontDocument(head, path.c_str(), ProgramPathStem.c_str());
        CloseFile(file);
        ReleaseCellTree(head);
    }
    FreeBufferedFile(file);
    ReleaseCellTree(head->link);   // the node frees its head with it
    return int(names.size());
}

// ---- The spelling word list

int LoadLexicon() {
    std::string path = ProgramPathStem + ".lex";
    LexiconFilePath = ProgramPathStem.empty() ? std::string() : path;
    ResourceLineReader reader = {};
    BufferedFile* file = nullptr;
    OpenTextSource(ProgramPathStem.empty() ? nullptr : path.c_str(), "QVlex", "LEX", &reader, &file);
    ParseLexicon(&reader, LexiconWords);
    CloseTextSource(file);
    return 1;
}
