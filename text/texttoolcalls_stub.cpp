// Stand-ins for the text tools until their own definitions join the build:
// each refuses with a beep (or finds nothing) and changes nothing. This file
// goes when the tools' source files arrive.
#include "text/texttoolcalls.h"

#include "core/sound.h"

void NextMisspelledWord(EditingWindow*) { ErrorBeep(); }
std::vector<std::string> SpellingSuggestions(const char*) { return {}; }
int AddLexiconWord(const char*) { return -1; }
int DeleteLexiconWord(const char*) { return -1; }
void AlignTableColumns(EditingWindow*, int) { ErrorBeep(); }
void CompactTableColumns(EditingWindow*) { ErrorBeep(); }
void SentenceCaseBlock(EditingWindow*) { ErrorBeep(); }
void LowerCaseWord(EditingWindow*) { ErrorBeep(); }
void BottomOfGroup(EditingWindow*) { ErrorBeep(); }
void TopOfGroup(EditingWindow*) { ErrorBeep(); }
void MarkGroup(EditingWindow*) { ErrorBeep(); }
void AlignTextWindows(EditingWindow*, EditingWindow*) { ErrorBeep(); }
int ImportImageMap(EditingWindow*) { return 0; }
