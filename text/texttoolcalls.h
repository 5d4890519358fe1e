// The text tools that the keys, menu commands and pop-up of the text view
// call: the spell checker and its lexicon, table column alignment and
// compaction, letter case, bracket groups, the alignment of two windows and
// the image-map import. They are built beside the spell checker and the
// table tools; the view reaches them only through these declarations.
#pragma once

#include <string>
#include <vector>

struct EditingWindow;

// Moves the caret to the start of the next misspelled word, or beeps.
void NextMisspelledWord(EditingWindow* window);
// Up to nine suggestions for the word from the lexicon, best first, each a
// pop-up item text ("...: suggestion").
std::vector<std::string> SpellingSuggestions(const char* word);
// 1 when the word was added to (removed from) the lexicon and its file
// rewritten, 0 when it was there already (was not there), -1 when the file
// could not be written.
int AddLexiconWord(const char* word);
int DeleteLexiconWord(const char* word);

// Aligns the columns of the table around the caret (one set of widths for
// all table lines with `allLines` 1).
void AlignTableColumns(EditingWindow* window, int allLines);
// Squeezes the table's columns to one blank between them.
void CompactTableColumns(EditingWindow* window);
// The marked block in sentence case.
void SentenceCaseBlock(EditingWindow* window);
// The word at the caret in lower case.
void LowerCaseWord(EditingWindow* window);

// Bracket groups: the caret to the group's end or start, or the group
// marked as a block.
void BottomOfGroup(EditingWindow* window);
void TopOfGroup(EditingWindow* window);
void MarkGroup(EditingWindow* window);

// Lines up the two windows' documents at their next common line.
void AlignTextWindows(EditingWindow* window, EditingWindow* other);

// Builds the image-map document from the HTML page of the window; 1 when
// it did.
int ImportImageMap(EditingWindow* window);
