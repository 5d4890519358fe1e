// A slow, literal model of the search pattern language for the tests and the
// pattern fuzzer: it compiles the pattern text into sets of 256 flags and,
// at every star, searches the rest of the text for the rest of the pattern,
// compiled anew from the star on, by recursion. FindPattern must answer as
// this model does for every pattern shorter than its element limit.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pattern_reference {

struct Element {
    bool takes[256];
    bool star;
    size_t rest;   // star: where the rest of the pattern begins
};

struct Compiled {
    std::vector<Element> elements;
    bool startMark = false;
    bool endMark = false;
};

inline void Take(Element& e, unsigned char c, bool exact) {
    e.takes[c] = true;
    if (exact) return;
    if (c >= 'a' && c <= 'z') e.takes[c - 32] = true;
    if (c >= 'A' && c <= 'Z') e.takes[c + 32] = true;
}

inline unsigned char Escaped(unsigned char c) { return c == 't' || c == 'T' ? '\t' : c; }

// One literal, escape or class from p[i]; answers the position behind it.
inline size_t TakeItem(const std::string& p, size_t i, Element& e, bool exact) {
    if (p[i] == '[') {
        i++;
        while (i < p.size() && p[i] != ']') {
            if (p[i] == '\\') {
                if (i + 1 >= p.size()) return p.size();
                Take(e, Escaped(p[i + 1]), exact);
                i += 2;
            } else {
                Take(e, p[i++], exact);
            }
        }
        return i < p.size() ? i + 1 : i;
    }
    if (p[i] == '\\') {
        if (i + 1 >= p.size()) return p.size();
        Take(e, Escaped(p[i + 1]), exact);
        return i + 2;
    }
    Take(e, p[i], exact);
    return i + 1;
}

inline Compiled Compile(const std::string& p, bool exact) {
    Compiled c;
    size_t i = 0;
    while (i < p.size() && c.elements.size() < 255) {
        Element e{};
        unsigned char ch = p[i];
        if (ch == '<') { c.startMark = true; i++; continue; }
        if (ch == '>') { c.endMark = true; i++; continue; }
        if (ch == '*') {
            e.star = true;
            e.rest = ++i;
        } else if (ch == '?') {
            for (bool& t : e.takes) t = true;
            i++;
        } else if (ch == '^') {
            i++;
            if (i < p.size()) i = TakeItem(p, i, e, exact);
            for (bool& t : e.takes) t = !t;
        } else {
            i = TakeItem(p, i, e, exact);
        }
        c.elements.push_back(e);
    }
    return c;
}

// The first match of the pattern in text[0..n): position and length.
inline bool Find(const unsigned char* text, size_t n, const std::string& pattern, bool exact, size_t* position,
                 size_t* length) {
    Compiled c = Compile(pattern, exact);
    if (!c.elements.empty() && c.elements[0].star) c.startMark = true;   // a leading star starts here
    if (c.elements.empty()) {
        *position = c.endMark ? n : 0;
        *length = 0;
        return true;
    }
    for (size_t s = 0; s < n || (c.startMark && s == 0); s++) {
        if (!c.startMark && !c.elements[0].takes[text[s]]) continue;
        size_t at = s;
        bool failed = false;
        for (const Element& e : c.elements) {
            if (e.star) {
                size_t innerPosition, innerLength;
                if (Find(text + at, n - at, pattern.substr(e.rest), exact, &innerPosition, &innerLength)) {
                    *position = s;
                    *length = at + innerPosition + innerLength - s;
                    return true;
                }
                failed = true;
                break;
            }
            if (at >= n || !e.takes[text[at]]) {
                failed = true;
                break;
            }
            at++;
        }
        if (!failed && (!c.endMark || at == n)) {
            *position = s;
            *length = at - s;
            return true;
        }
        if (c.startMark) break;
    }
    return false;
}

}  // namespace pattern_reference
