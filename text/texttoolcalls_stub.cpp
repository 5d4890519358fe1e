// Stand-ins for the text tools until their own definitions join the build:
// each refuses with a beep and changes nothing. This file goes when the
// tools' source files arrive.
#include "text/texttoolcalls.h"

#include "core/sound.h"

void NextMisspelledWord(EditingWindow*) { ErrorBeep(); }
void AlignTableColumns(EditingWindow*, int) { ErrorBeep(); }
void CompactTableColumns(EditingWindow*) { ErrorBeep(); }
void SentenceCaseBlock(EditingWindow*) { ErrorBeep(); }
void LowerCaseWord(EditingWindow*) { ErrorBeep(); }
