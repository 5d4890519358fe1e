// The spelling word list (the lexicon) and what the text editor asks of it:
// whether a word is known, which words resemble a misspelled one, and adding
// or deleting a word, which rewrites the lexicon file, and reading word
// lines into a lexicon. Loading the list at start-up belongs to the shell
// (shell/resourcetext.h); the list's layout is shared with the painter's
// keyword lists.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/resourcelines.h"

// The lexicon: two NULs, the words in lexicon order each ended by a NUL,
// then two NULs; its size() counts every byte. Empty (no bytes) until the
// shell loaded it; four NULs when no word was found.
extern std::vector<char> LexiconWords;
// The file the lexicon is rewritten to when a word is added or deleted;
// empty when there is none.
extern std::string LexiconFilePath;

// Lexicon order of word a against list word b: letters compared without
// case; on a tie a list word beginning with a capital compares exactly (b
// against a, byte order). Negative, 0 or positive as a sorts before, with or
// after b.
int CompareLexiconWords(const char* a, const char* b);

// Builds a lexicon from word lines (leading blanks skipped, a word ends at
// the first character below "!"); a word that does not sort after the last
// one kept is dropped. Answers the number of words kept.
int ParseLexicon(ResourceLineReader* reader, std::vector<char>& words);

// Words this long or longer are never looked up (counted as known).
constexpr int kLongWordLength = 40;
constexpr int kWordTooLong = -1;
constexpr int kWordHasDigit = -2;       // lexicon only
constexpr int kWordHasNoLowerCase = -3; // lexicon only

// Looks the word up in a list of the lexicon's layout (`size` bytes). A
// positive answer (the comparisons it took) when found, 0 when not, or when
// the word begins with a blank or control character or there is no list.
// Negative answers count as known: kWordTooLong, and for LexiconWords
// itself kWordHasDigit and kWordHasNoLowerCase. A final "'s" is not looked up.
int LookupWord(const char* word, const char* list, size_t size);

constexpr int kMaxSuggestions = 9;
constexpr int kSuggestionFloor = 50;    // lowest score offered, percent

// Writes up to nine suggestions for the word, best first, as texts
// "&n [s%]:  word" each ended by a NUL, then an empty text, into `out`
// (replacing it). Scores count the letter pairs the word shares with each
// list word. Answers the number written.
int SuggestWords(std::vector<char>& out, const char* word, const char* lexicon, size_t size);

// Adds the word (cut at its first blank or control character, in lower
// case) to LexiconWords and rewrites the lexicon file. 1 added and written;
// 0 already known, nothing changed; -1 added for this run but the file could
// not be written (the old file is kept).
int AddLexiconWord(const char* word);
// Deletes the first entry equal to the word (a capitalised entry is found by
// its own spelling, else the word in lower case) and rewrites the file. 1
// deleted and written; 0 not in the list; -1 deleted for this run but the
// file could not be written (the old file is kept).
int DeleteLexiconWord(const char* word);
