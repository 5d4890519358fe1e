// Component text to library lines: see liblines.h.
#include "components/liblines.h"

#include <cctype>
#include <cstring>

#include "components/libtext.h"
#include "core/casefold.h"
#include "core/datafile.h"
#include "core/textchain.h"

namespace {

// Where a field named `name` (compared without case, with its ":" and, for a
// quoted field, its opening quote) begins: at the start of the line or right
// after a blank. npos when the line has none.
size_t FindField(const std::string& line, const char* name) {
    for (size_t at = 0; at < line.size(); at++) {
        // A match counts only at the line start or after a blank, so a search for P1:" does not
        // stop inside a longer word such as XP1:". A blank is the sole separator accepted; a tab
        // does not begin a field.
        if (at > 0 && line[at - 1] != ' ') continue;
        if (StartsWithNoCase(std::string_view(line).substr(at), name)) return at;
    }
    return std::string::npos;
}

// The text of a quoted field (`name` ends with the quote), its escapes
// undone, and where its closing quote is; empty and npos without the field.
std::string QuotedField(const std::string& line, const char* name, size_t* close = nullptr) {
    size_t at = FindField(line, name);
    if (close) *close = std::string::npos;
    if (at == std::string::npos) return std::string();
    std::string text;
    size_t i = at + std::strlen(name);
    // A backslash gives way to the character after it, so an escaped quote joins the text instead
    // of ending it. A backslash that is the last character of the line has nothing to escape and
    // is kept.
    for (; i < line.size() && line[i] != '"'; i++) {
        if (line[i] == '\\' && i + 1 < line.size()) i++;
        text += line[i];
    }
    // An unclosed value still gives its text, but close stays npos, which tells the caller that
    // the field has no end to cut at.
    if (close && i < line.size()) *close = i;
    return text;
}

bool IsComponentLine(const std::string& line) { return StartsWithNoCase(line, "Component:: "); }

}  // namespace

void NormaliseComponentText(std::string& line) {
    if (IsComponentLine(line)) {
        size_t at = FindField(line, "P1:\"");
        if (at == std::string::npos) return;
        size_t i = at + 4;
        while (i < line.size() && line[i] >= 'A' && line[i] <= 'Z') i++;
        // Without a digit right after the leading capitals there is no number to make generic: an
        // empty P1, "GND" or "u5" stays as it is. For U12a, i stops at the 1 and end passes the 2,
        // so "12" is replaced and "U?a" is left.
        if (i >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i]))) return;
        size_t end = i + 1;
        while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) end++;
        line.replace(i, end - i, "?");
        // Returning here is what lets a Component line keep its Signal field.
        return;
    }
    if (StartsWithNoCase(line, "Pad:: ")) {
        size_t type = FindField(line, "Type:");
        // The blank is part of the comparison, so a type such as T12 is not taken for T1.
        if (type != std::string::npos &&
            (line.compare(type + 5, 3, "T1 ") == 0 || line.compare(type + 5, 3, "T2 ") == 0)) {
            size_t close;
            QuotedField(line, "Layer:\"", &close);
            if (close != std::string::npos) {
                size_t layer = FindField(line, "Layer:\"");
                line.erase(layer, close + 1 - layer);
            }
        }
    }
    size_t signal = FindField(line, "Signal:");
    if (signal == std::string::npos) return;
    // The value runs to the next blank, which goes with it: "Signal:GND Width:1" becomes
    // "Width:1". With no blank after it, the field is the last one and the rest of the line goes.
    size_t blank = line.find(' ', signal);
    line.erase(signal, blank == std::string::npos ? std::string::npos : blank + 1 - signal);
}

int ComponentToLibraryLines(Cell* position, const char* text, double dx, double dy) {
    (void)dx, (void)dy;
    if (!position || !text) return 0;
    std::string line = text;
    if (IsComponentLine(line)) {
        NormaliseComponentText(line);
        std::string name = QuotedField(line, "Name:\"") + "," + QuotedField(line, "P8:\"");
        // The joining comma ensures that back() has a character to read. An empty P8 leaves that
        // comma last, so "LM358," becomes "LM358,?".
        if (name.back() == ',') name += '?';
        std::string reference = "$$,";
        size_t bounds = FindField(line, "Bounds:");
        if (bounds != std::string::npos) {
            // Bounds:1,2;3,4 becomes "1,2,3,4", and the line starts "$$,1,2,3,4,0,U?". P1 is thus
            // the seventh field, the place where the library manager looks for it.
            for (size_t i = bounds + 7; i < line.size() && line[i] != ' '; i++) {
                char c = line[i] == ';' ? ',' : line[i];
                if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == ',') reference += c;
            }
        }
        reference += ",0," + QuotedField(line, "P1:\"") + "," + QuotedField(line, "P2:\"") + "," +
                     QuotedField(line, "P3:\"") + "," + QuotedField(line, "P9:\"");
        while (reference.back() == ',') reference.pop_back();
        return AppendTextLine(position, name.c_str()) && AppendTextLine(position, reference.c_str()) ? 1 : 0;
    }
    if (line.rfind("EndComp:: ", 0) == 0) return AppendTextLine(position, "") ? 1 : 0;
    NormaliseComponentText(line);
    return AppendTextLine(position, line.c_str()) ? 1 : 0;
}

int CheckLibraryFields(const char* text, std::string* field) {
    std::string line = text ? text : "";
    struct Rule { const char* name; const char* refused; } rules[] = {
        {"Name", " ,|"}, {"P1", ",|"}, {"P2", ",|"}, {"P3", ",|"}, {"P8", ",|"}, {"P9", ",|"},
    };
    // The order of the table decides which field is named when several are unfit. A null text
    // counts as an empty line and passes.
    for (const Rule& rule : rules) {
        std::string value = QuotedField(line, (std::string(rule.name) + ":\"").c_str());
        if (value.find_first_of(rule.refused) == std::string::npos) continue;
        if (field) *field = rule.name;
        return 0;
    }
    return 1;
}

int StoreComponentLines(Cell* position, Cell* ring, std::string* field) {
    if (!position || !ring) return 0;
    bool found = false;
    // This pass writes nothing, so one unfit Component line refuses the whole ring before the
    // second pass inserts its first line.
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) {
        if (m->tag != kTagTextLine) continue;
        std::string line = LibraryLineText(m);
        if (!IsComponentLine(line)) continue;
        if (!CheckLibraryFields(line.c_str(), field)) return 0;
        found = true;
    }
    if (!found) return 0;
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m))
        if (m->tag == kTagTextLine && !ComponentToLibraryLines(position, LibraryLineText(m).c_str(), 0, 0)) return 0;
    return 1;
}
