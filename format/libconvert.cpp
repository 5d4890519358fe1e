// The walk over a version 3 source library and the rules that rebuild its
// lines. The walk finds the sections (the banner, the two blocks of the head,
// the symbol blocks, the component entries) by their "$" lines and empty
// lines; a line rule reads one shape, pin or reference line and writes it
// again in version 4.0 form. Every new text is made before any line is
// changed, so a library is converted whole or not at all.
#include "format/libconvert.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textcursor.h"
#include "core/textmatch.h"
#include "core/textscan.h"

const char kSourceLibraryBanner40[] = "TAVREL VERSION 4.0 -- SOURCE LIBRARY FILE";

namespace {


constexpr char kBannerPattern[] = "TAVREL VERSION ?.? -- SOURCE LIBRARY FILE*";
constexpr size_t kBannerMajorDigit = 15;

constexpr double kThousandth = 0.001;   // a length of a line of whole numbers, in inches
constexpr int kLengthDecimals = 3;
constexpr int kEccentricityDecimals = 4;
constexpr double kDegreesPerStep = 360.0 / 256.0;   // old angles count 1/256 of a turn

// What the rules can add to a line: two whole numbers, eight reals of at most
// 255 characters each, their blanks and the inserted zeros.
constexpr size_t kFieldRoom = 4096;

enum BlockKind {
    kSymbolBlock,      // shapes of a named symbol
    kComponentBlock,   // a reference line with the shapes and pins of an entry
};

// ---- Lines as the walk sees them

// A glance at a line without copying it: its stored length and first
// character, and whether it is empty (no text, or only blanks and tabs).
struct LineGlance {
    size_t length;
    unsigned char first;
    bool empty;
};

LineGlance GlanceAt(const Cell* line) {
    LineGlance glance{0, 0, true};
    for (const Cell* cell = line->link; cell && cell->tag == 0; cell = cell->link) {
        const char* chars = CellChars(cell);
        for (int i = 0; i < kCellTextSize && chars[i]; i++) {
            unsigned char c = static_cast<unsigned char>(chars[i]);
            if (glance.length == 0) glance.first = c;
            if (c != ' ' && c != '\t') glance.empty = false;
            glance.length++;
        }
    }
    return glance;
}

// The next TextLine after `member`, null at the end of the document. Members
// of other kinds are no library lines and are passed over.
Cell* NextLine(Cell* head, Cell* member) {
    for (Cell* m = NextMember(member); m && m != head; m = NextMember(m))
        if (m->tag == kTagTextLine) return m;
    return nullptr;
}

// The text of a line without its trailing blanks and tabs, in symbol blocks
// with the old DOS signs made ANSI (a sign grows into at most 4 characters,
// "ohms"). One blank is put behind it, so that the line's last number always
// ends at a character and the rules can tell where the rest of a line starts.
std::string ReadLine(const Cell* line, size_t storedLength, BlockKind kind) {
    std::string text(storedLength * 4 + 1, '\0');
    int n = kind == kSymbolBlock ? ReadCellTextAnsi(text.data(), text.size(), line)
                                 : CopyRecordText(text.data(), text.size(), line);
    text.resize(size_t(n));
    text += ' ';
    return text;
}

// ---- Writing fields

// 1 (inches) when a "." directly followed by a digit lies in [from, to),
// else a thousandth. A "." followed by anything else hides that character
// from the scan as well.
double LengthScale(const char* from, const char* to) {
    for (const char* p = from; p < to;) {
        if (*p != '.') {
            p++;
            continue;
        }
        if (p + 1 < to && p[1] >= '0' && p[1] <= '9') return 1.0;
        p += 2;
    }
    return kThousandth;
}

void PutLengths(OutCursor& out, const double* values, int count, double scale) {
    for (int i = 0; i < count; i++) {
        PutChar(out, ' ');
        AppendRealCompact(out, values[i] * scale, kLengthDecimals);
    }
}

void PutDegrees(OutCursor& out, double steps) {
    PutChar(out, ' ');
    AppendRealCompact(out, steps * kDegreesPerStep, 0);
}

// What follows the converted fields, from `from` to the line's own end,
// after a blank; nothing when it is empty.
void PutRest(OutCursor& out, const char* from, const char* end) {
    if (from >= end) return;
    PutChar(out, ' ');
    PutWhole(out, from, size_t(end - from));
}

// The leading number and the layer field (at most 2 characters, up to the
// next blank) of a shape line.
void CopyShapeHead(const char*& cursor, OutCursor& out) {
    AppendInt(out, ReadInt(cursor));
    PutChar(out, ' ');
    char layer[3];
    ReadField(layer, cursor, ' ', int(sizeof layer));
    AppendText(out, layer);
}

void ReadReals(const char*& cursor, double* values, int count) {
    for (int i = 0; i < count; i++) values[i] = ReadReal(cursor);
}

// ---- Line rules. Each reads `line` (its own text ending at `end`, where the
// blank ReadLine put stands) and writes the new line at `out`; false keeps
// the line as it is. A line's lengths are scaled by what its length fields
// look like, not by the texts and names around them: a version 3 text "1.5K"
// or a footprint named "RAD.2" does not make its thousandths inches.

bool BuildShapeLine(const char* line, const char* end, BlockKind kind, OutCursor& out) {
    const char* cursor = line;
    double lengths[5];
    switch (line[0]) {
    case '1': {   // Line: width, x1, y1 and maybe x2, y2; anything after them is dropped
        CopyShapeHead(cursor, out);
        const char* from = cursor;
        int count = 3;
        ReadReals(cursor, lengths, 3);
        if (static_cast<unsigned char>(*cursor) > ' ') {
            ReadReals(cursor, lengths + 3, 2);
            count = 5;
        }
        PutLengths(out, lengths, count, LengthScale(from, std::min(cursor, end)));
        return true;
    }
    case '2': {   // Arc: width, x, y, radius, start, sweep, eccentricity, rotation
        CopyShapeHead(cursor, out);
        const char* from = cursor;
        ReadReals(cursor, lengths, 4);
        double start = ReadReal(cursor);
        double sweep = ReadReal(cursor);
        double eccentricity = ReadReal(cursor);
        double rotation = ReadReal(cursor);
        if (sweep < 0) {   // the same arc drawn from its other end
            start += sweep;
            sweep = -sweep;
        }
        PutLengths(out, lengths, 4, LengthScale(from, std::min(cursor, end)));
        PutDegrees(out, start);
        PutDegrees(out, sweep);
        PutChar(out, ' ');
        AppendRealCompact(out, eccentricity / 256.0, kEccentricityDecimals);
        PutDegrees(out, rotation);
        return true;
    }
    case '3': {   // Pad: type, x, y, size x, size y, hole, then the pin and the rest
        CopyShapeHead(cursor, out);
        const char* from = cursor;
        PutChar(out, ' ');
        AppendInt(out, ReadInt(cursor));
        ReadReals(cursor, lengths, 5);
        const char* rest = std::min(cursor, end);
        PutLengths(out, lengths, 5, LengthScale(from, rest));
        if (kind == kComponentBlock) AppendText(out, " 0");   // rotation, new in 4.0
        PutRest(out, rest, end);
        return true;
    }
    case '4': {   // Text: height, x, y, length and one more, then the text
        CopyShapeHead(cursor, out);
        const char* from = cursor;
        ReadReals(cursor, lengths, 5);
        const char* rest = std::min(cursor, end);
        PutLengths(out, lengths, 5, LengthScale(from, rest));
        AppendText(out, " 0 0");   // rotation and anchor, new in 4.0
        PutRest(out, rest, end);
        return true;
    }
    default:
        return false;
    }
}

// A pin: its side letter and offset; the rest (flags, tab, name, numbers)
// from the character that ended the offset.
bool BuildPinLine(const char* line, const char* end, OutCursor& out) {
    const char* cursor = line + 1;
    double offset = ReadReal(cursor);
    // ReadReal passed over the character that ended the number; the blank
    // behind the line makes sure there was one.
    const char* rest = std::min(cursor - 1, end);
    PutChar(out, line[0]);
    AppendRealCompact(out, offset * LengthScale(line + 1, rest), kLengthDecimals);
    PutWhole(out, rest, size_t(end - rest));
    return true;
}

// A reference line: "$" and the name up to the first comma, then x1, y1, x2,
// y2 and the tab height each followed by a comma, then the parameters.
bool BuildReferenceLine(const char* line, const char* end, OutCursor& out) {
    const char* comma = static_cast<const char*>(std::memchr(line, ',', size_t(end - line)));
    if (!comma) return false;
    PutWhole(out, line, size_t(comma + 1 - line));
    const char* cursor = comma + 1;
    double values[5];
    ReadReals(cursor, values, 5);
    const char* rest = std::min(cursor, end);
    double scale = LengthScale(comma + 1, rest);
    for (double value : values) {
        AppendRealCompact(out, value * scale, kLengthDecimals);
        PutChar(out, ',');
    }
    PutWhole(out, rest, size_t(end - rest));
    return true;
}

// The new text of a line of a block, or false when the line keeps its text.
// A line whose new text cannot be written whole keeps its text too, rather
// than lose a field and shift the ones after it.
bool BuildLibraryLine(const std::string& text, BlockKind kind, std::string& built) {
    const char* line = text.c_str();
    const char* end = line + text.size() - 1;   // the blank ReadLine put
    std::vector<char> buffer(text.size() + kFieldRoom);
    OutCursor out = OutCursorOf(buffer.data(), buffer.size());
    bool rebuilt = false;
    switch (line[0]) {
    case '1':
    case '2':
    case '3':
    case '4':
        rebuilt = BuildShapeLine(line, end, kind, out);
        break;
    case 'B':   // pins: bottom, left, right, top side
    case 'L':
    case 'R':
    case 'T':
        rebuilt = kind == kComponentBlock && BuildPinLine(line, end, out);
        break;
    case '$':
        rebuilt = kind == kComponentBlock && BuildReferenceLine(line, end, out);
        break;
    default:   // names, comments and lines of unknown kinds
        break;
    }
    if (!rebuilt || out.truncated) return false;
    built.assign(buffer.data(), size_t(out.at - buffer.data()));
    return true;
}

// ---- The conversion: new texts collected first, then swapped in

// A line's new text, kept on its own chain until every line is done.
struct Rewrite {
    Cell* line;
    Cell* text;       // first text cell of the new chain; null for an empty text
    uint16_t width;   // display width of the new text
};

struct Conversion {
    Cell* head;
    std::vector<Rewrite> rewrites;
    bool failed;   // the Cell pool gave out
};

void KeepRewrite(Conversion& c, Cell* line, const char* text) {
    Cell holder{};
    if (!StoreCellText(&holder, text) && *text) {
        FreeChain(&holder);
        c.failed = true;
        return;
    }
    int width = TextDisplayWidth(text);
    c.rewrites.push_back({line, holder.link, uint16_t(std::min(width, 0xFFFF))});
}

void ConvertBlockLine(Conversion& c, Cell* line, const LineGlance& glance, BlockKind kind) {
    std::string built;
    if (BuildLibraryLine(ReadLine(line, glance.length, kind), kind, built)) KeepRewrite(c, line, built.c_str());
}

// Converts the lines after a block's first line up to its empty line and
// answers the line after that, null at the end of the document.
Cell* ConvertBlock(Conversion& c, Cell* line, BlockKind kind) {
    for (line = NextLine(c.head, line); line && !c.failed; line = NextLine(c.head, line)) {
        LineGlance glance = GlanceAt(line);
        if (glance.empty) return NextLine(c.head, line);
        ConvertBlockLine(c, line, glance, kind);
    }
    return nullptr;
}

// The line after the next empty line at or after `line`.
Cell* PassBlock(Cell* head, Cell* line) {
    for (; line; line = NextLine(head, line))
        if (GlanceAt(line).empty) return NextLine(head, line);
    return nullptr;
}

void Discard(std::vector<Rewrite>& rewrites) {
    for (Rewrite& r : rewrites) {
        Cell holder{};
        holder.link = r.text;
        FreeChain(&holder);
    }
    rewrites.clear();
}

}  // namespace

int ConvertLegacySourceLibrary(Cell* head) {
    if (!head) return 0;
    Cell* banner = NextMember(head);
    while (banner && banner != head && banner->tag == kTagHeaderRecord) banner = NextMember(banner);
    if (!banner || banner == head || banner->tag != kTagTextLine) return 0;
    LineGlance glance = GlanceAt(banner);
    std::string text(glance.length + 1, '\0');
    text.resize(size_t(CopyRecordText(text.data(), text.size(), banner)));
    if (WildcardMatch(text.c_str(), kBannerPattern) != 0 || text.size() <= kBannerMajorDigit ||
        text[kBannerMajorDigit] != '3')
        return 0;

    Conversion c{head, {}, false};
    KeepRewrite(c, banner, kSourceLibraryBanner40);
    // The description block and the alias block stay as they are.
    Cell* line = PassBlock(head, NextLine(head, banner));
    line = PassBlock(head, line);
    // Symbol blocks, as long as a block begins with "$".
    while (line && !c.failed) {
        if (GlanceAt(line).first != '$') break;
        line = ConvertBlock(c, line, kSymbolBlock);
    }
    // Library entries: each "$" reference line opens a block; names,
    // comments and group lines between the blocks stay as they are.
    while (line && !c.failed) {
        glance = GlanceAt(line);
        if (glance.first != '$') {
            line = NextLine(head, line);
            continue;
        }
        ConvertBlockLine(c, line, glance, kComponentBlock);
        line = ConvertBlock(c, line, kComponentBlock);
    }
    if (c.failed) {
        Discard(c.rewrites);
        return 0;
    }
    for (const Rewrite& r : c.rewrites) {
        FreeChain(r.line);
        r.line->link = r.text;
        r.line->value = r.width;
    }
    return 1;
}
