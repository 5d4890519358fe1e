// Reading component source-library text: see libtext.h.
#include "components/libtext.h"

#include <cstring>
#include <vector>

#include "core/datafile.h"
#include "core/textchain.h"
#include "core/textmatch.h"
#include "core/textscan.h"
#include "dialogs/fieldtext.h"
#include "format/libconvert.h"

// Reads the text of a component source library, held as a ring of TextLine cells closed by the
// DataFile head. FindEntrySection comes first: it checks the banner, converts an old layout in
// place and passes over the leading blocks. FindNameLine and NextNameLine then walk the entries
// until null, and EntryReferenceLine finds the "$" line that belongs to a NameLine.
// ReadReferenceLine has to fill the parameters before ReadNameLine does, because the NameLine
// overrides P2 to P7 and P9 only where it has text. No position is remembered between calls; the
// cells passed in carry it.
const char kLibraryBanner[] = "TAVREL VERSION 6.0 -- SOURCE LIBRARY FILE";

namespace {

// The longest kept text of each parameter, P0 to P9.
constexpr size_t kParameterLimit[10] = {63, 31, 31, 31, 31, 31, 31, 31, 239, 31};

bool IsTextLine(const Cell* cell) { return cell && cell->tag == kTagTextLine; }

// The first character of a line's text, 0 for an empty line.
char FirstChar(const Cell* line) {
    // Only a linked cell with tag 0 is read as text; a missing one or one of another tag makes the
    // line count as empty.
    const Cell* first = line->link;
    return first && first->tag == 0 ? CellChars(first)[0] : 0;
}

// One field up to the next of the separators (or the end), passed over.
std::string NextField(const char*& p, const char* separators) {
    // One separator is consumed per call, so neighbouring separators give empty fields: ",,x"
    // reads as "", "" and "x".
    const char* start = p;
    while (*p && !std::strchr(separators, *p)) p++;
    std::string field(start, size_t(p - start));
    if (*p) p++;
    field = TrimRight(field);
    return field;
}

void Keep(LibraryParameters* parameters, int n, std::string text) {
    if (text.size() > kParameterLimit[n]) text.resize(kParameterLimit[n]);
    parameters->p[n] = std::move(text);
}

// The mapping works in place, so it gets a copy that includes the closing zero.
std::string Mapped(const char* text) {
    std::vector<char> copy(text, text + std::strlen(text) + 1);
    MapOemSignsToAnsi(copy.data());
    return copy.data();
}

}  // namespace

int IsLibraryBanner(const char* line) {
    // WildcardMatch answers 0 for a match, like a string comparison.
    return line && WildcardMatch(line, "TAVREL VERSION ?.? -- SOURCE LIBRARY FILE*") == 0;
}

Cell* FirstTextLineOf(Cell* head) {
    if (!head) return nullptr;
    // The first cell after the header records decides: if it is no TextLine the answer is null,
    // even when text follows later.
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (m->tag != kTagHeaderRecord) return IsTextLine(m) ? m : nullptr;
    return nullptr;
}

std::string LibraryLineText(const Cell* line) {
    if (!IsTextLine(line)) return std::string();
    // The value is the display width, which is never below the length but
    // for lines of 65535 columns and more.
    size_t size = line->value < 0xFFFF ? size_t(line->value) + 2 : size_t(1) << 22;
    std::string text(size, '\0');
    int n = CopyRecordText(text.data(), size, line);
    text.resize(size_t(n));
    return text;
}

Cell* FindEntrySection(Cell* head) {
    Cell* line = FirstTextLineOf(head);
    if (!line || !IsLibraryBanner(LibraryLineText(line).c_str())) return nullptr;
    // "TAVREL VERSION " takes 15 characters, so index 15 is the major version digit; the banner
    // match above guarantees that it exists. The conversion changes the ring itself, so the first
    // line is looked up again afterwards.
    if (LibraryLineText(line)[15] == '3') {
        ConvertLegacySourceLibrary(head);
        line = FirstTextLineOf(head);
    }
    // The banner block and the alias block each end at an empty line.
    for (int block = 0; block < 2; block++) {
        while (line != head && FirstChar(line)) line = NextMember(line);
        if (line != head) line = NextMember(line);
    }
    // Each block beginning with "$" runs to its empty line, and further empty lines after it are
    // passed over too, so the test meets either the next block or the first line of the entries.
    while (line != head && FirstChar(line) == '$') {
        while (line != head && FirstChar(line)) line = NextMember(line);
        while (line != head && !FirstChar(line)) line = NextMember(line);
    }
    return line;
}

LibraryLineKind LibraryLineKindOf(const char* line) {
    if (!line || !*line) return kLibraryEmpty;
    if (*line == '$') return kLibraryReference;
    if (*line != ',') return kLibraryName;
    // The blank after the marks counts: ",--- Caps" is a group, ",---Caps" only a comment.
    if (std::strncmp(line + 1, "*** ", 4) == 0) return kLibraryTitle;
    if (std::strncmp(line + 1, "--- ", 4) == 0) return kLibraryGroup;
    return kLibraryComment;
}

Cell* FindNameLine(Cell* head, Cell* from) {
    for (Cell* line = from; line && line != head; line = NextMember(line)) {
        if (!IsTextLine(line)) continue;
        char c = FirstChar(line);
        // Stops on the last line of the body, so that the loop's own step reaches the empty line.
        // Without this skip the body lines below a ReferenceLine would be taken for NameLines.
        if (c == '$') {
            while (NextMember(line) != head && FirstChar(NextMember(line))) line = NextMember(line);
            continue;
        }
        if (c && c != ',') return line;
    }
    return nullptr;
}

Cell* NextNameLine(Cell* head, Cell* nameLine) {
    return nameLine && nameLine != head ? FindNameLine(head, NextMember(nameLine)) : nullptr;
}

Cell* EntryReferenceLine(Cell* head, Cell* nameLine) {
    if (!IsTextLine(nameLine)) return nullptr;
    for (Cell* line = NextMember(nameLine); line != head; line = NextMember(line)) {
        // Compared unsigned, since a signed byte above 127 would be negative, fall below "!" and
        // end the search too early.
        unsigned char c = static_cast<unsigned char>(FirstChar(line));
        if (c == '$') return line;
        if (c < '!') return nullptr;
    }
    return nullptr;
}

int ReadReferenceLine(const char* line, LibraryReference* reference, LibraryParameters* parameters) {
    if (!line || *line != '$') return 0;
    const char* p = line;
    reference->kind = NextField(p, ",");
    if (reference->kind.size() > size_t(kLibraryKindFieldLimit)) reference->kind.resize(kLibraryKindFieldLimit);
    double* numbers[5] = {&reference->x1, &reference->y1, &reference->x2, &reference->y2, &reference->h};
    // Numbers the line no longer holds become 0, so a short line still fills the whole box.
    for (double* number : numbers) *number = *p ? ReadReal(p) : 0.0;
    // The fields are read from a mapped copy, and p points into it from here on; the copy must
    // live until the last field is taken.
    std::string rest = Mapped(p);
    p = rest.c_str();
    const int order[4] = {1, 2, 3, 9};
    // A missing field is stored as empty text, so all four parameters are overwritten and nothing
    // stays from an earlier line.
    for (int n : order) Keep(parameters, n, *p ? NextField(p, ",|") : std::string());
    if (parameters->p[9] == "*") parameters->p[9].clear();
    return 1;
}

void ReadNameLine(const char* line, LibraryParameters* parameters) {
    if (!line) return;
    std::string mapped = Mapped(line);
    const char* p = mapped.c_str();
    if (*p == '|') p++;
    // P0 and P8 are replaced even by empty text, unlike the fields in the loop below.
    Keep(parameters, 0, NextField(p, ",|"));
    Keep(parameters, 8, NextField(p, ",|"));
    const int order[7] = {2, 3, 4, 5, 6, 7, 9};
    for (int n : order) {
        if (!*p) break;
        std::string field = NextField(p, ",|");
        // An empty field keeps the value already there. "C1|Cap,,x" sets P0 to "C1", P8 to "Cap"
        // and P3 to "x", and leaves P2 as the ReferenceLine gave it.
        if (!field.empty()) Keep(parameters, n, field);
    }
}

std::string NameLineSearchName(const char* line) {
    if (!line || *line == '|') return std::string();
    size_t n = std::strcspn(line, " ,");
    return std::string(line, n);
}
