// Comparing and searching texts: the natural order of names (a2 before a10),
// wildcard matching of file names, plain and whole-word search, and the
// search patterns of the text editor's find and replace. Also appending one
// text to another and the folder of the component libraries. All but the
// library folder use only their arguments and may run on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/textcursor.h"

// Folding case here always means the ASCII letters A-Z and a-z alone; every
// other character compares by its unsigned code.

// Negative when a sorts before b, 0 when they are equal, positive after:
// case-insensitively, with runs of digits compared as numbers (a2 before a10;
// with equal values, more leading zeros sort later: a010 after a10). A text
// sorts before every longer text that begins with it. Null reads as empty.
int NaturalCompare(const char* a, const char* b);

// 0 when the whole text matches the pattern (case-insensitively; "*" any run
// of characters, "?" any one), non-zero otherwise. After a failed attempt a
// star resumes at the failing character, so *aab does not match aaab. Null
// text or pattern: no match.
int WildcardMatch(const char* text, const char* pattern);

// ---- Search results. A search answers a 32-bit word: 0 for not found, else
// bit 31 set, the match's length in bits 16-30 and its position (counted
// from 0) in bits 0-15. Lines of the text editor may be far longer than
// that: a position beyond 65535 or a length beyond 32767 saturates in the
// word, so a caller that searches long lines passes a SearchSpan, which
// receives both in full whenever something is found.

constexpr uint32_t kSearchFound = 0x80000000u;

struct SearchSpan {
    size_t position;   // of the match's first character
    size_t length;     // of the match, in characters
};

uint32_t PackSearchResult(size_t position, size_t length);
inline int SearchResultPosition(uint32_t result) { return int(result & 0xFFFF); }
inline int SearchResultLength(uint32_t result) { return int((result >> 16) & 0x7FFF); }

constexpr int kSearchCaseSensitive = 1;
constexpr int kSearchWholeWord = 8;

// The first occurrence of the word in the text, case-sensitive with
// kSearchCaseSensitive, and with kSearchWholeWord only where neither the
// character before it nor the one behind it is a letter or digit. A null or
// empty word is found at 0 with length 0; a null text finds nothing.
uint32_t FindSubstring(const char* text, const char* word, int flags, SearchSpan* span = nullptr);

// The first match of the search pattern in the text; of the flags only
// kSearchCaseSensitive counts. The pattern language:
//   <      the match begins at the text's first character
//   >      the match ends at the text's end
//   ?      any one character
//   *      the shortest run of characters (maybe none) behind which the rest
//          of the pattern matches; a pattern that begins with a star finds
//          nothing unless it holds "<"
//   ^x     any one character but x; x may be a class; a final ^ is any one
//   [...]  one of the characters listed (no ranges; unclosed: to the end)
//   \x     x itself, also < > ? * ^ [ ]; \t and \T a Tab (in a class too); a
//          final backslash matches nothing
// Without kSearchCaseSensitive a letter also stands for its other case.
// The pattern is compiled into at most kPatternElementLimit elements; what
// follows is ignored. The search takes time in proportion to the text's
// length times the pattern's, whatever the stars, and little stack.
// A null text or pattern finds nothing.
constexpr int kPatternElementLimit = 255;
uint32_t FindPattern(const char* text, const char* pattern, int flags, SearchSpan* span = nullptr);

// Appends the text behind the destination's text (`size` bytes in all, NUL
// included), cut to what fits; answers the characters appended, 0 when
// either is null or the destination holds no NUL within its size.
int ConcatText(char* destination, size_t size, const char* text);

// ---- The library folder: the setting "Library Path" (at most 223
// characters, trailing blanks dropped) when it begins with a character above
// the blank, else the program's folder followed by "Library\". A folder set
// by the user is used unchanged, so it must end with a backslash for a file
// name to be appended.

// Writes the library folder at the cursor, leaves the cursor on its end and
// answers its length. Uses the SettingsList: user-interface thread only.
int AppendLibraryPath(OutCursor& out);
// The same into a plain buffer (`size` bytes); answers the end of the folder,
// where the caller appends a file name. Null for a null buffer or size 0.
char* GetLibraryPath(char* buffer, size_t size);
// The file of a library named in a document: a name that is a full path (a
// drive letter and colon, or a leading backslash or slash) as it stands, any
// other name in the library folder.
std::string LibraryFilePath(const std::string& name);
