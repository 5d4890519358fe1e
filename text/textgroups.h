// Commands that walk a text document token by token in its language mode:
// the next misspelled word (in comments of program text, everywhere in
// prose), and the bracket groups around the caret (top, bottom, mark).
// Tokens come from the colouring tokenizer, so brackets in string literals
// and after a line comment's opener do not count; block comments are not
// recognised.
#pragma once

struct EditingWindow;

// The mode the misspelled-word command uses for the document's extension
// (".asm" .. ".txt"); 0 when it refuses the document.
int MisspellMode(const char* extension);

// Moves the caret to the start of the next word the lexicon does not know;
// beeps at the end. 1 when moved.
int NextMisspelledWord(EditingWindow* window);
// The caret onto the "{" opening, or the "}" closing, the group around it;
// beeps when there is none. 1 when moved. In an HTML document the group is
// the element around the caret (text/htmlnesting.h).
int TopOfGroup(EditingWindow* window);
int BottomOfGroup(EditingWindow* window);
// Marks the group around the caret, "(" or "{" to ")" or "}" (kinds not
// told apart), or the element in an HTML document, as a character block;
// beeps when there is none. 1 when marked.
int MarkGroup(EditingWindow* window);
// MarkGroup in C-like mode whatever the document's, without the beep: for
// program text inside other documents.
int MarkBracketGroup(EditingWindow* window);
