// How the elements of an HTML document nest: the scanner state at the start
// of each visible line, which the painter colours the line by, and the
// element commands that replace the bracket-group commands in HTML documents
// (to the start tag, to the end tag, mark the whole element). Positions are
// display columns of the lines with tabs expanded; names compare without
// regard to case. Not the token colouring itself (text/textcolour.h).
#pragma once

#include <cstdint>

struct EditingWindow;

// Scanner state bits.
constexpr int kHtmlInTag = 1;           // after a tag's "<", before its ">"
constexpr int kHtmlInDeclaration = 2;   // a "<!" declaration or comment
constexpr int kHtmlInScript = 4;        // from "<SCRIPT" to "</SCRIPT>"
constexpr int kHtmlInCode = 8;          // a "<?" block, up to "?>"

// Bytes of the state buffer: one per visible line.
constexpr int kHtmlStateLines = 1024;

// Fills buffer[k] (kHtmlStateLines bytes) with the scanner state at the start
// of line first + k, or the state after the last "?>" or "</SCRIPT>" that
// closes on that line, for k below the count and below kHtmlStateLines - 1;
// the rest is 0. The states are kept between calls, so a repaint deep in a
// long document does not scan it from its start again until it changes.
void HtmlNestingState(EditingWindow* window, int firstLine, int lineCount, uint8_t* buffer);

// The language mode a line of an HTML document starts in from its state
// byte: script and "<?" code as C-like text, a declaration as plain text
// (spell-checked), anything else as HTML outside a tag.
int HtmlLineMode(uint8_t state);

// Caret to the "<" of the start tag of the element around the caret.
// 1 when moved; 0 with ErrorBeep when refused.
int HtmlElementStart(EditingWindow* window);
// Caret to the ">" of that element's end tag. 1 or 0 as above.
int HtmlElementEnd(EditingWindow* window);
// Marks the element around the caret, start tag through end tag, as a
// character block. 1 when marked; 0 with ErrorBeep (the caret then goes to
// the element's "<" when its end was not found).
int MarkHtmlElement(EditingWindow* window);
