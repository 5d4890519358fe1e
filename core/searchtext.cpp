// Storage of the program-wide search text and its flags (see searchtext.h).
// They start empty: nothing to look for until the user or the command line
// gives a text.
#include "core/searchtext.h"

char TextSearchString[kTextSearchSize] = {};
int SearchTextGiven = 0;
int TextSearchFlags = 0;
char TextReplaceString[kTextSearchSize] = {};
