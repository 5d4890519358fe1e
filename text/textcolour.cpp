// Token colours by language mode. The keyword lists are sorted lower-case
// words, looked up by binary search.
#include "text/textcolour.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/casefold.h"
#include "core/charclass.h"
#include "core/datafile.h"
#include "core/docinfo.h"
#include "core/textscan.h"
#include "text/textedit.h"

// Splits a line into tokens and answers coloured spans for a language mode. The mode's sign
// carries meaning: a negative one is a line comment, or in HTML the text outside a tag. The state
// passed in is updated as tokens are read, so lines must be coloured in order, or start from a
// state worked out by looking back. Columns in the spans are byte offsets into the given text,
// which has its tabs expanded first when looking back.
const uint32_t SyntaxColors[kSyntaxColorCount] = {
    0xFF0000, 0x008800, 0x880088, 0x0000FF, 0xFF00FF, 0xFF00FF, 0xFF00FF, 0xFF8000,
};

namespace {

const char* const kCWords[] = {
    "asm", "bool", "break", "byte", "case", "char", "continue", "default", "define", "do",
    "double", "dword", "else", "extern", "float", "for", "goto", "if", "int", "long",
    "return", "short", "sizeof", "static", "switch", "unsigned", "void", "while", "word",
};
const char* const kVhdlWords[] = {
    "and", "architecture", "begin", "behavioral", "bit_vector", "case", "component", "downto",
    "else", "elsif", "end", "entity", "generic", "if", "in", "inout", "is", "library", "map",
    "of", "or", "others", "out", "port", "process", "signal", "std_logic", "std_logic_vector",
    "then", "transport", "type", "use", "wait", "when",
};
const char* const kHtmlTags[] = {
    "a", "action", "area", "b", "blockquote", "body", "br", "center", "code", "col", "dd", "div",
    "dl", "dt", "em", "font", "form", "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "html",
    "i", "img", "input", "layer", "li", "link", "map", "meta", "metaname", "ol", "onmouseout",
    "onmouseover", "option", "p", "php", "pre", "script", "select", "span", "strong", "style",
    "sub", "sup", "table", "tbody", "td", "tfoot", "th", "thead", "title", "tr", "u", "ul",
};
const char* const kHtmlAttributes[] = {
    "align", "alt", "background", "bgcolor", "border", "bordercolor", "cellpadding", "cellspacing",
    "class", "clear", "color", "col", "cols", "colspan", "content", "coords", "face", "height",
    "href", "hspace", "id", "ismap", "language", "name", "onchange", "onclick", "ondblclick",
    "onload", "onmousedown", "onmousemove", "onmouseout", "onmouseover", "onmouseup", "rel",
    "rowspan", "shape", "size", "src", "style", "target", "text", "title", "type", "usemap",
    "valign", "value", "width",
};

// The search lands on the first entry not below the word, so equality must still be checked:
// "colt" among the tags lands on "dd". A word out of byte order in a list can make others
// unfindable.
template <size_t N>
bool InList(const char* const (&list)[N], const std::string& word) {
    auto at = std::lower_bound(std::begin(list), std::end(list), word,
                               [](const char* a, const std::string& w) { return std::strcmp(a, w.c_str()) < 0; });
    return at != std::end(list) && word == *at;
}


std::string Lower(const char* token, int length) {
    std::string word(token, size_t(length));
    for (char& c : word) c = char(LowerAscii((unsigned char)c));
    return word;
}

}  // namespace

// Negated modes fall to the default, so a line already in a comment is not tested for an opener
// again.
const char* CommentOpener(int mode) {
    switch (mode) {
    case kSyntaxAssembler: return ";";
    case kSyntaxCLike:
    case kSyntaxHelpText: return "//";
    case kSyntaxVhdl: return "--";
    default: return nullptr;
    }
}

ColourState StartColourState(int syntaxKind) {
    // HTML begins outside a tag, hence the negative mode; the other modes begin as code.
    return ColourState{syntaxKind == kSyntaxHtml ? -kSyntaxHtml : syntaxKind, false};
}

ColourState ColourStateAtLine(const Cell* line, int syntaxKind) {
    ColourState state = StartColourState(syntaxKind);
    // The look-back is for C-like text, whose block comments can span lines; the other modes get
    // the plain start state.
    if (syntaxKind != kSyntaxCLike || !line) return state;
    std::string text;
    const Cell* above = PrevMember(line);
    // The walk ends at the first cell that is not a text line, or at the look-back limit. If no
    // comment mark turns up by then, the line is taken to start outside a comment.
    for (int n = 0; n < kColourLookBackLines && above->tag == kTagTextLine; n++, above = PrevMember(above)) {
        ReadTextLine(above, text);
        if (text.find("/*") == std::string::npos && text.find("*/") == std::string::npos) continue;
        // The lines below it hold neither, so its state at its end is the
        // state at the start of `line`.
        std::vector<TextSpan> spans;
        // The spans are thrown away; this call is made for the state it leaves.
        ColourTextLine(ExpandTabs(text.c_str()).c_str(), state, spans);
        break;
    }
    return state;
}

void ColourTextLine(const char* text, ColourState& state, std::vector<TextSpan>& spans) {
    spans.clear();
    if (!text) return;
    // Line comments end with the line.
    if (state.mode < 0 && state.mode != -kSyntaxHtml) state.mode = -state.mode;
    // Touching pieces of one colour are merged: a span at 0 of length 2 followed by the same
    // colour at 2 of length 3 becomes one of length 5.
    auto add = [&](const char* start, int length, int colour) {
        int at = int(start - text);
        if (!spans.empty() && spans.back().colour == colour && spans.back().start + spans.back().length == at)
            spans.back().length += length;
        else
            spans.push_back(TextSpan{at, length, colour});
    };
    const char* cursor = text;
    char token[kTokenBufferSize];
    bool lineStart = true;
    for (;;) {
        const char* start = cursor;
        if (state.blockComment) {
            // Everything up to the closing "*/" (or the line's end) is comment.
            const char* close = std::strstr(cursor, "*/");
            // The closing mark belongs to the comment, so the span reaches two characters past its
            // start. Without one, the flag stays set for the next line.
            const char* end = close ? close + 2 : cursor + std::strlen(cursor);
            if (end > cursor) add(cursor, int(end - cursor), kColourComment);
            cursor = end;
            if (!close) break;
            state.blockComment = false;
            lineStart = false;
            continue;
        }
        int length = ReadToken(token, cursor, state.mode);
        if (length == 0) break;
        // A reference, so a change made for this token also governs the following ones and is left
        // in the state for the caller.
        int& mode = state.mode;
        if (mode == kSyntaxCLike && token[0] == '/' && token[1] == '*') {
            // The comment's text starts right after its opener, so "/*/" does
            // not close it.
            add(start, 2, kColourComment);
            // The token read may be longer than the opener, so the cursor is set back to just
            // behind it.
            cursor = start + 2;
            state.blockComment = true;
            lineStart = false;
            continue;
        }
        if (const char* opener = CommentOpener(mode); opener && std::strncmp(token, opener, std::strlen(opener)) == 0)
            mode = -mode;
        // The switch comes before the colouring below, so the "<" itself is already treated as
        // part of the tag.
        if (mode == -kSyntaxHtml && token[0] == '<') {
            mode = kSyntaxHtml;
            state.tagNameSeen = false;
        }

        char first = token[0], last = token[length - 1];
        bool word = IsLetter(first);
        int colour = kColourPlain;
        if (mode < 0 && mode != -kSyntaxHtml) colour = kColourComment;
        if (mode == kSyntaxCLike && word && InList(kCWords, Lower(token, length))) colour = kColourKeyword;
        // Listed words with an underscore get the attribute colour: "std_logic" differs from
        // "signal".
        if (mode == kSyntaxVhdl && word && InList(kVhdlWords, Lower(token, length)))
            colour = std::strchr(token, '_') ? kColourAttribute : kColourKeyword;
        if (mode == kSyntaxHtml) {
            if (!word) {
                if (first == '<') colour = kColourKeyword;
                else if ((first == '?' || first == '/') && !state.tagNameSeen) colour = kColourKeyword;
                else if (first == '=') colour = kColourAttribute;
                else if (first == '>') {
                    colour = kColourKeyword;
                    // The colour is already chosen, so ">" is still coloured while the text behind
                    // it is read as outside the tag.
                    mode = -kSyntaxHtml;
                }
            } else if (!state.tagNameSeen) {
                // The first word after "<" is checked as a tag name and later ones as attributes.
                // In "<td width=5>" "td" is a keyword, "width" and "=" are attributes and "5"
                // becomes a number further down.
                colour = InList(kHtmlTags, Lower(token, length)) ? kColourKeyword : kColourUnknown;
                state.tagNameSeen = true;
            } else {
                colour = InList(kHtmlAttributes, Lower(token, length)) ? kColourAttribute : kColourUnknown;
            }
        }
        if (mode == kSyntaxOther && word) {
            // The first token of the line wins over the colon test; a later word counts as a
            // keyword if a colon follows it directly.
            if (lineStart) colour = kColourLabel;
            else if (*cursor == ':') colour = kColourKeyword;
        }
        // Negative modes fail the range test, so quotes and digits in line comments or HTML text
        // keep their colour. The length test keeps a lone quote from matching itself as both ends.
        if (mode >= 1 && mode <= 8 && length > 1 &&
            ((first == '"' && last == '"') || (first == '\'' && last == '\'')))
            colour = kColourString;
        if (mode >= 1 && mode <= 8 && IsDigit(first)) colour = kColourNumber;

        // Plain tokens get no span, so gaps between spans mean the plain colour.
        if (colour != kColourPlain) add(start, length, colour);
        lineStart = false;
    }
}

std::string ExpandTabs(const char* text) {
    std::string out;
    if (!text) return out;
    for (; *text; text++) {
        // Fills up to the next multiple of 8: after "ab" a tab adds 6 blanks, and at column 8 it
        // adds a full 8.
        if (*text == '\t') out.append(8 - out.size() % 8, ' ');
        else out.push_back(*text);
    }
    return out;
}
