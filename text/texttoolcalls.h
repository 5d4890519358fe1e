// The text tools that the keys of the text view call: the next misspelled
// word, table column alignment and compaction, and letter case. They are
// built beside the spell checker and the table tools; the keys only reach
// them through these declarations.
#pragma once

struct EditingWindow;

// Moves the caret to the start of the next misspelled word, or beeps.
void NextMisspelledWord(EditingWindow* window);
// Aligns the columns of the table around the caret (right-aligned numbers
// with `numbersRight` 1).
void AlignTableColumns(EditingWindow* window, int numbersRight);
// Squeezes the table's columns to one blank between them.
void CompactTableColumns(EditingWindow* window);
// The marked block in sentence case.
void SentenceCaseBlock(EditingWindow* window);
// The word at the caret in lower case.
void LowerCaseWord(EditingWindow* window);
