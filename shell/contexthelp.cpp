// Hover help and menu help: lookup, keys, wrapping, placement and the hover
// countdown (contexthelp.h).
#include "shell/contexthelp.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/textchain.h"

namespace {

// The key word of the entries that serve a control in every dialog without
// an entry of its own (Escape, Confirm).
const std::string kCommonHelpWord = "Dialog ";

// The buffer is reused by the next call on the same thread; returning a std::string gives the
// caller text of its own.
std::string LineText(const Cell* line) {
    static thread_local char buffer[8192];
    CopyCellTextRaw(buffer, sizeof buffer, line->link);
    return buffer;
}

// One walk of the list: the counter restarts at every empty line, and a
// non-empty line while it is 0 is a key line.
int FindExactly(const Cell* list, const std::string& key, HelpEntry* entry) {
    // An entry is a block of lines closed by an empty one: key, title, text, picture. Only the
    // first line of a block is compared, so a title or text that happens to equal a key is not
    // taken for one. The list is a ring, and the walk ends on coming back to its head.
    int i = 0;
    const Cell* head = list;
    for (const Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (m->tag != kTagTextLine) continue;
        std::string text = LineText(m);
        if (text.empty()) {
            i = 0;
            continue;
        }
        if (i == 0 && EqualNoCase(key, text.c_str())) {
            // Emptied first, so parts the entry lacks do not keep text from an earlier lookup.
            std::string* parts[3] = {&entry->title, &entry->text, &entry->picture};
            for (std::string* part : parts) part->clear();
            const Cell* n = NextMember(m);
            for (std::string* part : parts) {
                while (n != head && n->tag != kTagTextLine) n = NextMember(n);
                if (n == head) break;
                *part = LineText(n);
                // Reading on would take the next entry's key for a missing part. An entry with an
                // empty text line therefore has no picture either.
                if (part->empty()) break;   // the entry ends here
                n = NextMember(n);
            }
            return 1;
        }
        i++;
    }
    return 0;
}

// Leading blanks go because the output is still empty, inner runs shrink to one, and the last is
// cut at the end: "  A   B " gives "A B".
std::string CollapseBlanks(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace

// With `shorten` set, the key loses one word per turn until an entry matches: "Setup Layers 0FA3",
// "Setup 0FA3", then "0FA3" alone. Each turn removes at least one blank, and a key without any
// ends the search, so the loop always stops. `entry` is written only on a match.
int FindHelpEntry(const Cell* list, const std::string& key, int shorten, HelpEntry* entry) {
    std::string k = key;
    for (;;) {
        if (FindExactly(list, k, entry)) return 1;
        if (!shorten) return 0;
        // Drop the word before the digits: "Setup Layers 0FA3" -> "Setup 0FA3".
        size_t digits = k.find_last_of(' ');
        if (digits == std::string::npos) return 0;
        size_t word = k.find_last_of(' ', digits == 0 ? 0 : digits - 1);
        // A key that begins with its only blank, as HoverHelpKey makes from an empty caption, has
        // no word left to drop.
        if (digits == 0) return 0;
        k = (word == std::string::npos ? std::string() : k.substr(0, word + 1)) + k.substr(digits + 1);
    }
}

// Only the low 16 bits count, highest digit first: 4003 gives "0FA3", and -1 gives "FFFF".
std::string HelpIdDigits(int id) {
    static const char hex[] = "0123456789ABCDEF";
    std::string d(4, '0');
    for (int i = 0; i < 4; i++) d[size_t(i)] = hex[(unsigned(id) >> (12 - 4 * i)) & 0xF];
    return d;
}

// Tabs become blanks before the collapsing, so a caption of "Setup", a tab and "Layers" with id
// 4003 gives "Setup Layers 0FA3".
std::string HoverHelpKey(const std::string& caption, const std::string& extension, int id) {
    std::string text = extension.empty() ? caption : caption + " " + extension;
    for (char& c : text)
        if (c == '\t') c = ' ';
    return CollapseBlanks(text) + " " + HelpIdDigits(id);
}

std::string DefaultHelpTitle(const std::string& caption) {
    std::string text = caption;
    for (char& c : text)
        if (c == '\t') c = ' ';
    return CollapseBlanks(text);
}

HelpEntry HoverHelpFor(const Cell* list, const std::string& caption, const std::string& extension, int id) {
    HelpEntry shown{DefaultHelpTitle(caption), kNoHelpMessage, ""};
    std::string key = HoverHelpKey(caption, extension, id);
    HelpEntry found;
    // The dialog's own key is shortened all the way before the common entry is tried, so a bare id
    // entry wins over the common one.
    if (!FindHelpEntry(list, key, 1, &found) && !FindHelpEntry(list, kCommonHelpWord + HelpIdDigits(id), 0, &found))
        return shown;
    // An entry that exists but is unfinished shows kNoHelpText, while a missing one shows
    // kNoHelpMessage. A picture is passed on only together with a text.
    if (found.title.empty()) return {shown.title, kNoHelpText, ""};
    shown.title = found.title;
    shown.text = found.text.empty() ? std::string(kNoHelpText) : found.text;
    shown.picture = found.text.empty() ? std::string() : found.picture;
    return shown;
}

std::string ContextHelpTipText(const Cell* list, const std::string& caption, int id, int* found) {
    HelpEntry entry;
    // The dialog's own entry, else the one its buttons share with every
    // dialog (Escape, Confirm), whose key is the id alone.
    *found = FindHelpEntry(list, caption + " " + HelpIdDigits(id), 0, &entry) ||
             FindHelpEntry(list, kCommonHelpWord + HelpIdDigits(id), 0, &entry);
    if (!*found) return DefaultHelpTitle(caption) + "\n" + kNoHelpMessage;
    std::string text = entry.title + "\r\n\r\n";
    for (size_t i = 0; i < entry.text.size(); i++) {
        // The entry holds a line break as the two characters backslash and n. A backslash before
        // anything else, or at the very end, is kept as it is.
        if (entry.text[i] == '\\' && i + 1 < entry.text.size() && entry.text[i + 1] == 'n') {
            text += "\r\n";
            i++;
        } else {
            text += entry.text[i];
        }
    }
    return text;
}

std::string MenuHelpText(const Cell* list, int item) {
    std::string key = "Menu " + HelpIdDigits(item);
    HelpEntry entry;
    if (FindHelpEntry(list, key, 0, &entry) && !entry.title.empty() && !entry.text.empty()) return entry.text;
    // Without a complete entry the key itself is shown, such as "Menu 0FA3".
    return key;
}

// The end of each line tells how it was broken: '\r' for a break written in the text, '\n' for one
// made by wrapping, nothing for the last. With every character 1 wide and a width of 5, "ab cd ef"
// gives "ab cd\n" and "ef".
std::vector<std::string> WrapHelpText(const std::string& text, int width, const int charWidths[256]) {
    std::vector<std::string> lines;
    std::string line;
    int lineWidth = 0;
    auto measure = [&](const std::string& s) {
        int w = 0;
        for (char c : s) w += charWidths[uint8_t(c)];
        return w;
    };
    auto finish = [&](char end) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (end) line += end;
        lines.push_back(line);
        line.clear();
        lineWidth = 0;
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            finish('\r');
            i += 2;
            continue;
        }
        // Blanks add to the width but never break a line themselves; `finish` strips those left at
        // its end.
        if (text[i] == ' ') {
            line += ' ';
            lineWidth += charWidths[uint8_t(' ')];
            i++;
            continue;
        }
        size_t end = i;
        while (end < text.size() && text[end] != ' ' && !(text[end] == '\\' && end + 1 < text.size() && text[end + 1] == 'n'))
            end++;
        std::string word = text.substr(i, end - i);
        int w = measure(word);
        bool hasWord = line.find_first_not_of(' ') != std::string::npos;
        // Words are never cut: one wider than `width` gets a line to itself and sticks out.
        if (hasWord && lineWidth + w > width) finish('\n');
        // Only an indent stands before a word that does not fit; it is dropped, as wrapping here
        // would give an empty line.
        if (!hasWord && line.size() && lineWidth + w > width) line.clear(), lineWidth = 0;
        line += word;
        lineWidth += w;
        i = end;
    }
    // An empty text still gives one empty line, while a text ending in a written break gets no
    // extra one.
    if (!line.empty() || lines.empty()) finish(0);
    return lines;
}

// The tip goes right of and below the pointer, and flips to the left when it would cross the right
// edge: with x 1900, width 200 and edge 1920 it lands at 1694. Downwards it is only pushed up, and
// a tip taller than the monitor starts at the top.
ScreenPoint PlaceHoverTip(ScreenPoint p, int w, int h, const ScreenRect& monitor) {
    ScreenPoint at{p.x + 6, p.y + 16};
    if (at.x + w > monitor.right) {
        at.x = p.x - w - 6;
        if (at.x < monitor.left) at.x = monitor.left;
    }
    if (at.y + h > monitor.bottom) {
        at.y = monitor.bottom - h;
        if (at.y < monitor.top) at.y = monitor.top;
    }
    return at;
}

// `item` is left, top, width and height, not two corners.
ScreenPoint PlaceMenuHelp(const int item[4], int w, int h, const ScreenRect& monitor) {
    ScreenPoint at{item[0] + item[2] + 6, item[1]};
    if (at.x + w > monitor.right) at.x = item[0] - w;
    if (at.y + h > monitor.bottom) {
        at.y = monitor.bottom - h;
        if (at.y < monitor.top) at.y = monitor.top;
    }
    return at;
}

// The slots are filled from the front without gaps, oldest first; the search here and
// HoverHelpTick's test of slot 0 rely on that. A dialog already listed keeps its slot.
void RegisterHoverDialog(HoverHelpState* state, const void* dialog) {
    state->shown = false;
    state->countdown = 0;
    int slot = 0;
    while (slot < kHoverSlots && state->dialogs[slot] && state->dialogs[slot] != dialog) slot++;
    if (slot == kHoverSlots) {   // every slot holds another dialog: the oldest goes
        for (int i = 1; i < kHoverSlots; i++) state->dialogs[i - 1] = state->dialogs[i];
        slot = kHoverSlots - 1;
    }
    state->dialogs[slot] = dialog;
    state->last = {0, 0};
    state->countdown = -kHoverDelayTicks;
}

void UnregisterHoverDialog(HoverHelpState* state, const void* dialog) {
    state->shown = false;
    state->countdown = 0;
    for (int i = 0; i < kHoverSlots; i++) {
        if (state->dialogs[i] != dialog) continue;
        // Closes the gap and keeps the order of age.
        for (int j = i + 1; j < kHoverSlots; j++) state->dialogs[j - 1] = state->dialogs[j];
        state->dialogs[kHoverSlots - 1] = nullptr;
        return;
    }
}

// The sign of `countdown` is the state: below 0 it counts up to showing a tip, above 0 down to
// hiding it, and at 0 it rests until the pointer moves far enough.
HoverAction HoverHelpTick(HoverHelpState* state, ScreenPoint p, bool held) {
    if (!state->dialogs[0]) return kHoverNothing;
    bool wasShown = state->shown;
    if (held) {
        state->shown = false;
        state->countdown = 0;
        return wasShown ? kHoverHide : kHoverNothing;
    }
    if (state->countdown > 0 && --state->countdown == 0) {   // the tip's time is up
        state->shown = false;
        // Remembering the pointer here keeps a resting one from counting as a move, so the same
        // tip does not come straight back.
        state->last = p;
        return kHoverHide;
    }
    // `last` is left alone for smaller moves, so slow drift adds up until it reaches the distance.
    if (std::abs(p.x - state->last.x) + std::abs(p.y - state->last.y) >= kHoverMoveDistance) {
        state->last = p;
        if (wasShown) {
            state->shown = false;
            // The move that hides a tip starts no new delay; that takes a further move.
            state->countdown = 0;
            return kHoverHide;
        }
        state->countdown = -kHoverDelayTicks;
        return kHoverNothing;
    }
    // kHoverShow is answered once, and `shown` is still false then: the caller must report the tip
    // through HoverTipShown, or it will be neither timed nor hidden.
    if (state->countdown < 0 && ++state->countdown == 0) return kHoverShow;
    return kHoverNothing;
}

void HoverTipShown(HoverHelpState* state, int lines) {
    state->shown = true;
    // Longer tips stay longer. With 0 lines no time runs, and the tip stays until a move or `held`
    // ends it.
    state->countdown = lines * kHoverTicksPerLine;
}
