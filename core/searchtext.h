// The program-wide search text: what the text editor's find looks for and
// what the opening of queued files may require a file to contain. The command
// line, the open dialogs and the find dialog set it; the open sequence and
// the text editor read it. Searching itself is core/textmatch.h's job.
#pragma once

constexpr int kTextSearchSize = 256;   // bytes of TextSearchString, its NUL included

// The current search text or pattern, NUL-terminated.
extern char TextSearchString[kTextSearchSize];

// Where the search text for opening files came from: 0 none (open every
// queued file), 1 the command line, 2 the File Open dialog.
extern int SearchTextGiven;

// Search option bits.
extern int TextSearchFlags;
constexpr int kTextSearchCaseSensitive = 0x1;   // letters must match in case
constexpr int kTextSearchOtherDocuments = 0x2;  // search on into the window's other documents
constexpr int kTextSearchVerbatim = 0x4;        // no pattern characters
constexpr int kTextSearchWholeWord = 0x8;       // whole words only (plain search)

// The text that replaces a hit, as typed (escapes not yet expanded).
extern char TextReplaceString[kTextSearchSize];
